#pragma once
// The category list, "data/list.json": one entry per tile of the category board, in board order.
// An entry must be an object whose "type", "namespace" and "title" are strings, and a category's
// namespace must not be empty; any other entry is left out (and named in `faults`), the rest are kept in
// order.
#include <string>
#include <vector>

namespace game {

struct CategoryEntry {
    std::string type;
    std::string nameSpace; // the "namespace" member
    std::string title;

    // Only entries of type "category" are playable categories; the others are board actions.
    bool isCategory() const { return type == "category"; }
};

struct CategoryList {
    std::vector<CategoryEntry> entries;
    // One description per rejected part of the file (empty when the file was sound).
    std::vector<std::string> faults;

    static constexpr const char* PATH = "data/list.json";
    // More tiles than any board holds; entries past this are left out.
    static constexpr std::size_t MAX_ENTRIES = 1000;

    // Reads the list from JSON text. Text that is not a JSON array yields no entries.
    static CategoryList parse(const std::string& text);
    // Reads "data/list.json" through the engine's file lookup; logs one line per fault.
    static CategoryList load();
};

} // namespace game
