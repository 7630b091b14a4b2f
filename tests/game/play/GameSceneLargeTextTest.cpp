// The play scene's larger text: the word list grows into the room below it on a tall phone (larger type,
// the list's top where it was, every word on screen and clear of the others, a found word's pill grown
// with it), and with the setting off the list keeps its own places and size.
#include "tests/game/play/PlayFixture.h"

#include "game/core/SettingsKeys.h"
#include "tests/support/CaseNames.h"

#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/NodeQueries.h"

namespace {

using game::GameScene;

struct ListCase {
    const char* name;
    std::size_t words; // the first this many of NINE_WORDS
    bool large;
};

// A 360x740 phone at two pixels per CSS px.
constexpr engine::Size PHONE{720, 1480};

class GameSceneLargeText : public play_test::PlayFixture, public ::testing::WithParamInterface<ListCase> {
protected:
    GameSceneLargeText() : PlayFixture(PHONE) {
        game::keys::write(settings(), game::keys::LARGE_TEXT, GetParam().large);
    }
};

TEST_P(GameSceneLargeText, TheWordListUsesTheRoomBelowItOnlyWhenAsked) {
    const ListCase& c = GetParam();
    const std::vector<std::string> words(play_test::NINE_WORDS.begin(),
                                         play_test::NINE_WORDS.begin() + c.words);
    writeLevel(1, words);
    GameScene* scene = open(1);
    finishEntry();
    // The default list's places (words layer points) and its top edge on screen.
    constexpr float SLOT_X[3] = {125, 400, 675};
    constexpr float SLOT_Y[3] = {155, 100, 45};
    const float defaultTop = scene->getWordsLayer()->convertToWorldSpace(engine::Vec2(0, 155 + 26)).y;
    const float screenWidth = app.engine().getVisibleSize().width;

    std::vector<engine::Rect> boxes;
    for (std::size_t n = 0; n < c.words; ++n) {
        const engine::Label* slot = scene->getWordLabel(static_cast<int>(n));
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(slot->isVisible()) << n;
        if (!c.large) {
            EXPECT_FLOAT_EQ(slot->getScale(), 1.0f) << n;
            EXPECT_FLOAT_EQ(slot->getPositionX(), SLOT_X[n % 3]) << n;
            EXPECT_FLOAT_EQ(slot->getPositionY(), SLOT_Y[n / 3]) << n;
            continue;
        }
        // Larger type, each word wholly on screen and below the default list's top.
        EXPECT_GT(slot->getScale(), 1.4f) << n;
        const engine::Rect box = engine::worldBoundingBox(slot);
        EXPECT_GE(box.getMinY(), 0.0f) << n;
        EXPECT_LE(box.getMaxY(), defaultTop) << n;
        EXPECT_GE(box.getMinX(), 0.0f) << n;
        EXPECT_LE(box.getMaxX(), screenWidth) << n;
        for (const engine::Rect& other : boxes)
            EXPECT_FALSE(box.intersectsRect(other)) << n;
        boxes.push_back(box);
    }
    if (!c.large) return;

    // A found word's pill (tagged with its slot) is as large as its word and lies round it.
    trace(words[0]);
    ASSERT_FALSE(scene->getWordBackgrounds().empty());
    const engine::NineSliceSprite* background = scene->getWordBackgrounds().front().get();
    const engine::Rect pill = engine::worldBoundingBox(background);
    const engine::Rect word = engine::worldBoundingBox(scene->getWordLabel(background->getTag()));
    EXPECT_TRUE(pill.containsPoint(engine::Vec2(word.getMinX(), word.getMidY())));
    EXPECT_TRUE(pill.containsPoint(engine::Vec2(word.getMaxX(), word.getMidY())));
}

INSTANTIATE_TEST_SUITE_P(Lists, GameSceneLargeText,
                         ::testing::Values(ListCase{"ThreeWordsDefault", 3, false},
                                           ListCase{"NineWordsDefault", 9, false},
                                           ListCase{"ThreeWordsLarge", 3, true},
                                           ListCase{"SixWordsLarge", 6, true},
                                           ListCase{"NineWordsLarge", 9, true}),
                         testing_support::CaseName());

} // namespace
