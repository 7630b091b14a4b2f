/*
 * Runs tables of named cases through utf16FromUtf8 and utf8FromUtf16, comparing the converted text
 * and the count of replacements with the expected ones. Malformed input is expected to convert
 * too, with U+FFFD in place of what could not be read. A last test chains both directions and
 * expects the starting bytes back.
 */
#include "apps/android/Utf16.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using android::utf16FromUtf8;
using android::utf8FromUtf16;

struct Utf8Case : testing_support::NamedCase {
    std::string utf8;
    std::u16string utf16;
    // How many U+FFFD the conversion put in; 0 means the input was well formed.
    int replaced;
};

class FromUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(FromUtf8Test, ConvertsOrReplaces) {
    const auto result = utf16FromUtf8(GetParam().utf8);
    EXPECT_EQ(result.text, GetParam().utf16);
    EXPECT_EQ(result.replaced, GetParam().replaced);
}

// A sequence cut short counts as one replacement: E4 B8 at the end gives a single U+FFFD. Bytes
// that cannot start or continue a valid sequence count singly, so C0 AF gives two. Literals such
// as "a\x80" "b" are split because a hex escape would swallow the following b as another digit.
// The lambda hands the names to GoogleTest unchanged, so they must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf8Test,
    testing::Values(Utf8Case{"empty", "", u"", 0}, Utf8Case{"ascii", "Level Start", u"Level Start", 0},
                    Utf8Case{"twoAndThreeBytes", "Caf\xC3\xA9 \xE4\xB8\xAD", u"Caf\u00e9 \u4e2d", 0},
                    Utf8Case{"beyondBmp", "\xF0\x9F\x8E\x89", u"\U0001F389", 0},
                    Utf8Case{"highestCodePoint", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", 0},
                    Utf8Case{"loneContinuation",
                             "a\x80"
                             "b",
                             u"a\uFFFDb", 1},
                    Utf8Case{"truncatedAtEnd", "a\xE4\xB8", u"a\uFFFD", 1},
                    Utf8Case{"truncatedBeforeAscii", "\xE4(", u"\uFFFD(", 1},
                    Utf8Case{"overlong", "\xC0\xAF", u"\uFFFD\uFFFD", 2},
                    Utf8Case{"overlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", 3},
                    // Java's modified UTF-8 spells U+1F389 as two surrogates: not UTF-8.
                    Utf8Case{"encodedSurrogates", "\xED\xA0\xBC\xED\xBE\x89",
                             u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 6},
                    Utf8Case{"aboveUnicode", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", 4},
                    Utf8Case{"invalidLead",
                             "\xFF"
                             "a",
                             u"\uFFFDa", 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct Utf16Case : testing_support::NamedCase {
    std::u16string utf16;
    std::string utf8;
    int replaced;
};

class FromUtf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(FromUtf16Test, ConvertsOrReplaces) {
    const auto result = utf8FromUtf16(GetParam().utf16);
    EXPECT_EQ(result.text, GetParam().utf8);
    EXPECT_EQ(result.replaced, GetParam().replaced);
}

// nulInside passes its length of 3, since a string built from the bare literal would end at the
// NUL. swappedPair holds the halves of U+1F389 (D83C DF89) in the wrong order, so neither finds
// its partner and both are replaced.
INSTANTIATE_TEST_SUITE_P(
    Cases, FromUtf16Test,
    testing::Values(Utf16Case{"empty", u"", "", 0}, Utf16Case{"ascii", u"gtl://stats", "gtl://stats", 0},
                    Utf16Case{"bmp", u"\u00fc\u4e2d", "\xC3\xBC\xE4\xB8\xAD", 0},
                    Utf16Case{"surrogatePair", u"\U0001F389", "\xF0\x9F\x8E\x89", 0},
                    Utf16Case{"nulInside", std::u16string(u"a\0b", 3), std::string("a\0b", 3), 0},
                    Utf16Case{"loneHigh", u"\xD800x", "\xEF\xBF\xBDx", 1},
                    Utf16Case{"loneLow", u"x\xDC00", "x\xEF\xBF\xBD", 1},
                    Utf16Case{"highAtEnd", u"x\xD83C", "x\xEF\xBF\xBD", 1},
                    Utf16Case{"swappedPair", u"\xDF89\xD83C", "\xEF\xBF\xBD\xEF\xBF\xBD", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The sample has sequences of one, two, three and four bytes, and the closing z shows that reading
// goes on correctly after the last long one.
TEST(Utf16RoundTrip, EveryValidTextComesBack) {
    const std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x8E\x89\xF4\x8F\xBF\xBFz";
    EXPECT_EQ(utf8FromUtf16(utf16FromUtf8(text).text).text, text);
}

} // namespace
