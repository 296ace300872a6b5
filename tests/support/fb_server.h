// The Firebird server the server-mode tests use on 127.0.0.1:3050 (started by
// scripts/firebird-server.sh; SYSDBA password LGX_FB_PASSWORD, default
// "masterkey"). A test without it is skipped with a note, except on CI, where
// a missing server is a failure.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace lgx::test {

inline constexpr int kFbServerPort = 3050;

inline bool FbServerReachable() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(kFbServerPort);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

inline std::string FbServerPassword() {
    const char* p = std::getenv("LGX_FB_PASSWORD");
    return p && *p ? p : "masterkey";
}

inline bool OnCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

}  // namespace lgx::test

// Skips the test (fails it on CI) when no server answers on the port.
#define LGX_REQUIRE_FB_SERVER()                                                                               \
    do {                                                                                                      \
        if (!::lgx::test::FbServerReachable()) {                                                              \
            if (::lgx::test::OnCi()) FAIL() << "No Firebird server on 127.0.0.1:3050 (scripts/test.sh starts it)"; \
            GTEST_SKIP() << "No Firebird server on 127.0.0.1:3050; start it with "                           \
                            "`sudo bash scripts/firebird-server.sh start` to run the server-mode tests";      \
        }                                                                                                     \
    } while (0)
