#pragma once
// Custom events: notifications identified only by a name, all posted under the one engine event name
// VTG_CUSTOM_EVENT with the name string as user data (VGame::sendCustomEvent). Listeners compare the
// whole name byte for byte; any other name is ignored.
#include <functional>
#include <string>

namespace engine {
class EventCustom;
class EventListenerCustom;
class Node;
} // namespace engine

namespace game::events {

inline constexpr const char* VTG_CUSTOM_EVENT = "VTG_CUSTOM_EVENT";

// A custom message is ready to show (image saved, or a message without image arrived).
inline constexpr const char* EVENT_SHOW_MESSAGE_POPUP = "EVENT_SHOW_MESSAGE_POPUP";
// The side menu closed because its data-settings entry was chosen.
inline constexpr const char* EVENT_SHOW_DATA_SETTINGS = "EVENT_SHOW_DATA_SETTINGS";
// The side menu finished closing.
inline constexpr const char* EVENT_SIDE_MENU_CLOSED = "EVENT_SIDE_MENU_CLOSED";
// The side menu closed because its home entry was chosen.
inline constexpr const char* EVENT_GO_HOME = "EVENT_GO_HOME";
// Leave the puzzle for the stage selection.
inline constexpr const char* EVENT_EXIT_GAME = "EVENT_EXIT_GAME";
// The extra-time dialog closed: start the countdown.
inline constexpr const char* EVENT_START_TIMER = "EVENT_START_TIMER";
// The stage-completed dialog chose the next stage.
inline constexpr const char* EVENT_NEXT_STAGE = "EVENT_NEXT_STAGE";
// The stage-completed dialog chose the stage selection.
inline constexpr const char* EVENT_SHOW_STAGES = "EVENT_SHOW_STAGES";
// The platform reported a rewarded video watched to the end.
inline constexpr const char* EVENT_REWARD_VIDEO_SUCCESS = "EVENT_REWARD_VIDEO_SUCCESS";
// The platform reported a Facebook login.
inline constexpr const char* EVENT_FB_CONNECTED = "EVENT_FB_CONNECTED";

// The posted name carried by an engine custom event; "" when it carries none. Valid only during
// dispatch: a listener that keeps the name must copy it.
const std::string& customEventName(const engine::EventCustom* event);

// Creates a VTG_CUSTOM_EVENT listener that calls handler with each posted name and registers it with
// scene-graph priority on node (it hears events only while the node is on screen and goes with it).
// Returns the listener (owned by the dispatcher), null if it could not be made.
engine::EventListenerCustom* addCustomEventListener(engine::Node* node,
                                                    std::function<void(const std::string& name)> handler);

} // namespace game::events
