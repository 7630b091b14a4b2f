#pragma once
// Short texts for players who listen instead of look: a found word, the time running out, a finished
// stage, the key under the keyboard's focus. Posted as the engine custom event ANNOUNCE_EVENT with the
// text as user data; a front end with a screen reader (the browser page's live region) listens, the
// others ignore it.
#include <string>

namespace engine {
class EventCustom;
}

namespace game {

inline constexpr const char* ANNOUNCE_EVENT = "GT_ANNOUNCE";

// Posts `text` synchronously to every ANNOUNCE_EVENT listener; nothing without a running engine.
void announce(const std::string& text);
// The text an ANNOUNCE_EVENT carries; "" for any other event. Valid only during dispatch.
const std::string& announcedText(const engine::EventCustom* event);

} // namespace game
