// The session options every front end reads alike: which words are taken, what a bad value says, and
// what is left to the front end's own parser.
#include "apps/host/SessionOptions.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using host::OptionResult;

struct OptionCase {
    std::vector<std::string> words; // argv from index 1
    OptionResult result;
    // The index stays on the last word used: 2 after an option and its value, even a bad value,
    // and 1 when the value is missing or the option is not recognised.
    int last;              // where i stands afterwards
    const char* errorPart; // for Bad: a piece of the error
};

class SessionOptionTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(SessionOptionTest, TakesItsOwnOptionsAndLeavesTheRest) {
    const OptionCase& c = GetParam();
    // The program name fills index 0, as in a real argv, so the case's own words start at index 1,
    // where i begins.
    std::vector<std::string> words{"program"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    // The pointers lead into the strings held by words, so words must not grow or change once this
    // is filled.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    host::SessionOptions options;
    std::string error;
    int i = 1;
    EXPECT_EQ(host::takeSessionOption(static_cast<int>(argv.size()), argv.data(), i, options, error),
              c.result);
    EXPECT_EQ(i, c.last);
    if (c.result == OptionResult::Bad) {
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    }
    // A refused or unrecognised option must leave seed and clock unset, so that a bad value cannot
    // pass for a chosen one.
    if (c.result != OptionResult::Taken) {
        EXPECT_FALSE(options.seed);
        EXPECT_FALSE(options.clock);
    }
}

// The numeric rows sit on the edges: 4294967295 is the largest 32-bit unsigned value and
// 2147483647 the largest signed one, and one more is refused in both. "12abc" shows that the whole
// word must be a number, "--seeds" that an option's name must match in full, and "-" that a lone
// dash counts as a value.
INSTANTIATE_TEST_SUITE_P(
    Words, SessionOptionTest,
    ::testing::Values(OptionCase{{"--seed", "42"}, OptionResult::Taken, 2, ""},
                      OptionCase{{"--seed", "4294967295"}, OptionResult::Taken, 2, ""},
                      OptionCase{{"--seed", "4294967296"}, OptionResult::Bad, 2, "--seed takes"},
                      OptionCase{{"--seed", "-1"}, OptionResult::Bad, 2, "--seed takes"},
                      OptionCase{{"--seed", "12abc"}, OptionResult::Bad, 2, "--seed takes"},
                      OptionCase{{"--seed"}, OptionResult::Bad, 1, "needs a value"},
                      OptionCase{{"--clock", "2147483647"}, OptionResult::Taken, 2, ""},
                      OptionCase{{"--clock", "2147483648"}, OptionResult::Bad, 2, "--clock takes"},
                      OptionCase{{"--clock", ""}, OptionResult::Bad, 2, "--clock takes"},
                      OptionCase{{"--script", "-"}, OptionResult::Taken, 2, ""},
                      OptionCase{{"--data-dir", "/tmp/x"}, OptionResult::Taken, 2, ""},
                      OptionCase{{"--assets"}, OptionResult::Bad, 1, "needs a value"},
                      OptionCase{{"--window", "540x960"}, OptionResult::NotMine, 1, ""},
                      OptionCase{{"--seeds", "1"}, OptionResult::NotMine, 1, ""}),
    [](const auto& info) {
        // GoogleTest wants a unique name of letters, digits and underscores for each case, so the
        // raw words, with their dashes and slashes, go through indexedName together with the
        // case's index.
        std::string words;
        for (const std::string& word : info.param.words)
            words += word + " ";
        return testing_support::indexedName(info.index, words);
    });

TEST(SessionOptions, EachOptionLandsInItsField) {
    std::vector<std::string> words{"program", "--data-dir", "/d",      "--assets", "/a",   "--seed",
                                   "7",       "--clock",    "1000000", "--script", "s.txt"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    host::SessionOptions options;
    std::string error;
    // Taking an option leaves i on its value, and the loop's ++i then moves to the next option:
    // from 1 the call goes to 2 and the loop to 3. A call that left i on the option itself would
    // offer the value as an option next, and the assertion would stop there.
    for (int i = 1; i < static_cast<int>(argv.size()); ++i)
        ASSERT_EQ(host::takeSessionOption(static_cast<int>(argv.size()), argv.data(), i, options, error),
                  OptionResult::Taken);
    EXPECT_EQ(options.dataDir, "/d");
    EXPECT_EQ(options.assetsDir, "/a");
    EXPECT_EQ(options.seed, 7u);
    EXPECT_EQ(options.clock, 1000000);
    EXPECT_EQ(options.scriptFile, "s.txt");
}

} // namespace
