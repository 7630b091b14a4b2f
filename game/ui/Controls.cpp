/*
 * Scans the scene graph for nodes a tap can reach and turns them into Control records with a
 * world-space box and a spoken name. findControls chooses the source, either the topmost overlay
 * on the dim layer or the whole scene, and both paths end in add, which decides whether a node is
 * in sight, reachable by scrolling or left out. revealControl scrolls a node into view and
 * corrects its box. activateControl reveals the control and then sends a touch through the event
 * dispatcher, so the node's own touch handling does the rest.
 */
#include "game/ui/Controls.h"

#include "game/core/AppServices.h"
#include "game/ui/OverlayPolicy.h"
#include "game/ui/SideMenu.h"
#include "game/ui/TapTarget.h"
#include "game/ui/VDialog.h"
#include "game/ui/VLabel.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace game {

namespace {

// The id of the touch that activates a control; no finger or mouse uses it.
constexpr int ACTIVATION_TOUCH_ID = 9000;
// Controls whose centres are this close in height read as one row.
constexpr float ROW_TOLERANCE = 24.0f;

// A node counts as visible only if its ancestors are too, because hiding a parent leaves the
// child's own flag set.
bool visibleChain(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

engine::Rect worldBox(const engine::Node* node) {
    return node->getNodeToWorldTransform().apply(engine::Rect(engine::Vec2(0, 0), node->getContentSize()));
}

engine::Vec2 centreOf(const engine::Rect& box) {
    return {box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2};
}

// The first dim layer in the scene (each overlay host keeps one above its content).
DimLayer* findDimLayer(engine::Node* node) {
    for (const auto& child : node->getChildren()) {
        if (auto* dim = dynamic_cast<DimLayer*>(child.get())) return dim;
        if (DimLayer* dim = findDimLayer(child.get())) return dim;
    }
    return nullptr;
}

// Makes a resource or node name speakable: "ui/dialog_watch-video.png" loses its folder and
// extension, becomes "dialog watch video", then "watch video" and finally "Watch video". A dot in
// first place is kept, since cutting there would leave nothing.
std::string readable(std::string text) {
    if (const auto slash = text.find_last_of('/'); slash != std::string::npos) text = text.substr(slash + 1);
    // The file's extension goes ("back.png" reads "Back").
    if (const auto dot = text.find_last_of('.'); dot != std::string::npos && dot > 0) text.resize(dot);
    for (char& ch : text)
        if (ch == '_' || ch == '-') ch = ' ';
    if (text.rfind("dialog ", 0) == 0) text = text.substr(7);
    // The cast matters because toupper is undefined for a negative char, which a byte of non-ASCII
    // text can be.
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// Depth first: a label's own text is tried before the labels under it, and empty labels are passed
// over.
const engine::Label* firstLabel(const engine::Node* node) {
    for (const auto& child : node->getChildren()) {
        if (auto* label = dynamic_cast<const engine::Label*>(child.get());
            label && !label->getString().empty())
            return label;
        if (const engine::Label* inner = firstLabel(child.get())) return inner;
    }
    return nullptr;
}

// An empty result for a node without a picture makes controlLabel fall back to the node's name.
std::string resourceName(const engine::Node* node) {
    if (auto* button = dynamic_cast<const engine::Button*>(node)) return button->getNormalImageName();
    if (auto* image = dynamic_cast<const engine::ImageView*>(node)) return image->getResourceName();
    if (auto* slice = dynamic_cast<const engine::NineSliceSprite*>(node)) return slice->getResourceName();
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) return sprite->getResourceName();
    return {};
}

// The scroll view nearest above the node, or null.
engine::ScrollView* enclosingScrollView(const engine::Node* node) {
    for (engine::Node* up = node->getParent(); up; up = up->getParent())
        if (auto* view = dynamic_cast<engine::ScrollView*>(up)) return view;
    return nullptr;
}

// Inside every scroll view it lies in (a tile scrolled out of its view is not on screen).
bool insideScrollViews(const engine::Node* node, const engine::Vec2& worldPoint) {
    for (const engine::Node* up = node->getParent(); up; up = up->getParent())
        if (auto* view = dynamic_cast<const engine::ScrollView*>(up))
            if (!worldBox(view).containsPoint(worldPoint)) return false;
    return true;
}

// The box is passed in because the area that reacts can differ from the node's own size.
// Visibility is judged by the box's centre, the point a tap will hit, so a control that is partly
// cut off still counts while its centre shows.
void add(std::vector<Control>& out, engine::Node* node, const engine::Rect& box,
         const engine::Rect& visible) {
    if (!node || !node->isRunning() || !visibleChain(node)) return;
    const engine::Vec2 centre = centreOf(box);
    if (visible.containsPoint(centre) && insideScrollViews(node, centre)) {
        out.push_back({engine::RefPtr<engine::Node>(node), box, controlLabel(node), nullptr});
        return;
    }
    // Out of sight in a scroll view that is itself on screen: reachable once scrolled to.
    engine::ScrollView* view = enclosingScrollView(node);
    // Scrolling helps only if the view accepts touches and its own centre is on screen; otherwise
    // the node is dropped. The scroller stored below marks the control as one that must be
    // revealed before it is tapped.
    if (!view || !view->isTouchEnabled() || !visible.containsPoint(centreOf(worldBox(view)))) return;
    out.push_back({engine::RefPtr<engine::Node>(node), box, controlLabel(node),
                   engine::RefPtr<engine::ScrollView>(view)});
}

// Walks the tree below node, leaving out the skip subtree and whatever lies under a hidden node. A
// scroll view is not listed as a widget, since touching it only scrolls, but its children are
// searched. The walk also goes on below a node that was added, so a control nested in another is
// found as well.
void collectScreen(engine::Node* node, const engine::Node* skip, const engine::Rect& visible,
                   std::vector<Control>& out) {
    for (const auto& child : node->getChildren()) {
        engine::Node* n = child.get();
        if (n == skip || !n->isVisible()) continue;
        auto* widget = dynamic_cast<engine::Widget*>(n);
        const bool isScrollView = dynamic_cast<engine::ScrollView*>(n) != nullptr;
        if (widget && !isScrollView && widget->isTouchEnabled() && widget->isEnabled())
            add(out, n, n->getNodeToWorldTransform().apply(widget->getTouchRect()), visible);
        else if (TapTarget::of(n))
            add(out, n, worldBox(n), visible);
        collectScreen(n, skip, visible, out);
    }
}

void collectOverlay(engine::Node* overlay, const engine::Rect& visible, std::vector<Control>& out) {
    if (auto* dialog = dynamic_cast<VDialog*>(overlay)) {
        // A dialog or menu that is not showing yields no controls at all, rather than those of the
        // scene beneath it.
        if (!dialog->showing()) return;
        for (const auto& button : dialog->getButtons())
            add(out, button.get(), dialog->touchAreaOf(button.get()), visible);
        return;
    }
    if (auto* menu = dynamic_cast<SideMenu*>(overlay)) {
        if (!menu->showing()) return;
        // A row reacts across the panel's width, its touch band high around its label.
        const engine::Rect panel = worldBox(menu);
        // Row heights are in the panel's design units while the boxes are in world space. If the
        // panel appears at half of PANEL_WIDTH, the scale is 0.5 and a touch height of 80 becomes
        // 40.
        const float scale = panel.size.width / SideMenu::PANEL_WIDTH;
        const auto& labels = menu->getRowLabels();
        for (std::size_t row = 0; row < labels.size(); ++row) {
            const auto& label = labels[row];
            if (!label) continue;
            // The label's middle in world space is the centre of its row, so the band reaches h /
            // 2 above and below it.
            const float y = label->convertToWorldSpace(engine::Vec2(0, label->getContentSize().height / 2)).y;
            const float h = menu->rowTouchHeight(row) * scale;
            add(out, label.get(), engine::Rect(panel.origin.x, y - h / 2, panel.size.width, h), visible);
        }
        return;
    }
    collectScreen(overlay, nullptr, visible, out);
}

} // namespace

engine::Rect withMinimumTouchSize(const engine::Rect& box) {
    // Each axis grows separately and by the same amount on both sides. A 60 x 120 box at (10, 20)
    // becomes 100 x 120 at (-10, 20): the width gains 40, so the left edge moves by 20, and the
    // height is already enough.
    const float w = std::max(box.size.width, MINIMUM_TOUCH_SIZE);
    const float h = std::max(box.size.height, MINIMUM_TOUCH_SIZE);
    return engine::Rect(box.origin.x - (w - box.size.width) / 2, box.origin.y - (h - box.size.height) / 2, w,
                        h);
}

// Goes from the most deliberate name to the least, and a source with empty text passes the choice
// on to the next. The result is empty for a null node, and can be empty when the node has neither
// text, picture nor name.
std::string controlLabel(const engine::Node* node) {
    if (!node) return {};
    if (const TapTarget* target = TapTarget::of(node); target && !target->getLabel().empty())
        return target->getLabel();
    if (auto* label = dynamic_cast<const engine::Label*>(node); label && !label->getString().empty())
        return label->getString();
    if (const engine::Label* own = firstLabel(node)) return own->getString();
    // A caption laid over the control by its parent (the dialogs' buttons).
    if (const engine::Node* parent = node->getParent()) {
        // The bounding box and a sibling's position are both in the parent's space, so they can be
        // compared without a transform.
        const engine::Rect box = node->getBoundingBox();
        for (const auto& sibling : parent->getChildren()) {
            auto* caption = dynamic_cast<const engine::Label*>(sibling.get());
            if (caption && !caption->getString().empty() && box.containsPoint(caption->getPosition()))
                return caption->getString();
        }
    }
    const std::string picture = resourceName(node);
    if (!picture.empty()) return readable(picture);
    return readable(node->getName());
}

std::vector<Control> findControls(engine::Node* scene, const engine::Rect& visible) {
    std::vector<Control> out;
    if (!scene) return out;
    DimLayer* dim = findDimLayer(scene);
    // Overlays are children of the dim layer and the last one is on top, so only that one is
    // searched. An empty dim layer is skipped, and the scene's own controls are used.
    if (dim && !dim->getChildren().empty())
        collectOverlay(dim->getChildren().back().get(), visible, out);
    else
        collectScreen(scene, dim, visible, out);
    std::stable_sort(out.begin(), out.end(), [](const Control& a, const Control& b) {
        const engine::Vec2 ca = centreOf(a.box), cb = centreOf(b.box);
        if (std::fabs(ca.y - cb.y) > ROW_TOLERANCE) return ca.y > cb.y;
        return ca.x < cb.x;
    });
    return out;
}

std::vector<Control> findRunningControls() {
    engine::Engine* running = appEngine();
    if (!running) return {};
    const engine::Vec2 origin = running->getVisibleOrigin();
    const engine::Size size = running->getVisibleSize();
    return findControls(running->getRunningScene(), engine::Rect(origin, size));
}

// Expects the box from the scan that set the scroller. Without a scroller the control comes back
// unchanged, so a second call on the result does nothing.
Control revealControl(const Control& control) {
    if (!control.scroller || !control.node) return control;
    const engine::Vec2 before = control.node->convertToWorldSpace(engine::Vec2(0, 0));
    control.scroller->scrollToShow(control.box);
    // The box is moved by as much as the node itself moved: if scrolling lifts the node by 200, a
    // box at y = -150 ends at y = 50. Only movement done by the time scrollToShow returns is
    // measured.
    const engine::Vec2 moved = control.node->convertToWorldSpace(engine::Vec2(0, 0)) - before;
    Control shown = control;
    shown.box.origin = shown.box.origin + moved;
    shown.scroller = nullptr;
    return shown;
}

void activateControl(const Control& control) {
    engine::Engine* running = appEngine();
    if (!running || !control.node) return;
    // The control must be revealed first, or the touch would land where it was before scrolling,
    // outside the visible area.
    const engine::Vec2 centre = centreOf(revealControl(control).box);
    running->eventDispatcher().dispatchTouchBegan(ACTIVATION_TOUCH_ID, centre);
    running->eventDispatcher().dispatchTouchEnded(ACTIVATION_TOUCH_ID, centre);
}

} // namespace game
