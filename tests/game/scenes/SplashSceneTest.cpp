// The splash scene: launch analytics, the first-start event, preloading, the day streak and the
// hand-over to the terms page or the category board.
#include "ScenesFixture.h"

#include "game/core/AssetCatalog.h"
#include "game/core/SettingsKeys.h"
#include "game/platform/DeepLinks.h"
#include "game/platform/Handlers.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/VLabel.h"

#include "engine/base/Random.h"
#include "engine/scene/Sprite.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace scenes_test {
namespace {

using game::SplashScene;
namespace keys = game::keys;

constexpr int DAY = 86400;

class SplashSceneTest : public ScenesFixture {
protected:
    // One start of the game: a new splash scene on screen (the settings store persists across starts).
    SplashScene* start() {
        show(SplashScene::createScene());
        return current<SplashScene>();
    }
    int streakDays() { return keys::read(settings(), keys::APP_OPENED_CONSECUTIVE_DAYS); }
    int lastOpened() { return keys::read(settings(), keys::LAST_APP_OPENED_TIME); }
    std::size_t achievementCalls() { return port.callsOf("completeAchievement").size(); }
    std::string settingsFileText() {
        std::ifstream file(settings().path());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    engine::Sprite* spriteShowing(const std::string& frame) {
        for (engine::Node* node : app.allNodes())
            if (auto* sprite = dynamic_cast<engine::Sprite*>(node);
                sprite && sprite->getResourceName() == frame)
                return sprite;
        return nullptr;
    }
};

TEST_F(SplashSceneTest, LaysOutTheLogoAndTheBrainWithTurningGears) {
    SplashScene* splash = start();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->getColor(), engine::Color3B(224, 12, 12));
    EXPECT_EQ(splash->getOpacity(), 255);

    const engine::Size visible = app.engine().getVisibleSize();
    engine::Sprite* logo = spriteShowing("brisklark.png");
    engine::Sprite* brain = spriteShowing("brain.png");
    engine::Sprite* bigGear = spriteShowing("big-gear.png");
    engine::Sprite* smallGear = spriteShowing("small-gear.png");
    ASSERT_TRUE(logo && brain && bigGear && smallGear);
    EXPECT_EQ(logo->getPosition(), engine::Vec2(visible.width / 2, visible.height / 2));
    EXPECT_EQ(brain->getPositionX(), visible.width / 2);
    EXPECT_EQ(brain->getPositionY(), std::trunc(logo->getContentSize().height * 1.5f + visible.height / 2));
    EXPECT_EQ(bigGear->getParent(), brain);
    EXPECT_EQ(smallGear->getParent(), brain);
    const engine::Size brainSize = brain->getContentSize();
    EXPECT_EQ(bigGear->getPosition(), engine::Vec2(brainSize.width * 0.75f, brainSize.height * 0.3f));
    EXPECT_EQ(smallGear->getPosition(), engine::Vec2(brainSize.width * 0.65f, brainSize.height * 0.625f));

    // 45 degrees a second for the big gear, 45 degrees every 0.8 s for the small one.
    const float bigBefore = bigGear->getRotation();
    const float smallBefore = smallGear->getRotation();
    app.advance(2.0f);
    EXPECT_NEAR(bigGear->getRotation() - bigBefore, 90.0f, 1.0f);
    EXPECT_NEAR(smallGear->getRotation() - smallBefore, 112.5f, 1.0f);
}

TEST_F(SplashSceneTest, PreloadsTexturesSheetsAndSoundsInOrder) {
    start();
    engine::Engine& e = app.engine();
    // The first frame shows the splash's own sheet; the other screens' pictures are still on their way.
    EXPECT_TRUE(e.spriteFrameCache().isSpriteFramesWithFileLoaded("splash-screen.plist"));
    EXPECT_FALSE(e.spriteFrameCache().isSpriteFramesWithFileLoaded("game.plist"));
    EXPECT_TRUE(app.soundsPlayed().empty());
    // Nor does it wait for the sounds: they decode one a frame while the splash shows.
    EXPECT_LE(app.audio().preloaded().size(), 1u);
    // At the hand-over everything the next screens show (and play) is in.
    app.advance(4.0f);
    app.step();
    EXPECT_EQ(current<SplashScene>(), nullptr) << "the splash has handed over";
    for (const char* texture :
         {"tut1.png", "tut2.png", "dialog.png", "menu-shadow-tile.png", "back.png", "menu.png",
          "bmfonts/font-28.png", "bmfonts/font-48.png", "bmfonts/font-96.png", "bmfonts/font-24.png"})
        EXPECT_NE(e.textureCache().getTextureForKey(texture), nullptr) << texture;
    // Not HD: the pages only HD screens use (the largest size slot, the puzzle's HD key letters) are
    // left out.
    for (const char* texture : {"bmfonts/font-192.png", "bmfonts/font-56.png"})
        EXPECT_EQ(e.textureCache().getTextureForKey(texture), nullptr) << texture;
    for (const char* sheet : {"home.plist", "game.plist", "common.plist", "consent.plist"})
        EXPECT_TRUE(e.spriteFrameCache().isSpriteFramesWithFileLoaded(sheet)) << sheet;
    EXPECT_NE(e.spriteFrameCache().getSpriteFrameByName("round-rect-white.png"), nullptr);

    std::vector<std::string> sounds = {
        "sounds/Click.mp3",           "sounds/PageTransition.mp3", "sounds/Popup_Appear.mp3",
        "sounds/Popup_Disappear.mp3", "sounds/SideBar_Close.mp3",  "sounds/SideBar_Open.mp3",
        "sounds/StartPuzzle.mp3",     "sounds/PuzzleComplete.mp3", "sounds/NewGuess.mp3",
        "sounds/GuessTick.mp3",       "sounds/Guess_Wrong.mp3"};
    for (int i = 1; i <= 9; ++i)
        sounds.push_back("sounds/Guess_Correct_" + std::to_string(i) + ".mp3");
    EXPECT_EQ(app.audio().preloaded(), sounds);
}

// A hand-over before the sounds are all in (the splash is left early) preloads the rest first, each once.
TEST_F(SplashSceneTest, AnEarlyHandOverPreloadsTheSoundsStillLeft) {
    start();
    app.step();
    const std::size_t early = app.audio().preloaded().size();
    const std::size_t all = game::soundFiles().size();
    ASSERT_LT(early, all);
    SplashScene* splash = current<SplashScene>();
    ASSERT_NE(splash, nullptr);
    splash->handleGameLoad();
    std::vector<std::string> preloaded = app.audio().preloaded();
    EXPECT_EQ(preloaded.size(), all);
    std::sort(preloaded.begin(), preloaded.end());
    EXPECT_EQ(std::unique(preloaded.begin(), preloaded.end()), preloaded.end()) << "each sound once";
    app.advance(1.0f);
    EXPECT_EQ(app.audio().preloaded().size(), all) << "no sound preloaded again after the hand-over";
}

TEST_F(SplashSceneTest, MakesTheAvatarDirectory) {
    const std::string avatars = app.writableDir() + "avatars/";
    ASSERT_FALSE(std::filesystem::exists(avatars));
    start();
    EXPECT_TRUE(std::filesystem::is_directory(avatars));
    start(); // already there: nothing fails
    EXPECT_TRUE(std::filesystem::is_directory(avatars));
}

TEST_F(SplashSceneTest, ReportsEveryLaunchAndTheFirstStartOnce) {
    start();
    start();
    EXPECT_EQ(callsNamed("engagementWithDecisionPoint", "AppLaunch").size(), 2u);
    EXPECT_EQ(callsNamed("engagementWithDecisionPoint", "AppLaunch")[0].args,
              (std::vector<std::string>{"AppLaunch", ""}));

    const auto newPlayer = callsNamed("trackEventDDNA", "newPlayer");
    ASSERT_EQ(newPlayer.size(), 1u);
    std::smatch match;
    const std::regex shape(R"(\{"cohortNumber":(\d+),"userCountry":"US"\})");
    ASSERT_TRUE(std::regex_match(newPlayer[0].args[1], match, shape)) << newPlayer[0].args[1];
    const int cohort = std::stoi(match[1]);
    EXPECT_GE(cohort, 1);
    EXPECT_LE(cohort, 10);
    // The flag is on disk, so a restart of the process would not send the event again either.
    EXPECT_TRUE(keys::read(settings(), keys::NEW_PLAYER_EVENT_TRACKED));
    EXPECT_NE(settingsFileText().find("\"newPlayerEventTracked\":true"), std::string::npos)
        << settingsFileText();
}

TEST_F(SplashSceneTest, CohortsCoverOneToTen) {
    std::set<int> cohorts;
    for (int seed = 0; seed < 200; ++seed) {
        engine::seedRandom(static_cast<uint32_t>(seed));
        settings().setBoolForKey(keys::NEW_PLAYER_EVENT_TRACKED.name, false);
        port.clear();
        start();
        const auto newPlayer = callsNamed("trackEventDDNA", "newPlayer");
        ASSERT_EQ(newPlayer.size(), 1u);
        const std::string& params = newPlayer[0].args[1];
        cohorts.insert(std::stoi(params.substr(params.find(':') + 1)));
    }
    EXPECT_EQ(cohorts, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SplashSceneTest, FirstStartWithoutACountryStillSendsTheEventOnce) {
    port.setMissing("getCountryCode");
    start();
    start();
    const auto newPlayer = callsNamed("trackEventDDNA", "newPlayer");
    ASSERT_EQ(newPlayer.size(), 1u);
    EXPECT_NE(newPlayer[0].args[1].find("\"userCountry\":\"\""), std::string::npos) << newPlayer[0].args[1];
}

TEST_F(SplashSceneTest, AnOddCountryCodeStillGivesValidJson) {
    port.countryCode = "U\"S";
    start();
    const auto newPlayer = callsNamed("trackEventDDNA", "newPlayer");
    ASSERT_EQ(newPlayer.size(), 1u);
    EXPECT_NE(newPlayer[0].args[1].find(R"("userCountry":"U\"S")"), std::string::npos)
        << newPlayer[0].args[1];
}

TEST_F(SplashSceneTest, FirstStartEverBeginsTheStreak) {
    start();
    EXPECT_EQ(lastOpened(), clock);
    EXPECT_EQ(streakDays(), 1);
    EXPECT_NE(settingsFileText().find("\"app_opened_consecutive_days\":1"), std::string::npos);
}

struct StreakCase {
    const char* what;
    long long elapsed; // seconds since the start that last extended the streak
    bool counts;       // the count goes up and the time is stored
    bool breaks;       // both values become 0
};

class SplashStreakTest : public SplashSceneTest, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(SplashStreakTest, SecondStart) {
    const StreakCase& c = GetParam();
    const int first = clock;
    start();
    ASSERT_EQ(streakDays(), 1);
    clock = static_cast<int>(first + c.elapsed);
    start();
    if (c.counts) {
        EXPECT_EQ(streakDays(), 2);
        EXPECT_EQ(lastOpened(), clock);
    } else if (c.breaks) {
        EXPECT_EQ(streakDays(), 0);
        EXPECT_EQ(lastOpened(), 0);
        // The start after a broken streak begins a new one.
        clock += 3600;
        start();
        EXPECT_EQ(streakDays(), 1);
        EXPECT_EQ(lastOpened(), clock);
    } else {
        EXPECT_EQ(streakDays(), 1);
        EXPECT_EQ(lastOpened(), first);
    }
    EXPECT_EQ(achievementCalls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Elapsed, SplashStreakTest,
                         ::testing::Values(StreakCase{"SameMoment", 0, false, false},
                                           StreakCase{"TwentyThreeHours", 82800, false, false},
                                           StreakCase{"OneSecondShortOfADay", 86399, false, false},
                                           StreakCase{"ExactlyADay", 86400, true, false},
                                           StreakCase{"OneSecondShortOfTwoDays", 172799, true, false},
                                           StreakCase{"ExactlyTwoDays", 172800, false, true},
                                           StreakCase{"AWeek", 7 * 86400, false, true},
                                           StreakCase{"ClockSetBackAnHour", -3600, false, false},
                                           StreakCase{"ClockSetBackTwoDays", -172800, false, false}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(SplashSceneTest, StreakCountsFromTheStartThatLastExtendedIt) {
    const int first = clock;
    start();
    clock = first + 23 * 3600; // the same day: not counted, and the reference time stays
    start();
    clock = first + DAY;
    start();
    EXPECT_EQ(streakDays(), 2);
    EXPECT_EQ(lastOpened(), first + DAY);
}

TEST_F(SplashSceneTest, FifthConsecutiveDayGrantsAchievementThreeOnce) {
    const int first = clock;
    for (int day = 0; day < 7; ++day) {
        clock = first + day * DAY;
        start();
        EXPECT_EQ(streakDays(), day + 1);
        EXPECT_EQ(achievementCalls(), day + 1 >= 5 ? 1u : 0u) << "after day " << day + 1;
    }
    EXPECT_EQ(port.callsOf("completeAchievement")[0].args, (std::vector<std::string>{"3"}));
}

TEST_F(SplashSceneTest, HandsOverToTheBoardAfterFourSeconds) {
    start();
    app.advance(3.9f);
    EXPECT_NE(current<SplashScene>(), nullptr);
    EXPECT_EQ(vgame().getGameLoaded(), 0);
    app.advance(0.15f);
    EXPECT_EQ(current<SplashScene>(), nullptr);
    EXPECT_NE(current<game::HomeScene>(), nullptr);
    EXPECT_EQ(vgame().getGameLoaded(), 1);
    EXPECT_EQ(vgame().getConsentPromptPending(), 0);
    // The splash's own sheet went with it; the sheets of the screens to come stay.
    engine::Engine& e = app.engine();
    EXPECT_FALSE(e.spriteFrameCache().isSpriteFramesWithFileLoaded("splash-screen.plist"));
    EXPECT_EQ(e.spriteFrameCache().getSpriteFrameByName("brisklark.png"), nullptr);
    EXPECT_TRUE(e.spriteFrameCache().isSpriteFramesWithFileLoaded("home.plist"));
}

TEST_F(SplashSceneTest, TermsDueGoToTheTermsPageEveryStart) {
    keys::write(settings(), keys::SHOW_TERMS, true);
    for (int run = 0; run < 2; ++run) {
        start();
        app.advance(4.05f);
        EXPECT_NE(current<game::PrivacyScene>(), nullptr) << "start " << run + 1;
        EXPECT_EQ(vgame().getGameLoaded(), 0);
    }
}

TEST_F(SplashSceneTest, ConsentRequestedDuringTheSplashGoesToTheTermsPage) {
    ASSERT_FALSE(keys::read(settings(), keys::SHOW_TERMS));
    start();
    app.advance(1.0f);
    game::handlePromptConsent(); // the platform asks while the splash is up
    EXPECT_EQ(vgame().getConsentPromptPending(), 1);
    EXPECT_NE(current<SplashScene>(), nullptr); // nothing is pushed over the splash
    app.advance(3.05f);
    EXPECT_NE(current<game::PrivacyScene>(), nullptr);
    EXPECT_EQ(vgame().getConsentPromptPending(), 0);
    EXPECT_EQ(vgame().getGameLoaded(), 0);
}

TEST_F(SplashSceneTest, PendingConsentAloneGoesToTheTermsPage) {
    start();
    vgame().setConsentPromptPending(1);
    app.advance(4.05f);
    EXPECT_NE(current<game::PrivacyScene>(), nullptr);
    EXPECT_EQ(vgame().getConsentPromptPending(), 0);
}

// A statistics link while the splash is up ("gtl://stats", or "triggerDeepLink" in the answer to the
// splash's own "AppLaunch"): the splash still hands over after four seconds, the terms page still comes
// first when it is due, and then the statistics open with their icons and a title.
TEST_F(SplashSceneTest, AStatsLinkDuringTheSplashWaitsForTheHandOverAndTheTerms) {
    writeCategoryList(R"([{"type": "category", "namespace": "animals", "title": "Animals"},)"
                      R"( {"type": "category", "namespace": "countries", "title": "Countries"}])");
    for (const bool termsDue : {false, true}) {
        SCOPED_TRACE(termsDue ? "terms due" : "no terms");
        vgame().getCategoryList().clear();
        vgame().getTitleMap().clear();
        keys::write(settings(), keys::SHOW_TERMS, termsDue);
        start();
        app.advance(0.5f);
        game::handleDDNADeepLink("gtl://stats");
        app.advance(0.5f);
        EXPECT_NE(current<SplashScene>(), nullptr) << "the splash is not cut short";
        app.advance(3.1f);
        if (termsDue) {
            ASSERT_NE(current<game::PrivacyScene>(), nullptr) << "the consent step still happens";
            current<game::PrivacyScene>()->startGame();
        }
        app.advance(0.5f);
        game::StatsScene* stats = current<game::StatsScene>();
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(vgame().getCategoryList(), (std::vector<std::string>{"animals", "countries"}));
        int icons = 0;
        for (engine::Node* node : app.allNodes())
            if (node->getTag() == game::StatsScene::CATEGORY_ICON_TAG) ++icons;
        EXPECT_EQ(icons, 2);
        EXPECT_EQ(stats->getTitleLabel()->getString(), "Animals");
        if (!termsDue) {
            EXPECT_EQ(vgame().getGameLoaded(), 1) << "later consent requests show the terms";
        }
    }
}

} // namespace
} // namespace scenes_test
