/*
 * Decides which overlay may use a scene's dim layer and when a waiting message popup gets its
 * turn. Overlays are the layer's children, with the last on top, and the layer is free when it has
 * none and the scene does not hold it. A popup request sets a flag in VGame, and overlayClosed
 * shows the popup once the layer is free. The free functions also accept a plain layer, which has
 * no hold and no waiting.
 */
#include "game/ui/OverlayPolicy.h"

#include "engine/actions/FadeTo.h"
#include "engine/base/RefPtr.h"
#include "game/core/VGame.h"
#include "game/ui/MenuBars.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VDialog.h"
#include "game/ui/VMessagePopup.h"

#include <algorithm>
#include <new>
#include <vector>

namespace game {

namespace {

void showMessagePopup(engine::ColorLayer* dimLayer) {
    if (VMessagePopup* popup = VMessagePopup::createPopup(dimLayer)) popup->show();
}

} // namespace

DimLayer* DimLayer::create(const engine::Size& size) {
    auto* layer = new (std::nothrow) DimLayer();
    if (!layer) return nullptr;
    // Starts fully transparent; fadeDimLayer brings the darkness in.
    if (!layer->initWithColor(engine::Color4B(0, 0, 0, 0), size.width, size.height)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool DimLayer::isFree() const {
    return !heldByScene && getChildren().empty();
}

void DimLayer::setHeldByScene(bool held, bool showWaiting) {
    heldByScene = held;
    // With showWaiting false a waiting message stays flagged until a later overlayClosed.
    if (!held && showWaiting) overlayClosed();
}

void DimLayer::requestMessagePopup() {
    VGame* game = VGame::getInstance();
    // The flag is set even when the layer is busy, and since it lives in VGame another DimLayer
    // can pick it up.
    if (game) game->setMessageWaiting(true);
    overlayClosed();
}

void DimLayer::overlayClosed() {
    VGame* game = VGame::getInstance();
    if (!game || !game->isMessageWaiting() || !isFree()) return;
    // Cleared before the popup is made, so a nested call finds nothing waiting and cannot open a
    // second one.
    game->setMessageWaiting(false);
    showMessagePopup(this);
}

void fadeDimLayer(engine::Node* dimLayer, float seconds, int opacity) {
    if (!dimLayer) return;
    // An earlier fade must stop first, or both would drive the opacity at once. Clamping keeps the
    // cast from wrapping, as 300 would become 44.
    dimLayer->stopActionByTag(DIM_FADE_ACTION_TAG);
    engine::FadeTo* fade = engine::FadeTo::create(seconds, static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
    if (!fade) return;
    fade->setTag(DIM_FADE_ACTION_TAG);
    dimLayer->runAction(fade);
}

void clearDimLayer(engine::Node* dimLayer) {
    if (!dimLayer) return;
    // Kept alive while they are told: what they post may run code that touches the dim layer.
    const std::vector<engine::RefPtr<engine::Node>> swept = dimLayer->getChildren();
    // The layer is emptied and its fade stopped before the overlays are told, so their callbacks
    // find it already clear.
    dimLayer->removeAllChildrenWithCleanup(true);
    dimLayer->stopActionByTag(DIM_FADE_ACTION_TAG);
    dimLayer->setOpacity(0);
    for (const auto& overlay : swept) {
        if (auto* menu = dynamic_cast<SideMenu*>(overlay.get()))
            menu->sweptAway();
        else if (auto* dialog = dynamic_cast<VDialog*>(overlay.get()))
            dialog->sweptAway();
    }
}

void overlayRemoved(engine::Node* dimLayer) {
    if (auto* layer = dynamic_cast<DimLayer*>(dimLayer)) layer->overlayClosed();
}

// Only the topmost overlay reacts, but true is returned whenever there is one, whatever its type,
// so the caller knows the key is taken.
bool routeBackKeyToOverlay(engine::Node* dimLayer) {
    if (!dimLayer) return false;
    // Keep every overlay alive while it handles the key: hiding may take it off the dim layer.
    const std::vector<engine::RefPtr<engine::Node>> overlays = dimLayer->getChildren();
    if (overlays.empty()) return false;
    engine::Node* top = overlays.back().get();
    if (auto* menu = dynamic_cast<SideMenu*>(top))
        menu->hide();
    else if (auto* dialog = dynamic_cast<VDialog*>(top))
        dialog->dismiss();
    else if (auto* popup = dynamic_cast<VMessagePopup*>(top))
        popup->hide();
    return true;
}

// Expects the bars to have slid out already; each path that opens no menu slides them back in.
void openSideMenu(engine::ColorLayer* dimLayer, MenuBars& menuBars) {
    auto* layer = dynamic_cast<DimLayer*>(dimLayer);
    const bool free = layer ? layer->isFree() : (dimLayer && dimLayer->getChildren().empty());
    if (!free) {
        // Another overlay arrived during the menu button's delay: it stays, and the button comes back.
        menuBars.slideIn();
        return;
    }
    SideMenu* menu = SideMenu::createSideMenu(dimLayer);
    if (menu)
        menu->show();
    else
        menuBars.slideIn();
}

void showWaitingMessage(engine::ColorLayer* dimLayer) {
    if (auto* layer = dynamic_cast<DimLayer*>(dimLayer)) layer->overlayClosed();
}

// A plain layer cannot make a message wait, so there the popup is shown at once.
void requestMessagePopup(engine::ColorLayer* dimLayer) {
    if (!dimLayer) return;
    if (auto* layer = dynamic_cast<DimLayer*>(dimLayer))
        layer->requestMessagePopup();
    else
        showMessagePopup(dimLayer);
}

} // namespace game
