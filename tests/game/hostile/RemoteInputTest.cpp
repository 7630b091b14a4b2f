// Remote parameters and deep links as a hostile analytics service (or a broken relay) could send them:
// huge, deeply nested, cut short, of the wrong types, not UTF-8. Each is refused or read as empty with
// one log line, never a crash, and a refused text changes no setting.
#include "tests/game/platform/PlatformFixture.h"
#include "tests/support/LogCapture.h"

#include "game/core/CustomEvents.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/RemoteParameters.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using testing_support::LogCapture;

const char* const STRING_KEYS[] = {"progressionTimeChange", "progressionWordCountChange", "cmTitleText",
                                   "cmButtonText", "cmButtonLink"};

// Seeds every watched setting with a recognisable old value, then lets a test send one input and
// compare. `before` is the state that a refused input must leave as it was.
class RemoteInputTest : public platform_tests::PlatformFixture {
protected:
    RemoteInputTest() {
        store().setStringForKey("progressionTimeChange", "100,90");
        store().setStringForKey("progressionWordCountChange", "5");
        store().setStringForKey("cmTitleText", "old title");
        store().setStringForKey("cmButtonText", "old caption");
        store().setStringForKey("cmButtonLink", "gtl://stats");
        store().setBoolForKey("cmImageLink", true);
        // Taken after the last seed and before any input; clearing the port next keeps calls made
        // during the setup out of the tests' counts.
        before = snapshot();
        port.clear();
    }

    std::map<std::string, std::string> snapshot() {
        std::map<std::string, std::string> values;
        for (const char* key : STRING_KEYS)
            values[key] = store().getStringForKey(key, "<none>");
        values["cmImageLink"] = store().getBoolForKey("cmImageLink") ? "true" : "false";
        return values;
    }
    // Counts by tag, so lines logged by other parts of the game during the same ticks do not
    // disturb the expected count of one.
    int remoteParameterLines() const {
        int lines = 0;
        for (const auto& line : log.lines())
            lines += line.tag == "RemoteParameters" ? 1 : 0;
        return lines;
    }
    bool popupPosted() const {
        for (const std::string& name : events)
            if (name == game::events::EVENT_SHOW_MESSAGE_POPUP) return true;
        return false;
    }

    // Members are built before the constructor's body runs, so `log` also records whatever the
    // seeding writes, but nothing from the base fixture's own constructor.
    std::map<std::string, std::string> before;
    LogCapture log;
};

// Reserving first avoids regrowing the text on the way; 100000 times the five characters of {"a":
// makes 500000 bytes.
std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    text.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

struct RefusedCase : testing_support::NamedCase {
    std::string text;
};

std::vector<RefusedCase> refusedTexts() {
    // A sound message that would change settings if it were taken. The cases pad it, cut it or
    // double it, so a partial read would show in the snapshot.
    const std::string message =
        R"({"showCustomMessage": 1, "cmTitleText": "Hi", "cmButtonLink": "gtl://share"})";
    // The two eight-mebibyte texts are well-formed JSON, so their size alone has to get them
    // refused. "CutAfterTheLastValue" drops just the closing brace, when every value has already
    // been read, so nothing may be applied before the text is known to be complete.
    // "EncodedSurrogate" and "EscapedLoneSurrogate" bring the same code point, U+D800, once as raw
    // bytes and once as an escape.
    return {
        {"EightMebibytes",
         R"({"showCustomMessage": 1, "cmTitleText": ")" + std::string(8 << 20, 'a') + "\"}"},
        {"EightMebibytesOfSpace", std::string(8 << 20, ' ') + message},
        {"NestedArrays", repeated("[", 100000)},
        {"NestedObjects", repeated("{\"a\":", 100000)},
        {"NestedInsideAMember", "{\"showCustomMessage\": " + repeated("[{\"x\":", 50000)},
        {"CutShort", message.substr(0, message.size() / 2)},
        {"CutAfterTheLastValue", message.substr(0, message.size() - 1)},
        {"InvalidByte", "{\"showCustomMessage\": 1, \"cmTitleText\": \"caf\xff\"}"},
        {"CutMultiByte", "{\"showCustomMessage\": 1, \"triggerDeepLink\": \"gtl://stats\xe2\x82"},
        {"Overlong", "{\"showCustomMessage\": 1, \"cmTitleText\": \"\xc0\xaf\"}"},
        {"EncodedSurrogate", "{\"showCustomMessage\": 1, \"cmTitleText\": \"\xed\xa0\x80\"}"},
        {"EscapedLoneSurrogate", R"({"showCustomMessage": 1, "cmTitleText": "\ud800"})"},
        {"NotAnObject", R"(["showCustomMessage", "cmTitleText"])"},
        {"AString", R"("gtl://stats")"},
        {"Empty", ""},
        {"TwoObjects", message + message},
    };
}

class RefusedParametersTest : public RemoteInputTest, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedParametersTest, AreRefusedWithOneLineAndChangeNothing) {
    // The text is passed as a C string, so a new case holding a zero byte would be tested only up
    // to that byte.
    game::handleGameParameterChanged("hostile", GetParam().text.c_str());
    app.advance(3.0f); // the deferred flush and any scene change
    EXPECT_EQ(snapshot(), before);
    // Exactly one: a silent refusal fails, and so does one that logs at every nesting level.
    EXPECT_EQ(remoteParameterLines(), 1);
    EXPECT_FALSE(popupPosted());
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_EQ(runningSceneName(), "home");
}

INSTANTIATE_TEST_SUITE_P(Texts, RefusedParametersTest, testing::ValuesIn(refusedTexts()),
                         [](const auto& info) { return std::string(info.param.name); });

// Every known member with every wrong kind of value reads as missing, with one line naming it.
struct WrongTypeCase {
    // The value is raw JSON and goes into the text without quotes: "true" becomes the boolean, not
    // a string.
    std::string member;
    std::string value;
};

// Seven members times six values give 42 cases. The object and the array hold a link inside, so
// code that dug it out instead of refusing the type could show up as a navigation or a changed
// setting.
std::vector<WrongTypeCase> wrongTypes() {
    std::vector<WrongTypeCase> cases;
    for (const char* member : {"triggerDeepLink", "progressionTimeChange", "cmTitleText", "cmButtonText",
                               "cmButtonLink", "cmImageLink", "progressionWordCountChange"})
        for (const char* value :
             {"42", "-1.5e300", "{\"a\": \"gtl://stats\"}", "[\"gtl://stats\"]", "true", "null"})
            cases.push_back({member, value});
    return cases;
}

class WrongTypeTest : public RemoteInputTest, public testing::WithParamInterface<WrongTypeCase> {};

TEST_P(WrongTypeTest, ReadsAsMissingWithOneLine) {
    const WrongTypeCase& c = GetParam();
    // For the member "cmTitleText" and the value 42 this gives {"showCustomMessage": true,
    // "cmTitleText": 42}.
    const std::string text = "{\"showCustomMessage\": true, \"" + c.member + "\": " + c.value + "}";
    game::handleGameParameterChanged("hostile", text.c_str());
    app.advance(3.0f);

    // Starting from `before` means the two progression settings must keep "100,90" and "5", even
    // when one of them is the member of the wrong type.
    std::map<std::string, std::string> expected = before;
    // The message is taken (its marker is there); its texts read as empty where missing.
    expected["cmTitleText"] = expected["cmButtonText"] = expected["cmButtonLink"] = "";
    expected["cmImageLink"] = "false";
    EXPECT_EQ(snapshot(), expected);
    // The message's other texts are absent here too, yet only the member of the wrong type earns a
    // line.
    EXPECT_EQ(remoteParameterLines(), 1);
    // Stops the test before front() is called on an empty list, which is undefined. The next check
    // reads the first line captured under any tag, so nothing else may log earlier.
    ASSERT_FALSE(log.lines().empty());
    EXPECT_NE(log.lines().front().message.find(c.member), std::string::npos) << log.lines().front().message;
    EXPECT_TRUE(popupPosted()); // no image to wait for
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(navigator.calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Members, WrongTypeTest, testing::ValuesIn(wrongTypes()), [](const auto& info) {
    // The index keeps the names unique, as each member comes six times: "triggerDeepLink_0" to
    // "triggerDeepLink_5", then "progressionTimeChange_6".
    std::string name = info.param.member + "_" + std::to_string(info.index);
    return name;
});

TEST_F(RemoteInputTest, ValidTextsAroundTheRefusedOnesStillWork) {
    // The nested text goes first, so anything it left behind in the reader would spoil the sound
    // one that follows.
    game::handleGameParameterChanged("hostile", repeated("[", 100000).c_str());
    game::handleGameParameterChanged("hostile", R"({"progressionTimeChange": "10,20,30"})");
    app.advance(3.0f);
    // The new value differs from the seeded "100,90", so an ignored text cannot pass.
    EXPECT_EQ(store().getStringForKey("progressionTimeChange"), "10,20,30");
}

// Deep links are plain text: whatever arrives either names one action or does nothing.
struct LinkCase : testing_support::NamedCase {
    std::string link;
};

class HostileDeepLinkTest : public RemoteInputTest, public testing::WithParamInterface<LinkCase> {};

// Unlike the parameter tests, this one sets no count of log lines; it asks only that no call,
// scene change or setting follows.
TEST_P(HostileDeepLinkTest, DoesNothing) {
    game::handleDDNADeepLink(GetParam().link.c_str());
    app.advance(1.0f);
    EXPECT_TRUE(port.calls().empty());
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_EQ(runningSceneName(), "home");
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Links, HostileDeepLinkTest,
                         testing::Values(LinkCase{"EightMebibytes", std::string(8 << 20, 'g')},
                                         LinkCase{"NotUtf8", "gtl://\xff\xfe\xc0\xaf"},
                                         LinkCase{"SchemeOnly", "gtl://"}, LinkCase{"CutShort", "gtl://stat"},
                                         LinkCase{"Nested", repeated("[{", 100000)}, LinkCase{"Empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Null needs a test of its own: the case tables hold std::string, which can carry an empty text
// but not a null pointer.
TEST_F(RemoteInputTest, ANullLinkOrNullParametersDoNothing) {
    game::handleDDNADeepLink(nullptr);
    game::handleGameParameterChanged(nullptr, nullptr);
    app.advance(3.0f);
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(port.calls().empty());
}

} // namespace
