/*
 * Checks the JSON texts that carry a category name, with or without a puzzle number. Plain names
 * are compared with the exact text, which fixes the key names and the order of members. Names that
 * need escaping are parsed back with RapidJSON instead, so that the name has to come back
 * unchanged whichever escapes were chosen.
 */
#include "game/platform/PuzzlePayload.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace {

TEST(PuzzlePayload, OrdinaryNamesGiveThePlainText) {
    EXPECT_EQ(game::puzzlePayloadA("animals", 3), R"({"puzzleCategory":"animals","puzzleNumber":3})");
    EXPECT_EQ(game::puzzlePayloadB("animals", 3), R"({"categoryName":"animals","puzzleNumber":3})");
    EXPECT_EQ(game::puzzlePayloadB("movies", 25), R"({"categoryName":"movies","puzzleNumber":25})");
    EXPECT_EQ(game::categoryCompletedPayload("social"), R"({"categoryName":"social"})");
}

TEST(PuzzlePayload, AwkwardNamesStayValidJsonAndRoundTrip) {
    const std::string names[] = {"say \"hi\"", "back\\slash", "tab\there", "line\nbreak", "caf\xC3\xA9", ""};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        struct Built {
            std::string text;
            const char* key;
            bool hasStage;
        };
        const Built built[] = {{game::puzzlePayloadA(name, 7), "puzzleCategory", true},
                               {game::puzzlePayloadB(name, 7), "categoryName", true},
                               {game::categoryCompletedPayload(name), "categoryName", false}};
        for (const Built& b : built) {
            rapidjson::Document doc;
            doc.Parse(b.text.c_str());
            // A failed parse leaves no object to look into, so the test has to stop before it asks
            // for members.
            ASSERT_FALSE(doc.HasParseError()) << b.text;
            ASSERT_TRUE(doc.IsObject());
            // The exact count would expose a quote in the name that ended its string early and let
            // in another member.
            EXPECT_EQ(doc.MemberCount(), b.hasStage ? 2u : 1u);
            ASSERT_TRUE(doc[b.key].IsString());
            EXPECT_EQ(std::string(doc[b.key].GetString(), doc[b.key].GetStringLength()), name);
            if (b.hasStage) {
                EXPECT_EQ(doc["puzzleNumber"].GetInt(), 7);
            }
        }
    }
}

} // namespace
