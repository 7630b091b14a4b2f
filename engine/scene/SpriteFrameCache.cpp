#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

namespace engine {

namespace {

// Reads "{{x,y},{w,h}}" (spaces allowed); false unless it holds exactly four finite numbers.
bool parseRectText(std::string_view text, Rect& out) {
    float numbers[4];
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '{' || ch == '}' || ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            ++i;
            continue;
        }
        if (count == 4) return false;
        float v = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
        if (ec != std::errc() || !std::isfinite(v)) return false;
        numbers[count++] = v;
        i = static_cast<std::size_t>(ptr - text.data());
    }
    if (count != 4) return false;
    out = Rect(numbers[0], numbers[1], numbers[2], numbers[3]);
    return true;
}

// The value node that follows <key>name</key> in a plist <dict>.
pugi::xml_node dictValue(pugi::xml_node dict, const char* key) {
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    return {};
}

std::string directoryOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool parseSpriteSheet(std::string_view plistText, SpriteSheetDescription& out) {
    out = {};
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(plistText.data(), plistText.size());
    if (!result) {
        GT_LOGE("SpriteFrameCache", "sprite sheet is not valid XML: %s", result.description());
        return false;
    }
    const pugi::xml_node root = doc.child("plist").child("dict");
    const pugi::xml_node frames = dictValue(root, "frames");
    if (!root || !frames || std::string_view(frames.name()) != "dict") {
        GT_LOGE("SpriteFrameCache", "sprite sheet has no frames dictionary");
        return false;
    }
    const pugi::xml_node metadata = dictValue(root, "metadata");
    const pugi::xml_node textureName = dictValue(metadata, "textureFileName");
    if (metadata) out.textureFileName = textureName.child_value();

    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node frameDict = k.next_sibling();
        if (std::string_view(frameDict.name()) != "dict") continue;
        pugi::xml_node rectNode = dictValue(frameDict, "frame");
        if (!rectNode) rectNode = dictValue(frameDict, "textureRect");
        Rect rect;
        if (!parseRectText(rectNode.child_value(), rect) || rect.origin.x < 0 || rect.origin.y < 0 ||
            rect.size.width <= 0 || rect.size.height <= 0) {
            GT_LOGW("SpriteFrameCache", "sprite sheet frame '%s' has no valid rectangle", k.child_value());
            continue;
        }
        out.frames.emplace_back(k.child_value(), rect);
    }
    if (out.textureFileName.empty()) {
        GT_LOGE("SpriteFrameCache", "sprite sheet names no texture file");
        return false;
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    if (isSpriteFramesWithFileLoaded(plistPath)) return true;
    Engine* engine = Engine::current();
    if (!engine) return false;
    const std::string fullPath = engine->fileUtils().fullPathForFilename(plistPath);
    if (fullPath.empty()) {
        GT_LOGE("SpriteFrameCache", "sprite sheet not found: '%s'", plistPath.c_str());
        return false;
    }
    SpriteSheetDescription sheet;
    if (!parseSpriteSheet(engine->fileUtils().getStringFromFile(fullPath), sheet)) return false; // logged
    // The image sits next to the .plist: look it up by the same relative folder first (so the cache key
    // matches a direct load of that image), then in the folder where the .plist was found.
    std::string texturePath = directoryOf(plistPath) + sheet.textureFileName;
    if (engine->fileUtils().fullPathForFilename(texturePath).empty())
        texturePath = directoryOf(fullPath) + sheet.textureFileName;
    Texture* texture = engine->textureCache().addImage(texturePath);
    if (!texture) return false;

    int dropped = 0;
    for (const auto& [name, rect] : sheet.frames) {
        if (rect.getMaxX() > static_cast<float>(texture->getPixelsWide()) ||
            rect.getMaxY() > static_cast<float>(texture->getPixelsHigh())) {
            ++dropped;
            continue;
        }
        if (frames_.find(name) != frames_.end()) continue; // first definition wins
        if (SpriteFrame* frame = SpriteFrame::create(texture, rect, name)) frames_.emplace(name, frame);
    }
    if (dropped > 0)
        GT_LOGW("SpriteFrameCache", "'%s': %d frame(s) lie outside the %dx%d image", plistPath.c_str(),
                dropped, texture->getPixelsWide(), texture->getPixelsHigh());
    loadedFiles_.push_back(plistPath);
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistPath) const {
    return std::find(loadedFiles_.begin(), loadedFiles_.end(), plistPath) != loadedFiles_.end();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeAll() {
    frames_.clear();
    loadedFiles_.clear();
}

} // namespace engine
