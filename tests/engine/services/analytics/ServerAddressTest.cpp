// Which analytics server addresses are accepted, and what of them reaches the log.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/services/analytics/ServerAddress.h"

namespace knead {
namespace {

TEST(ServerAddress, HttpsAnywhereHttpOnlyToLoopback) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"https://events.example.com/batch", true},
        {"https://events.example.com:8443/v1/batch", true},
        {"http://127.0.0.1:8080/events", true},
        {"http://127.42.0.9/", true},
        {"http://localhost:9/x", true},
        {"HTTP://LOCALHOST/", true},
        {"http://[::1]:8080/events", true},
        {"http://10.0.0.1/events", false},
        {"http://128.0.0.1/", false},
        {"http://localhost.example.com/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://example.com/", false},
        {"http://[::2]/", false},
        {"ftp://127.0.0.1/", false},
        {"file:///etc/passwd", false},
        {"events.example.com", false},
        {"", false},
        {"not a url at all", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ServerAddress a = ServerAddress::Parse(c.text);
        EXPECT_EQ(a.valid, c.valid) << a.problem;
        if (a.valid)
            EXPECT_FALSE(a.url.empty());
        else
            EXPECT_FALSE(a.problem.empty());
    }
}

TEST(ServerAddress, LogFormDropsCredentialsQueryAndFragment) {
    ServerAddress a =
        ServerAddress::Parse("https://user:pa55@events.example.com:8443/v1/batch?api_key=s3cr3t#x");
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.ForLog(), "https://events.example.com:8443/v1/batch");
    ServerAddress refused = ServerAddress::Parse("http://user:pa55@10.1.2.3/e?api_key=s3cr3t");
    ASSERT_FALSE(refused.valid);
    EXPECT_EQ(refused.ForLog().find("pa55"), std::string::npos);
    EXPECT_EQ(refused.ForLog().find("s3cr3t"), std::string::npos);
    EXPECT_EQ(RedactAddress("garbage?key=s3cr3t"), "garbage");
}

// libcurl is opened when an address is first checked, not when the program starts: a run with
// no analytics server never loads it (about 6 MB of resident memory with its TLS libraries).
// In a fresh process, since another test here may have opened it already.
TEST(ServerAddressDeathTest, LibcurlIsOpenedOnlyWhenAnAddressIsChecked) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD)) std::_Exit(3);
            if (!ServerAddress::Parse("https://events.example.org/batch").valid) std::_Exit(4);
            std::_Exit(dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD) ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace knead
