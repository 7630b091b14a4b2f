/*
 * Builds the side menu beyond the dim layer's right edge, slides it in and out and turns taps into
 * actions. createSideMenu empties the layer and lays out the rows; show() starts the slide and the
 * rows' entrance; onEnter registers the touch listener, whose release leads through onTouchEnd to
 * handleClick. The toggles change their row in place, while the other rows store chosenAction and
 * call hide(), and finishHide runs it after the slide. Row numbers index rowIcons and rowLabels
 * alike, so both lists must keep Row order. closedPosted makes the closing event go out once, from
 * finishHide or sweptAway.
 */
#include "game/ui/SideMenu.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/DelayTime.h"
#include "engine/actions/MoveBy.h"
#include "engine/actions/MoveTo.h"
#include "engine/actions/Sequence.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Engine.h"
#include "game/core/CustomEvents.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"
#include "game/ui/TopBar.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace game {

namespace {

constexpr engine::Color4B PANEL_COLOR(63, 39, 91, 255);
constexpr engine::Color4B HEADER_COLOR(142, 42, 255, 255);
constexpr float SLIDE_SECONDS = 0.2f;
constexpr float ROW_SPACING = 86.0f;
// Each band reaches 43 points above and below its row, so rows 86 apart just touch. A larger
// spacing alone would leave strips that answer no tap, a smaller one would make bands overlap.
static_assert(ROW_SPACING == SideMenu::ROW_TOUCH_HEIGHT, "the rows' touch bands meet");
// Where the bars, labels and icons wait before they are animated in (panel x).
constexpr float BARS_START_X = 550.0f;
// The start positions pair with the distances in animate(): change one and the other must follow,
// or the parts stop in the wrong place.
constexpr float CLOSE_LABEL_START_X = 650.0f;
constexpr float ROW_ICON_START_X = 560.0f;
constexpr float ROW_LABEL_START_X = 610.0f;
// A release this far left of the panel (on the dimmed scene) closes the menu.
constexpr float OUTSIDE_RELEASE_X = -10.0f;
constexpr float SHADOW_WIDTH = 128.0f;

constexpr const char* SOUND_OPEN = "sounds/SideBar_Open.mp3";
constexpr const char* SOUND_CLOSE = "sounds/SideBar_Close.mp3";
constexpr const char* SOUND_CLICK = "sounds/Click.mp3";

constexpr const char* SOUND_ON_FRAME = "menu-sound-enable.png";
constexpr const char* SOUND_OFF_FRAME = "menu-sound-disable.png";
constexpr const char* SOUND_ON_TEXT = "Sound Enabled";
constexpr const char* SOUND_OFF_TEXT = "Sound Disabled";
constexpr const char* VIDEO_ON_FRAME = "menu_video_e.png";
constexpr const char* VIDEO_OFF_FRAME = "menu_video_d.png";
constexpr const char* VIDEO_ON_TEXT = "Video Ads Enabled";
constexpr const char* VIDEO_OFF_TEXT = "Video Ads Disabled";

// The settings of the engine that runs the node.
engine::SettingsStore* settingsStore(const engine::Node* node) {
    engine::Engine* running = engine::Engine::of(node);
    return running ? &running->settings() : nullptr;
}

// Falls back to the key's own default when the node has no engine, so a row can be built and
// labelled without a settings store.
bool readSetting(const engine::Node* node, const keys::BoolKey& key) {
    engine::SettingsStore* store = settingsStore(node);
    return store ? keys::read(*store, key) : key.defaultValue;
}

} // namespace

// The visible height is read here because initWithDimLayer sizes the panel and places every row
// from it; without an engine it stays 0.
SideMenu::SideMenu() : game(VGame::getInstance()) {
    const engine::Engine* running = engine::Engine::of(this);
    panelHeight = running ? running->getVisibleSize().height : 0;
}

SideMenu* SideMenu::createSideMenu(engine::ColorLayer* dimLayer) {
    return engine::createAutoreleasedWith<SideMenu>(&SideMenu::initWithDimLayer, dimLayer);
}

// Lays out the whole panel in its own coordinates, with y counted from the bottom. A missing dim
// layer, sprite frame or label on the close row ends in false, so no menu is returned.
bool SideMenu::initWithDimLayer(engine::ColorLayer* dim) {
    const float H = panelHeight;
    if (!initWithColor(PANEL_COLOR, panelWidth, H) || !dim) return false;
    panel = this;
    dimLayer = dim;
    // Must come before this menu is added below, since it empties the layer and would take the new
    // menu with it.
    clearDimLayer(dimLayer);

    const int screenType = game ? game->getScreenType() : 0;
    // The category board's top-bar height.
    const float T = TopBar::heightFor(screenType, H);
    if (engine::ColorLayer* header = engine::ColorLayer::create(HEADER_COLOR, panelWidth, T)) {
        header->setIgnoreAnchorPointForPosition(false);
        header->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
        header->setPosition(panelWidth / 2, H);
        addChild(header);
    }

    const engine::Size dimSize = dimLayer->getContentSize();
    setIgnoreAnchorPointForPosition(false);
    // Anchored at the top left, so the position is the panel's upper left corner: at x = the
    // layer's width the whole panel lies just outside it.
    setAnchorPoint(engine::Vec2(0, 1));
    setPosition(dimSize.width, dimSize.height);
    dimLayer->addChild(this);

    // The same fractions as TopBar::forScreen uses for buttonY, which puts the close row level
    // with the buttons of a top bar of this screen type.
    const float y0 = H - T * (screenType == 0 ? 0.65f : 0.5f);
    // A sprite without an image fills index 0 of rowIcons, so that later icons line up with their
    // Row values. onTouchBegin takes the highlight's height from it when the close row is pressed.
    engine::Sprite* closeTarget = engine::Sprite::create();
    if (!closeTarget) return false;
    closeTarget->setContentSize(engine::Size(ROW_HEIGHT, ROW_HEIGHT));
    closeTarget->setAnchorPoint(engine::Vec2(0, 0.5f));
    closeTarget->setPosition(50, y0);
    addChild(closeTarget);
    rowIcons.emplace_back(closeTarget);

    // Listed from top to bottom, which is also the order in which animate() brings them in.
    const struct {
        const char* frame;
        float dy;
    } bars[] = {{"close-menu-tile-2.png", 16}, {"close-menu-tile-1.png", 0}, {"close-menu-tile-0.png", -16}};
    for (const auto& bar : bars) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(bar.frame);
        if (!sprite) return false;
        sprite->setAnchorPoint(engine::Vec2(0, 0.5f));
        sprite->setPosition(BARS_START_X, y0 + bar.dy);
        addChild(sprite);
        menuBars.emplace_back(sprite);
    }

    VLabel* closeLabel = VLabel::create("Close Menu", 40);
    if (!closeLabel) return false;
    closeLabel->setAnchorPoint(engine::Vec2(0, 0.5f));
    closeLabel->setPosition(CLOSE_LABEL_START_X, y0);
    addChild(closeLabel);
    rowLabels.emplace_back(closeLabel);

    // The first row's y, 50 points below the header. With H = 1000 and T = 100 it is 850, and row
    // 3 lies at 850 - 2 * 86 = 678.
    const float v = H - T - 50;
    highlight = engine::Sprite::createWithSpriteFrameName("menu_pressed.png");
    if (!highlight) return false;
    highlight->setPosition(230, v - ROW_SPACING);
    highlight->setVisible(false);
    addChild(highlight);

    auto rowY = [v](int row) { return v - ROW_SPACING * static_cast<float>(row - 1); };
    // These are read once, while building. Only the two toggles are rewritten later, by
    // handleClick; the login text keeps its wording until a new menu is created.
    const bool fbConnected = readSetting(this, keys::FB_CONNECTED);
    const bool videoAds = readSetting(this, keys::VIDEO_AD);
    const bool sound = game ? game->isSoundEnabled() : true;
    addRow(ROW_HOME, "menu-home.png", "Home", rowY(ROW_HOME));
    addRow(ROW_INVITE, "menu_invite.png", "Invite Friends", rowY(ROW_INVITE));
    addRow(ROW_FACEBOOK_SHARE, "menu-fb.png", "Share on Facebook", rowY(ROW_FACEBOOK_SHARE));
    addRow(ROW_FACEBOOK_LOGIN, "menu-connect.png", fbConnected ? "Logout" : "Login to Facebook",
           rowY(ROW_FACEBOOK_LOGIN));
    addRow(ROW_MORE_APPS, "moreapp-menu.png", "More Apps", rowY(ROW_MORE_APPS));
    addRow(ROW_RATE, "menu-rate-app.png", "Rate App", rowY(ROW_RATE));
    addRow(ROW_SHARE, "menu-share.png", "Share", rowY(ROW_SHARE));
    addRow(ROW_ACHIEVEMENTS, "menu-achievements.png", "Achievements", rowY(ROW_ACHIEVEMENTS));
    addRow(ROW_VIDEO_ADS, videoAds ? VIDEO_ON_FRAME : VIDEO_OFF_FRAME,
           videoAds ? VIDEO_ON_TEXT : VIDEO_OFF_TEXT, rowY(ROW_VIDEO_ADS));
    addRow(ROW_SOUND, sound ? SOUND_ON_FRAME : SOUND_OFF_FRAME, sound ? SOUND_ON_TEXT : SOUND_OFF_TEXT,
           rowY(ROW_SOUND));
    // Offered only once the consent step has been completed.
    if (readSetting(this, keys::CONSENT_DIALOG_SHOWN))
        addRow(ROW_DATA_SETTINGS, "data-settings.png", "Data Settings", rowY(ROW_DATA_SETTINGS));
    // animate() and the touch code use one index for both lists, so unequal lengths would read
    // past the end of the shorter one.
    if (rowIcons.size() != rowLabels.size()) return false;

    // The shadow along the panel's left edge, over the dimmed scene: the tile repeated over the height.
    engine::Engine* running = engine::Engine::of(this);
    if (engine::Texture* tile =
            running ? running->textureCache().addImage("menu-shadow-tile.png") : nullptr) {
        if (engine::Sprite* shadow = engine::Sprite::createWithTexture(tile)) {
            const float factor = running->getContentScaleFactor();
            shadow->setTextureRect(engine::Rect(0, 0, SHADOW_WIDTH * factor, H * factor));
            shadow->setAnchorPoint(engine::Vec2(1, 0));
            // The shadow's right edge lies 6 points inside the panel, so the two overlap instead
            // of merely touching.
            shadow->setPosition(6, 0);
            addChild(shadow, -1);
        }
    }
    return true;
}

// Appends to both lists or to neither, which keeps them parallel. A row's place in the lists is
// its number, so the calls must follow the Row order; the optional data settings row comes last,
// where its absence shifts no other row.
void SideMenu::addRow(int row, const std::string& iconFrame, const std::string& text, float y) {
    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName(iconFrame);
    VLabel* label = VLabel::create(text, 32);
    if (!icon || !label) return;
    icon->setPosition(ROW_ICON_START_X, y);
    addChild(icon);
    label->setAnchorPoint(engine::Vec2(0, 0.58f));
    label->setPosition(ROW_LABEL_START_X, y);
    addChild(label);
    label->setTag(row);
    rowIcons.emplace_back(icon);
    rowLabels.emplace_back(label);
}

// Swaps the picture and text of an existing row without moving it; a row number outside the lists
// is ignored.
void SideMenu::setRow(int row, const std::string& iconFrame, const std::string& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rowLabels.size()) return;
    rowLabels[row]->setString(text);
    rowIcons[row]->setSpriteFrame(iconFrame);
}

bool SideMenu::show() {
    if (isShowing) return false;
    isShowing = true;
    const engine::Size dimSize = dimLayer->getContentSize();
    // On a layer 640 points wide the panel's left edge travels from x = 640 to 640 - 450 = 190,
    // which brings its right edge to the layer's.
    panel->runAction(
        engine::MoveTo::create(SLIDE_SECONDS, engine::Vec2(dimSize.width - panelWidth, dimSize.height)));
    fadeDimLayer(dimLayer, SLIDE_SECONDS, DIM_OPACITY);
    if (game) game->playSound(SOUND_OPEN);
    animate();
    return true;
}

// The moves are relative, so this may run only once per menu: a second run would carry the rows
// another 500 points to the left. The parts move inside the panel while the panel itself is
// sliding.
void SideMenu::animate() {
    const float barDelays[] = {0.15f, 0.22f, 0.29f};
    for (std::size_t i = 0; i < menuBars.size() && i < 3; ++i) {
        // Each bar overshoots and springs back: 550 - 530 + 30 = 50, the x of the close target.
        menuBars[i]->runAction(engine::Sequence::create({
            engine::DelayTime::create(barDelays[i]),
            engine::MoveBy::create(0.15f, engine::Vec2(-530, 0)),
            engine::MoveBy::create(0.03f, engine::Vec2(30, 0)),
        }));
    }
    // The same overshoot brings the close label to 650 - 540 + 40 = 150, to the right of the bars.
    rowLabels[ROW_CLOSE]->runAction(engine::Sequence::create({
        engine::DelayTime::create(0.5f),
        engine::MoveBy::create(0.15f, engine::Vec2(-540, 0)),
        engine::MoveBy::create(0.035f, engine::Vec2(40, 0)),
        engine::DelayTime::create(0.25f),
    }));
    if (rowIcons.size() <= 1) return;
    for (std::size_t k = 1; k < rowIcons.size(); ++k) {
        // Rows follow each other by 0.035 s: row 1 starts after 0.285 s, row 11 after 0.635 s.
        // Icons end at 560 - 500 = 60, labels at 610 - 500 = 110.
        const float delay = 0.25f + static_cast<float>(k) * 0.035f;
        for (engine::Node* node : {static_cast<engine::Node*>(rowIcons[k].get()),
                                   static_cast<engine::Node*>(rowLabels[k].get())}) {
            node->runAction(engine::Sequence::create({
                engine::DelayTime::create(delay),
                engine::MoveBy::create(0.1f, engine::Vec2(-500, 0)),
            }));
        }
    }
}

// Clearing isShowing first turns a second call during the slide away, so finishHide is scheduled
// once. The menu stays on the dim layer until the slide ends, and its touch listener stays
// registered as long.
bool SideMenu::hide() {
    if (!isShowing) return false;
    isShowing = false;
    const engine::Size dimSize = dimLayer->getContentSize();
    panel->stopAllActions(); // an opening slide still running would fight the closing one
    panel->runAction(engine::Sequence::create({
        engine::MoveTo::create(SLIDE_SECONDS, engine::Vec2(dimSize.width, dimSize.height)),
        engine::CallFunc::create([this] { finishHide(); }),
    }));
    fadeDimLayer(dimLayer, SLIDE_SECONDS, 0);
    if (game) game->playSound(SOUND_CLOSE);
    return true;
}

void SideMenu::finishHide() {
    // The removal drops the dim layer's reference; the action runs after it.
    engine::RefPtr<SideMenu> keepAlive(this);
    engine::ColorLayer* layer = dimLayer;
    // Set before the event goes out, so that a sweep set off by a listener of the event does not
    // post it again.
    closedPosted = true;
    if (game) game->sendCustomEvent(events::EVENT_SIDE_MENU_CLOSED);
    removeFromParentAndCleanup(true);
    // Runs before overlayRemoved: if the action puts a dialog on the layer, a waiting message
    // popup finds the layer taken and goes on waiting.
    runChosenAction();
    overlayRemoved(layer);
}

// Also covers a menu that is already sliding out, because closedPosted stays false until
// finishHide. Clearing isShowing makes a later hide() do nothing.
void SideMenu::sweptAway() {
    if (closedPosted) return;
    closedPosted = true;
    isShowing = false;
    if (game) game->sendCustomEvent(events::EVENT_SIDE_MENU_CLOSED);
}

// chosenAction is still ROW_CLOSE when the menu was closed by its close row, the back key or a
// release outside; that falls to the default and does nothing.
void SideMenu::runChosenAction() {
    switch (chosenAction) {
    case ROW_HOME:
        if (game) game->sendCustomEvent(events::EVENT_GO_HOME);
        break;
    case ROW_INVITE:
        PCInviteFriends("MENU");
        break;
    case ROW_FACEBOOK_SHARE:
        PCShareOnFacebook();
        break;
    case ROW_FACEBOOK_LOGIN:
        PCConnectFacebook();
        break;
    case ROW_MORE_APPS:
        PCShowMoreApps();
        break;
    case ROW_RATE:
        PCRateApp();
        break;
    case ROW_SHARE:
        PCShare();
        break;
    case ROW_ACHIEVEMENTS:
        PCShowAchievements();
        break;
    case ROW_DATA_SETTINGS:
        if (game) game->sendCustomEvent(events::EVENT_SHOW_DATA_SETTINGS);
        break;
    default:
        break;
    }
}

void SideMenu::handleClick(int row) {
    switch (row) {
    case ROW_SOUND: {
        const bool wasOn = game ? game->isSoundEnabled() : true;
        // Row and setting are both derived from the state read before the change, so they flip
        // together.
        setRow(ROW_SOUND, wasOn ? SOUND_OFF_FRAME : SOUND_ON_FRAME, wasOn ? SOUND_OFF_TEXT : SOUND_ON_TEXT);
        if (game) {
            game->setSoundEnabled(!wasOn);
            // After the change: heard only when sound was turned on.
            game->playSound(SOUND_CLICK);
        }
        PCTrackEventDDNA("soundToggle", "");
        break;
    }
    case ROW_VIDEO_ADS: {
        const bool wasOn = readSetting(this, keys::VIDEO_AD);
        setRow(ROW_VIDEO_ADS, wasOn ? VIDEO_OFF_FRAME : VIDEO_ON_FRAME,
               wasOn ? VIDEO_OFF_TEXT : VIDEO_ON_TEXT);
        if (engine::SettingsStore* store = settingsStore(this)) {
            keys::write(*store, keys::VIDEO_AD, !wasOn);
            // Written out at once rather than left for a later save.
            store->flush();
        }
        if (game) game->playSound(SOUND_CLICK);
        break;
    }
    case ROW_CLOSE:
        hide();
        break;
    default:
        // Stored before the slide starts, for finishHide to act on once the panel has gone.
        chosenAction = row;
        hide();
        break;
    }
}

// Only the node's y counts, not its x, so a row answers across the full panel width even while its
// icon and label are still on their way in.
bool SideMenu::containsTouch(const engine::Node* node, const engine::Vec2& point, float height) const {
    if (!node) return false;
    const float dy = point.y - node->getPositionY();
    return point.x >= 0 && point.x <= panelWidth && dy > -height / 2 && dy < height / 2;
}

// Example: labels 100 points apart give the close row 2 * 100 - 86 = 114. Its band reaches 57
// points down, and the first row's reaches 43 up, which together make 100. A gap under 86 keeps
// the normal height.
float SideMenu::rowTouchHeight(std::size_t row) const {
    if (row != 0 || rowLabels.size() < 2 || !rowLabels[0] || !rowLabels[1]) return ROW_TOUCH_HEIGHT;
    const float gap = std::fabs(rowLabels[0]->getPositionY() - rowLabels[1]->getPositionY());
    return std::max(ROW_TOUCH_HEIGHT, 2 * gap - ROW_TOUCH_HEIGHT);
}

void SideMenu::onTouchBegin(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rowIcons.size()) return;
    highlight->setPositionY(rowIcons[row]->getPositionY());
    highlight->setVisible(true);
}

// A negative row only removes the highlight.
void SideMenu::onTouchEnd(int row) {
    highlight->setVisible(false);
    if (row >= 0) handleClick(row);
    pressedRow = nullptr;
}

// The listener lives from onEnter to onExit.
void SideMenu::onEnter() {
    ColorLayer::onEnter();
    engine::Engine* running = engine::Engine::of(this);
    if (!running) return;
    touchListener = engine::EventListenerTouchOneByOne::create();
    if (!touchListener) return;
    touchListener->setSwallowTouches(true);
    touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
        pressedRow = nullptr;
        for (std::size_t row = 0; row < rowLabels.size(); ++row) {
            if (!containsTouch(rowLabels[row].get(), point, rowTouchHeight(row))) continue;
            pressedRow = rowLabels[row].get();
            // The release handler reads the row number back from this tag. The close label has
            // none until now, because addRow tags only the other rows.
            pressedRow->setTag(static_cast<int>(row));
            onTouchBegin(static_cast<int>(row));
            break;
        }
        return true; // every touch is the menu's while it is up
    };
    touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        // Keeps the menu alive through the tap's handling, since pressedRow is still written
        // afterwards.
        engine::RefPtr<SideMenu> keepAlive(this);
        const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
        // A tap counts only if it ends on the row where it began. Sliding off to elsewhere on the
        // panel cancels it; a release left of x = -10 closes the menu without an action, and
        // between -10 and 0 nothing happens.
        if (pressedRow && containsTouch(pressedRow, point,
                                        rowTouchHeight(static_cast<std::size_t>(pressedRow->getTag())))) {
            onTouchEnd(pressedRow->getTag());
        } else {
            highlight->setVisible(false);
            if (point.x < OUTSIDE_RELEASE_X) hide();
        }
        pressedRow = nullptr;
    };
    running->eventDispatcher().addEventListenerWithFixedPriority(touchListener.get(), TOUCH_PRIORITY);
}

// The listener's callbacks hold a bare `this`, so it has to be taken off here before the menu can
// be destroyed.
void SideMenu::onExit() {
    ColorLayer::onExit();
    if (engine::Engine* running = engine::Engine::of(this))
        if (touchListener) running->eventDispatcher().removeEventListener(touchListener.get());
    touchListener.reset();
    pressedRow = nullptr;
}

} // namespace game
