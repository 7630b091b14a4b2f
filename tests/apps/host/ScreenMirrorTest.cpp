// The screen reader's description of the running screen: the play screen's name, words and found
// flags, its buttons, a dialog's texts, the clock told on the minute and through the last ten seconds,
// and a press that checks the label it was given.
#include "apps/host/ScreenMirror.h"
#include "tests/game/play/PlayFixture.h"

#include <rapidjson/document.h>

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
