#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "net/FetchFixture.h"
#include "support/ScriptedTransport.h"

namespace gleanwork::test {
namespace {

using ::testing::ElementsAre;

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
    EXPECT_THAT(transport.sends,
                ElementsAre("GET /x HTTP/1.0\r\n", "Host: 127.0.0.1\r\n",
                            "Authorization: Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==\r\n",
                            "User-agent: UA\r\n", "\r\n"));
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
