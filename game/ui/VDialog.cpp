/*
 * Runs a dialog from its set-up on the dim layer to its removal. initWithDimLayer() attaches it
 * with the panel at scale 0, and show() then pops the panel in while the layer darkens. While the
 * dialog is on stage, a listener made in onEnter() remembers the pressed button and calls
 * onClick() if the release lands on it too. hide() shrinks the panel and ends in finishHide(),
 * which runs the result hook before detaching the dialog. closingStepDone is shared with
 * sweptAway(), which does nothing once that closing step has begun.
 */
#include "game/ui/VDialog.h"

#include "engine/actions/CallFunc.h"
#include "engine/actions/ScaleTo.h"
#include "engine/actions/Sequence.h"
#include "engine/events/Touch.h"
#include "engine/runtime/Engine.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/ui/Controls.h"
#include "game/ui/VLabel.h"

#include <algorithm>

namespace game {

namespace {

constexpr const char* PANEL_IMAGE = "dialog.png";
constexpr const char* CLOSE_FRAME = "dialog-close.png";
constexpr float CLOSE_X = 687.3f;
constexpr float CLOSE_Y = 910.0f;

constexpr const char* SOUND_APPEAR = "sounds/Popup_Appear.mp3";
constexpr const char* SOUND_DISAPPEAR = "sounds/Popup_Disappear.mp3";

// Pop-in: overshoot, undershoot, rest (seconds, factors of the resting scale).
constexpr float POP_OVERSHOOT = 1.1f;
constexpr float POP_UNDERSHOOT = 0.9f;
constexpr float POP_OVERSHOOT_SECONDS = 0.1f;
constexpr float POP_UNDERSHOOT_SECONDS = 0.08f;
constexpr float POP_REST_SECONDS = 0.07f;
constexpr float SHOW_DIM_SECONDS = 0.25f;
constexpr float HIDE_SECONDS = 0.2f;

// Resting scale of the panel by screen profile 0..4.
float baseScaleForProfile(int screenType) {
    // Profiles 0, 1 and unknown values keep the full size. The pop-in multiplies this scale: for
    // profile 4 it goes to 1.1 * 0.78 = 0.858, then to 0.702, and rests at 0.78.
    switch (screenType) {
    case 2:
        return 0.95f;
    case 3:
        return 0.85f;
    case 4:
        return 0.78f;
    default:
        return 1.0f;
    }
}

} // namespace

VDialog::VDialog() : game(VGame::getInstance()) {
    baseScale = baseScaleForProfile(game ? game->getScreenType() : 0);
}

VDialog::~VDialog() = default;

bool VDialog::initWithDimLayer(engine::ColorLayer* dim) {
    if (!Layer::init() || !dim) return false;
    dimLayer = dim;
    // Done before this dialog is added below, so that emptying the layer cannot remove the new
    // dialog as well.
    clearDimLayer(dimLayer);

    const engine::Size size = dimLayer->getContentSize();
    setContentSize(size);
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    panel = engine::NineSliceSprite::create(PANEL_IMAGE);
    if (!panel) return false;
    panel->setPreferredSize(engine::Size(PANEL_WIDTH, PANEL_HEIGHT));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setScale(0);
    panel->setPosition(size.width / 2, size.height / 2);
    addChild(panel);

    setPosition(size.width / 2, size.height / 2);
    // Comes last because onEnter() uses the panel; a set-up that fails earlier leaves the dialog
    // unattached.
    dimLayer->addChild(this);
    return true;
}

bool VDialog::show() {
    if (isShowing) return false;
    if (game) game->playSound(SOUND_APPEAR);
    isShowing = true;
    // The three steps last 0.1 + 0.08 + 0.07 = 0.25 seconds, so the panel comes to rest just as
    // the dimming ends.
    panel->runAction(engine::Sequence::create({
        engine::ScaleTo::create(POP_OVERSHOOT_SECONDS, POP_OVERSHOOT * baseScale),
        engine::ScaleTo::create(POP_UNDERSHOOT_SECONDS, POP_UNDERSHOOT * baseScale),
        engine::ScaleTo::create(POP_REST_SECONDS, baseScale),
    }));
    fadeDimLayer(dimLayer, SHOW_DIM_SECONDS, DIM_OPACITY);
    return true;
}

bool VDialog::hide() {
    if (!isShowing) return false;
    // Cleared at the start of the shrink, so a second hide() during those 0.2 seconds returns
    // false and does not queue finishHide() twice.
    isShowing = false;
    // A pop-in still running would fight the shrink.
    panel->stopAllActions();
    panel->runAction(engine::Sequence::create({
        engine::ScaleTo::create(HIDE_SECONDS, 0),
        engine::CallFunc::create([this] { finishHide(); }),
    }));
    fadeDimLayer(dimLayer, HIDE_SECONDS, 0);
    if (game) game->playSound(SOUND_DISAPPEAR);
    return true;
}

void VDialog::finishHide() {
    // The removal may drop the last reference; stay alive until this call has returned.
    engine::RefPtr<VDialog> keepAlive(this);
    engine::ColorLayer* layer = dimLayer;
    // Set before the hook, so a sweptAway() call made from inside it returns at once and the
    // result is not reported twice.
    closingStepDone = true;
    onDialogDidHide();
    removeFromParentAndCleanup(true);
    overlayRemoved(layer);
}

void VDialog::onClick(engine::Node*) {}
void VDialog::onNewCustomEvent(std::string) {}
void VDialog::onDialogDidHide() {}
void VDialog::dismiss() {}
void VDialog::onSweptAway() {}

void VDialog::sweptAway() {
    if (closingStepDone) return;
    closingStepDone = true;
    onSweptAway();
}

void VDialog::onEnter() {
    Layer::onEnter();
    engine::Engine* running = engine::Engine::of(this);
    if (!running) return;

    touchListener = engine::EventListenerTouchOneByOne::create();
    if (touchListener) {
        touchListener->setSwallowTouches(true);
        touchListener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
            pressedButton = buttonAt(panel->convertToNodeSpace(touch->getLocation()));
            return true; // every touch is the dialog's while it is up, on the panel or off it
        };
        touchListener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
            // Taken and cleared before the click, so one press gives at most one onClick(). A
            // press that missed the buttons stored null and ends here.
            engine::Node* pressed = std::exchange(pressedButton, nullptr);
            if (!pressed) return;
            const engine::Vec2 point = panel->convertToNodeSpace(touch->getLocation());
            // Only the button that was pressed is tested: sliding off it, even onto another
            // button, cancels the tap.
            if (touchAreaOf(pressed).containsPoint(panel->convertToWorldSpace(point))) {
                engine::RefPtr<VDialog> keepAlive(this);
                onClick(pressed);
            }
        };
        running->eventDispatcher().addEventListenerWithFixedPriority(touchListener.get(), TOUCH_PRIORITY);
    }
    // Registered with the panel as its target, which is how onExit() finds and removes it.
    events::addCustomEventListener(panel, [this](const std::string& name) { onNewCustomEvent(name); });
}

void VDialog::onExit() {
    Layer::onExit();
    if (engine::Engine* running = engine::Engine::of(this)) {
        if (touchListener) running->eventDispatcher().removeEventListener(touchListener.get());
        running->eventDispatcher().removeEventListenersForTarget(panel);
    }
    touchListener.reset();
    pressedButton = nullptr;
}

engine::Rect VDialog::touchAreaOf(const engine::Node* button) const {
    if (!button || !panel) return {};
    // The box is in the panel's coordinates, so the panel's transform brings it to world space. A
    // button 100 wide on a panel at 0.78 is 78 wide there, if nothing else is scaled, and only
    // then is the minimum applied.
    const engine::Rect box = button->getBoundingBox();
    const engine::AffineTransform toWorld = panel->getNodeToWorldTransform();
    return withMinimumTouchSize(toWorld.apply(box));
}

engine::Node* VDialog::buttonAt(const engine::Vec2& panelPoint) const {
    // In world terms, so the minimum touch size holds however the panel is scaled.
    const engine::Vec2 world = panel->convertToWorldSpace(panelPoint);
    // Grown areas can overlap even where the art does not; the button added first then wins.
    for (const auto& button : buttons)
        if (touchAreaOf(button.get()).containsPoint(world)) return button.get();
    return nullptr;
}

void VDialog::addButton(engine::Node* button, int tag) {
    if (!button) return;
    button->setTag(tag);
    panel->addChild(button);
    buttons.emplace_back(button);
}

engine::Sprite* VDialog::addFrameButton(const std::string& frameName, float x, float y, int tag) {
    engine::Sprite* button = engine::Sprite::createWithSpriteFrameName(frameName);
    if (!button) return nullptr;
    button->setPosition(x, y);
    addButton(button, tag);
    return button;
}

engine::Sprite* VDialog::addCloseButton(int tag) {
    return addFrameButton(CLOSE_FRAME, CLOSE_X, CLOSE_Y, tag);
}

engine::Sprite* VDialog::addPicture(const std::string& file, float x, float y) {
    engine::Sprite* picture = engine::Sprite::create(file);
    if (!picture) return nullptr;
    picture->setPosition(x, y);
    panel->addChild(picture);
    return picture;
}

VLabel* VDialog::addLabel(const std::string& text, float size, float x, float y) {
    VLabel* label = VLabel::create(text, size);
    if (!label) return nullptr;
    label->setPosition(x, y);
    panel->addChild(label);
    return label;
}

engine::Sprite* VDialog::addWatermark(const std::string& categoryName, float y, float scale) {
    engine::Sprite* watermark = addPicture("data/" + categoryName + "/watermark.png", PANEL_WIDTH / 2, y);
    if (!watermark) return nullptr;
    const engine::Engine* running = engine::Engine::of(this);
    // Without a running engine the factor is 1; with a factor of 2, a scale of 0.5 gives 1.0.
    watermark->setScale(scale * (running ? running->getContentScaleFactor() : 1.0f));
    return watermark;
}

} // namespace game
