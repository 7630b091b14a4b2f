#pragma once
// A tagged variant for loosely typed data (content, settings, analytics payloads).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

class Value {
public:
    enum class Type {
        NONE,
        BYTE,
        INTEGER,
        UNSIGNED,
        FLOAT,
        DOUBLE,
        BOOLEAN,
        STRING,
        VECTOR,
        MAP,
        INT_KEY_MAP
    };

    Value();
    explicit Value(unsigned char v);
    explicit Value(int v);
    explicit Value(unsigned v);
    explicit Value(float v);
    explicit Value(double v);
    explicit Value(bool v);
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    explicit Value(ValueMapIntKey v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();
    Value& operator=(const Value& other);
    Value& operator=(Value&& other) noexcept;

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::NONE; }

    // Conversions between scalar kinds as a loosely typed store expects ("12" -> 12, true -> 1, ...);
    // containers convert to 0 / false / "".
    unsigned char asByte() const;
    int asInt() const;
    unsigned asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // Container access. On another type the const ones return a shared empty container; the others
    // return an empty container of this value's own, apart from its content: writing into it changes
    // neither this value (its type stays) nor anything another value or a later call hands out, and the
    // next such call on this value hands it out empty again.
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    const ValueMapIntKey& asIntKeyMap() const;
    ValueVector& asValueVector();
    ValueMap& asValueMap();
    ValueMapIntKey& asIntKeyMap();

    bool operator==(const Value& other) const;

    static const Value Null;

private:
    void clear();
    void copyFrom(const Value& other);

    Type type_ = Type::NONE;
    union {
        unsigned char byteVal;
        int intVal;
        unsigned unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    } field_{};
    // The containers the mutable accessors hand out on another type, made on first need; never copied,
    // moved or compared with the value.
    struct Spare;
    std::unique_ptr<Spare> spare_;
    Spare& spare();
};

} // namespace engine
