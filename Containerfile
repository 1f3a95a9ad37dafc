# The headless runner gleanwork-run in an image of its own, for agents run as
# Kubernetes CronJobs (see gleanwork-run --cronjob and "Running agents on a
# cluster" in README.md). The image holds no agents: the installation folder
# /gleanwork comes from a mounted volume.
#
#   podman build -t registry.example.org/gleanwork:1.0 -f Containerfile .
#   docker build -t registry.example.org/gleanwork:1.0 -f Containerfile .

# Build stage: gleanwork-run alone, without the windows and the tests.
FROM debian:12-slim AS build
RUN apt-get update \
    && apt-get install -y --no-install-recommends \
        cmake make g++ pkg-config libssl-dev libsqlite3-dev libpq-dev \
        libdtl-dev libpcre2-dev libsystemd-dev \
    && rm -rf /var/lib/apt/lists/*
WORKDIR /src
COPY CMakeLists.txt ./
COPY cmake cmake
COPY data data
COPY src src
RUN cmake -S . -B build -DCMAKE_BUILD_TYPE=Release \
        -DGLEANWORK_GUI=OFF -DGLEANWORK_TESTS=OFF \
    && cmake --build build --target gleanwork-run -j"$(nproc)" \
    && strip build/gleanwork-run

# Runtime stage: the runner, the libraries it links (OpenSSL, SQLite, the
# PostgreSQL client, PCRE2 for IGNORELINES, libsystemd for desktop
# notifications, which a pod has no bus for) and the certificate authorities
# for https:// sources.
FROM debian:12-slim
RUN apt-get update \
    && apt-get install -y --no-install-recommends \
        libssl3 libsqlite3-0 libpq5 libpcre2-8-0 libsystemd0 ca-certificates \
    && rm -rf /var/lib/apt/lists/* \
    && groupadd --gid 10001 gleanwork \
    && useradd --uid 10001 --gid gleanwork --home-dir /gleanwork --no-create-home \
        --shell /usr/sbin/nologin gleanwork \
    && install -d -o gleanwork -g gleanwork /gleanwork
COPY --from=build /src/build/gleanwork-run /usr/local/bin/gleanwork-run
COPY --from=build /src/data/gleanwork-run.1 /usr/local/share/man/man1/gleanwork-run.1
ENV GLEANWORK_INSTALLDIR=/gleanwork
WORKDIR /gleanwork
# A numeric user, so that Kubernetes can check runAsNonRoot.
USER 10001:10001
ENTRYPOINT ["/usr/local/bin/gleanwork-run"]
CMD ["--help"]
