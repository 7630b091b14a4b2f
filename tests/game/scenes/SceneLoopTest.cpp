// A first start walked with real taps and keys on the game clock: the launch runs the splash, which
// hands over to the board; the board's tutorial leads to the stages of "animals", the stage tutorial to
// stage 1; the back key leaves the puzzle through its exit dialog, and the back key then goes to the
// board and ends the app.
#include "game/app/AppContext.h"
#include "game/app/AppDelegate.h"
#include "game/core/VGame.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/platform/Port.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/StageSelectScene.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "engine/scene/Scene.h"
#include "engine/ui/ImageView.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class SceneLoopTest : public ::testing::Test {
protected:
    template <class T> T* current() { return app.runningLayer<T>(); }

    testing_support::RecordingPort port;
    // The desktop program's default window: screen profile 1, not HD.
    testing_support::HeadlessApp app{engine::Size{540, 960}};
    testing_support::TestContext context{app.engine(), &port};
};

TEST_F(SceneLoopTest, SplashBoardStagesPuzzleAndBack) {
    ASSERT_TRUE(context.launch());
    app.step();
    ASSERT_NE(current<game::SplashScene>(), nullptr);

    app.advance(4.1f);
    game::HomeScene* board = current<game::HomeScene>();
    ASSERT_NE(board, nullptr);
    ASSERT_TRUE(board->isTutorialShowing());
    app.tapNode(board->getTile("animals"));
    app.advance(0.8f);

    game::StageSelectScene* stages = current<game::StageSelectScene>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getCategoryName(), "animals");
    app.advance(1.5f);
    ASSERT_TRUE(stages->isTutorialShowing());
    app.tapNode(stages->getStageKey(1));
    app.advance(0.9f);

    game::GameScene* play = current<game::GameScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getCategoryName(), "animals");
    EXPECT_EQ(play->getStage(), 1);
    EXPECT_FALSE(play->getWordsToFind().empty());
    // The first puzzle ever opens with the guided demonstration; then the countdown runs.
    for (int i = 0; i < 40 && !play->isTimerRunning(); ++i)
        app.advance(0.5f);
    ASSERT_TRUE(play->isTimerRunning());

    app.backKey();
    auto* dialog = dynamic_cast<game::ExitPuzzleDialog*>(
        play->getDimLayer()->getChildren().empty() ? nullptr
                                                   : play->getDimLayer()->getChildren().back().get());
    ASSERT_NE(dialog, nullptr);
    app.advance(0.4f);
    engine::Node* exitButton = nullptr;
    for (const auto& button : dialog->getButtons())
        if (button->getTag() == game::ExitPuzzleDialog::TAG_EXIT) exitButton = button.get();
    ASSERT_NE(exitButton, nullptr);
    app.tapNode(exitButton);
    app.advance(0.5f);

    stages = current<game::StageSelectScene>();
    ASSERT_NE(stages, nullptr);
    EXPECT_EQ(stages->getCategoryName(), "animals");
    EXPECT_EQ(stages->getProgress(), 0);
    app.advance(1.5f);
    EXPECT_FALSE(stages->isTutorialShowing()); // seen once
    app.backKey();
    app.advance(0.5f);

    board = current<game::HomeScene>();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->isTutorialShowing());
    app.backKey();
    app.step();
    EXPECT_TRUE(app.engine().isEnded());
    EXPECT_EQ(app.soundsPlayed().back(), "sounds/Click.mp3");
}

} // namespace
