#pragma once
// The stage board of one category: its 25 stages as a 5 x 5 grid of numbered keys under the category
// title. Solved stages and the next one can be opened, the rest are dimmed. The grid animates in, the
// reachable stages light up, a one-time tutorial points at stage 1, and a tap on an open stage animates
// everything out and starts the play scene for it. Everything runs on the engine's main thread.
#include "game/ui/MenuBars.h"
#include "game/ui/TopBar.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"

#include <array>
#include <string>
#include <vector>

namespace engine {
class EventListenerTouchOneByOne;
class Scene;
class Sprite;
class Touch;
} // namespace engine

namespace game {

class VGame;
class VLabel;

class StageSelectScene : public engine::ColorLayer {
public:
    static constexpr int STAGE_COUNT = 25;
    static constexpr int COLUMNS = 5;
    // Every duration of the enter and exit animations is its base value times this factor.
    static constexpr float ANIMATION_FACTOR = 1.2f;
    // Node names, for tests, scripts and the scene dump.
    static constexpr const char* STAGE_KEY_NAME = "stage";
    static constexpr const char* BACK_BUTTON_NAME = TopBar::BACK_BUTTON_NAME;
    static constexpr const char* MENU_BUTTON_NAME = TopBar::MENU_BUTTON_NAME;
    static constexpr const char* TUTORIAL_NAME = "tut";
    static constexpr const char* DIM_LAYER_NAME = "dimLayer";
    static constexpr const char* TITLE_NAME = "title";

    // A new engine scene showing the stages of `categoryName` (an empty scene when the board cannot be
    // built).
    static engine::Scene* createScene(const std::string& categoryName);

    // Click handler of the back button, the menu button and the stage keys, by the node's name.
    void handleClick(engine::Node* node);
    // The exit animation; ends by replacing the running scene with the play scene of `stage`.
    void animateSceneToGame(int stage);
    void showTutorial();
    void hideTutorial();

    // --- read-only state (tests, autoplay) ----------------------------------------------------------
    const std::string& getCategoryName() const { return categoryName; }
    int getProgress() const { return progress; }
    bool isBusy() const { return busy; }
    bool isTutorialShowing() const { return tutorialShowing; }
    int getChosenStage() const { return chosenStage; }
    // Stage numbers 1..25; null outside.
    engine::Sprite* getStageKey(int stage) const;
    VLabel* getStageLabel(int stage) const;
    VLabel* getTitleLabel() const { return titleLabel.get(); }
    engine::ColorLayer* getDimLayer() const { return dimLayer.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getMenuBars() const { return menuBars.getBars(); }

    // --- engine hooks -------------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    GT_CREATE_FRIEND;
    StageSelectScene();
    // Sets the category, then init().
    bool initWithCategory(const std::string& categoryName);
    ~StageSelectScene() override;

private:
    void buildHeader();
    void buildTitle();
    void buildStageKeys();
    void addEvents();
    void animateSceneEnter();
    void lightReachableStages();
    void finishEnter();
    bool onTouchBegan(engine::Touch* touch);
    void onTouchEnded(engine::Touch* touch);
    void onBackKey();
    void onCustomEvent(const std::string& name);
    void goHome();

    std::string categoryName;
    int progress = 0;
    bool busy = false;
    bool tutorialShowing = false;
    int chosenStage = 0;
    std::array<engine::RefPtr<engine::Sprite>, STAGE_COUNT> stageKeys;
    std::array<engine::RefPtr<VLabel>, STAGE_COUNT> stageLabels;
    MenuBars menuBars;
    engine::RefPtr<VLabel> titleLabel;
    engine::RefPtr<engine::ColorLayer> leftRule;
    engine::RefPtr<engine::ColorLayer> rightRule;
    engine::RefPtr<engine::ColorLayer> dimLayer;
    engine::RefPtr<engine::Sprite> pressedKey;
    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    VGame* game = nullptr;

    // Layout (design points): visible size, screen type, title scale, grid offset G, title line Y.
    float visibleWidth = 0;
    float visibleHeight = 0;
    int screenType = 0;
    float titleScale = 1.0f;
    float gridOffset = 0;
    float titleY = 0;
};

} // namespace game
