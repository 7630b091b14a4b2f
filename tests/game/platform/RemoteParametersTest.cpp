/*
 * Feeds JSON texts to the remote parameter handler and checks what reaches the settings, the event
 * listener and the navigator. An accepted text is parsed as a whole, then its deep link runs, and
 * after that its values are stored. A refused text leaves one log line and stores nothing. Either
 * way a deferred flush is requested. The tests at the end call RemoteParameters::parse directly,
 * for limits and texts that are easier to check without the engine.
 */
#include "game/platform/RemoteParameters.h"

#include "engine/base/Utf8.h"
#include "game/core/SettingsKeys.h"
#include "tests/game/platform/PlatformFixture.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LogCapture.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <gtest/gtest.h>

namespace {

using platform_tests::PlatformFixture;
namespace keys = game::keys;

class RemoteParametersTest : public PlatformFixture {
protected:
    // The text travels as a C string and would end at an embedded NUL, which is why that case is
    // tested on parse itself.
    void receive(const std::string& json) { game::handleGameParameterChanged("params", json.c_str()); }
    // Asks whether the key exists at all. Reading it could not tell a missing text from a stored
    // empty one.
    bool stored(const keys::StringKey& key) { return store().hasKey(key.name); }
};

// Absent texts of an accepted message are written as empty, so nothing of an earlier message
// remains. The image key holds a flag, not the link, and is written as false here.
TEST_F(RemoteParametersTest, MessageWithATitleOnly) {
    receive(R"({"showCustomMessage":true,"cmTitleText":"Hi"})");
    EXPECT_EQ(keys::read(store(), keys::CM_TITLE_TEXT), "Hi");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_TEXT), "");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_LINK), "");
    EXPECT_TRUE(stored(keys::CM_BUTTON_TEXT));
    EXPECT_TRUE(store().hasKey("cmImageLink"));
    EXPECT_FALSE(keys::read(store(), keys::CM_IMAGE_LINK));
    EXPECT_EQ(events, std::vector<std::string>{"EVENT_SHOW_MESSAGE_POPUP"});
}

// The member's value is false and the message is still taken and announced.
TEST_F(RemoteParametersTest, OnlyThePresenceOfShowCustomMessageCounts) {
    receive(
        R"({"showCustomMessage":false,"cmTitleText":"T","cmButtonText":"Go","cmButtonLink":"gtl://stats"})");
    EXPECT_EQ(keys::read(store(), keys::CM_TITLE_TEXT), "T");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_TEXT), "Go");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_LINK), "gtl://stats");
    EXPECT_EQ(events.size(), 1u);
}

// The message members are ignored without the marker, but the flush request does not depend on
// anything having been stored.
TEST_F(RemoteParametersTest, AMessageWithoutShowCustomMessageIsNotTaken) {
    receive(R"({"cmTitleText":"Hi","cmButtonText":"Go"})");
    EXPECT_FALSE(stored(keys::CM_TITLE_TEXT));
    EXPECT_FALSE(stored(keys::CM_BUTTON_TEXT));
    EXPECT_FALSE(store().hasKey("cmImageLink"));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(vgame().isFlushScheduled());
}

// The texts and the image flag are stored right away, while the popup event is held back.
TEST_F(RemoteParametersTest, AMessageWithAnImageWaitsForTheDownload) {
    // Nothing listens on this port: the download fails and the popup is never shown.
    receive(R"({"showCustomMessage":1,"cmTitleText":"Pic","cmImageLink":"http://127.0.0.1:9/m.png"})");
    EXPECT_TRUE(keys::read(store(), keys::CM_IMAGE_LINK));
    EXPECT_EQ(keys::read(store(), keys::CM_TITLE_TEXT), "Pic");
    EXPECT_TRUE(events.empty());
}

// The probe looks for the tuning key at the moment the statistics are requested. It starts as
// true, so a deep link that never runs fails the test too.
TEST_F(RemoteParametersTest, TheDeepLinkRunsBeforeAnythingIsStored) {
    bool timesStoredWhenOpened = true;
    struct StatsProbe : testing_support::RecordingNavigator {
        std::function<void()> onStatistics;
        bool showStatistics(game::SceneChange change) override {
            onStatistics();
            return RecordingNavigator::showStatistics(change);
        }
    } probe;
    // Set before the text is received, because calling an empty std::function throws.
    probe.onStatistics = [&] { timesStoredWhenOpened = store().hasKey("progressionTimeChange"); };
    receive(R"({"triggerDeepLink":"gtl://stats","progressionTimeChange":"200,190,180"})");
    EXPECT_FALSE(timesStoredWhenOpened);
    EXPECT_EQ(keys::read(store(), keys::PROGRESSION_TIME_CHANGE), "200,190,180");
    app.advance(0.5f);
    EXPECT_EQ(runningSceneName(), "stats");
}

// Two stored values share one flush: the count is unchanged right after the call and has risen by
// exactly one after 2.1 seconds. The unknown nested member is skipped without harm.
TEST_F(RemoteParametersTest, StoresTheTuningTextsAndRequestsOneDeferredFlush) {
    const int before = store().flushCount();
    receive(R"({"progressionTimeChange":"100,90","progressionWordCountChange":"5,6","other":{"x":[1,2]}})");
    EXPECT_EQ(keys::read(store(), keys::PROGRESSION_TIME_CHANGE), "100,90");
    EXPECT_EQ(keys::read(store(), keys::PROGRESSION_WORD_COUNT_CHANGE), "5,6");
    EXPECT_EQ(store().flushCount(), before);
    EXPECT_TRUE(vgame().isFlushScheduled());
    app.advance(2.1f);
    EXPECT_EQ(store().flushCount(), before + 1);
}

// With a repeated name, "1,2" is kept and the later "3,4" is ignored.
TEST_F(RemoteParametersTest, TheFirstMemberOfANameCounts) {
    receive(R"({"progressionTimeChange":"1,2","progressionTimeChange":"3,4"})");
    EXPECT_EQ(keys::read(store(), keys::PROGRESSION_TIME_CHANGE), "1,2");
}

// A wrong type is not an error for the whole text. The tuning keys stay absent, the numeric deep
// link opens nothing, and the message texts read as empty. The marker counts even as null, so the
// popup event is still posted.
TEST_F(RemoteParametersTest, MembersOfAnotherTypeReadAsMissing) {
    receive(R"({"triggerDeepLink":7,"progressionTimeChange":[200],"showCustomMessage":null,)"
            R"("cmTitleText":12,"cmButtonText":{"a":"b"},"cmButtonLink":true,"cmImageLink":5,)"
            R"("progressionWordCountChange":null})");
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_FALSE(stored(keys::PROGRESSION_TIME_CHANGE));
    EXPECT_FALSE(stored(keys::PROGRESSION_WORD_COUNT_CHANGE));
    EXPECT_EQ(keys::read(store(), keys::CM_TITLE_TEXT), "");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_TEXT), "");
    EXPECT_EQ(keys::read(store(), keys::CM_BUTTON_LINK), "");
    EXPECT_FALSE(keys::read(store(), keys::CM_IMAGE_LINK));
    EXPECT_EQ(events, std::vector<std::string>{"EVENT_SHOW_MESSAGE_POPUP"});
    EXPECT_TRUE(port.calls().empty());
}

// Names are looked up on the top level only, so an inner object cannot set a value or trigger a
// popup.
TEST_F(RemoteParametersTest, NestedMembersWithKnownNamesAreNotRead) {
    receive(R"({"inner":{"progressionTimeChange":"1,2","showCustomMessage":true}})");
    EXPECT_FALSE(stored(keys::PROGRESSION_TIME_CHANGE));
    EXPECT_TRUE(events.empty());
}

struct RefusedCase {
    const char* label;
    std::string text;
};

// Joins the receive and stored helpers with the case parameter, so the refused texts go through
// the full handler and not just the parser.
class RefusedParametersTest : public RemoteParametersTest, public testing::WithParamInterface<RefusedCase> {};

// The cases place known members in the broken texts, so a reader that stored values while still
// parsing would be caught here.
TEST_P(RefusedParametersTest, NothingIsStoredOneLineIsLoggedTheFlushIsRequested) {
    testing_support::LogCapture log;
    receive(GetParam().text);
    EXPECT_EQ(log.errors(), 1);
    EXPECT_FALSE(stored(keys::PROGRESSION_TIME_CHANGE));
    EXPECT_FALSE(stored(keys::CM_TITLE_TEXT));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(navigator.calls().empty());
    EXPECT_TRUE(vgame().isFlushScheduled());
}

// The brackets are balanced, so the text is well-formed JSON and is refused for its size or depth,
// not its syntax.
std::string deeplyNested() {
    // Far deeper than any recursion could survive; the members before it must not be taken either.
    return R"({"progressionTimeChange":"1","x":)" + std::string(200000, '[') + std::string(200000, ']') + "}";
}

// The value alone fills the limit; the 26 bytes before it and the 2 after it push the text 28
// bytes over MAX_TEXT_BYTES.
std::string huge() {
    return R"({"progressionTimeChange":")" + std::string(game::RemoteParameters::MAX_TEXT_BYTES, '1') + "\"}";
}

// The texts fail for different reasons: bad syntax, a top level that is not an object, anything
// after the object, bytes that are not UTF-8, or exceeded limits. In "Overlong", C0 AF is a
// forbidden two-byte spelling of "/".
INSTANTIATE_TEST_SUITE_P(
    Texts, RefusedParametersTest,
    testing::Values(RefusedCase{"Empty", ""}, RefusedCase{"NotJson", "progressionTimeChange=1"},
                    RefusedCase{"Truncated", R"({"progressionTimeChange":"1,2")"},
                    RefusedCase{"Array", R"([{"progressionTimeChange":"1"}])"},
                    RefusedCase{"String", R"("progressionTimeChange")"}, RefusedCase{"Number", "42"},
                    RefusedCase{"Comment", "{/* c */\"progressionTimeChange\":\"1\"}"},
                    RefusedCase{"TrailingText", R"({"progressionTimeChange":"1"} x)"},
                    RefusedCase{"TwoObjects", R"({"progressionTimeChange":"1"}{})"},
                    RefusedCase{"NotUtf8", "{\"progressionTimeChange\":\"\xff\xfe\"}"},
                    RefusedCase{"Overlong", "{\"cmTitleText\":\"\xc0\xaf\",\"showCustomMessage\":1}"},
                    RefusedCase{"DeeplyNested", deeplyNested()}, RefusedCase{"Huge", huge()}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return info.param.label; });

// Null is handled like a refused text: nothing is stored and the flush is still requested.
TEST_F(RemoteParametersTest, ANullTextIsRefused) {
    game::handleGameParameterChanged(nullptr, nullptr);
    EXPECT_FALSE(stored(keys::PROGRESSION_TIME_CHANGE));
    EXPECT_TRUE(vgame().isFlushScheduled());
}

// Text from outside is checked as Unicode where it enters: an escaped lone surrogate is valid JSON, but
// no character; it is stored as U+FFFD (one log line), so the settings file stays UTF-8. A lone high
// surrogate is not even valid JSON to the reader: the whole text is refused.
struct SurrogateCase : testing_support::NamedCase {
    const char* title; // JSON text of the title member's value
    // No value means that the whole text is refused, so the title key must not exist.
    std::optional<std::string> stored;
    int logLines;
};

class SurrogateParametersTest : public RemoteParametersTest,
                                public testing::WithParamInterface<SurrogateCase> {};

TEST_P(SurrogateParametersTest, TheStoredTitleAndTheFileAreUnicode) {
    const SurrogateCase& c = GetParam();
    testing_support::LogCapture log;
    receive(std::string(R"({"showCustomMessage":1,"cmTitleText":")") + c.title + "\"}");
    EXPECT_EQ(log.warningsAndErrors(), c.logLines);
    if (c.stored) {
        EXPECT_EQ(keys::read(store(), keys::CM_TITLE_TEXT), *c.stored);
    } else {
        EXPECT_FALSE(stored(keys::CM_TITLE_TEXT));
    }
    // Written at once instead of waiting for the deferred flush, so the file can be read back byte
    // for byte.
    ASSERT_TRUE(store().flush());
    std::ifstream in(store().path(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_FALSE(file.empty());
    EXPECT_TRUE(engine::isValidUtf8(file)) << file;
    // ED B0 begins the three-byte form of U+DC00 to U+DC3F, which the first case would leave
    // behind if its surrogate were stored unchanged.
    EXPECT_EQ(file.find("\xED\xB0"), std::string::npos);
}

// The valid pair joins to one character: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, stored as F0 9F
// 98 80 with no log line.
INSTANTIATE_TEST_SUITE_P(
    Titles, SurrogateParametersTest,
    testing::Values(SurrogateCase{"LoneLowSurrogate", R"(\udc00)", "\xEF\xBF\xBD", 1},
                    SurrogateCase{"LoneLowSurrogateInText", R"(Hi \udfff!)", "Hi \xEF\xBF\xBD!", 1},
                    SurrogateCase{"SurrogatePair", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80", 0},
                    SurrogateCase{"LoneHighSurrogate", R"(\ud800)", std::nullopt, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty object is enough for showCustomMessage to read as true. Members that are not in the
// text stay without a value, which keeps them distinct from empty ones.
TEST(RemoteParametersParse, ReadsTheKnownMembers) {
    game::RemoteParameters parsed;
    ASSERT_TRUE(game::RemoteParameters::parse(
        R"({"triggerDeepLink":"gtl://share","showCustomMessage":{},"cmImageLink":"https://x/y.png",)"
        R"("progressionWordCountChange":"9","unknown":[1,{"a":null}]})",
        parsed));
    EXPECT_EQ(parsed.triggerDeepLink, "gtl://share");
    EXPECT_TRUE(parsed.showCustomMessage);
    EXPECT_EQ(parsed.cmImageLink, "https://x/y.png");
    EXPECT_EQ(parsed.progressionWordCountChange, "9");
    EXPECT_FALSE(parsed.cmTitleText.has_value());
    EXPECT_FALSE(parsed.progressionTimeChange.has_value());
}

// The outer object plus MAX_DEPTH - 1 arrays reaches the limit exactly and is read. One more array
// makes MAX_DEPTH + 1 levels and is refused.
TEST(RemoteParametersParse, NestingUpToTheLimitIsRead) {
    const int inner = game::RemoteParameters::MAX_DEPTH - 1; // the object itself is the first level
    const std::string text =
        R"({"progressionTimeChange":"5","x":)" + std::string(inner, '[') + std::string(inner, ']') + "}";
    game::RemoteParameters parsed;
    EXPECT_TRUE(game::RemoteParameters::parse(text, parsed));
    EXPECT_EQ(parsed.progressionTimeChange, "5");

    const std::string deeper = R"({"x":)" + std::string(inner + 1, '[') + std::string(inner + 1, ']') + "}";
    EXPECT_FALSE(game::RemoteParameters::parse(deeper, parsed));
}

TEST(RemoteParametersParse, AnEmbeddedNulIsRefused) {
    game::RemoteParameters parsed;
    // The length is given because the constructor would otherwise stop at the NUL. The object
    // takes 29 bytes, the NUL and the brace after it make 31. The part before the NUL is valid
    // alone, so a parser that stopped there would wrongly accept it.
    const std::string text("{\"progressionTimeChange\":\"1\"}\0{", 31);
    EXPECT_FALSE(game::RemoteParameters::parse(text, parsed));
    EXPECT_FALSE(parsed.progressionTimeChange.has_value());
}

TEST(RemoteParametersParse, EscapedTextIsUnescaped) {
    game::RemoteParameters parsed;
    ASSERT_TRUE(game::RemoteParameters::parse(R"({"cmTitleText":"Caf\u00e9 \"Nu\""})", parsed));
    EXPECT_EQ(parsed.cmTitleText, "Caf\xC3\xA9 \"Nu\"");
}

} // namespace
