/*
 * Pins down how a Value converts between scalar kinds, tags its type, compares, and owns its
 * containers. A table drives the scalar conversions through one parameterized body. The remaining
 * tests write through the container references a Value hands out, then check which other values
 * notice.
 */
#include "engine/base/Value.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

namespace {

using engine::Value;

// One row: a value and what it must read as through four accessors. The first initializer fills
// the name in the NamedCase base, so the rest follow in field order.
struct ScalarCase : testing_support::NamedCase {
    Value value;
    int asInt;
    double asDouble;
    bool asBool;
    std::string asString;
};

class ValueScalarTest : public testing::TestWithParam<ScalarCase> {};

TEST_P(ValueScalarTest, ConvertsBetweenScalarKinds) {
    const ScalarCase& c = GetParam();
    EXPECT_EQ(c.value.asInt(), c.asInt);
    // Compares with gtest's tolerance of a few units in the last place, so the text and float rows
    // need not match bit for bit.
    EXPECT_DOUBLE_EQ(c.value.asDouble(), c.asDouble);
    EXPECT_EQ(c.value.asBool(), c.asBool);
    EXPECT_EQ(c.value.asString(), c.asString);
}

// Fractions are cut toward zero: 2.5f reads as 2 and "12.75" as 12. A number too large for int
// clamps, so "1e300" gives 2147483647. Text has its own truth rule: "0" and "false" are false, yet
// "abc" is true although its number is 0. A vector reads as 0 and false even when it holds an
// element.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ValueScalarTest,
    testing::Values(ScalarCase{"none", Value(), 0, 0.0, false, ""},
                    ScalarCase{"byte", Value(static_cast<unsigned char>(200)), 200, 200.0, true, "200"},
                    ScalarCase{"int", Value(-12), -12, -12.0, true, "-12"},
                    ScalarCase{"unsigned", Value(7u), 7, 7.0, true, "7"},
                    ScalarCase{"float", Value(2.5f), 2, 2.5, true, "2.5"},
                    ScalarCase{"double", Value(0.1), 0, 0.1, true, "0.1"},
                    ScalarCase{"true", Value(true), 1, 1.0, true, "true"},
                    ScalarCase{"false", Value(false), 0, 0.0, false, "false"},
                    ScalarCase{"intText", Value("12"), 12, 12.0, true, "12"},
                    ScalarCase{"floatText", Value("12.75"), 12, 12.75, true, "12.75"},
                    ScalarCase{"zeroText", Value("0"), 0, 0.0, false, "0"},
                    ScalarCase{"falseText", Value("false"), 0, 0.0, false, "false"},
                    ScalarCase{"wordText", Value("abc"), 0, 0.0, true, "abc"},
                    ScalarCase{"emptyText", Value(""), 0, 0.0, false, ""},
                    ScalarCase{"hugeText", Value("1e300"), 2147483647, 1e300, true, "1e300"},
                    ScalarCase{"vector", Value(engine::ValueVector{Value(1)}), 0, 0.0, false, ""}),
    [](const testing::TestParamInfo<ScalarCase>& info) { return std::string(info.param.name); });

// The constructor argument's C++ type picks the tag, so the casts and suffixes here matter: 1 is
// INTEGER, 1u UNSIGNED, 1.0f FLOAT and 1.0 DOUBLE.
TEST(ValueTest, TypesAreTagged) {
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_TRUE(Value().isNull());
    EXPECT_EQ(Value(static_cast<unsigned char>(1)).getType(), Value::Type::BYTE);
    EXPECT_EQ(Value(1).getType(), Value::Type::INTEGER);
    EXPECT_EQ(Value(1u).getType(), Value::Type::UNSIGNED);
    EXPECT_EQ(Value(1.0f).getType(), Value::Type::FLOAT);
    EXPECT_EQ(Value(1.0).getType(), Value::Type::DOUBLE);
    EXPECT_EQ(Value(true).getType(), Value::Type::BOOLEAN);
    EXPECT_EQ(Value("x").getType(), Value::Type::STRING);
    EXPECT_EQ(Value(engine::ValueVector{}).getType(), Value::Type::VECTOR);
    EXPECT_EQ(Value(engine::ValueMap{}).getType(), Value::Type::MAP);
    EXPECT_EQ(Value(engine::ValueMapIntKey{}).getType(), Value::Type::INT_KEY_MAP);
}

TEST(ValueTest, ContainersCopyDeeplyAndMoveOut) {
    engine::ValueMap inner{{"a", Value(1)}, {"b", Value("two")}};
    Value original(engine::ValueVector{Value(inner), Value(3.5)});
    Value copy = original;
    // Writes two levels down, through the vector into the map inside it. A copy sharing either
    // level would turn the original's 1 into 9.
    copy.asValueVector()[0].asValueMap()["a"] = Value(9);
    EXPECT_EQ(original.asValueVector()[0].asValueMap().at("a").asInt(), 1);
    EXPECT_EQ(copy.asValueVector()[0].asValueMap().at("a").asInt(), 9);
    EXPECT_FALSE(copy == original);

    Value moved = std::move(copy);
    // Reading a moved-from object is deliberate here: Value promises more than the usual
    // unspecified state, namely that the source becomes null.
    EXPECT_TRUE(copy.isNull());
    EXPECT_EQ(moved.asValueVector().size(), 2u);

    Value intKeys(engine::ValueMapIntKey{{5, Value("five")}});
    EXPECT_EQ(intKeys.asIntKeyMap().at(5).asString(), "five");
    intKeys = original; // assignment across types frees the old container
    EXPECT_EQ(intKeys.getType(), Value::Type::VECTOR);
    EXPECT_TRUE(intKeys == original);
}

TEST(ValueTest, WrongContainerAccessGivesEmptyContainers) {
    // Being const, this value checks the read-only access path; the non-const text below checks
    // the writable one.
    const Value number(4);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());
    Value text("x");
    text.asValueMap()["k"] = Value(1); // writes into a scratch map, not into the value
    EXPECT_EQ(text.getType(), Value::Type::STRING);
    // A fresh string value must not see the "k" just written through text.
    EXPECT_TRUE(Value("y").asValueMap().empty());
}

// What one value of another type hands out for writing is its own: a write through it never shows in
// what another value hands out, whether that one was taken before or after the write.
TEST(ValueTest, WritesIntoWrongTypeContainersStayWithTheValueTheyCameFrom) {
    // The references taken below stay in use while other values are asked for their containers, so
    // those calls must neither move nor clear what number handed out.
    Value number(4), text("x");
    engine::ValueVector& numberVector = number.asValueVector();
    engine::ValueVector& textVector = text.asValueVector();
    numberVector.push_back(Value(1));
    EXPECT_TRUE(textVector.empty());
    EXPECT_TRUE(Value(5).asValueVector().empty());

    engine::ValueMap& numberMap = number.asValueMap();
    numberMap["k"] = Value(1);
    engine::ValueMap& textMap = text.asValueMap();
    EXPECT_TRUE(textMap.empty());
    textMap["j"] = Value(2);
    // The "j" written through textMap must not land here: numberMap still holds just its own "k".
    EXPECT_EQ(numberMap.size(), 1u);
    EXPECT_EQ(numberMap.count("j"), 0u);

    engine::ValueMapIntKey& numberKeys = number.asIntKeyMap();
    numberKeys[1] = Value(1);
    EXPECT_TRUE(text.asIntKeyMap().empty());

    // The values themselves are unchanged, and a later call hands out an empty container again.
    EXPECT_TRUE(number == Value(4));
    EXPECT_TRUE(text == Value("x"));
    // The earlier "k" is gone, so do not rely on a wrong-type container keeping its contents
    // between calls on the same value.
    EXPECT_TRUE(number.asValueMap().empty());
}

TEST(ValueTest, EqualityComparesTypeAndContent) {
    EXPECT_TRUE(Value(1) == Value(1));
    // Equality does not convert: both sides read as 1, but INTEGER and UNSIGNED are different
    // types.
    EXPECT_FALSE(Value(1) == Value(1u));
    EXPECT_FALSE(Value(1) == Value(2));
    EXPECT_TRUE(Value("a") == Value(std::string("a")));
    EXPECT_TRUE(Value() == Value::Null);
}

TEST(ValueTest, UnsignedAndByteConversions) {
    // 4000000000 is above the int maximum of 2147483647, so this conversion cannot go through
    // asInt, which clamps.
    EXPECT_EQ(Value("4000000000").asUnsignedInt(), 4000000000u);
    EXPECT_EQ(Value(3.9).asUnsignedInt(), 3u);
    EXPECT_EQ(Value(65).asByte(), 65);
    EXPECT_FLOAT_EQ(Value("0.25").asFloat(), 0.25f);
}

} // namespace
