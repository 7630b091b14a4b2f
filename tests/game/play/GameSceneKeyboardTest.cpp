// The play scene played with the keyboard alone: the focus ring, traces made with Space and Enter, the
// step back and the cancel, the back key when no trace is held, and the announcements on the way.
#include "tests/game/play/PlayFixture.h"

#include "game/core/Announcement.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/ui/ControlFocus.h"
#include "game/ui/Controls.h"
#include "game/ui/FocusRing.h"

#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"

namespace {

using engine::KeyCode;
using game::GameScene;
using play_test::NINE_WORDS;

// Collects the text of the announcements sent during a test, oldest first, so a test can press a
// key and then look at the last one.
class GameSceneKeyboard : public play_test::PlayFixture {
protected:
    GameSceneKeyboard() {
        app.engine().eventDispatcher().addEventListenerWithFixedPriority(
            engine::EventListenerCustom::create(
                game::ANNOUNCE_EVENT,
                [this](engine::EventCustom* event) { announced.push_back(game::announcedText(event)); }),
            1);
    }

    // Shows the focus if needed, then walks it with the arrows onto `key`.
    void focus(int key) {
        const GameScene* scene = current();
        // The first arrow only shows the focus, on key 12, without moving it, so a walk that
        // starts hidden begins at the centre.
        if (!scene->getCursor().isShown()) app.key(KeyCode::RIGHT_ARROW);
        // The longest walk on a 5 by 5 board is 4 columns and 4 rows, 8 presses. With 10 as the
        // bound, a focus that gets stuck ends in the assertion below instead of an endless loop.
        for (int guard = 0; guard < 10 && scene->getCursor().getFocus() != key; ++guard) {
            const int at = scene->getCursor().getFocus();
            // Column first (key % 5), then row (key / 5, row 0 at the bottom). From 12 to 3: right
            // to 13, down to 8, down to 3.
            if (at % 5 != key % 5)
                app.key(at % 5 < key % 5 ? KeyCode::RIGHT_ARROW : KeyCode::LEFT_ARROW);
            else
                app.key(at / 5 < key / 5 ? KeyCode::UP_ARROW : KeyCode::DOWN_ARROW);
        }
        ASSERT_EQ(scene->getCursor().getFocus(), key);
    }
    // Space on every key of the word's path, Enter on its last letter.
    void typeWord(const std::string& word) {
        // A letter without a key shows up as -1 in the path. It is ruled out here because the walk
        // could not reach such a key.
        const std::vector<int> keys = pathOf(word);
        ASSERT_EQ(std::count(keys.begin(), keys.end(), -1), 0) << word;
        // The first Space starts the trace and each later one extends it. The arrows in between
        // move only the focus, so passing over other keys does not change the path.
        for (int key : keys) {
            focus(key);
            app.key(KeyCode::SPACE);
        }
        // The focus still stands on the trace's last key, the one place where Enter finishes the
        // trace instead of trying to extend it.
        app.key(KeyCode::ENTER);
    }

    std::vector<std::string> announced;
};

TEST_F(GameSceneKeyboard, EveryWordCanBeFoundWithTheKeyboardAloneAndEachIsAnnounced) {
    const std::vector<std::string> words = {"CAT", "DOG", "BIRD"};
    writeLevel(1, words);
    GameScene* scene = open(1);
    finishEntry();
    for (std::size_t i = 0; i < words.size(); ++i) {
        // Drops the earlier word's texts, so the last entry can only be something said while this
        // word was typed.
        announced.clear();
        typeWord(words[i]);
        // Counts the flags instead of looking at flag i, because the scene may hold the words in
        // another order than the file.
        ASSERT_EQ(std::count(scene->getWordFound().begin(), scene->getWordFound().end(), true),
                  static_cast<long>(i + 1));
        EXPECT_FALSE(scene->isKeyboardTracing());
        EXPECT_EQ(announced.back(), words[i] + " found, " + std::to_string(i + 1) + " of 3");
    }
    EXPECT_TRUE(scene->isPuzzleCompleted());
    // The completion step comes half a second after the last word; 0.6 s is just past it.
    app.advance(0.6f);
    EXPECT_EQ(announced.back(), "Stage 1 completed");
}

TEST_F(GameSceneKeyboard, TheFocusRingFramesTheFocusedKeyAndItsLetterIsAnnounced) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    EXPECT_EQ(scene->getFocusRing(), nullptr) << "no ring until the keyboard is used";
    // Down only brings up the focus on 12; Left then moves it to 11.
    app.key(KeyCode::DOWN_ARROW);
    app.key(KeyCode::LEFT_ARROW);
    ASSERT_NE(scene->getFocusRing(), nullptr);
    EXPECT_EQ(scene->getCursor().getFocus(), 11);
    // The ring's inner band lies just outside the key, all round.
    const engine::Rect key = scene->getKeySprite(11)->getBoundingBox();
    const engine::Node* ring = scene->getFocusRing();
    // Starting values beyond any coordinate on the board, so the first edge replaces all four.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    // The union of the edges' boxes is the ring's outer outline. It is compared with the key's box
    // without conversion, so the ring's coordinates must match those of the key's parent.
    for (const auto& edge : ring->getChildren()) {
        const engine::Rect box = edge->getBoundingBox();
        minX = std::min(minX, box.getMinX());
        minY = std::min(minY, box.getMinY());
        maxX = std::max(maxX, box.getMaxX());
        maxY = std::max(maxY, box.getMaxY());
    }
    const float band = game::FocusRing::OUTER_BAND + game::FocusRing::INNER_BAND;
    EXPECT_NEAR(minX, key.getMinX() - band, 0.01f);
    EXPECT_NEAR(maxX, key.getMaxX() + band, 0.01f);
    EXPECT_NEAR(minY, key.getMinY() - band, 0.01f);
    EXPECT_NEAR(maxY, key.getMaxY() + band, 0.01f);
    // Key 11 is row 2 from the bottom, so the third row from the top; column 2.
    EXPECT_EQ(announced.back(), scene->getKeyLabel(11)->getString() + ", row 3, column 2");
}

TEST_F(GameSceneKeyboard, BackspaceStepsBackEscapeCancelsAndWithoutATraceBothAreTheBackKey) {
    struct Case {
        KeyCode key;
        std::size_t pathLeft; // keys left on the path after the key
        bool exitDialog;      // the key went on as the back key
    };
    // Both start from the two-key path C, A. Backspace takes off A and leaves one key; Escape
    // drops the whole trace.
    const Case cases[] = {
        {KeyCode::BACKSPACE, 1, false},
        {KeyCode::ESCAPE, 0, false},
    };
    for (const Case& c : cases) {
        writeLevel(1, {"CAT"});
        GameScene* scene = open(1);
        finishEntry();
        const std::vector<int> cat = pathOf("CAT");
        focus(cat[0]);
        app.key(KeyCode::SPACE);
        focus(cat[1]);
        app.key(KeyCode::SPACE);
        ASSERT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{cat[0], cat[1]}));
        ASSERT_EQ(scene->getConnectorCount(), 1u);
        app.key(c.key);
        EXPECT_EQ(scene->getPuzzle().getPath().size(), c.pathLeft) << int(c.key);
        // Two keys are joined by one connector; a path of one key or none has nothing to join.
        EXPECT_EQ(scene->getConnectorCount(), 0u);
        EXPECT_EQ(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()) != nullptr, c.exitDialog);
        EXPECT_FALSE(scene->isPuzzleCompleted());
    }
    // No trace held: Escape and Backspace are the back key (the exit dialog opens).
    for (KeyCode key : {KeyCode::ESCAPE, KeyCode::BACKSPACE}) {
        // A new scene for each key: the dialog opened by the first key would otherwise receive the
        // second.
        writeLevel(1, {"CAT"});
        GameScene* scene = open(1);
        finishEntry();
        app.key(key);
        EXPECT_NE(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()), nullptr) << int(key);
        EXPECT_FALSE(scene->isKeyboardTracing());
    }
}

TEST_F(GameSceneKeyboard, TheBoardIgnoresKeysWhileItEntersOrAnOverlayIsUp) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    // The entry lasts about 0.9 s, so these keys arrive in the middle of it.
    advanceToSinceEntry(0.5);
    app.keys({KeyCode::LEFT_ARROW, KeyCode::SPACE});
    // Either key alone would have shown the focus, so a hidden one proves that neither reached the
    // board.
    EXPECT_FALSE(scene->getCursor().isShown());
    EXPECT_TRUE(scene->getPuzzle().getPath().empty());
    finishEntry();
    app.backKey();
    ASSERT_NE(topOverlay(), nullptr);
    app.keys({KeyCode::LEFT_ARROW, KeyCode::SPACE, KeyCode::SPACE});
    EXPECT_FALSE(scene->getCursor().isShown());
    EXPECT_TRUE(scene->getPuzzle().getPath().empty());
}

TEST_F(GameSceneKeyboard, AKeyNotBondedToTheTracesEndIsRefusedAndAMissIsAnnounced) {
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    focus(0);
    app.key(KeyCode::SPACE);
    focus(2); // two columns from the trace's end
    app.key(KeyCode::SPACE);
    EXPECT_EQ(scene->getPuzzle().getPath(), (std::vector<int>{0}));
    // Enter finishes only on the trace's end. On key 2 it would be one more refused extension,
    // with no verdict.
    focus(0);
    const std::size_t mark = soundMark();
    app.key(KeyCode::ENTER);
    EXPECT_EQ(soundsSince(mark), (std::vector<std::string>{"sounds/Guess_Wrong.mp3"}));
    EXPECT_EQ(announced.back(), "Not a word to find");
}

TEST_F(GameSceneKeyboard, TabReachesTheHeaderButtonsThenTheDialogsButtonsAndEnterTapsThem) {
    game::ControlFocus focus;
    focus.install(app.engine().eventDispatcher());
    writeLevel(1, {"CAT"});
    open(1);
    finishEntry();
    auto labels = [] {
        std::vector<std::string> out;
        for (const game::Control& control : game::findRunningControls())
            out.push_back(control.label);
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"Back", "Menu"}));
    app.key(KeyCode::TAB);
    EXPECT_EQ(announced.back(), "Back, button");
    app.key(KeyCode::ENTER);
    app.advance(0.4f);
    ASSERT_NE(dynamic_cast<game::ExitPuzzleDialog*>(topOverlay()), nullptr);
    // The dialog's buttons only, its close button first.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Close", "Keep Playing", "Exit"}));
    // The Tab order starts afresh in the dialog: Close, Keep Playing, Exit.
    app.keys({KeyCode::TAB, KeyCode::TAB, KeyCode::TAB});
    EXPECT_EQ(announced.back(), "Exit, button");
    port.clear();
    app.key(KeyCode::SPACE);
    app.advance(0.4f);
    EXPECT_EQ(current(), nullptr) << "the puzzle was left";
    EXPECT_EQ(countCalls("engagementWithDecisionPoint", "PuzzleExited"), 1u);
}

TEST_F(GameSceneKeyboard, WithNoControlFocusedEnterAndSpaceBelongToTheBoard) {
    game::ControlFocus focus;
    focus.install(app.engine().eventDispatcher());
    writeLevel(1, {"CAT"});
    GameScene* scene = open(1);
    finishEntry();
    // Gives a header button the focus first, so that the arrow has something to take it from.
    app.key(KeyCode::TAB);
    ASSERT_NE(focus.focused(), nullptr);
    // An arrow puts the control's ring away and takes the focus to the board.
    app.key(KeyCode::LEFT_ARROW);
    EXPECT_EQ(focus.focused(), nullptr);
    EXPECT_FALSE(focus.getRing()->isVisible());
    app.key(KeyCode::SPACE);
    EXPECT_TRUE(scene->isKeyboardTracing());
    // Had the button kept the focus, Space would have tapped it and could have opened a dialog.
    EXPECT_EQ(topOverlay(), nullptr);
}

} // namespace
