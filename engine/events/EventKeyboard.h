#pragma once
// Key codes the game listens for. BACK (6) is the platform back button; desktop maps Escape and
// Backspace onto it.
namespace engine {

enum class KeyCode : int {
    NONE = 0,
    BACK = 6,
    ENTER = 35,
    SPACE = 59,
};

} // namespace engine
