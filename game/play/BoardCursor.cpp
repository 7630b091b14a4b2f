/*
 * Maps a key press to a step for the caller to apply. Only the cursor's own focus and visibility
 * change here; the puzzle is read, so the caller must carry out the returned trace step.
 */
#include "game/play/BoardCursor.h"

#include "game/content/BoardModel.h"

namespace game {

namespace {
constexpr int SIZE = BoardModel::SIZE;
}

BoardCursor::Step BoardCursor::move(int dColumn, int dRow) {
    if (!shown) {
        shown = true;
        return Step::SHOW;
    }
    const int column = focus % SIZE + dColumn;
    const int row = focus / SIZE + dRow;
    // Column and row are checked separately so the focus cannot wrap: from key 14 (column 4, row
    // 2), Right gives column 5 and NONE, not key 15.
    if (column < 0 || column >= SIZE || row < 0 || row >= SIZE) return Step::NONE;
    focus = row * SIZE + column;
    return Step::MOVE;
}

BoardCursor::Step BoardCursor::press(engine::KeyCode key, const PuzzleModel& puzzle, bool tracing) {
    using engine::KeyCode;
    const std::vector<int>& path = puzzle.getPath();
    // Keeps path.back() below from being called on an empty path.
    if (path.empty()) tracing = false;
    switch (key) {
    case KeyCode::LEFT_ARROW:
        return move(-1, 0);
    case KeyCode::RIGHT_ARROW:
        return move(1, 0);
    case KeyCode::UP_ARROW:
        return move(0, 1);
    case KeyCode::DOWN_ARROW:
        return move(0, -1);
    case KeyCode::SPACE:
    case KeyCode::ENTER:
        if (!shown) return move(0, 0);
        if (!tracing) return Step::START;
        if (focus == path.back()) return Step::FINISH;
        return puzzle.statusOf(focus) == PuzzleModel::EXTEND ? Step::EXTEND : Step::NONE;
    case KeyCode::BACKSPACE:
        if (!tracing) return Step::PASS;
        if (path.size() < 2) return Step::CANCEL;
        // The path still holds its last key here: with 12, 13, 18 the focus goes to 13.
        focus = path[path.size() - 2];
        return Step::STEP_BACK;
    case KeyCode::ESCAPE:
        return tracing ? Step::CANCEL : Step::PASS;
    default:
        return Step::PASS;
    }
}

} // namespace game
