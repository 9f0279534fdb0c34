// Tests of which web addresses the opener accepts (the opener itself is not started).
#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/services/UrlOpener.h"

namespace knead {
namespace {

TEST(UrlOpenerTest, AcceptsOnlyWellFormedHttpsAddresses) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com", true},
        {"https://example.com/", true},
        {"https://www.example.com/legal/terms.html", true},
        {"HTTPS://Example.COM/Privacy", true},
        {"https://example.com:8443/a?b=c&d=%20e#top", true},
        {"https://xn--bcher-kva.example/", true},
        {"https://192.168.0.1/", true},
        {"https://[2001:db8::1]:443/x", true},
        {"https://example.com?q=1", true},
        {"http://example.com", false},
        {"ftp://example.com", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"example.com", false},
        {"", false},
        {" https://example.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n", false},
        {"https://example.com/\t", false},
        {std::string("https://example.com/") + '\0' + "x", false},
        {"https://example.com/\x7f", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"https://example.com/\"onload", false},
        {"https://example.com/<script>", false},
        {"https://example.com/a\\b", false},
        {"https://example.com/`id`", false},
        {"https://example.com/%zz", false},
        {"https://example.com/%4", false},
        {"https://user:pass@example.com/", false},
        {"https://example.com@evil.example/", false},
        {"https://example.com:0/", false},
        {"https://example.com:65536/", false},
        {"https://example.com:80a/", false},
        {"https://example.com:/", false},
        {"https://exa_mple.com/", false},
        {"https://-example.com/", false},
        {"https://example..com/", false},
        {"https://example.com./", false},
        {"https://[2001:db8::1/", false},
        {"https://[zz]/", false},
        {"https://[2001:db8::1]x/", false},
        {"https://example.com/#a#b", false},
        {"https://example.com/$(reboot)", true},  // harmless: no shell ever sees it
        {"https://example.com/" + std::string(2028, 'a'), true},
        {"https://example.com/" + std::string(2029, 'a'), false},
    };
    for (const auto& [url, ok] : cases) {
        std::string reason;
        EXPECT_EQ(IsOpenableUrl(url, &reason), ok) << "\"" << url.substr(0, 60) << "\"";
        EXPECT_EQ(reason.empty(), ok) << reason;
    }
}

TEST(UrlOpenerTest, RefusedAddressIsNotOpenedAndWarns) {
    LogCapture log;
    EXPECT_FALSE(OpenUrl("http://example.com/terms"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "OpenUrl: refused"));
}

}  // namespace
}  // namespace knead
