#pragma once
// The small JSON texts that go with the puzzle analytics calls. Written with rapidjson's writer, so a
// category name holding a quotation mark, a backslash or a control character is escaped; ordinary
// names give exactly {"puzzleCategory":"animals","puzzleNumber":3} and so on.
#include <string>

namespace game {

// {"puzzleCategory":<category>,"puzzleNumber":<stage>}: the deltaDNA puzzle events.
std::string puzzlePayloadA(const std::string& categoryName, int stage);
// {"categoryName":<category>,"puzzleNumber":<stage>}: the puzzle decision points.
std::string puzzlePayloadB(const std::string& categoryName, int stage);
// {"categoryName":<category>}: the category-completed event and decision point.
std::string categoryCompletedPayload(const std::string& categoryName);

} // namespace game
