#pragma once
// Key codes the game listens for. BACK (6) is the platform back button. Escape and Backspace arrive as
// themselves first; unless a listener stops them they go on as BACK (so on the desktop and in the
// browser they are the back key wherever nothing else uses them).
namespace engine {

enum class KeyCode : int {
    NONE = 0,
    BACK = 6,
    ESCAPE = 7,
    BACKSPACE = 8,
    TAB = 9,
    // Shift+Tab: the previous control.
    BACK_TAB = 10,
    LEFT_ARROW = 26,
    RIGHT_ARROW = 27,
    UP_ARROW = 28,
    DOWN_ARROW = 29,
    ENTER = 35,
    SPACE = 59,
};

// Escape and Backspace: keys that stand for BACK when no listener keeps them.
constexpr bool isBackAlias(KeyCode key) {
    return key == KeyCode::ESCAPE || key == KeyCode::BACKSPACE;
}

} // namespace engine
