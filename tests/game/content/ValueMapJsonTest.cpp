/*
 * Checks the JSON text that GameUtils::valueMapToJSONString makes of a ValueMap. Values that have
 * a supported scalar form become members, and the others are dropped without spoiling the rest of
 * the object. Small maps are compared with exact text, while the map with two entries is parsed
 * back because its order is not fixed by the test.
 */
#include "game/content/GameUtils.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <limits>

using engine::Value;
using engine::ValueMap;
using game::GameUtils;

namespace {

// Parse copies the strings into the document, so the result does not depend on text staying alive.
rapidjson::Document parsed(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str());
    return doc;
}

} // namespace

TEST(ValueMapJson, EmptyMapIsAnEmptyObject) {
    EXPECT_EQ(GameUtils::valueMapToJSONString({}), "{}");
}

TEST(ValueMapJson, OneStringEntry) {
    EXPECT_EQ(GameUtils::valueMapToJSONString({{"CATEGORY", Value("animals")}}), R"({"CATEGORY":"animals"})");
}

TEST(ValueMapJson, EachScalarTypeIsWrittenAsItsJsonKind) {
    struct Case {
        Value value;
        const char* json;
    };
    const Case cases[] = {
        {Value(42), R"({"k":42})"},
        {Value(-7), R"({"k":-7})"},
        {Value(0.5f), R"({"k":0.5})"},
        {Value(2.25), R"({"k":2.25})"},
        {Value(true), R"({"k":true})"},
        {Value(false), R"({"k":false})"},
        {Value(""), R"({"k":""})"},
        {Value("say \"hi\"\\ \n\t\x01"), R"({"k":"say \"hi\"\\ \n\t\u0001"})"},
        {Value("caf\xc3\xa9"), "{\"k\":\"caf\xc3\xa9\"}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameUtils::valueMapToJSONString({{"k", c.value}}), c.json);
    }
}

TEST(ValueMapJson, OtherTypesAreLeftOutAndTheRestStillWritten) {
    // Unsigned and byte values are left out although JSON could hold them as numbers, and so are
    // nested vectors and maps. Only the string remains.
    ValueMap map{{"unsigned", Value(5u)},
                 {"byte", Value(static_cast<unsigned char>(3))},
                 {"none", Value()},
                 {"vector", Value(engine::ValueVector{Value(1)})},
                 {"map", Value(ValueMap{{"x", Value(1)}})},
                 {"intmap", Value(engine::ValueMapIntKey{{1, Value(1)}})},
                 {"kept", Value("yes")}};
    EXPECT_EQ(GameUtils::valueMapToJSONString(map), R"({"kept":"yes"})");
}

TEST(ValueMapJson, NumbersJsonCannotHoldAreLeftOut) {
    // JSON has no notation for NaN or infinity, so writing them would make the whole text invalid.
    ValueMap map{{"nan", Value(std::numeric_limits<double>::quiet_NaN())},
                 {"inf", Value(std::numeric_limits<float>::infinity())},
                 {"n", Value(1)}};
    const std::string text = GameUtils::valueMapToJSONString(map);
    EXPECT_EQ(text, R"({"n":1})");
}

TEST(ValueMapJson, TwoEntriesGiveTwoMembersInTheMapsOrder) {
    ValueMap map{{"CATEGORY", Value("animals")}, {"STAGE", Value(3)}};
    const std::string text = GameUtils::valueMapToJSONString(map);
    rapidjson::Document doc = parsed(text);
    ASSERT_TRUE(doc.IsObject()) << text;
    EXPECT_EQ(doc.MemberCount(), 2u);
    EXPECT_STREQ(doc["CATEGORY"].GetString(), "animals");
    EXPECT_EQ(doc["STAGE"].GetInt(), 3);
    // The members follow the map's own iteration order.
    auto member = doc.MemberBegin();
    // The post-increment hands out the current member and then advances, keeping the document in
    // step with the map.
    for (const auto& entry : map)
        EXPECT_EQ(entry.first, (member++)->name.GetString());
    // No key or value here contains a space, so a space could only come from formatting: the
    // output is compact.
    EXPECT_EQ(text.find(' '), std::string::npos);
}
