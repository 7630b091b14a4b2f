/*
 * Runs a table of byte strings through isValidUtf8 and toValidUtf8 and compares each with the
 * repaired text the row expects. One parameterized body serves all rows, so a new case needs only
 * a new row.
 */
#include "engine/base/Utf8.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

const std::string FFFD = "\xEF\xBF\xBD";

struct Utf8Case : testing_support::NamedCase {
    std::string text;
    std::string valid; // what toValidUtf8 makes of it
};

class Utf8Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Test, IllFormedTextIsFoundAndReplaced) {
    const Utf8Case& c = GetParam();
    // Validity is derived from the row: text that repair leaves alone must be reported valid, and
    // text that repair alters must not. "a\x80z" becomes "a", U+FFFD, "z", so false is expected.
    EXPECT_EQ(engine::isValidUtf8(c.text), c.text == c.valid);
    EXPECT_EQ(engine::toValidUtf8(c.text), c.valid);
    EXPECT_TRUE(engine::isValidUtf8(engine::toValidUtf8(c.text)));
}

// The number of U+FFFD matters: a surrogate's three bytes or a cut-off sequence collapse into one,
// while overlong forms and values above U+10FFFF give one per byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Utf8Test,
    ::testing::Values(
        Utf8Case{"Empty", "", ""}, Utf8Case{"Ascii", "Hello", "Hello"},
        Utf8Case{"EveryLength", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                 "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        Utf8Case{"TheLastCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        Utf8Case{"NulIsACharacter", "a\0b"s, "a\0b"s},
        // A lone surrogate, as a JSON reader decodes "\udc00" or "\ud800": one character, one U+FFFD.
        Utf8Case{"LoneLowSurrogate", "\xED\xB0\x80", FFFD},
        Utf8Case{"LoneHighSurrogate", "A\xED\xA0\x80Z", "A" + FFFD + "Z"},
        Utf8Case{"SurrogatePairInThreeByteForms", "\xED\xA0\xBD\xED\xB8\x80", FFFD + FFFD},
        Utf8Case{"StrayContinuation", "a\x80z", "a" + FFFD + "z"},
        Utf8Case{"CutOffAtTheEnd", "ab\xE2\x82", "ab" + FFFD},
        Utf8Case{"CutOffInTheMiddle", "\xF0\x9F\x98z", FFFD + "z"},
        Utf8Case{"OverlongSlash", "\xC0\xAF", FFFD + FFFD},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", FFFD + FFFD + FFFD},
        Utf8Case{"AboveU10FFFF", "\xF4\x90\x80\x80", FFFD + FFFD + FFFD + FFFD},
        Utf8Case{"NotALeadByte", "\xFF\xFE", FFFD + FFFD}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
