/*
 * Carries a text through the engine's dispatcher as a pointer in the event's user data, which the
 * reading side casts back to a string.
 */
#include "game/core/Announcement.h"

#include "engine/events/EventCustom.h"
#include "engine/runtime/Engine.h"
#include "game/core/AppServices.h"

namespace game {

void announce(const std::string& text) {
    engine::Engine* running = appEngine();
    if (!running || text.empty()) return;
    std::string copy = text; // listeners get a pointer that stays valid for the whole dispatch
    running->eventDispatcher().dispatchCustomEvent(ANNOUNCE_EVENT, &copy);
}

const std::string& announcedText(const engine::EventCustom* event) {
    static const std::string none;
    // The name test must precede the cast, since another event's user data may not be a string.
    if (!event || event->getEventName() != ANNOUNCE_EVENT || !event->getUserData()) return none;
    return *static_cast<const std::string*>(event->getUserData());
}

} // namespace game
