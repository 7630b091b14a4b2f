// The play scene's look modes. Reduced motion: keys and words appear in place with no flight, the
// found-word pulse and the connectors' pop are left out, the colours change at the same moments, and the
// waits play relies on (the entry, the completion step) last exactly as long as with motion. High
// contrast: other colours, dark text on them, and found words struck through.
#include "tests/game/play/PlayFixture.h"

#include "game/core/SettingsKeys.h"
#include "game/dialogs/StageCompletedDialog.h"
#include "game/ui/SideMenu.h"

namespace {

using game::GameScene;

class GameSceneReducedMotion : public play_test::PlayFixture, public ::testing::WithParamInterface<bool> {
protected:
    GameSceneReducedMotion() { app.engine().setReducedMotion(GetParam()); }
    bool reduced() const { return GetParam(); }
};

TEST_P(GameSceneReducedMotion, KeysAppearWhereTheyRestAndTheEntryLastsAsLong) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    // Frame by frame through the entry: a flying key is seen between its start off the board and its
    // place; with reduced motion it is only ever in one or the other.
    const engine::Sprite* key = scene->getKeySprite(4);
    const float home = 4 * 160 + 80;
    int seenInFlight = 0;
    for (int frame = 0; frame < 50; ++frame) {
        app.step();
        const float x = key->getPositionX();
        if (key->isVisible() && x > home - 1000 + 1 && std::fabs(x - home) > 0.5f) ++seenInFlight;
    }
    EXPECT_EQ(seenInFlight == 0, reduced()) << seenInFlight;
    EXPECT_FLOAT_EQ(key->getPositionX(), home);
    advanceToSinceEntry(0.88);
    EXPECT_TRUE(scene->isEntryAnimating());
    advanceToSinceEntry(0.92);
    EXPECT_FALSE(scene->isEntryAnimating());
    for (int k = 0; k < 25; ++k)
        EXPECT_FLOAT_EQ(scene->getKeyLabel(k)->getScale(), 1.0f) << k;
}

TEST_P(GameSceneReducedMotion, AFoundWordChangesColourWithoutAPulseAndCompletesOnTime) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    const std::vector<int> keys = pathOf("CAT");
    press(keys[0]);
    moveTo(keyCentre(keys[1]));
    ASSERT_EQ(scene->getConnectorCount(), 1u);
    // The connector's pop: above its resting size a few frames in, unless motion is reduced.
    float largest = 0;
    for (int frame = 0; frame < 8; ++frame) {
        for (engine::Node* node : app.allNodes())
            if (node->getLocalZOrder() == 15 && node->getParent() == scene->getBoardLayer())
                largest = std::max(largest, node->getScale());
        app.step();
    }
    if (reduced())
        EXPECT_FLOAT_EQ(largest, 1.0f);
    else
        EXPECT_GT(largest, 1.1f);
    moveTo(keyCentre(keys[2]));
    release();
    ASSERT_TRUE(scene->isPuzzleCompleted());
    // 0.2 s in the pulse is at its largest; with reduced motion the key keeps its size and colour.
    app.advance(0.2f);
    const engine::Sprite* first = scene->getKeySprite(keys[0]);
    EXPECT_EQ(first->getScale() > 1.05f, !reduced());
    EXPECT_EQ(first->getColor(), game::VGame::COLORS_3B[0]);
    // The completion step waits its half second either way.
    const double foundAt = app.engine().getTotalTime() - 0.2 - testing_support::FRAME;
    app.advance(static_cast<float>(foundAt + 0.45 - app.engine().getTotalTime()));
    EXPECT_EQ(dynamic_cast<game::StageCompletedDialog*>(topOverlay()), nullptr);
    app.advance(0.1f);
    EXPECT_NE(dynamic_cast<game::StageCompletedDialog*>(topOverlay()), nullptr);
    // Back to white when the flip would have ended.
    app.advance(0.3f);
    EXPECT_EQ(first->getColor(), engine::Color3B::WHITE);
    EXPECT_FLOAT_EQ(first->getScale(), 1.0f);
}

TEST_P(GameSceneReducedMotion, TheSideMenuIsInPlaceAsSoonAsItOpens) {
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    app.tapNode(app.find(GameScene::MENU_BUTTON_NAME));
    app.advance(0.27f);
    auto* menu = dynamic_cast<game::SideMenu*>(topOverlay());
    ASSERT_NE(menu, nullptr);
    app.step();
    const float opened = menu->getPositionX();
    app.advance(1.5f);
    // Sliding, it is still on its way; reduced, it is already where it stays.
    EXPECT_EQ(std::fabs(menu->getPositionX() - opened) < 0.01f, reduced()) << opened;
}

INSTANTIATE_TEST_SUITE_P(Motion, GameSceneReducedMotion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Reduced" : "Full";
                         });

} // namespace

namespace {

// High contrast: found words and traced keys in the light Okabe-Ito colours with dark text, and a found
// word struck through as well; without it the look is the usual one.
class GameSceneHighContrast : public play_test::PlayFixture, public ::testing::WithParamInterface<bool> {
protected:
    GameSceneHighContrast() { app.engine().setHighContrast(GetParam()); }
};

TEST_P(GameSceneHighContrast, AFoundWordIsMarkedByMoreThanColour) {
    const bool high = GetParam();
    writeLevel(1, {"CAT", "DOG"});
    GameScene* scene = open(1);
    finishEntry();
    const std::vector<int> keys = pathOf("CAT");
    press(keys[0]);
    app.advance(0.1f);
    EXPECT_EQ(scene->getKeySprite(keys[0])->getColor(),
              high ? engine::Color3B(230, 159, 0) : game::VGame::COLORS_3B[0]);
    EXPECT_EQ(scene->getKeyLabel(keys[0])->getColor(),
              high ? engine::Color3B::BLACK : engine::Color3B::WHITE);
    release();
    trace("CAT");
    ASSERT_EQ(scene->getWordBackgrounds().size(), 1u);
    const int slot = scene->getWordBackgrounds()[0]->getTag();
    EXPECT_EQ(scene->getWordBackgrounds()[0]->getColor(),
              high ? engine::Color3B(230, 159, 0) : game::VGame::COLORS_3B[0]);
    EXPECT_EQ(scene->getWordLabel(slot)->getColor(), high ? engine::Color3B::BLACK : engine::Color3B::WHITE);
    const engine::Node* strike = scene->getWordsLayer()->getChildByName(GameScene::FOUND_STRIKE_NAME);
    ASSERT_EQ(strike != nullptr, high);
    if (strike) {
        // Across the whole word, through its middle.
        const engine::Rect word = scene->getWordLabel(slot)->getBoundingBox();
        const engine::Rect line = strike->getBoundingBox();
        EXPECT_LT(line.getMinX(), word.getMinX());
        EXPECT_GT(line.getMaxX(), word.getMaxX());
        EXPECT_GT(line.getMidY(), word.getMinY());
        EXPECT_LT(line.getMidY(), word.getMaxY());
    }
}

TEST_P(GameSceneHighContrast, TheTracedKeysAreFramedWhileTheTraceLasts) {
    const bool high = GetParam();
    writeLevel(1, {"CAT", "DOG"});
    GameScene* scene = open(1);
    finishEntry();
    auto framed = [scene] {
        std::vector<int> keys;
        for (int k = 0; k < 25; ++k) {
            const engine::Node* mark = scene->getKeySprite(k)->getChildByName(GameScene::TRACE_MARK_NAME);
            if (mark && mark->isVisible()) keys.push_back(k);
        }
        return keys;
    };
    const std::vector<int> cat = pathOf("CAT");
    press(cat[0]);
    moveTo(keyCentre(cat[1]));
    moveTo(keyCentre(cat[2]));
    std::vector<int> three = cat;
    std::sort(three.begin(), three.end());
    EXPECT_EQ(framed(), high ? three : std::vector<int>{});
    moveTo(keyCentre(cat[1])); // steps back off the last key
    std::vector<int> two = {cat[0], cat[1]};
    std::sort(two.begin(), two.end());
    EXPECT_EQ(framed(), high ? two : std::vector<int>{});
    release();
    EXPECT_TRUE(framed().empty()) << "a finished trace leaves no frame";
}

INSTANTIATE_TEST_SUITE_P(Contrast, GameSceneHighContrast, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "High" : "Usual";
                         });

} // namespace

namespace {

// Larger text: the word list's words grow (a long one only as far as its column allows) and its rows
// spread downwards; the first row stays where it is. Without the setting the list is as it always was.
class GameSceneLargeText : public play_test::PlayFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(GameSceneLargeText, TheWordListGrowsIntoTheSpaceBelowIt) {
    const bool large = GetParam();
    if (large) game::keys::write(settings(), game::keys::LARGE_TEXT, true);
    writeLevel(1, {"CAT", "DOG", "BIRD", "FISH"}); // four words: the second row is used
    GameScene* scene = open(1);
    finishEntry();
    for (int slot = 0; slot < 4; ++slot) {
        const engine::Label* label = scene->getWordLabel(slot);
        EXPECT_EQ(label->getScaleX() > 1.3f, large) << slot;
        EXPECT_LE(label->getContentSize().width * label->getScaleX(), 275.0f) << slot;
    }
    EXPECT_FLOAT_EQ(scene->getWordLabel(0)->getPositionY(), 155.0f);
    const float rowStep = scene->getWordLabel(0)->getPositionY() - scene->getWordLabel(3)->getPositionY();
    EXPECT_FLOAT_EQ(rowStep, large ? 88.0f : 55.0f);
    // The lowest row stays on screen.
    EXPECT_GT(scene->getWordsLayer()->convertToWorldSpace(engine::Vec2(0, 155 - 2 * rowStep - 30)).y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Text, GameSceneLargeText, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Large" : "Usual";
                         });

} // namespace
