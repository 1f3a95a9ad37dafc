#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "net/FetchFixture.h"
#include "net/Transport.h"

namespace gleanwork::test {
namespace {

using ::testing::ElementsAre;

// Replies come from a list, one per connection, handed over in chunks of a
// chosen size; every Send call is recorded as it came.
class ScriptedTransport final : public Transport {
public:
    std::unique_ptr<StreamSocket> OpenStream(const HttpLimits&) override;

    bool canOpen = true;
    std::deque<std::string> replies;
    std::size_t chunk = 1 << 20;
    std::vector<std::string> sends;
};

class ScriptedStream final : public StreamSocket {
public:
    ScriptedStream(ScriptedTransport& transport, std::string reply)
        : transport_(transport), reply_(std::move(reply)) {}

    bool Connect(const sockaddr_in&) override { return true; }
    void Send(std::string_view bytes) override { transport_.sends.emplace_back(bytes); }
    std::ptrdiff_t Receive(std::span<char> buffer, int&) override {
        const std::size_t count = std::min({buffer.size(), transport_.chunk, reply_.size() - at_});
        std::copy_n(reply_.data() + at_, count, buffer.data());
        at_ += count;
        return static_cast<std::ptrdiff_t>(count);
    }

private:
    ScriptedTransport& transport_;
    std::string reply_;
    std::size_t at_ = 0;
};

std::unique_ptr<StreamSocket> ScriptedTransport::OpenStream(const HttpLimits&) {
    if (!canOpen || replies.empty()) {
        return canOpen ? std::make_unique<ScriptedStream>(*this, "") : nullptr;
    }
    std::string reply = std::move(replies.front());
    replies.pop_front();
    return std::make_unique<ScriptedStream>(*this, std::move(reply));
}

TEST(HttpTransport, SocketThatCannotBeCreatedFails) {
    ScriptedTransport transport;
    transport.canOpen = false;
    Fetch fetch("http://127.0.0.1/");
    testing::internal::CaptureStderr();

    EXPECT_EQ(fetch.Run(transport), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: socket() failed\n");
    EXPECT_THAT(fetch.log.lines, ElementsAre("ERROR: socket() failed"));
}

TEST(HttpTransport, SendsEachRequestLineOnItsOwn) {
    ScriptedTransport transport;
    Fetch fetch("http://127.0.0.1/x");
    fetch.agent.USERAGENT = "UA";
    fetch.agent.WEBUSER = "Aladdin";
    fetch.agent.WEBPASS = "open sesame";

    EXPECT_EQ(fetch.Run(transport), 0);
    EXPECT_THAT(transport.sends, ElementsAre("GET /x HTTP/1.0\n",
                                             "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\n",
                                             "User-agent: UA\n", "\n"));
}

TEST(HttpTransport, HeadSplitAtEveryByteGivesTheSameBody) {
    const std::string reply = "HTTP/1.0 200 OK\r\nA: b\r\n\r\nbody\r\n\r\nmore";
    for (std::size_t chunk = 1; chunk <= reply.size(); ++chunk) {
        ScriptedTransport transport;
        transport.replies = {reply};
        transport.chunk = chunk;
        Fetch fetch("http://127.0.0.1/");
        fetch.limits.receiveChunk = chunk;

        EXPECT_EQ(fetch.Run(transport), 12) << "chunk " << chunk;
        EXPECT_EQ(fetch.text, "body\r\n\r\nmore");
    }
}

}  // namespace
}  // namespace gleanwork::test
