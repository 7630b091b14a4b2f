/*
 * Passes literal texts to the parsers for category lists, word lists and level files, and checks
 * what is kept, what is dropped and how many faults are recorded. Nothing is read from disk: each
 * test hands a string to a static parse and inspects the returned value. A malformed element is
 * expected to cost one fault while its neighbours survive, and text that is unusable as a whole
 * yields no entries or words. Some fault messages are compared exactly, so rewording them in a
 * parser breaks these tests.
 */
#include "game/content/CategoryList.h"
#include "game/content/JsonText.h"
#include "game/content/LevelFile.h"
#include "game/content/WordList.h"

#include <gtest/gtest.h>

#include <string>

using game::CategoryList;
using game::LevelFile;
using game::WordList;

namespace {

// Cells "A" to "Y" in order, so index 0 is "A" and index 24 is "Y". Tests splice this text into
// larger JSON and cut broken variants out of it by searching for exact substrings, so adding
// spaces here would break those edits.
const std::string FULL_MATRIX =
    R"(["A","B","C","D","E","F","G","H","I","J","K","L","M","N","O","P","Q","R","S","T","U","V","W","X","Y"])";

// Text nested far deeper than any recursive parser's stack allows.
std::string deeplyNested(std::size_t depth) {
    // The brackets balance, so depth 3 gives "[[[]]]", which is valid JSON; only the depth is
    // unusual.
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST(CategoryListReader, KeepsEveryWellFormedEntryInOrder) {
    const CategoryList list = CategoryList::parse(R"([
        {"type": "category", "namespace": "animals", "title": "Animals", "extra": 1},
        {"type": "action", "namespace": "stats", "title": "Statistics"},
        {"type": "category", "namespace": "animals", "title": "Again"}])");
    ASSERT_EQ(list.entries.size(), 3u);
    // Neither the unknown member "extra" nor the repeated namespace "animals" is a fault:
    // duplicates are kept as separate entries, not merged.
    EXPECT_TRUE(list.faults.empty());
    EXPECT_EQ(list.entries[0].nameSpace, "animals");
    EXPECT_TRUE(list.entries[0].isCategory());
    EXPECT_FALSE(list.entries[1].isCategory());
    EXPECT_EQ(list.entries[1].title, "Statistics");
    EXPECT_EQ(list.entries[2].title, "Again");
}

TEST(CategoryListReader, LeavesOutMalformedEntriesAndKeepsTheRest) {
    const CategoryList list = CategoryList::parse(R"([
        {"type": "category", "namespace": "animals"},
        {"type": "category", "namespace": 7, "title": "Seven"},
        {"type": null, "namespace": "x", "title": "X"},
        "just text",
        ["an", "array"],
        {"type": "category", "namespace": "food", "title": "Food"}])");
    ASSERT_EQ(list.entries.size(), 1u);
    EXPECT_EQ(list.entries[0].nameSpace, "food");
    // Faults are numbered by position in the source array, not among the kept entries: "food" is
    // source entry 5 but lands in entries[0].
    ASSERT_EQ(list.faults.size(), 5u);
    EXPECT_EQ(list.faults[0], "entry 0: \"title\" missing");
    EXPECT_EQ(list.faults[1], "entry 1: \"namespace\" is not a string");
    EXPECT_EQ(list.faults[2], "entry 2: \"type\" is not a string");
    EXPECT_EQ(list.faults[3], "entry 3: not an object");
}

TEST(CategoryListReader, KeepsExactlyTheEntryCapAndNamesTheRest) {
    // At the cap every entry is kept; one more is left out with one fault.
    auto listOf = [](std::size_t count) {
        std::string text = "[";
        // Namespaces count from c0, so listOf(2) holds c0 and c1.
        for (std::size_t i = 0; i < count; ++i)
            text += std::string(i ? "," : "") + R"({"type":"category","namespace":"c)" + std::to_string(i) +
                    R"(","title":"T"})";
        return text + "]";
    };
    const CategoryList atCap = CategoryList::parse(listOf(CategoryList::MAX_ENTRIES));
    EXPECT_EQ(atCap.entries.size(), CategoryList::MAX_ENTRIES);
    EXPECT_TRUE(atCap.faults.empty());
    const CategoryList over = CategoryList::parse(listOf(CategoryList::MAX_ENTRIES + 1));
    ASSERT_EQ(over.entries.size(), CategoryList::MAX_ENTRIES);
    // The last kept entry is number MAX_ENTRIES - 1, which shows that the surplus is dropped from
    // the end and not from the front.
    EXPECT_EQ(over.entries.back().nameSpace, "c" + std::to_string(CategoryList::MAX_ENTRIES - 1));
    EXPECT_EQ(over.faults.size(), 1u);
}

TEST(CategoryListReader, TextThatIsNotAnArrayOfEntriesYieldsNothing) {
    // The deeply nested text is a valid array, but its one element is an array and not an object,
    // so it also ends with a single fault. Messages print only the first 20 characters because
    // that text is 400000 long.
    for (const std::string& text :
         {std::string(""), std::string("{}"), std::string("[1,]"), std::string("// comment\n[]"),
          std::string("\"list\""), deeplyNested(200000)}) {
        const CategoryList list = CategoryList::parse(text);
        EXPECT_TRUE(list.entries.empty()) << text.substr(0, 20);
        EXPECT_EQ(list.faults.size(), 1u) << text.substr(0, 20);
    }
}

TEST(ContentJson, TextAfterANulOrABrokenByteOrderMarkIsRefused) {
    using namespace std::string_literals;
    // The s suffix keeps the full length of each literal. Converted from a plain char pointer, the
    // text would end at the first NUL and the bytes after it would never reach the parser.
    for (const std::string& text :
         {"[\"CAT\"]\0[\"DOG\"]"s, "[\"CAT\"]\0"s, "\xEF\xBB[\"CAT\"]"s, "\xEF[\"CAT\"]"s}) {
        // Both are declared inside the loop so that an error left by an earlier text cannot
        // satisfy the check below.
        rapidjson::Document doc;
        std::string error;
        EXPECT_FALSE(game::parseJsonText(text, doc, &error)) << text;
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(WordList::parse(text).readable);
    }
    // A whole byte-order mark is still read.
    rapidjson::Document doc;
    EXPECT_TRUE(game::parseJsonText("\xEF\xBB\xBF[\"CAT\"]", doc));
    EXPECT_EQ(WordList::parse("\xEF\xBB\xBF[\"CAT\"]").words, std::vector<std::string>{"CAT"});
}

TEST(WordListReader, KeepsStringsAndLeavesOutEverythingElse) {
    const WordList list =
        WordList::parse(R"(["CAT", 7, null, "SEA LION", {"w": "X"}, ["OWL"], "   ", "", "BEE"])");
    EXPECT_TRUE(list.readable);
    EXPECT_EQ(list.words, (std::vector<std::string>{"CAT", "SEA LION", "BEE"}));
    // Nine elements, three kept: the faults are for 7, null, the object, the nested array, the
    // blank string and the empty one.
    EXPECT_EQ(list.faults.size(), 6u);
}

TEST(WordListReader, UnreadableTextIsNotReadable) {
    EXPECT_FALSE(WordList::parse("[\"CAT\",").readable);
    // Deep nesting is valid JSON, read without recursion: no strings, one fault.
    const WordList nested = WordList::parse(deeplyNested(200000));
    EXPECT_TRUE(nested.words.empty());
    EXPECT_EQ(nested.faults.size(), 1u);
    EXPECT_FALSE(WordList::parse(std::string(game::MAX_CONTENT_BYTES + 1, ' ')).readable);
    // Valid JSON that is not an array: a readable, empty list.
    const WordList object = WordList::parse(R"({"words": ["CAT"]})");
    EXPECT_TRUE(object.readable);
    EXPECT_TRUE(object.words.empty());
}

TEST(WordListReader, WordRules) {
    struct Case {
        const char* word;
        bool ok;
    };
    const Case cases[] = {
        {"CAT", true},
        {"SEA LION", true},
        {"A", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", true},   // 25 letters
        {"ABCDEFGHIJKL MNOPQRSTUVWXY", true},  // 25 letters and a space
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", false}, // 26 letters
        {"cat", false},
        {"CAT2", false},
        {"SEA  LION", false},
        {" CAT", false},
        {"CAT ", false},
        {"CAFÉ", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // checkWord returns a description of the problem, and an empty string means the word is
        // accepted. The limit of 25 counts letters only: 12 letters, a space and 13 letters make
        // 26 characters and still pass.
        EXPECT_EQ(WordList::checkWord(c.word).empty(), c.ok) << c.word;
    }
    EXPECT_EQ(WordList::lettersOf("SEA LION"), "SEALION");
}

TEST(LevelFileReader, ReadsMatrixWordsAndCountInAnyMemberOrder) {
    const std::string written = R"({"matrix":)" + FULL_MATRIX + R"(,"words":["ABC","FGH"],"noOfWords":2})";
    const std::string reordered = R"({"noOfWords":2,"words":["ABC","FGH"],"matrix":)" + FULL_MATRIX + "}";
    for (const std::string& text : {written, reordered}) {
        const LevelFile level = LevelFile::parse(text);
        EXPECT_TRUE(level.hasMatrix());
        EXPECT_EQ(level.matrix[0], "A");
        EXPECT_EQ(level.matrix[24], "Y");
        EXPECT_EQ(level.words, (std::vector<std::string>{"ABC", "FGH"}));
        EXPECT_EQ(level.noOfWords, 2);
        EXPECT_TRUE(level.faults.empty());
    }
}

TEST(LevelFileReader, AnUnusableMatrixGivesNoBoardAndNoWords) {
    std::string short24 = FULL_MATRIX;
    // Removes the four characters ,"Y" so that 24 cells remain and the array stays valid JSON.
    short24.erase(short24.rfind(",\"Y\""), 4);
    std::string long26 = FULL_MATRIX;
    // Inserts before the closing bracket, giving 26 cells.
    long26.insert(long26.size() - 1, ",\"Z\"");
    std::string nonString = FULL_MATRIX;
    // Swaps the three characters "M" for the number 13: still 25 elements, but one is no longer a
    // string.
    nonString.replace(nonString.find("\"M\""), 3, "13");
    const std::string cases[] = {
        R"({"words":["ABC"]})",
        R"({"matrix":{"0":"A"},"words":["ABC"]})",
        R"({"matrix":"ABCDEFGHIJKLMNOPQRSTUVWXY","words":["ABC"]})",
        R"({"matrix":)" + short24 + R"(,"words":["ABC"]})",
        R"({"matrix":)" + long26 + R"(,"words":["ABC"]})",
        R"({"matrix":)" + nonString + R"(,"words":["ABC"]})",
        R"(["matrix"])",
        "{\"matrix\": [",
        deeplyNested(200000),
    };
    for (const std::string& text : cases) {
        const LevelFile level = LevelFile::parse(text);
        EXPECT_FALSE(level.hasMatrix()) << text.substr(0, 40);
        EXPECT_TRUE(level.matrix.empty()) << text.substr(0, 40);
        // Six of these texts carry the usable word "ABC"; it is dropped as well, because words are
        // not kept without a board.
        EXPECT_TRUE(level.words.empty()) << text.substr(0, 40);
        EXPECT_EQ(level.faults.size(), 1u) << text.substr(0, 40);
    }
}

TEST(LevelFileReader, AValidMatrixWithoutUsableWordsKeepsTheLetters) {
    for (const std::string& words :
         {std::string(""), std::string(R"(,"words":"ABC")"), std::string(R"(,"words":{})")}) {
        const LevelFile level = LevelFile::parse(R"({"matrix":)" + FULL_MATRIX + words + "}");
        EXPECT_TRUE(level.hasMatrix());
        EXPECT_TRUE(level.words.empty());
        // None of these texts has "noOfWords", yet only one fault is expected, so a missing count
        // adds none of its own.
        EXPECT_EQ(level.faults.size(), 1u);
    }
}

TEST(LevelFileReader, NonStringWordsAreLeftOutAndWordsPastNineSlotsToo) {
    const LevelFile mixed =
        LevelFile::parse(R"({"matrix":)" + FULL_MATRIX + R"(,"words":["ABC",5,null,"FGH"]})");
    EXPECT_EQ(mixed.words, (std::vector<std::string>{"ABC", "FGH"}));
    EXPECT_EQ(mixed.faults.size(), 2u);
    const LevelFile tooMany = LevelFile::parse(R"({"matrix":)" + FULL_MATRIX +
                                               R"(,"words":["A","B","C","D","E","F","G","H","I","J","K"]})");
    // Of eleven words the first nine stay in order, ending with "I". "J" and "K" share one fault,
    // unlike wrongly typed elements, which cost one each.
    EXPECT_EQ(tooMany.words.size(), LevelFile::MAX_WORDS);
    EXPECT_EQ(tooMany.words.back(), "I");
    EXPECT_EQ(tooMany.faults.size(), 1u);
}

TEST(LevelFileReader, PathsFollowTheAssetLayout) {
    // The namespace is used unchanged as the folder name, and the path is relative to the asset
    // root.
    EXPECT_EQ(LevelFile::pathFor("animals", 3), "data/animals/level3.json");
    EXPECT_EQ(WordList::pathFor("n90s"), "data/n90s/words.json");
}
