/*
 * Keeps the keyboard focus on one control and draws a ring around it. The listener made by install
 * hands key releases to onKey, which moves the focus, activates the focused control or puts the
 * ring away. The list of controls is built afresh for a move or an activation, so only nodes are
 * remembered between keys, not their positions. Two nodes carry the state: current has the focus
 * now, resumeFrom is where Tab goes on after an activation.
 */
#include "game/ui/ControlFocus.h"

#include "game/core/Announcement.h"

#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"
#include "game/core/AppServices.h"

#include <algorithm>

namespace game {

// The listener's callbacks capture this, so they must not outlive the object. The engine is looked
// up rather than stored, as it may already be gone by now.
ControlFocus::~ControlFocus() {
    if (listener && listener->isRegistered())
        if (engine::Engine* running = appEngine())
            running->eventDispatcher().removeEventListener(listener.get());
    if (ring) ring->removeFromParentAndCleanup(true);
}

void ControlFocus::install(engine::EventDispatcher& dispatcher) {
    // Once a listener exists a further call does nothing, so no key is handled twice.
    if (listener) return;
    listener = engine::EventListenerKeyboard::create();
    if (!listener) return;
    listener->onKeyReleased = [this](engine::KeyCode key, engine::Event* event) {
        if (onKey(key) && event) event->stopPropagation();
    };
    // Presses of the keys it uses are its too, so that no scene acts on half of a key.
    listener->onKeyPressed = [this](engine::KeyCode key, engine::Event* event) {
        const bool activates = (key == engine::KeyCode::ENTER || key == engine::KeyCode::SPACE) && focused();
        if ((key == engine::KeyCode::TAB || key == engine::KeyCode::BACK_TAB || activates) && event)
            event->stopPropagation();
    };
    dispatcher.addEventListenerWithFixedPriority(listener.get(), KEY_PRIORITY);
}

engine::Node* ControlFocus::focused() const {
    if (!current || !current->isRunning()) return nullptr;
    return current.get();
}

bool ControlFocus::onKey(engine::KeyCode key) {
    using engine::KeyCode;
    switch (key) {
    case KeyCode::TAB:
        move(1);
        return true;
    case KeyCode::BACK_TAB:
        move(-1);
        return true;
    case KeyCode::ENTER:
    case KeyCode::SPACE: {
        if (!focused()) return false;
        // The layout may have changed since the ring was drawn, so the box and scroller come from
        // a new scan.
        const std::vector<Control> controls = findRunningControls();
        const auto it = std::find_if(controls.begin(), controls.end(),
                                     [this](const Control& c) { return c.node == current; });
        if (it == controls.end()) {
            // It is on screen but out of reach (an overlay came over it): the ring goes.
            clear();
            return false;
        }
        const Control chosen = *it;
        // The ring goes (what the tap opens may cover the control); the next Tab goes on from it.
        clear();
        resumeFrom = chosen.node;
        activateControl(chosen);
        return true;
    }
    case KeyCode::LEFT_ARROW:
    case KeyCode::RIGHT_ARROW:
    case KeyCode::UP_ARROW:
    case KeyCode::DOWN_ARROW:
    case KeyCode::ESCAPE:
        clear();
        return false;
    default:
        return false;
    }
}

void ControlFocus::move(int direction) {
    engine::Engine* running = appEngine();
    const std::vector<Control> controls = findRunningControls();
    if (!running || controls.empty()) {
        clear();
        return;
    }
    const int count = static_cast<int>(controls.size());
    // With no starting point, Tab takes the first control and Shift+Tab the last. Otherwise the
    // step wraps: with 3 controls, Tab from index 2 gives (2 + 1 + 3) % 3 = 0 and Shift+Tab from
    // index 0 gives (0 - 1 + 3) % 3 = 2.
    int index = direction > 0 ? 0 : count - 1;
    const engine::RefPtr<engine::Node> from = focused() ? current : resumeFrom;
    resumeFrom = nullptr;
    if (from) {
        const auto it = std::find_if(controls.begin(), controls.end(),
                                     [&from](const Control& c) { return c.node == from; });
        if (it != controls.end())
            index = (static_cast<int>(it - controls.begin()) + direction + count) % count;
    }
    // A tile below the fold scrolls into sight before the ring goes round it.
    const Control next = revealControl(controls[static_cast<std::size_t>(index)]);
    current = next.node;
    if (!ring) ring = FocusRing::create();
    if (!ring) return;
    engine::Scene* scene = running->getRunningScene();
    // After a change of scene the ring has to move to the new one; the RefPtr keeps it alive
    // between parents.
    if (ring->getParent() != scene) {
        ring->removeFromParentAndCleanup(true);
        if (scene) scene->addChild(ring.get(), RING_Z);
    }
    ring->frame(next.box);
    ring->setVisible(true);
    announce(next.label + ", button");
}

void ControlFocus::clear() {
    current = nullptr;
    if (ring) ring->setVisible(false);
}

} // namespace game
