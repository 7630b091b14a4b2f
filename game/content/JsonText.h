#pragma once
// Parsing of the content files' JSON text: rapidjson's iterative parser (the same documents as the
// strict default parser, without recursion, so hostile nesting cannot exhaust the stack) behind a size cap.
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cstddef>
#include <string>

namespace game {

// No content file comes near this; a bigger text is refused before parsing.
inline constexpr std::size_t MAX_CONTENT_BYTES = 1 << 20;

// Parses `text` into `doc`. On failure `doc` is left as a null value and `error` (when given) says why.
inline bool parseJsonText(const std::string& text, rapidjson::Document& doc, std::string* error = nullptr) {
    doc.SetNull();
    if (text.size() > MAX_CONTENT_BYTES) {
        if (error) *error = "file larger than " + std::to_string(MAX_CONTENT_BYTES) + " bytes";
        return false;
    }
    // A raw NUL would end rapidjson's input early and hide whatever follows it.
    if (text.find('\0') != std::string::npos) {
        if (error) *error = "not valid JSON: a NUL byte at byte " + std::to_string(text.find('\0'));
        return false;
    }
    // rapidjson skips the bytes of a byte-order mark one by one, so a broken one ("EF BB") would pass.
    if (!text.empty() && static_cast<unsigned char>(text[0]) == 0xEF &&
        text.compare(0, 3, "\xEF\xBB\xBF") != 0) {
        if (error) *error = "not valid JSON: a broken byte-order mark";
        return false;
    }
    rapidjson::Document parsed;
    parsed.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (parsed.HasParseError()) {
        if (error) {
            *error = std::string("not valid JSON: ") + rapidjson::GetParseError_En(parsed.GetParseError()) +
                     " at byte " + std::to_string(parsed.GetErrorOffset());
        }
        return false;
    }
    doc.Swap(parsed);
    return true;
}

} // namespace game
