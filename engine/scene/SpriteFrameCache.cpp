/*
 * Turns property-list sprite sheets into frames that can be looked up by name. The text goes
 * through parseSpriteSheet into a plain description; addSpriteFramesWithFile then loads the image,
 * checks each rectangle against its bounds and stores the frames in frames_. Upright frames share
 * the sheet's texture, while rotated ones each get a small texture of their own. loadedFiles_
 * keeps, per sheet, the texture key and the names it added, which removal reads back. setContext
 * must come before the first load, because file lookup and the texture cache are both reached
 * through it.
 */
#include "engine/scene/SpriteFrameCache.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/TextureCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <pugixml.hpp>

namespace engine {

namespace {

// Reads "{{x,y},{w,h}}" (spaces allowed); false unless it holds exactly four finite numbers.
bool parseRectText(std::string_view text, Rect& out) {
    // Braces and commas are plain separators here and their nesting is not checked:
    // "{{2,3},{10,20}}" and "2 3 10 20" both give Rect(2, 3, 10, 20).
    float numbers[4];
    int count = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char ch = text[i];
        if (ch == '{' || ch == '}' || ch == ',' || ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r') {
            ++i;
            continue;
        }
        // A fifth number is refused before it is read, which also keeps the write below inside the
        // array.
        if (count == 4) return false;
        float v = 0;
        const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), v);
        // from_chars accepts "inf" and "nan" as numbers, hence the separate finite test.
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
    // The first key of that name wins. pugixml's default parse drops comments and whitespace-only
    // text, so the key's next sibling is the value element. A null dict has no children and yields
    // a null node, which lets callers chain lookups and test only the last result.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::string_view(k.child_value()) == key) return k.next_sibling();
    return {};
}

// A <real> or <integer> value node as a finite number.
bool numberValue(pugi::xml_node node, float& out) {
    const std::string_view name = node.name();
    if (name != "real" && name != "integer") return false;
    const std::string_view text = node.child_value();
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The number must fill the whole text: "12px" fails, and so does " 12", since from_chars skips
    // no leading space.
    return ec == std::errc() && ptr == text.data() + text.size() && std::isfinite(out);
}

// Format 0 frames: separate x, y, width and height numbers.
bool parseFormat0Rect(pugi::xml_node frameDict, Rect& out) {
    float x = 0, y = 0, w = 0, h = 0;
    if (!numberValue(dictValue(frameDict, "x"), x) || !numberValue(dictValue(frameDict, "y"), y) ||
        !numberValue(dictValue(frameDict, "width"), w) || !numberValue(dictValue(frameDict, "height"), h))
        return false;
    out = Rect(x, y, w, h);
    return true;
}

std::string directoryOf(const std::string& path) {
    // The slash is kept so that a file name can be appended directly: "ui/a.plist" gives "ui/",
    // and "a.plist" gives an empty string.
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A texture of its own for a frame stored turned 90 degrees clockwise in `region` of the sheet's
// pixels, turned back upright: upright (x, y) is stored (regionWidth - 1 - y, x). Null when the
// pixels do not cover the region.
Texture* uprightFrameTexture(const std::vector<uint8_t>& sheet, int sheetWidth, int sheetHeight,
                             const Rect& region, const std::string& path) {
    const int left = static_cast<int>(region.origin.x), top = static_cast<int>(region.origin.y);
    const int storedWidth = static_cast<int>(region.size.width),
              storedHeight = static_cast<int>(region.size.height);
    // The buffer must hold four bytes a pixel, so an empty or alpha-only one is turned away before
    // any index is computed from it.
    if (storedWidth <= 0 || storedHeight <= 0 || left + storedWidth > sheetWidth ||
        top + storedHeight > sheetHeight ||
        sheet.size() != static_cast<std::size_t>(sheetWidth) * static_cast<std::size_t>(sheetHeight) * 4)
        return nullptr;
    const int width = storedHeight, height = storedWidth;
    std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A region stored 3 wide and 2 high becomes a frame 2 wide and 3 high: upright (0, 0)
            // comes from column left + 2, row top, and upright (1, 2) from column left, row top +
            // 1.
            const std::size_t from =
                (static_cast<std::size_t>(top + x) * static_cast<std::size_t>(sheetWidth) +
                 static_cast<std::size_t>(left + storedWidth - 1 - y)) *
                4;
            std::copy_n(sheet.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        pixels.begin() + (static_cast<std::ptrdiff_t>(y) * width + x) * 4);
        }
    return Texture::createWithPixels(width, height, std::move(pixels), path);
}

} // namespace

bool parseSpriteSheet(std::string_view plistText, SpriteSheetDescription& out) {
    // Results of an earlier parse are dropped first. After a false return, out may still hold
    // whatever was read before the failure.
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
    // Missing metadata or a missing file name needs no test here: either leaves textureFileName
    // empty, which is refused at the end.
    const pugi::xml_node metadata = dictValue(root, "metadata");
    const pugi::xml_node textureName = dictValue(metadata, "textureFileName");
    if (metadata) out.textureFileName = textureName.child_value();

    int unreadable = 0;
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        const pugi::xml_node frameDict = k.next_sibling();
        // An entry whose value is not a dict is passed over without counting as unreadable.
        if (std::string_view(frameDict.name()) != "dict") continue;
        // Separate format 0 numbers are tried only when both string keys are absent; a malformed
        // string is not given a second reading.
        pugi::xml_node rectNode = dictValue(frameDict, "frame");
        if (!rectNode) rectNode = dictValue(frameDict, "textureRect");
        pugi::xml_node rotatedNode = dictValue(frameDict, "rotated");
        if (!rotatedNode) rotatedNode = dictValue(frameDict, "textureRotated");
        // A plist boolean is an element called true or false, so the tag name carries the value. A
        // missing node has an empty name and means not rotated.
        const bool rotated = std::string_view(rotatedNode.name()) == "true";
        Rect rect;
        const bool read =
            rectNode ? parseRectText(rectNode.child_value(), rect) : parseFormat0Rect(frameDict, rect);
        if (!read || rect.origin.x < 0 || rect.origin.y < 0 || rect.size.width <= 0 ||
            rect.size.height <= 0) {
            GT_LOGW("SpriteFrameCache", "sprite sheet frame '%s' has no valid rectangle", k.child_value());
            ++unreadable;
            continue;
        }
        // Both lists must grow together, as only the index links a frame to its flag; skipped
        // entries enter neither.
        out.frames.emplace_back(k.child_value(), rect);
        out.rotated.push_back(rotated);
    }
    // Entries but not one usable frame: a format this reader does not know, not an empty sheet.
    if (out.frames.empty() && unreadable > 0) {
        GT_LOGE("SpriteFrameCache", "sprite sheet has no readable frame");
        return false;
    }
    if (out.textureFileName.empty()) {
        GT_LOGE("SpriteFrameCache", "sprite sheet names no texture file");
        return false;
    }
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistPath) {
    // Paths are compared as passed in, before any lookup, so a repeated call does no file work.
    if (isSpriteFramesWithFileLoaded(plistPath)) return true;
    FileUtils* files = context_ ? context_->fileUtils() : nullptr;
    TextureCache* textures = context_ ? context_->textureCache() : nullptr;
    if (!files || !textures) return false;
    const std::string fullPath = files->fullPathForFilename(plistPath);
    if (fullPath.empty()) {
        GT_LOGE("SpriteFrameCache", "sprite sheet not found: '%s'", plistPath.c_str());
        return false;
    }
    SpriteSheetDescription sheet;
    if (!parseSpriteSheet(files->getStringFromFile(fullPath), sheet)) return false; // logged
    // The image sits next to the .plist: look it up by the same relative folder first (so the cache key
    // matches a direct load of that image), then in the folder where the .plist was found.
    std::string texturePath = directoryOf(plistPath) + sheet.textureFileName;
    if (files->fullPathForFilename(texturePath).empty())
        texturePath = directoryOf(fullPath) + sheet.textureFileName;
    Texture* texture = textures->addImage(texturePath);
    // Nothing has been stored up to here, so after a failure the same sheet can be tried again.
    if (!texture) return false;

    LoadedSheet loaded{plistPath, texturePath, {}};
    int dropped = 0;
    std::vector<uint8_t> sheetPixels; // decoded again only when a rotated frame needs them
    for (std::size_t i = 0; i < sheet.frames.size(); ++i) {
        const auto& [name, rect] = sheet.frames[i];
        const bool rotated = i < sheet.rotated.size() && sheet.rotated[i];
        // The region the frame takes in the image: turned frames lie on their side.
        const Rect region =
            rotated ? Rect(rect.origin.x, rect.origin.y, rect.size.height, rect.size.width) : rect;
        // A rotated frame of upright size 10 x 20 is tested as 20 x 10. The parser has already
        // refused negative origins, so only the far edges need checking.
        if (region.getMaxX() > static_cast<float>(texture->getPixelsWide()) ||
            region.getMaxY() > static_cast<float>(texture->getPixelsHigh())) {
            ++dropped;
            continue;
        }
        // A skipped name also stays out of loaded.names, so removing this sheet later does not
        // erase the frame that was there first.
        if (frames_.find(name) != frames_.end()) continue; // first definition wins
        if (!rotated) {
            if (SpriteFrame* frame = SpriteFrame::create(texture, rect, name)) {
                frames_.emplace(name, frame);
                loaded.names.push_back(name);
            }
            continue;
        }
        // The texture's own pixels serve only while it still holds them as RGBA; they are gone
        // once a renderer has taken its copy, and an alpha-only texture has one byte a pixel where
        // the turning code needs four. In both cases the file is decoded again, and the result is
        // kept for the sheet's other rotated frames.
        if (sheetPixels.empty() && !texture->isWhiteAlpha()) sheetPixels = texture->getPixels();
        if (sheetPixels.empty()) sheetPixels = Texture::decode(files->getDataFromFile(texturePath)).rgba;
        // The new texture holds this frame alone, so the frame's rectangle starts at (0, 0) with
        // the upright size. The name after "#" tells its path from those of the sheet's other
        // turned frames.
        if (Texture* upright =
                uprightFrameTexture(sheetPixels, texture->getPixelsWide(), texture->getPixelsHigh(), region,
                                    texture->getPath() + "#" + name))
            if (SpriteFrame* frame =
                    SpriteFrame::create(upright, Rect(0, 0, rect.size.width, rect.size.height), name)) {
                frames_.emplace(name, frame);
                loaded.names.push_back(name);
            }
    }
    if (dropped > 0)
        GT_LOGW("SpriteFrameCache", "'%s': %d frame(s) lie outside the %dx%d image", plistPath.c_str(),
                dropped, texture->getPixelsWide(), texture->getPixelsHigh());
    // Dropped frames do not fail the load: the sheet is recorded with the names that did get in.
    loadedFiles_.push_back(std::move(loaded));
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistPath) const {
    return std::any_of(loadedFiles_.begin(), loadedFiles_.end(),
                       [&](const LoadedSheet& sheet) { return sheet.plistPath == plistPath; });
}

bool SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistPath) {
    const auto it = std::find_if(loadedFiles_.begin(), loadedFiles_.end(),
                                 [&](const LoadedSheet& sheet) { return sheet.plistPath == plistPath; });
    if (it == loadedFiles_.end()) return false;
    // Moved out before the erase, which invalidates the iterator, because the names and the
    // texture key are still needed below.
    LoadedSheet sheet = std::move(*it);
    loadedFiles_.erase(it);
    for (const std::string& name : sheet.names)
        frames_.erase(name);
    if (TextureCache* textures = context_ ? context_->textureCache() : nullptr)
        textures->removeTextureForKey(sheet.texturePath);
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    // Replaces a frame already known by this name, unlike sheet loading, which keeps the first
    // one. Null is ignored.
    if (frame) frames_[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    const auto it = frames_.find(name);
    // The returned pointer is borrowed from the map, so a caller that keeps it beyond a removal
    // needs its own reference.
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::removeAll() {
    // Both containers are cleared together: a sheet still listed as loaded would make the next
    // addSpriteFramesWithFile return true without restoring its frames. The images stay in the
    // texture cache.
    frames_.clear();
    loadedFiles_.clear();
}

} // namespace engine
