#pragma once
// The category board: one tile per entry of "data/list.json" in a vertically scrolling area under a top
// bar with the logo and the menu button. A category tile shows the player's progress as a badge and
// leads, after a short exit animation, to that category's stage selection; the "stats" tile opens the
// statistics and "moreapps" the maker's other apps; the menu button opens the side menu. On the first
// visit a tutorial points at the "animals" tile. Building the board also refills VGame's category list
// and title map. Everything runs on the engine's main thread.
#include "game/ui/MenuBars.h"
#include "game/ui/TopBar.h"

#include "engine/base/RefPtr.h"
#include "engine/scene/ColorLayer.h"

#include <string>
#include <vector>

namespace engine {
class ImageView;
class Ref;
class Scene;
class ScrollView;
class Sprite;
} // namespace engine

namespace game {

class VGame;

class HomeScene : public engine::ColorLayer {
public:
    // Tile grid inside the scroll area (design points).
    static constexpr int COLUMNS = 4;
    static constexpr float COLUMN_X[COLUMNS] = {106, 302, 498, 694};
    static constexpr float GRID_TOP = 1720;
    static constexpr float ROW_HEIGHT = 230;
    static constexpr float INNER_HEIGHT = 1610;
    // Seconds from choosing a category to the stage selection replacing the board.
    static constexpr float LEAVE_DELAY = 0.696f;
    // Node names, for tests, scripts and the scene dump.
    static constexpr const char* SCROLL_AREA_NAME = "scrollArea";
    static constexpr const char* DIM_LAYER_NAME = "dimLayer";
    static constexpr const char* TOP_BAR_NAME = "top_bar";
    static constexpr const char* MENU_BUTTON_NAME = TopBar::MENU_BUTTON_NAME;
    static constexpr const char* TUTORIAL_NAME = "tut";
    static constexpr const char* BADGE_NAME = "badge";
    static constexpr const char* TUTORIAL_TILE = "animals";
    static constexpr int ICON_TAG = 99;

    // A new engine scene holding the board (an empty scene when the board cannot be built).
    static engine::Scene* createScene();
    // Starts decoding every tile's icon (and the statistics' category pictures) on worker threads, so
    // building the board finds them ready.
    static void preloadIcons();

    // Click handler of every tile and of the menu button; the sender's node name picks the action.
    void handleClick(engine::Ref* sender);
    // The exit animation towards the stage selection of the chosen tile's category.
    void animateToStagePicking(engine::ImageView* tile);
    void showTutorial();
    // `showWaiting`: a message that waited for the tutorial is shown now (false when the board leaves).
    void hideTutorial(bool showWaiting = true);
    // Adds the badge sprite of sheet frame `frame` to the tile's top-right corner and sets `added`.
    engine::Sprite* createBadge(engine::ImageView* tile, const std::string& frame, bool& added);
    // Installs the key listener and the custom-event listener (when the board enters the screen).
    void addEvents();

    // --- read-only state (tests, autoplay) ----------------------------------------------------------
    bool isLeaving() const { return leaving; }
    bool isTutorialShowing() const { return tutorialShowing; }
    const std::vector<engine::RefPtr<engine::ImageView>>& getTiles() const { return tiles; }
    engine::ImageView* getTile(const std::string& categoryNamespace) const;
    engine::ScrollView* getScrollArea() const { return scrollArea.get(); }
    engine::ColorLayer* getDimLayer() const { return dimLayer.get(); }
    const std::vector<engine::RefPtr<engine::Sprite>>& getMenuBars() const { return menuBars.getBars(); }

    // --- engine hooks -------------------------------------------------------------------------------
    bool init() override;
    void onEnter() override;
    void onExit() override;

protected:
    GT_CREATE_FRIEND;
    HomeScene();
    ~HomeScene() override;

private:
    void buildBoard(float topBarHeight);
    void addTile(int index, const std::string& type, const std::string& categoryNamespace,
                 const std::string& title);
    void buildTopBar(const TopBar& topBar);
    void onBackKey();
    void onCustomEvent(const std::string& name);

    float visibleWidth = 0;
    float visibleHeight = 0;
    int screenType = 0;
    bool leaving = false;
    bool tutorialShowing = false;
    engine::RefPtr<engine::ImageView> chosenTile;
    VGame* game = nullptr;
    std::vector<engine::RefPtr<engine::ImageView>> tiles;
    engine::RefPtr<engine::ColorLayer> dimLayer;
    engine::RefPtr<engine::ScrollView> scrollArea;
    MenuBars menuBars;
};

} // namespace game
