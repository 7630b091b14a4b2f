/*
 * Reads the name out of a posted event's user data, and wraps name handlers in engine listeners
 * tied to a node.
 */
#include "game/core/CustomEvents.h"

#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"

namespace game::events {

const std::string& customEventName(const engine::EventCustom* event) {
    static const std::string none;
    if (!event || !event->getUserData()) return none;
    // The user data must point to a std::string, since the cast cannot check it.
    return *static_cast<const std::string*>(event->getUserData());
}

engine::EventListenerCustom* addCustomEventListener(engine::Node* node,
                                                    std::function<void(const std::string& name)> handler) {
    engine::Engine* running = engine::Engine::of(node);
    if (!node || !handler || !running) return nullptr;
    // The lambda takes over the handler, so it lives as long as the listener's callback; the name
    // passed on is a reference, not a copy.
    auto* listener = engine::EventListenerCustom::create(
        VTG_CUSTOM_EVENT,
        [handler = std::move(handler)](engine::EventCustom* event) { handler(customEventName(event)); });
    if (!listener) return nullptr;
    running->eventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    return listener;
}

} // namespace game::events
