/*
 * Implements the tagged variant: type_ says which member of the union field_ is live, and strings
 * and containers sit on the heap, owned by the value whose field points to them. Copying clones
 * that heap object, moving hands its pointer over and leaves the source NONE, and clear() frees
 * it. The scalar accessors convert from the stored type, largely through asDouble() and the
 * helpers at the top, and leave the value as it is. Container accessors do not convert: on another
 * type they hand out an empty container.
 */
#include "engine/base/Value.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace engine {

// Default-built, so its type is NONE. Being const, it takes the const container accessors, which
// return the shared empties below.
const Value Value::Null;

namespace {

// The const accessors return these by reference on a type mismatch, so they must be objects that
// outlive the call, not temporaries.
const ValueVector emptyVector;
const ValueMap emptyMap;
const ValueMapIntKey emptyIntKeyMap;

// Parses the leading number of a string the way a loose store expects ("12abc" -> 12, "" -> 0).
double parseNumber(const std::string& text) {
    // strtod leaves end at begin when it finds no number, as for "abc". Text such as "1e999"
    // overflows to infinity and also reads as 0, so callers get a finite value.
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v)) return 0;
    return v;
}

// Converts by cutting off the fraction (-3.9 -> -3) and holds out-of-range values at the limits:
// 3e9 as int gives 2147483647. The range checks must come before the cast, because casting a
// double that does not fit the integer type is undefined behaviour.
template <class T> T clampToInt(double v) {
    if (std::isnan(v)) return 0;
    if (v <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (v >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

std::string formatFloating(double v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*g", 17, v);
    // Prefer the shortest text that reads back as the same value.
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, v);
        if (std::strtod(buffer, nullptr) == v) break;
    }
    return buffer;
}

// The same search for a float, where nine digits are enough. Reading back with strtof matters:
// 0.1f widened to double is about 0.10000000149, yet "0.1" already reads back as the same float.
std::string formatFloat(float v) {
    char buffer[64];
    for (int precision = 1; precision <= 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    return buffer;
}

} // namespace

Value::Value() = default;
Value::Value(unsigned char v) : type_(Type::BYTE) {
    field_.byteVal = v;
}
Value::Value(int v) : type_(Type::INTEGER) {
    field_.intVal = v;
}
Value::Value(unsigned v) : type_(Type::UNSIGNED) {
    field_.unsignedVal = v;
}
Value::Value(float v) : type_(Type::FLOAT) {
    field_.floatVal = v;
}
Value::Value(double v) : type_(Type::DOUBLE) {
    field_.doubleVal = v;
}
Value::Value(bool v) : type_(Type::BOOLEAN) {
    field_.boolVal = v;
}
// A null pointer becomes an empty string of type STRING, not a NONE value.
Value::Value(const char* v) : type_(Type::STRING) {
    field_.strVal = new std::string(v ? v : "");
}
Value::Value(std::string v) : type_(Type::STRING) {
    field_.strVal = new std::string(std::move(v));
}
Value::Value(ValueVector v) : type_(Type::VECTOR) {
    field_.vectorVal = new ValueVector(std::move(v));
}
Value::Value(ValueMap v) : type_(Type::MAP) {
    field_.mapVal = new ValueMap(std::move(v));
}
Value::Value(ValueMapIntKey v) : type_(Type::INT_KEY_MAP) {
    field_.intKeyMapVal = new ValueMapIntKey(std::move(v));
}

Value::Value(const Value& other) {
    copyFrom(other);
}

// Takes the heap pointer along with the type. The source must become NONE, or both destructors
// would delete the same object.
Value::Value(Value&& other) noexcept : type_(other.type_), field_(other.field_) {
    other.type_ = Type::NONE;
    other.field_ = {};
}

Value::~Value() {
    clear();
}

Value& Value::operator=(const Value& other) {
    if (this != &other) {
        // The copy is complete before the old content goes, so assigning a value one of its own
        // elements works, and an allocation that throws leaves this value unchanged.
        Value copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept {
    if (this != &other) {
        // Frees what this value owned before its pointer is overwritten; otherwise that object
        // would leak.
        clear();
        type_ = other.type_;
        field_ = other.field_;
        other.type_ = Type::NONE;
        other.field_ = {};
    }
    return *this;
}

// Deletes the heap object that type_ names, so type_ and field_ have to agree whenever this runs.
// Ending as NONE keeps a second call from deleting again.
void Value::clear() {
    switch (type_) {
    case Type::STRING:
        delete field_.strVal;
        break;
    case Type::VECTOR:
        delete field_.vectorVal;
        break;
    case Type::MAP:
        delete field_.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete field_.intKeyMapVal;
        break;
    default:
        break;
    }
    type_ = Type::NONE;
    field_ = {};
}

// Overwrites type_ and field_ without freeing anything, so it may run only on a value that owns
// nothing, as in the copy constructor. Containers are cloned deeply, because copying the elements
// comes back here.
void Value::copyFrom(const Value& other) {
    type_ = other.type_;
    switch (other.type_) {
    case Type::STRING:
        field_.strVal = new std::string(*other.field_.strVal);
        break;
    case Type::VECTOR:
        field_.vectorVal = new ValueVector(*other.field_.vectorVal);
        break;
    case Type::MAP:
        field_.mapVal = new ValueMap(*other.field_.mapVal);
        break;
    case Type::INT_KEY_MAP:
        field_.intKeyMapVal = new ValueMapIntKey(*other.field_.intKeyMapVal);
        break;
    default:
        // Scalars have no heap object, so copying the union is enough.
        field_ = other.field_;
        break;
    }
}

double Value::asDouble() const {
    switch (type_) {
    case Type::BYTE:
        return field_.byteVal;
    case Type::INTEGER:
        return field_.intVal;
    case Type::UNSIGNED:
        return field_.unsignedVal;
    case Type::FLOAT:
        return field_.floatVal;
    case Type::DOUBLE:
        return field_.doubleVal;
    case Type::BOOLEAN:
        return field_.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return parseNumber(*field_.strVal);
    default:
        return 0;
    }
}

float Value::asFloat() const {
    if (type_ == Type::FLOAT) return field_.floatVal;
    // Text goes straight to float, so it is rounded once rather than first to double and then to
    // float.
    if (type_ == Type::STRING) return std::strtof(field_.strVal->c_str(), nullptr);
    return static_cast<float>(asDouble());
}

int Value::asInt() const {
    switch (type_) {
    case Type::INTEGER:
        return field_.intVal;
    case Type::UNSIGNED:
        // Keeps the bits instead of clamping: 4294967295 becomes -1, and asUnsignedInt() turns -1
        // back into 4294967295.
        return static_cast<int>(field_.unsignedVal);
    case Type::STRING: {
        // Integers in text keep their exact value; "12.7" reads as 12.
        const std::string& s = *field_.strVal;
        const char* begin = s.c_str();
        // from_chars accepts neither leading blanks nor a plus sign, which strtod does, so they
        // are skipped by hand.
        while (*begin == ' ' || *begin == '\t')
            ++begin;
        if (*begin == '+') ++begin;
        int v = 0;
        const auto [ptr, ec] = std::from_chars(begin, s.c_str() + s.size(), v);
        // A fraction or exponent after the digits sends the text to the slower path: "1e3" would
        // stop at 1 here but gives 1000 there. "3000000000" fails with a range error and ends
        // clamped at 2147483647. When the digits fill the whole text, *ptr is the terminating NUL.
        if (ec == std::errc() && *ptr != '.' && *ptr != 'e' && *ptr != 'E') return v;
        return clampToInt<int>(parseNumber(s));
    }
    default:
        return clampToInt<int>(asDouble());
    }
}

unsigned Value::asUnsignedInt() const {
    switch (type_) {
    case Type::UNSIGNED:
        return field_.unsignedVal;
    case Type::INTEGER:
        return static_cast<unsigned>(field_.intVal);
    case Type::STRING: {
        const double v = parseNumber(*field_.strVal);
        // Negative numbers pass through int first, so "-1" gives 4294967295 just as a stored
        // integer -1 does. Casting a negative double directly to unsigned would be undefined from
        // -1 downwards.
        if (v < 0) return static_cast<unsigned>(clampToInt<int>(v));
        return clampToInt<unsigned>(v);
    }
    default: {
        const double v = asDouble();
        if (v < 0) return static_cast<unsigned>(clampToInt<int>(v));
        return clampToInt<unsigned>(v);
    }
    }
}

unsigned char Value::asByte() const {
    if (type_ == Type::BYTE) return field_.byteVal;
    // Keeps the low eight bits of the integer: 300 becomes 44 and -1 becomes 255.
    return static_cast<unsigned char>(asInt());
}

bool Value::asBool() const {
    switch (type_) {
    case Type::BOOLEAN:
        return field_.boolVal;
    case Type::BYTE:
        return field_.byteVal != 0;
    case Type::INTEGER:
        return field_.intVal != 0;
    case Type::UNSIGNED:
        return field_.unsignedVal != 0;
    case Type::FLOAT:
        return field_.floatVal != 0;
    case Type::DOUBLE:
        return field_.doubleVal != 0;
    case Type::STRING: {
        const std::string& s = *field_.strVal;
        // Compares the text, not its numeric value: "0.0" is true although asDouble() gives 0 for
        // it.
        return !(s.empty() || s == "0" || s == "false" || s == "FALSE" || s == "False");
    }
    default:
        return false;
    }
}

std::string Value::asString() const {
    switch (type_) {
    case Type::STRING:
        return *field_.strVal;
    case Type::BYTE:
        return std::to_string(field_.byteVal);
    case Type::INTEGER:
        return std::to_string(field_.intVal);
    case Type::UNSIGNED:
        return std::to_string(field_.unsignedVal);
    case Type::FLOAT:
        return formatFloat(field_.floatVal);
    case Type::DOUBLE:
        return formatFloating(field_.doubleVal);
    case Type::BOOLEAN:
        return field_.boolVal ? "true" : "false";
    default:
        return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::VECTOR ? *field_.vectorVal : emptyVector;
}
const ValueMap& Value::asValueMap() const {
    return type_ == Type::MAP ? *field_.mapVal : emptyMap;
}
const ValueMapIntKey& Value::asIntKeyMap() const {
    return type_ == Type::INT_KEY_MAP ? *field_.intKeyMapVal : emptyIntKeyMap;
}

// One container of each kind, so a vector and a map asked of the same wrong-typed value are
// separate objects.
struct Value::Spare {
    ValueVector vector;
    ValueMap map;
    ValueMapIntKey intKeyMap;
};

Value::Spare& Value::spare() {
    if (!spare_) spare_ = std::make_unique<Spare>();
    return *spare_;
}

// The mutable accessors hand out this value's own spare container (cleared each time) for the wrong
// type, so a caller that writes into it changes nothing shared: not this value, not another value's.
ValueVector& Value::asValueVector() {
    // This refers to the live content, so writes change the value. The reference ends when the
    // value is assigned to, cleared or destroyed.
    if (type_ == Type::VECTOR) return *field_.vectorVal;
    ValueVector& vector = spare().vector;
    vector.clear();
    return vector;
}
ValueMap& Value::asValueMap() {
    if (type_ == Type::MAP) return *field_.mapVal;
    ValueMap& map = spare().map;
    map.clear();
    return map;
}
ValueMapIntKey& Value::asIntKeyMap() {
    if (type_ == Type::INT_KEY_MAP) return *field_.intKeyMapVal;
    ValueMapIntKey& map = spare().intKeyMap;
    map.clear();
    return map;
}

bool Value::operator==(const Value& other) const {
    // No conversion takes place: Value(1) and Value(1.0) differ. Containers compare element by
    // element through this same operator, so the rule holds inside them too.
    if (type_ != other.type_) return false;
    switch (type_) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return field_.byteVal == other.field_.byteVal;
    case Type::INTEGER:
        return field_.intVal == other.field_.intVal;
    case Type::UNSIGNED:
        return field_.unsignedVal == other.field_.unsignedVal;
    case Type::FLOAT:
        return field_.floatVal == other.field_.floatVal;
    case Type::DOUBLE:
        return field_.doubleVal == other.field_.doubleVal;
    case Type::BOOLEAN:
        return field_.boolVal == other.field_.boolVal;
    case Type::STRING:
        return *field_.strVal == *other.field_.strVal;
    case Type::VECTOR:
        return *field_.vectorVal == *other.field_.vectorVal;
    case Type::MAP:
        return *field_.mapVal == *other.field_.mapVal;
    case Type::INT_KEY_MAP:
        return *field_.intKeyMapVal == *other.field_.intKeyMapVal;
    }
    return false;
}

} // namespace engine
