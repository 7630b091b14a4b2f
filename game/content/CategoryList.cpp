/*
 * Turns the JSON category list into entries, plus a record of what was wrong with it. load fetches
 * the text and hands it to parse, which checks each array element on its own, so one bad entry
 * costs only itself. Problems are reported through the faults list, and the caller gets a list,
 * possibly empty, either way.
 */
#include "game/content/CategoryList.h"

#include "game/content/ContentFile.h"
#include "game/content/JsonText.h"

#include "engine/base/Log.h"

#include <string_view>

namespace game {

namespace {

const char* const TAG = "CategoryList";

// Why the member `key` of `entry` is unusable, or "" when it is a string.
std::string memberFault(const rapidjson::Value& entry, const char* key) {
    auto it = entry.FindMember(key);
    if (it == entry.MemberEnd()) return std::string("\"") + key + "\" missing";
    if (!it->value.IsString()) return std::string("\"") + key + "\" is not a string";
    return {};
}

} // namespace

CategoryList CategoryList::parse(const std::string& text) {
    CategoryList list;
    rapidjson::Document doc;
    std::string error;
    if (!parseJsonText(text, doc, &error)) {
        list.faults.push_back(error);
        return list;
    }
    if (!doc.IsArray()) {
        list.faults.push_back("the root is not an array");
        return list;
    }
    rapidjson::SizeType index = 0;
    for (const rapidjson::Value& entry : doc.GetArray()) {
        // The index advances before any check can skip the entry, so the number is its zero-based
        // place in the file even after rejected ones.
        const std::string where = "entry " + std::to_string(index++) + ": ";
        // Only accepted entries count toward the cap, and the test comes before the element is
        // examined: with 1000 accepted, the next one ends the loop whatever it holds.
        if (list.entries.size() >= MAX_ENTRIES) {
            list.faults.push_back("more than " + std::to_string(MAX_ENTRIES) + " entries; the rest left out");
            break;
        }
        if (!entry.IsObject()) {
            list.faults.push_back(where + "not an object");
            continue;
        }
        // Gathers the faults of all three members, for example: "type" missing, "title" is not a
        // string. Only while it stays empty may the members be read as strings below.
        std::string fault;
        for (const char* key : {"type", "namespace", "title"}) {
            std::string f = memberFault(entry, key);
            if (!f.empty()) fault += (fault.empty() ? "" : ", ") + f;
        }
        // An empty namespace names no folder and no progress key ("_pos"): such a category cannot be played.
        if (fault.empty() && std::string_view(entry["type"].GetString()) == "category" &&
            entry["namespace"].GetStringLength() == 0)
            fault = "a category with an empty \"namespace\"";
        if (!fault.empty()) {
            list.faults.push_back(where + fault);
            continue;
        }
        list.entries.push_back(
            {entry["type"].GetString(), entry["namespace"].GetString(), entry["title"].GetString()});
    }
    return list;
}

CategoryList CategoryList::load() {
    std::string text, error;
    if (!readContentFile(PATH, text, error)) {
        GT_LOGW(TAG, "%s: %s", PATH, error.c_str());
        CategoryList list;
        list.faults.push_back(error);
        return list;
    }
    CategoryList list = parse(text);
    for (const std::string& fault : list.faults)
        GT_LOGW(TAG, "%s: %s", PATH, fault.c_str());
    return list;
}

} // namespace game
