/*
 * Checks which addresses isWebLink accepts, using a table of URLs paired with the expected answer.
 * Acceptance takes an http or https scheme in any letter case, "://", a host, and no control
 * characters.
 */
#include "engine/base/WebLink.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

struct LinkCase {
    const char* url;
    bool web;
};

class WebLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(WebLinkTest, OnlyHttpAndHttpsAddressesAreWebLinks) {
    // The URL is added to the failure message because two differing booleans would not show which
    // address was misjudged.
    EXPECT_EQ(engine::isWebLink(GetParam().url), GetParam().web) << GetParam().url;
}

// The scheme must start the string, so a leading space fails, while a space later in the path
// passes. A newline or DEL after a good host still rejects the whole address.
INSTANTIATE_TEST_SUITE_P(
    Cases, WebLinkTest,
    testing::Values(LinkCase{"https://example.com/page", true}, LinkCase{"http://example.com", true},
                    LinkCase{"HTTPS://EXAMPLE.COM", true}, LinkCase{"Http://x", true},
                    LinkCase{"https://", false}, LinkCase{"http:/x", false}, LinkCase{"", false},
                    LinkCase{"gtl://stats", false}, LinkCase{"file:///etc/passwd", false},
                    LinkCase{"javascript:alert(1)", false}, LinkCase{"intent://x", false},
                    LinkCase{" https://example.com", false}, LinkCase{"https://example.com/\nrm -rf", false},
                    LinkCase{"ftp://example.com", false},
                    // The control range ends at 0x1f and DEL (0x7f) is one too; 0x20..0x7e are not.
                    LinkCase{"https://example.com/\x7f", false}, LinkCase{"https://example.com/\x1f", false},
                    LinkCase{"https://example.com/~a b", true}, LinkCase{"data:text/html,<p>", false},
                    LinkCase{"/relative/path", false}, LinkCase{"https:example.com", false},
                    // No host: the path would be read against whatever the opener takes for one.
                    LinkCase{"https:///example.com", false}, LinkCase{"http:///", false},
                    LinkCase{"https://example.com/\x01", false}),
    [](const auto& info) { return testing_support::indexedName(info.index, info.param.url); });

} // namespace
