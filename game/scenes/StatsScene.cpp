/*
 * Builds the statistics page: a top bar, a title, two rings with figures and a grid of category
 * icons. Choosing an icon, whether by touch or through handleClick, swaps the icon's picture and
 * recomputes the title, word count and percentage from the stored position of that category. init
 * lays everything out and then chooses the first icon, so the labels start empty and are filled
 * before the scene is shown. Listeners exist only between onEnter and onExit, and their callbacks
 * lead back to handleClick, goHome or the shared overlay handling.
 */
#include "game/scenes/StatsScene.h"

#include "game/core/AccessModes.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/dialogs/SharedEvents.h"
#include "game/platform/PC.h"
#include "game/ui/SceneOverlays.h"
#include "game/ui/TapTarget.h"
#include "game/ui/TopBar.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/base/Log.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Layer.h"
#include "engine/scene/ProgressRing.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"

#include <algorithm>
#include <new>

namespace game {

namespace {

constexpr const char* TAG = "StatsScene";
constexpr const char* CLICK_SOUND = "sounds/Click.mp3";

// Size of the page in its own units. Positions inside buildContent and buildIcons are in this
// space, and the whole page is then scaled and centred on the screen.
constexpr float CONTENT_WIDTH = 800;
constexpr float CONTENT_HEIGHT = 1000;
constexpr int DIM_LAYER_Z = 100;
// Fixed touch priority of the icon grid (after every scene-graph listener, so the buttons come first).
constexpr int ICON_TOUCH_PRIORITY = 20;
constexpr float SCENE_SLIDE = 0.2f; // seconds

// The rings fill from 0 to 100 percent after a short wait (seconds).
constexpr float RING_DELAY = 0.25f;
constexpr float RING_FILL = 1.0f;
constexpr float RING_SCALE = 0.9f;
const engine::Color3B WORDS_COLOR(124, 182, 24);
const engine::Color3B PROGRESS_COLOR(142, 42, 255);
// With high contrast the percentage is written in the lighter Okabe-Ito reddish purple (over 5:1 on
// the page's background).
const engine::Color3B PROGRESS_TEXT_HIGH_CONTRAST(204, 121, 167);

// The icon grid: rows of 6, 6, 6 and 4 (content coordinates).
struct IconRow {
    std::size_t first; // index of the row's first icon
    std::size_t count;
    float y;
    float firstX;
};
// Each row is centred on the 800-wide page, x = 400. Six icons span 5 x 125 = 625, so the first is
// at 400 - 312.5 = 87.5; four span 375, so the first is at 400 - 187.5 = 212.5. Changing the
// spacing or a count means recomputing firstX, and each row's first must equal the sum of the
// counts before it.
constexpr IconRow ICON_ROWS[] = {
    {0, 6, 550, 87.5f}, {6, 6, 420, 87.5f}, {12, 6, 290, 87.5f}, {18, 4, 160, 212.5f}};
constexpr float ICON_SPACING = 125;
// Icons pop in: even columns wait less than odd ones, overshoot, then settle (scales times the
// content scale factor, since category pictures have the same pixels in both art directories).
constexpr float ICON_DELAY_EVEN = 0.25f;
constexpr float ICON_DELAY_ODD = 0.35f;
constexpr float ICON_GROW = 0.8f;
constexpr float ICON_SETTLE = 0.2f;
// Relative to the content scale factor: with a factor of 2 an icon grows to 1.1 and settles at
// 1.0.
constexpr float ICON_OVERSHOOT_SCALE = 0.55f;
constexpr float ICON_REST_SCALE = 0.5f;

constexpr float MENU_X = 690;
constexpr const char* SIDE_MENU_KEY = "open side menu";

// Builds the path from the category's namespace, so "abc" gives "data/abc/stat_sel.png" when
// selected. Preloading, creation and selection share it, which keeps their paths identical.
std::string categoryPicture(const std::string& categoryNamespace, bool selected) {
    return "data/" + categoryNamespace + (selected ? "/stat_sel.png" : "/stat_unsel.png");
}

} // namespace

// --- creation ------------------------------------------------------------------------------------------

StatsScene::StatsScene() {
    // The layout values have to be read here because init positions everything from them.
    if (VGame* game = VGame::getInstance()) {
        uiScale = game->getScale();
        screenType = game->getScreenType();
    }
    if (engine::Engine* engine = engine::Engine::of(this)) {
        visibleWidth = engine->getVisibleSize().width;
        visibleHeight = engine->getVisibleSize().height;
    }
}

StatsScene::~StatsScene() {
    // The touch callback captures this, so the listener must not outlive the scene, even if onExit
    // never ran.
    removeListeners();
}

engine::Scene* StatsScene::createScene() {
    return engine::Scene::createWithRoot(engine::createAutoreleased<StatsScene>());
}

bool StatsScene::init() {
    if (!initWithColor(engine::Color4B(32, 19, 47, 255))) return false;
    buildTopBar();
    buildContent();

    dimLayer = addDimLayer(this, engine::Size(visibleWidth, visibleHeight), DIM_LAYER_Z, DIM_LAYER_NAME);

    PCTrackEvent("Stats View", "");
    PCCompleteAchievement(4);
    // Has to follow buildContent, which fills categoryIcons and creates the labels. It takes the
    // same route as a tap, so opening the page plays the click sound too. With no icons the labels
    // stay empty.
    if (!categoryIcons.empty()) handleClick(categoryIcons.front().get());
    PCTrackEventDDNA("statsScreenViewed", "");
    PCEngagementWithDecisionPoint("StatsScreen", "");
    return true;
}

void StatsScene::buildTopBar() {
    const TopBar topBar = TopBar::forScreen(screenType, engine::Size(visibleWidth, visibleHeight));
    topBar.addTo(this, "topBar");
    const float buttonY = topBar.buttonY;
    auto onClick = [this](engine::Ref* sender) { handleClick(sender); };
    topBar.addButton(this, "back.png", 70, BACK_BUTTON_NAME, BACK_BUTTON_TAG, onClick);
    if (auto* logo = engine::Sprite::createWithSpriteFrameName("logo.png")) {
        logo->setPosition(visibleWidth / 2, buttonY);
        logo->setScale(uiScale);
        logo->setName("logo");
        addChild(logo);
    }
    // On this screen the menu button's left edge is at MENU_X, like the bars'.
    if (engine::Button* menu =
            topBar.addButton(this, "menu.png", MENU_X, MENU_BUTTON_NAME, MENU_BUTTON_TAG, onClick))
        menu->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    menuBars.create(this, engine::Vec2(MENU_X, buttonY));
}

void StatsScene::buildContent() {
    content = engine::Layer::create();
    if (!content) return;
    content->setContentSize(engine::Size(CONTENT_WIDTH, CONTENT_HEIGHT));
    // Makes position refer to the anchor point, so the centre of the page lands on the centre of
    // the screen. Children still count from the page's lower left corner.
    content->setIgnoreAnchorPointForPosition(false);
    content->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    content->setPosition(visibleWidth / 2, visibleHeight / 2);
    content->setScale(uiScale);
    content->setName(CONTENT_NAME);
    addChild(content.get());

    titleLabel = VLabel::create("", 64);
    if (titleLabel) {
        titleLabel->setPosition(400, 900);
        titleLabel->setName(TITLE_LABEL_NAME);
        content->addChild(titleLabel.get());
    }

    wordsRing = addRing(WORDS_COLOR, 280, 770, WORDS_RING_NAME);
    wordsLabel = VLabel::create("", 39);
    if (wordsLabel) {
        wordsLabel->setPosition(280, 770);
        wordsLabel->setColor(WORDS_COLOR);
        wordsLabel->setName(WORDS_LABEL_NAME);
        content->addChild(wordsLabel.get());
    }
    if (VLabel* caption = VLabel::create("Words Found", 30)) {
        caption->setPosition(280, 675);
        content->addChild(caption);
    }

    progressRing = addRing(PROGRESS_COLOR, 520, 770, PROGRESS_RING_NAME);
    percentLabel = VLabel::create("", 32);
    if (percentLabel) {
        percentLabel->setPosition(520, 770);
        percentLabel->setColor(highContrast() ? PROGRESS_TEXT_HIGH_CONTRAST : PROGRESS_COLOR);
        percentLabel->setName(PERCENT_LABEL_NAME);
        content->addChild(percentLabel.get());
    }
    if (VLabel* caption = VLabel::create("Progress", 30)) {
        caption->setPosition(520, 675);
        content->addChild(caption);
    }

    buildIcons();
}

// Needs content to exist already; buildContent returns early without it. Returns null when the
// picture or the ring can't be created. The fill is an opening effect that runs to 100 whatever
// category is chosen; the real figures are in the labels.
engine::ProgressRing* StatsScene::addRing(const engine::Color3B& color, float x, float y, const char* name) {
    engine::Sprite* circle = engine::Sprite::createWithSpriteFrameName("white-circle.png");
    engine::ProgressRing* ring = circle ? engine::ProgressRing::create(circle) : nullptr;
    if (!ring) return nullptr;
    ring->setColor(color);
    ring->setScale(RING_SCALE);
    ring->setPosition(x, y);
    ring->setName(name);
    ring->setPercentage(0);
    content->addChild(ring);
    ring->runAction(engine::Sequence::create({
        engine::DelayTime::create(RING_DELAY),
        engine::ProgressFromTo::create(RING_FILL, 0, 100),
    }));
    return ring;
}

void StatsScene::buildIcons() {
    VGame* game = VGame::getInstance();
    if (!game) return;
    const std::vector<std::string>& categories = game->getCategoryList();
    // Categories beyond MAX_ICONS get no icon and can't be chosen here.
    const std::size_t shown = std::min(categories.size(), MAX_ICONS);
    const float contentScale =
        engine::Engine::of(this) ? engine::Engine::of(this)->getContentScaleFactor() : 1;
    // All icons decoded at once on worker threads rather than one after another here.
    if (engine::Engine* running = engine::Engine::of(this)) {
        std::vector<std::string> pictures;
        for (std::size_t i = 0; i < shown; ++i)
            pictures.push_back(categoryPicture(categories[i], false));
        running->textureCache().addImages(pictures);
    }
    for (const IconRow& row : ICON_ROWS) {
        for (std::size_t column = 0; column < row.count; ++column) {
            const std::size_t i = row.first + column;
            // Indices only grow from row to row, so the first one past the end finishes the whole
            // grid, not just this row.
            if (i >= shown) return;
            engine::Sprite* icon = engine::Sprite::create(categoryPicture(categories[i], false));
            // A missing picture leaves a gap in the grid but no entry in categoryIcons, so an
            // index there need not match the category list. Identify an icon by its name instead.
            if (!icon) continue;
            icon->setPosition(row.firstX + ICON_SPACING * static_cast<float>(column), row.y);
            // The tag makes handleClick treat the node as an icon, and the name carries the
            // category namespace that chooseIcon reads back. Both must be set for a choice to
            // work.
            icon->setTag(CATEGORY_ICON_TAG);
            icon->setName(categories[i]);
            TapTarget::mark(icon, categories[i]);
            icon->setScale(0);
            content->addChild(icon);
            categoryIcons.emplace_back(icon);
            // An icon in an even column rests after 0.25 + 0.8 + 0.2 = 1.25 seconds, one in an odd
            // column after 1.35.
            icon->runAction(engine::Sequence::create({
                engine::DelayTime::create(column % 2 == 0 ? ICON_DELAY_EVEN : ICON_DELAY_ODD),
                engine::ScaleTo::create(ICON_GROW, ICON_OVERSHOOT_SCALE * contentScale),
                engine::ScaleTo::create(ICON_SETTLE, ICON_REST_SCALE * contentScale),
            }));
        }
    }
}

// --- figures ---------------------------------------------------------------------------------------------

int StatsScene::wordsFound(int solvedStages) {
    const int p = std::clamp(solvedStages, 0, STAGE_COUNT);
    return p <= 10 ? 6 * p : 9 * p - 30;
}

// The casts prevent an integer division, which would give 0 for any count below the total.
// Truncation means 99.6 is shown as 99.
int StatsScene::completionPercent(int words) {
    // Single precision, truncated toward zero, as the board's badges show it.
    return static_cast<int>(static_cast<float>(words) / static_cast<float>(WORDS_PER_CATEGORY) * 100.0f);
}

// --- choosing --------------------------------------------------------------------------------------------

void StatsScene::handleClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node) return;
    switch (node->getTag()) {
    case CATEGORY_ICON_TAG:
        chooseIcon(dynamic_cast<engine::Sprite*>(node));
        break;
    case MENU_BUTTON_TAG:
        // When slideOut returns false, nothing is scheduled. Otherwise the side menu opens only
        // after SIDE_MENU_DELAY, once the bars have had time to move.
        if (!menuBars.slideOut()) break;
        scheduleOnce([this](float) { openSideMenu(dimLayer.get(), menuBars); }, MenuBars::SIDE_MENU_DELAY,
                     SIDE_MENU_KEY);
        break;
    case BACK_BUTTON_TAG:
        goHome();
        if (VGame* game = VGame::getInstance()) game->playSound(CLICK_SOUND);
        break;
    default:
        break;
    }
}

void StatsScene::chooseIcon(engine::Sprite* icon) {
    if (!icon) return;
    VGame* game = VGame::getInstance();
    // The old icon is reset before the new one is marked, so choosing the same icon twice still
    // ends with the selected picture.
    if (selectedIcon) selectedIcon->setTexture(categoryPicture(selectedIcon->getName(), false));
    selectedIcon = icon;
    const std::string& categoryNamespace = icon->getName();
    icon->setTexture(categoryPicture(categoryNamespace, true));

    // Without a game object the page shows an empty title, 0 words and 0%.
    int solved = game ? game->getPosition(categoryNamespace) : 0;
    if (solved < 0 || solved > STAGE_COUNT) {
        // Only a damaged or edited settings file holds such a value; show the nearest real figure.
        GT_LOGW(TAG, "progress %d of '%s' is not a stage count; shown as %d", solved,
                categoryNamespace.c_str(), std::clamp(solved, 0, STAGE_COUNT));
        // Clamped before use, so a stored 30 counts as 25 stages and gives 195 words.
        solved = std::clamp(solved, 0, STAGE_COUNT);
    }
    const int words = wordsFound(solved);
    if (titleLabel) titleLabel->setString(game ? game->getCategoryName(categoryNamespace) : "");
    if (wordsLabel) wordsLabel->setString(std::to_string(words));
    if (percentLabel) percentLabel->setString(std::to_string(completionPercent(words)) + "%");
    if (game) game->playSound(CLICK_SOUND);
}

void StatsScene::goHome() {
    navigator().showHome(SceneChange::slideInFromLeft(SCENE_SLIDE));
}

// --- events ----------------------------------------------------------------------------------------------

void StatsScene::onEnter() {
    ColorLayer::onEnter();
    addEvents();
    showWaitingMessage(dimLayer.get());
}

void StatsScene::onExit() {
    ColorLayer::onExit();
    removeListeners();
}

void StatsScene::removeListeners() {
    removeSceneListeners(this, touchListener);
}

void StatsScene::addEvents() {
    engine::Engine* engine = engine::Engine::of(this);
    if (!engine) return;
    // Clears an earlier touch listener first, so entering again doesn't leave two of them
    // answering one tap.
    removeListeners();
    engine::EventDispatcher& dispatcher = engine->eventDispatcher();

    if (auto* keyListener = engine::EventListenerKeyboard::create()) {
        keyListener->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
            if (key == engine::KeyCode::BACK) onBackKey();
        };
        dispatcher.addEventListenerWithSceneGraphPriority(keyListener, this);
    }

    touchListener = engine::EventListenerTouchOneByOne::create();
    if (touchListener) {
        // Swallowing applies only to touches that onTouchBegan claims, which are those on an icon;
        // the others carry on to later listeners.
        touchListener->setSwallowTouches(true);
        touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            return onTouchBegan(touch);
        };
        touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) { onTouchEnded(touch); };
        dispatcher.addEventListenerWithFixedPriority(touchListener.get(), ICON_TOUCH_PRIORITY);
    }

    events::addCustomEventListener(this, [this](const std::string& name) { onCustomEvent(name); });
}

// The point must be in the page's coordinates, because an icon's bounding box is given in its
// parent's space. The box follows the current scale, so the touch area grows with the pop-in
// animation.
engine::Sprite* StatsScene::iconAt(const engine::Vec2& contentPoint) const {
    for (const auto& icon : categoryIcons)
        if (icon->getBoundingBox().containsPoint(contentPoint)) return icon.get();
    return nullptr;
}

bool StatsScene::onTouchBegan(engine::Touch* touch) {
    pressedIcon = nullptr;
    if (!content || !touch) return false;
    // Only remembers the icon; the choice is made when the finger lifts.
    pressedIcon = iconAt(content->convertToNodeSpace(touch->getLocation()));
    return pressedIcon != nullptr;
}

void StatsScene::onTouchEnded(engine::Touch* touch) {
    // Kept alive while it is chosen, in case the choice changes what the scene holds.
    const engine::RefPtr<engine::Sprite> pressed = pressedIcon;
    pressedIcon = nullptr;
    if (!pressed || !content || !touch) return;
    // The finger must lift over the icon it pressed. Sliding off cancels the choice, and lifting
    // over a neighbour doesn't choose that one.
    if (pressed->getBoundingBox().containsPoint(content->convertToNodeSpace(touch->getLocation())))
        handleClick(pressed.get());
}

void StatsScene::onBackKey() {
    // An overlay gets the key first, and the scene is left only when none took it.
    if (routeBackKeyToOverlay(dimLayer.get())) return;
    goHome();
    if (VGame* game = VGame::getInstance()) game->playSound(CLICK_SOUND);
}

void StatsScene::onCustomEvent(const std::string& name) {
    // Going home is handled by this scene's own transition; every other event name goes to the
    // handler shared between scenes.
    if (name == events::EVENT_GO_HOME)
        goHome();
    else
        answerSharedEvent(name, dimLayer.get(), menuBars);
}

} // namespace game
