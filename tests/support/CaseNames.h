#pragma once
// Readable names for parameterised tests, so a failing case can be found in the CI log: without a name
// generator GoogleTest names a case by its index ("/3"), and a struct parameter prints as raw bytes.
//
//   INSTANTIATE_TEST_SUITE_P(Clicks, ButtonClickTest, testing::Values(...), testing_support::CaseName());
//       a case struct with a `name` member is named after it;
//   INSTANTIATE_TEST_SUITE_P(Urls, SchemeTest, testing::Values("file", "ftp"), testing_support::ValueName());
//       a plain value (text, number, size) is named after its index and what it prints as;
//   or a lambda of the suite's own that names a case after its telling members (indexedName).
// A case struct that derives from NamedCase also prints as its name in a failure message.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace testing_support {

// `text` as a test name: runs of anything but ASCII letters and digits become one '_', none at either
// end, at most 48 characters; "empty" when nothing is left.
inline std::string testNameOf(std::string_view text) {
    constexpr std::size_t MAX_NAME = 48;
    const auto isNameCharacter = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    std::string name;
    bool gap = false;
    for (char c : text) {
        if (name.size() >= MAX_NAME) break;
        if (!isNameCharacter(c)) {
            gap = true;
            continue;
        }
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += c;
    }
    return name.empty() ? "empty" : name;
}

// "Case<index>_" and testNameOf(text): unique within a suite whatever the text.
inline std::string indexedName(std::size_t index, std::string_view text) {
    return "Case" + std::to_string(index) + "_" + testNameOf(text);
}

struct CaseName {
    template <class Case> std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return testNameOf(info.param.name);
    }
};

struct ValueName {
    template <class Value> std::string operator()(const testing::TestParamInfo<Value>& info) const {
        return indexedName(info.index, testing::PrintToString(info.param));
    }
};

// A base for case structs: its name comes first in each table row (brace elision fills it).
struct NamedCase {
    const char* name = "";
};
inline std::ostream& operator<<(std::ostream& out, const NamedCase& c) {
    return out << c.name;
}

} // namespace testing_support
