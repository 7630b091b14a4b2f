#pragma once
// Remote parameters: one JSON object text from the analytics service. The game reads the first member
// of each known name; a known member of another type than its string reads as missing. Text that is not
// UTF-8, larger than MAX_TEXT_BYTES or nested deeper than MAX_DEPTH is refused (one log line) and reads
// as an object with no members.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace game {

struct RemoteParameters {
    static constexpr std::size_t MAX_TEXT_BYTES = 64 * 1024;
    static constexpr int MAX_DEPTH = 16;

    std::optional<std::string> triggerDeepLink;
    std::optional<std::string> progressionTimeChange;
    bool showCustomMessage = false; // only its presence counts, whatever its value
    std::optional<std::string> cmTitleText;
    std::optional<std::string> cmButtonText;
    std::optional<std::string> cmButtonLink;
    std::optional<std::string> cmImageLink;
    std::optional<std::string> progressionWordCountChange;

    // Reads the known members of a JSON object text; false (one log line) when the text is refused,
    // not JSON, or not an object; out is then left with no members.
    static bool parse(std::string_view text, RemoteParameters& out);
};

// name is not used. Runs "triggerDeepLink" first, stores the time table, the custom message (posting
// "EVENT_SHOW_MESSAGE_POPUP" or starting the image download) and the word-count text, then requests a
// deferred flush (also when nothing was read).
void handleGameParameterChanged(const char* name, const char* params);

} // namespace game
