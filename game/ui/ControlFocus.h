#pragma once
// Tab and Shift+Tab move a focus ring over the running screen's controls (Controls.h), in reading
// order, wrapping at the ends; Enter or Space then activates the focused control, as a tap would. An
// arrow key or Escape puts the ring away (the arrows then belong to the board). The listener has a
// fixed priority ahead of every scene's, so Enter and Space reach a scene only while no control has
// the focus. Activating a control puts the ring away; the next Tab goes on from that control.
#include "game/ui/Controls.h"
#include "game/ui/FocusRing.h"

#include "engine/base/RefPtr.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerKeyboard.h"

namespace engine {
class EventDispatcher;
}

namespace game {

class ControlFocus {
public:
    static constexpr int KEY_PRIORITY = -40;
    // The ring's local z-order in the scene: above every overlay.
    static constexpr int RING_Z = 100000;

    ControlFocus() = default;
    ControlFocus(const ControlFocus&) = delete;
    ControlFocus& operator=(const ControlFocus&) = delete;
    // Removes its listener from the engine it was installed on, if that engine still runs.
    ~ControlFocus();

    void install(engine::EventDispatcher& dispatcher);

    // A key released; true when it was used (Tab always; Enter and Space with a control focused).
    bool onKey(engine::KeyCode key);
    // The focused control, or null when none has the focus or it has left the screen.
    engine::Node* focused() const;
    FocusRing* getRing() const { return ring.get(); }

private:
    void move(int direction);
    void clear();

    engine::RefPtr<engine::EventListenerKeyboard> listener;
    engine::RefPtr<engine::Node> current;
    // The control last activated: Tab goes on from it while it is still on screen.
    engine::RefPtr<engine::Node> resumeFrom;
    engine::RefPtr<FocusRing> ring;
};

} // namespace game
