#pragma once
// How overlays share a scene's dim layer: the one place that decides what happens when overlays meet.
//
// Every scene that can show an overlay (the category board, the stage selection, the statistics and the
// play scene) keeps one dim layer above all of its content. It holds the one overlay on screen: a
// VDialog, the SideMenu or the VMessagePopup. Creating an overlay removes the one that was up, at once
// and without its closing animation. The policy on top of that rule:
// - Swept away: whatever waits for the swept overlay's closing step is told at once. The side menu
//   posts "EVENT_SIDE_MENU_CLOSED" (the menu bars come back); a dialog runs onSweptAway(), where the
//   extra-time offer starts the countdown and the time's-up dialog leaves the puzzle.
// - Interruptions wait: the message popup, which the player did not ask for, is not shown while the dim
//   layer holds an overlay or while the scene holds the layer for its own use (the board's tutorial).
//   One request waits (later ones join it: the popup reads the newest message when it is built) and is
//   shown when the layer is free again, or on the next host scene if this one is left first.
// - A side menu whose opening delay ends after another overlay has arrived is not created; the menu
//   bars come back instead.
#include "engine/base/Size.h"
#include "engine/scene/ColorLayer.h"

namespace engine {
class Node;
}

namespace game {

class MenuBars;

// Tag of the fade that every overlay runs on the dim layer; a new fade stops the one still running so
// that an overlay closed right after it opened does not leave the scene dimmed.
inline constexpr int DIM_FADE_ACTION_TAG = 0x0D1A;
// Opacity of the dim layer while an overlay is up.
inline constexpr int DIM_OPACITY = 210;

// The scene's dim layer: transparent black, as large as the visible area; it remembers a message popup
// that waits for it.
class DimLayer : public engine::ColorLayer {
public:
    static DimLayer* create(const engine::Size& size);

    // True when no overlay is on the layer and the scene does not hold it.
    bool isFree() const;
    // The scene uses the layer itself (the board's tutorial moves and dims it): interruptions wait.
    // Letting go shows a waiting interruption, unless `showWaiting` is false (the scene is leaving: the
    // next host scene shows it).
    void setHeldByScene(bool held, bool showWaiting = true);
    bool isHeldByScene() const { return heldByScene; }

    // The message popup: shown now when the layer is free, otherwise when it becomes free.
    void requestMessagePopup();
    // An overlay has removed itself from the layer (or its scene has entered the screen): shows a waiting
    // interruption if the layer is free.
    void overlayClosed();

private:
    bool heldByScene = false;
};

// Fades the dim layer to `opacity` over `seconds`, replacing a fade still running on it.
void fadeDimLayer(engine::Node* dimLayer, float seconds, int opacity);
// Empties the dim layer for a new overlay: tells each overlay on it that it is swept away (see above),
// removes it with clean-up, stops the layer's fade and makes it transparent.
void clearDimLayer(engine::Node* dimLayer);
// Called by an overlay once it has removed itself from `dimLayer` at the end of its closing animation.
void overlayRemoved(engine::Node* dimLayer);

// The host scene's back key: with an empty (or no) dim layer it returns false and the scene does its
// own back action. Otherwise the overlay on top gets it: a SideMenu is hidden, a VDialog dismissed, a
// VMessagePopup hidden, anything else ignored; it returns true (the key belonged to the overlay).
bool routeBackKeyToOverlay(engine::Node* dimLayer);

// The end of the menu button's delay: opens the side menu when the dim layer is free, otherwise brings
// the menu bars back.
void openSideMenu(engine::ColorLayer* dimLayer, MenuBars& menuBars);
// "EVENT_SHOW_MESSAGE_POPUP" heard by a host scene.
void requestMessagePopup(engine::ColorLayer* dimLayer);
// A host scene has entered the screen: a message still waiting from the scene before is shown on it.
void showWaitingMessage(engine::ColorLayer* dimLayer);

} // namespace game
