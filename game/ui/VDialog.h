#pragma once
// The base of every modal dialog: a fixed-size panel that pops in over the host scene's dim layer,
// swallows every touch while it is up, turns a tap on one of its buttons into onClick, forwards the
// game's custom events, and acts on the player's choice only when its closing animation has ended.
//
// The dim layer and what happens when overlays meet on it: OverlayPolicy.h.
#include "engine/base/RefPtr.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"
#include "game/ui/OverlayPolicy.h"

#include <string>
#include <utility>
#include <vector>

namespace game {

class VGame;
class VLabel;

class VDialog : public engine::Layer {
public:
    // The panel's design size; content is laid out in its coordinates (origin bottom-left).
    static constexpr float PANEL_WIDTH = 790.0f;
    static constexpr float PANEL_HEIGHT = 1000.0f;
    // Touch priority: before the side menu (-11) and every scene listener.
    static constexpr int TOUCH_PRIORITY = -12;

    // Opens the dialog: pop-in of the panel, dimming. False when it is already showing.
    bool show();
    // Closes it: the panel shrinks for 0.2 s, then onDialogDidHide() runs and the dialog removes itself.
    // False when it is not showing (already closing or never shown).
    bool hide();

    // A button of the dialog was tapped (pressed and released on it).
    virtual void onClick(engine::Node* button);
    // A custom event was posted while the dialog is on screen.
    virtual void onNewCustomEvent(std::string eventName);
    // The closing animation has finished; called just before the dialog removes itself.
    virtual void onDialogDidHide();
    // The back key was pressed while this dialog is the top overlay.
    virtual void dismiss();
    // Another overlay took the dim layer before this dialog's closing animation ended: what waits for
    // the dialog's result is told here instead. Base: does nothing.
    virtual void onSweptAway();
    // Runs onSweptAway() unless the closing step has already run (the dialog is then gone anyway).
    void sweptAway();

    void onEnter() override;
    void onExit() override;

    bool showing() const { return isShowing; }
    float getBaseScale() const { return baseScale; }
    engine::NineSliceSprite* getPanel() const { return panel; }
    const std::vector<engine::RefPtr<engine::Node>>& getButtons() const { return buttons; }
    // The world area a button reacts to: its box, grown to the minimum touch size (Controls.h) in
    // screen terms; the art keeps its size.
    engine::Rect touchAreaOf(const engine::Node* button) const;

protected:
    VDialog();
    ~VDialog() override;

    // The base set-up every concrete set-up runs first: empties the dim layer, builds the panel at
    // scale 0 and adds the dialog to the dim layer. False when the layer cannot be set up.
    bool initWithDimLayer(engine::ColorLayer* dimLayer);

    // Adds a touchable node to the panel and to `buttons` (creation order decides overlaps).
    void addButton(engine::Node* button, int tag);
    // A sheet frame as a button at a panel position.
    engine::Sprite* addFrameButton(const std::string& frameName, float x, float y, int tag);
    // The close button of every dialog: "dialog-close.png" at (687.3, 910).
    engine::Sprite* addCloseButton(int tag);
    // An image file on the panel.
    engine::Sprite* addPicture(const std::string& file, float x, float y);
    // A VLabel on the panel.
    VLabel* addLabel(const std::string& text, float size, float x, float y);
    // The category's watermark picture, scaled by `scale` times the content scale factor.
    engine::Sprite* addWatermark(const std::string& categoryName, float y, float scale);

    // Allocates without throwing, runs the set-up with the arguments; null when it fails, otherwise
    // autoreleased.
    template <class T, class... Args> static T* createWith(Args&&... args) {
        return engine::createAutoreleasedWith<T>(&T::initDialog, std::forward<Args>(args)...);
    }

    engine::RefPtr<engine::EventListenerTouchOneByOne> touchListener;
    engine::Node* pressedButton = nullptr; // retained by `buttons`
    float baseScale = 1.0f;
    bool isShowing = false;
    bool closingStepDone = false;             // onDialogDidHide() or onSweptAway() has run
    engine::ColorLayer* dimLayer = nullptr;   // the parent; not owned
    engine::NineSliceSprite* panel = nullptr; // child
    std::vector<engine::RefPtr<engine::Node>> buttons;
    VGame* game = nullptr;

private:
    // The first button (in the order added) whose bounding box holds a panel point, or null.
    engine::Node* buttonAt(const engine::Vec2& panelPoint) const;
    void finishHide();
};

} // namespace game
