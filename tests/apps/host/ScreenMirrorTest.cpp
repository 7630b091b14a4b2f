// The screen reader's description of the running screen: the play screen's name, words and found
// flags, its buttons, a dialog's texts, the clock told on the minute and through the last ten seconds,
// the clock spoken then (and kept quiet just after another announcement), and a press that checks the
// label it was given.
#include "apps/host/ScreenMirror.h"
#include "tests/game/play/PlayFixture.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <optional>

namespace {

using game::GameScene;

class ScreenMirrorTest : public play_test::PlayFixture {
protected:
    rapidjson::Document describe() {
        rapidjson::Document doc;
        doc.Parse(mirror.describe(app.engine()).c_str());
        EXPECT_TRUE(doc.IsObject());
        return doc;
    }
    static std::vector<std::string> strings(const rapidjson::Value& array, const char* member = nullptr) {
        std::vector<std::string> out;
        for (const auto& item : array.GetArray())
            out.emplace_back(member ? item[member].GetString() : item.GetString());
        return out;
    }
    host::ScreenMirror mirror;
};

TEST_F(ScreenMirrorTest, ThePlayScreenGivesItsNameButtonsAndWordsWithTheirFoundFlags) {
    writeLevel(1, {"CAT", "DOG"});
    GameScene* scene = open(1);
    finishEntry();
    rapidjson::Document doc = describe();
    EXPECT_STREQ(doc["screen"].GetString(), "Puzzle, fixture, stage 1");
    EXPECT_EQ(strings(doc["controls"], "label"), (std::vector<std::string>{"Back", "Menu"}));
    EXPECT_TRUE(doc["texts"].Empty());
    ASSERT_EQ(doc["words"].Size(), 2u);
    trace(scene->getWordsToFind()[1]);
    doc = describe();
    EXPECT_FALSE(doc["words"][0]["found"].GetBool());
    EXPECT_TRUE(doc["words"][1]["found"].GetBool());
    EXPECT_STREQ(doc["words"][1]["word"].GetString(), scene->getWordsToFind()[1].c_str());
    // Unchanged, the description is not sent again.
    EXPECT_TRUE(mirror.poll(app.engine()).has_value());
    EXPECT_FALSE(mirror.poll(app.engine()).has_value());
}

TEST_F(ScreenMirrorTest, TheClockIsToldOnTheMinuteAndThroughTheLastTenSeconds) {
    settings().setStringForKey("progressionTimeChange", "62");
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    // Seconds left -> the clock the description gives.
    const std::pair<int, const char*> cases[] = {{62, "1:02"}, {61, "1:02"}, {60, "1:00"}, {30, "1:00"},
                                                 {11, "1:00"}, {10, "0:10"}, {9, "0:09"}};
    int left = 62;
    for (const auto& [seconds, told] : cases) {
        if (seconds < left) {
            app.advance(static_cast<float>(left - seconds));
            left = seconds;
        }
        ASSERT_EQ(current()->getTimeLeft(), seconds);
        EXPECT_STREQ(describe()["clock"].GetString(), told) << seconds;
    }
}

// Runs the clock down from `from` seconds to 0 one second at a time, polling as a front end does, and
// gives each second left with what was spoken of it ("" for nothing); `heardAt` seconds left are
// treated as another announcement made just before that second ends.
class ClockSpeechTest : public ScreenMirrorTest {
protected:
    std::vector<std::pair<int, std::string>> runDown(int from, std::vector<int> heardAt = {}) {
        settings().setStringForKey("progressionTimeChange", std::to_string(from));
        writeLevel(1, {"CAT"});
        open(1);
        finishEntry();
        std::vector<std::pair<int, std::string>> spoken;
        mirror.poll(app.engine());
        EXPECT_EQ(mirror.takeClockSpeech(app.engine().getTotalTime()), std::nullopt) << "the first clock";
        for (int left = from; left > 0;) {
            if (std::find(heardAt.begin(), heardAt.end(), left) != heardAt.end()) {
                app.advance(0.7f);
                mirror.heard(app.engine().getTotalTime());
                app.advance(0.3f);
            } else {
                app.advance(1.0f);
            }
            left = current() ? current()->getTimeLeft() : 0;
            mirror.poll(app.engine());
            spoken.emplace_back(left, mirror.takeClockSpeech(app.engine().getTotalTime()).value_or(""));
        }
        return spoken;
    }
    static std::vector<std::pair<int, std::string>>
    said(const std::vector<std::pair<int, std::string>>& all) {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& entry : all)
            if (!entry.second.empty()) out.push_back(entry);
        return out;
    }
};

TEST_F(ClockSpeechTest, EachMinuteAndEachOfTheLastTenSecondsIsSpokenOnce) {
    const auto spoken = runDown(125);
    ASSERT_EQ(spoken.back().first, 0) << "the clock ran out";
    const std::vector<std::pair<int, std::string>> expected{{120, "2 minutes left"},
                                                            {60, "1 minute left"},
                                                            {10, "10 seconds left"},
                                                            {9, "9"},
                                                            {8, "8"},
                                                            {7, "7"},
                                                            {6, "6"},
                                                            {5, "5"},
                                                            {4, "4"},
                                                            {3, "3"},
                                                            {2, "2"},
                                                            {1, "1"}};
    EXPECT_EQ(said(spoken), expected);
}

// A second that falls just after another announcement is left out, not said late, and the next one
// is said in full.
TEST_F(ClockSpeechTest, TheClockKeepsQuietJustAfterAnotherAnnouncement) {
    const auto spoken = runDown(12, {7, 4, 3});
    const std::vector<std::pair<int, std::string>> expected{
        {10, "10 seconds left"}, {9, "9"}, {8, "8"}, {7, "7"}, {5, "5 seconds left"}, {4, "4"},
        {1, "1 second left"}};
    EXPECT_EQ(said(spoken), expected);
}

TEST_F(ScreenMirrorTest, ADialogsTextsAreGivenWithItsButtonsAndAPressChecksTheLabel) {
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    app.backKey();
    app.advance(0.4f);
    rapidjson::Document doc = describe();
    EXPECT_EQ(strings(doc["texts"]),
              (std::vector<std::string>{"Exit Puzzle?", "Current game progress will be lost."}));
    const std::vector<std::string> buttons = strings(doc["controls"], "label");
    ASSERT_EQ(buttons, (std::vector<std::string>{"Close", "Keep Playing", "Exit"}));
    // A press read from an older copy of the screen (the label differs) presses nothing.
    EXPECT_FALSE(host::ScreenMirror::activate(2, "Keep Playing"));
    EXPECT_FALSE(host::ScreenMirror::activate(7, "Exit"));
    app.advance(0.4f);
    EXPECT_NE(current(), nullptr);
    EXPECT_TRUE(host::ScreenMirror::activate(2, "Exit"));
    app.advance(0.4f);
    EXPECT_EQ(current(), nullptr) << "Exit left the puzzle";
}

} // namespace
