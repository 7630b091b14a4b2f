/*
 * Builds the category board and turns taps on it into scene changes. The tutorial starts last in
 * init because it looks up a tile, the top bar and the dim layer. Tiles and the menu button share
 * one click handler that chooses by node name, so a category tile's name is also the key passed to
 * the stage selection. Two flags gate input: tutorialShowing lets only the tutorial's tile
 * through, and leaving, set once a category is chosen, shuts out clicks, the back key and custom
 * events until the stages replace the board.
 */
#include "game/scenes/HomeScene.h"

#include "game/content/CategoryList.h"
#include "game/content/CategoryPictures.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/dialogs/SharedEvents.h"
#include "game/platform/PC.h"
#include "game/ui/Controls.h"
#include "game/ui/SceneOverlays.h"
#include "game/ui/TopBar.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/RepeatForever.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"

#include <new>

namespace game {

namespace {

const char* const TAG = "HomeScene";
const char* const CLICK_SOUND = "sounds/Click.mp3";
const char* const STATS_TILE = "stats";
const char* const MORE_APPS_TILE = "moreapps";
// Completed with the column number, so each column's sweep timer has a key of its own.
const char* const SWEEP_KEY_PREFIX = "round-frames-animation ";

constexpr int DIM_LAYER_Z = 100;
// A local z order inside the scroll area; it lifts the tutorial's tile above the dark overlay,
// which is added without one.
constexpr int TUTORIAL_TILE_Z = 100;
constexpr int STAGES = 25;
constexpr int SWEPT_TILES = 24; // the first six rows
constexpr float ACTION_TILE_ICON_GROWTH = 1.01f;
constexpr float TITLE_SIZE = 24;
constexpr float BADGE_LABEL_SIZE = 18;
constexpr float BADGE_INSET = 12;
constexpr float TITLE_BELOW = 20;
constexpr float MENU_BUTTON_X = 690;
constexpr float TUTORIAL_OPACITY = 200;
// Seconds; the sweep of columns is timed by the board's animation factor.
constexpr float ANIMATION_FACTOR = 1.2f;
// Times ANIMATION_FACTOR this makes 0.096 s from one column to the next.
constexpr float SWEEP_STEP = 0.08f;
constexpr float SLIDE_OFF = 800;
constexpr float SLIDE_SECONDS = 0.24f;

// The engine that runs the node.
engine::Engine* runningEngine(const engine::Node* node) {
    return engine::Engine::of(node);
}

} // namespace

// The sizes are read here because init lays everything out from them. Without a running engine
// they stay 0, and `game` may be null, so its later uses check it.
HomeScene::HomeScene() {
    if (engine::Engine* running = runningEngine(this)) {
        visibleWidth = running->getVisibleSize().width;
        visibleHeight = running->getVisibleSize().height;
    }
    game = VGame::getInstance();
    if (game) screenType = game->getScreenType();
}

HomeScene::~HomeScene() = default;

engine::Scene* HomeScene::createScene() {
    return engine::Scene::createWithRoot(engine::createAutoreleased<HomeScene>());
}

void HomeScene::preloadIcons() {
    preloadCategoryPictures();
}

// Only a failing background layer makes this return false. A scroll area or dim layer that cannot
// be created is left null, which the other methods check for.
bool HomeScene::init() {
    if (!initWithColor(engine::Color4B(32, 19, 47, 255))) return false;
    PCEngagementWithDecisionPoint("HomeScreen", "");
    const TopBar topBar = TopBar::forScreen(screenType, engine::Size(visibleWidth, visibleHeight));
    buildBoard(topBar.height);
    buildTopBar(topBar);

    dimLayer = DimLayer::create(engine::Size(visibleWidth, visibleHeight));
    if (dimLayer) {
        dimLayer->setName(DIM_LAYER_NAME);
        // While it holds the side menu, a dialog or the tutorial, the board below is kept as one picture.
        dimLayer->setOverlayRoot(true);
        addChild(dimLayer.get(), DIM_LAYER_Z);
    }
    showTutorial();
    return true;
}

// VGame's list and map are emptied before the tiles refill them, so building a board again
// replaces the categories instead of appending to them. When the scroll area cannot be created,
// they keep their old content.
void HomeScene::buildBoard(float topBarHeight) {
    scrollArea = engine::ScrollView::create();
    if (!scrollArea) return;
    scrollArea->setName(SCROLL_AREA_NAME);
    // The visible window ends where the top bar begins, while the inner container keeps its full
    // INNER_HEIGHT; the difference is what can be scrolled.
    scrollArea->setContentSize(engine::Size(800, visibleHeight - topBarHeight));
    scrollArea->setBounceEnabled(true);
    scrollArea->setPosition(0, 0);
    scrollArea->setInnerContainerSize(engine::Size(800, INNER_HEIGHT));
    addChild(scrollArea.get());

    const CategoryList list = CategoryList::load();
    if (game) {
        game->getCategoryList().clear();
        game->getTitleMap().clear();
    }
    int index = 0;
    for (const CategoryEntry& entry : list.entries)
        addTile(index++, entry.type, entry.nameSpace, entry.title);
}

// Registers a category with VGame before creating its image, so a category whose tile fails is
// still in the list. The index is the grid slot, counted left to right and then down; a failed
// tile leaves its slot empty because the caller has already advanced the index.
void HomeScene::addTile(int index, const std::string& type, const std::string& categoryNamespace,
                        const std::string& title) {
    const bool isCategory = type == "category";
    if (isCategory && game) {
        game->getCategoryList().push_back(categoryNamespace);
        game->getTitleMap().emplace(categoryNamespace, title); // a repeated namespace keeps its first title
    }

    engine::ImageView* tile =
        engine::ImageView::create("round-rect-white.png", engine::Widget::TextureResType::PLIST);
    if (!tile) return;
    const engine::Size size = tile->getContentSize();
    const int row = index / COLUMNS;
    tile->setName(categoryNamespace);
    // y grows upwards, so rows are subtracted from GRID_TOP: index 5 is column 1 of row 1, at x
    // 302 and y 1720 - 230 * 2 = 1260.
    tile->setPosition(COLUMN_X[index % COLUMNS], GRID_TOP - ROW_HEIGHT * static_cast<float>(row + 1));
    tile->setTouchEnabled(true);
    tile->addClickEventListener([this](engine::Ref* sender) { handleClick(sender); });
    scrollArea->addChild(tile);
    tiles.emplace_back(tile);

    if (engine::Sprite* icon = engine::Sprite::create(categoryIconPath(categoryNamespace))) {
        // With a content scale factor of 2 a category icon gets 0.5 * 2 = 1.0 and an action tile's
        // icon 1.01.
        const float contentScale = runningEngine(this) ? runningEngine(this)->getContentScaleFactor() : 1.0f;
        icon->setScale(0.5f * contentScale);
        if (!isCategory) icon->setScale(icon->getScale() * ACTION_TILE_ICON_GROWTH);
        icon->setPosition(size.width / 2, size.height / 2);
        icon->setTag(ICON_TAG);
        tile->addChild(icon);
    }
    if (VLabel* label = VLabel::create(title, TITLE_SIZE)) {
        // The negative y puts the title under the tile's lower edge, in the gap before the next
        // row.
        label->setPosition(size.width / 2, -TITLE_BELOW);
        tile->addChild(label);
    }

    // Progress belongs to categories, so action tiles are finished here and carry no badge.
    if (!isCategory || !game) return;
    const int progress = game->getPosition(categoryNamespace);
    bool hasBadge = false;
    // Exactly 25 gives the completed badge, another positive number a percentage, and 0 no badge.
    // A progress of 5 becomes 5 / 25 * 100 = 20 and reads "20%".
    if (progress == STAGES) {
        createBadge(tile, "circle_completed.png", hasBadge);
    } else if (progress > 0) {
        engine::Sprite* badge = createBadge(tile, "circle_blue.png", hasBadge);
        const int percent = static_cast<int>(static_cast<float>(progress) / 25.0f * 100.0f);
        if (badge) {
            if (VLabel* label = VLabel::create(std::to_string(percent) + "%", BADGE_LABEL_SIZE)) {
                label->setPosition(badge->getContentSize().width / 2, badge->getContentSize().height / 2);
                badge->addChild(label);
            }
        }
    }
}

// Returns null when the sprite cannot be created. `added` is set only once the badge hangs on the
// tile and is otherwise left as the caller had it; with a null tile the sprite comes back
// unattached.
engine::Sprite* HomeScene::createBadge(engine::ImageView* tile, const std::string& frame, bool& added) {
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(frame);
    if (!badge || !tile) return badge;
    const engine::Size size = tile->getContentSize();
    badge->setName(BADGE_NAME);
    badge->setPosition(size.width - BADGE_INSET, size.height - BADGE_INSET);
    tile->addChild(badge);
    added = true;
    return badge;
}

void HomeScene::buildTopBar(const TopBar& topBar) {
    topBar.addTo(this, TOP_BAR_NAME);
    const float logoY = topBar.buttonY;
    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("logo.png")) {
        logo->setPosition(visibleWidth / 2, logoY);
        addChild(logo);
    }

    if (engine::ImageView* menu = engine::ImageView::create("menu.png")) {
        menu->setPosition(MENU_BUTTON_X, logoY);
        menu->setTouchEnabled(true);
        menu->setMinimumTouchSize(engine::Size(MINIMUM_TOUCH_SIZE, MINIMUM_TOUCH_SIZE));
        menu->addClickEventListener([this](engine::Ref* sender) { handleClick(sender); });
        menu->setName(MENU_BUTTON_NAME);
        addChild(menu);
    }
    // The bars are sprites of their own at the button's position; handleClick slides them out
    // before the side menu opens.
    menuBars.create(this, engine::Vec2(MENU_BUTTON_X, logoY));
}

// Searches in the order the tiles were added, so the first of several equal names wins; null when
// none matches.
engine::ImageView* HomeScene::getTile(const std::string& categoryNamespace) const {
    for (const auto& tile : tiles)
        if (tile->getName() == categoryNamespace) return tile.get();
    return nullptr;
}

// --- tutorial ------------------------------------------------------------------------------------------

void HomeScene::showTutorial() {
    engine::Engine* running = runningEngine(this);
    // hideTutorial stores TUT1_SHOWN, so a later board stops here.
    if (!running || keys::read(running->settings(), keys::TUT1_SHOWN) || !scrollArea) return;
    engine::ImageView* animals = getTile(TUTORIAL_TILE);
    if (!animals) {
        // Only the "animals" tile ends the tutorial: without it the board would stay frozen for good.
        GT_LOGW(TAG, "no \"%s\" tile on the board; the tutorial is skipped", TUTORIAL_TILE);
        return;
    }
    tutorialShowing = true;

    // The overlay lies among the tiles and is as tall as the inner container, so it darkens the
    // whole board while a single tile can still be raised above it.
    engine::ColorLayer* overlay = engine::ColorLayer::create(engine::Color4B(0, 0, 0, TUTORIAL_OPACITY), 800,
                                                             scrollArea->getInnerContainerSize().height);
    if (overlay) {
        overlay->setName(TUTORIAL_NAME);
        scrollArea->addChild(overlay);
    }
    animals->setLocalZOrder(TUTORIAL_TILE_Z);

    const float tileY = animals->getPositionY();
    if (overlay) {
        if (engine::Sprite* arrow = engine::Sprite::createWithSpriteFrameName("tut_arrow.png")) {
            arrow->setPosition(270, tileY - 170);
            overlay->addChild(arrow);
            // The two moves cancel out, so the arrow is back at its start after each round and
            // does not drift.
            arrow->runAction(engine::RepeatForever::create(engine::Sequence::create({
                engine::MoveBy::create(0.5f, engine::Vec2(-20, 20)),
                engine::MoveBy::create(0.5f, engine::Vec2(20, -20)),
            })));
        }
        if (engine::Sprite* hint = engine::Sprite::create("tut1.png")) {
            hint->setPosition(430, tileY - 350);
            overlay->addChild(hint);
        }
    }
    // Keeps the raised tile and the arrow from being scrolled out of sight; which taps count is
    // decided in handleClick.
    scrollArea->setTouchEnabled(false);

    // The dim layer moves up over the top bar so that the bar is dimmed as well.
    if (dimLayer) {
        engine::Node* topBar = getChildByName(TOP_BAR_NAME);
        const float topBarHeight = topBar ? topBar->getContentSize().height : 0.0f;
        // The layer's lower edge meets the bar's: with a height of 1280 and a bar of 100 it moves
        // up to 1180. The board below is already darkened by the overlay and is not dimmed a
        // second time.
        dimLayer->setPositionY(visibleHeight - topBarHeight);
        dimLayer->setOpacity(TUTORIAL_OPACITY);
        // Held while the tutorial dims through it: a message popup waits until the tutorial is over.
        if (auto* dim = dynamic_cast<DimLayer*>(dimLayer.get())) dim->setHeldByScene(true);
    }
}

// Takes back what showTutorial did to the board. The setting is flushed at once rather than left
// to a later save, and the dim layer returns to y 0 and opacity 0 because the side menu and
// dialogs use the same layer.
void HomeScene::hideTutorial(bool showWaiting) {
    if (engine::Engine* running = runningEngine(this)) {
        keys::write(running->settings(), keys::TUT1_SHOWN, true);
        running->settings().flush();
    }
    tutorialShowing = false;
    if (scrollArea) {
        if (engine::Node* overlay = scrollArea->getInnerContainer()->getChildByName(TUTORIAL_NAME))
            scrollArea->removeChild(overlay, true);
        scrollArea->setTouchEnabled(true);
    }
    if (dimLayer) {
        dimLayer->setPositionY(0);
        dimLayer->setOpacity(0);
        if (auto* dim = dynamic_cast<DimLayer*>(dimLayer.get())) dim->setHeldByScene(false, showWaiting);
    }
}

// --- clicks and the exit animation ---------------------------------------------------------------------

void HomeScene::handleClick(engine::Ref* sender) {
    if (leaving) return;
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    const std::string name = node->getName();
    if (tutorialShowing) {
        if (name != TUTORIAL_TILE) return;
        // The board leaves at once for the stage selection: a message that waited for the tutorial is
        // shown there rather than on the leaving board.
        hideTutorial(false);
    }

    // The named actions are tested first: the menu button and the action tiles are image views too
    // and would otherwise be taken for categories in the last branch.
    if (name == MENU_BUTTON_NAME) {
        // When the bars do not slide out, no side menu is scheduled.
        if (!menuBars.slideOut()) return;
        runAction(engine::Sequence::create({
            engine::DelayTime::create(MenuBars::SIDE_MENU_DELAY),
            engine::CallFunc::create([this] { openSideMenu(dimLayer.get(), menuBars); }),
        }));
    } else if (name == STATS_TILE) {
        navigator().showStatistics(SceneChange::slideInFromRight(0.2f));
    } else if (name == MORE_APPS_TILE) {
        PCShowMoreApps();
        if (game) game->playSound(CLICK_SOUND);
    } else if (auto* tile = dynamic_cast<engine::ImageView*>(node)) {
        if (game) game->playSound(CLICK_SOUND);
        animateToStagePicking(tile);
    }
}

// The chosen tile needs 0.09 + 0.12 + 0.24 + 0.24 = 0.69 s, and the last column starts at 0.384 s
// and ends at 0.624 s. LEAVE_DELAY, 0.696 s, has to outlast both, or the scene changes while tiles
// are still moving.
void HomeScene::animateToStagePicking(engine::ImageView* tile) {
    if (!tile) return;
    leaving = true;
    // Kept in a counted reference, since the timers and the final callback read it after this
    // method has returned.
    chosenTile = tile;

    tile->runAction(engine::Sequence::create({
        engine::ScaleTo::create(0.09f, 1.1f),
        engine::ScaleTo::create(0.12f, 1.0f),
        engine::DelayTime::create(0.24f),
        engine::MoveBy::create(SLIDE_SECONDS, engine::Vec2(SLIDE_OFF, 0)),
    }));

    // The other tiles leave column by column, right to left.
    for (int k = 0; k < COLUMNS; ++k) {
        const float delay = static_cast<float>(k + 1) * SWEEP_STEP * ANIMATION_FACTOR;
        scheduleOnce(
            [this, k](float) {
                const std::string chosenName = chosenTile ? chosenTile->getName() : std::string();
                // k = 0 takes tiles 3, 7, ... 23, the rightmost column, and k = 3 starts at tile
                // 0. The second bound covers a board with fewer than 24 tiles.
                for (int i = COLUMNS - 1 - k; i < SWEPT_TILES && i < static_cast<int>(tiles.size());
                     i += COLUMNS) {
                    // The chosen tile runs its own sequence and must not get a second move on top
                    // of it.
                    if (tiles[i]->getName() == chosenName) continue;
                    tiles[i]->runAction(engine::MoveBy::create(SLIDE_SECONDS, engine::Vec2(SLIDE_OFF, 0)));
                }
            },
            delay, SWEEP_KEY_PREFIX + std::to_string(k));
    }

    runAction(engine::Sequence::create({
        engine::DelayTime::create(LEAVE_DELAY),
        engine::CallFunc::create([this] {
            if (chosenTile) navigator().showStages(chosenTile->getName(), SceneChange::replace());
        }),
    }));
}

// --- events --------------------------------------------------------------------------------------------

void HomeScene::onEnter() {
    ColorLayer::onEnter();
    // Paired with the removal in onExit, so a board that leaves the screen and returns does not
    // answer one key press twice.
    addEvents();
    // init has run by now, so a tutorial in progress already holds the dim layer and the message
    // goes on waiting.
    showWaitingMessage(dimLayer.get());
}

void HomeScene::onExit() {
    ColorLayer::onExit();
    if (engine::Engine* running = runningEngine(this))
        running->eventDispatcher().removeEventListenersForTarget(this);
}

void HomeScene::addEvents() {
    engine::Engine* running = runningEngine(this);
    if (!running) return;
    if (auto* keyListener = engine::EventListenerKeyboard::create()) {
        keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
            if (key == engine::KeyCode::BACK) onBackKey();
        };
        running->eventDispatcher().addEventListenerWithSceneGraphPriority(keyListener, this);
    }
    events::addCustomEventListener(this, [this](const std::string& name) { onCustomEvent(name); });
}

void HomeScene::onBackKey() {
    // Once a category is chosen, the key must not end the app in the middle of the exit animation.
    if (leaving || !dimLayer) return;
    // An overlay on the dim layer takes the key; on a bare board the scene does its own back action.
    if (routeBackKeyToOverlay(dimLayer.get())) return;
    if (game) game->playSound(CLICK_SOUND);
    if (engine::Engine* running = runningEngine(this)) running->end();
}

void HomeScene::onCustomEvent(const std::string& name) {
    // Answers to shared events are shown on the dim layer, and one opened while leaving would be
    // replaced along with the board.
    if (leaving || !dimLayer) return;
    answerSharedEvent(name, dimLayer.get(), menuBars);
}

} // namespace game
