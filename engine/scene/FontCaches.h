#pragma once
// The engine's font caches, owned by the Engine like its texture cache: bitmap fonts by file name, and
// FreeType faces by full path with the glyph advances measured on them and the glyphs rasterised
// on them. A font is found through one
// engine's file lookup, so nothing one engine loaded reaches the next.
#include "engine/base/RefPtr.h"
#include "engine/scene/BMFont.h"

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine {

class FileUtils;

class BMFontCache {
public:
    // The file lookup fonts are found through (the engine sets its own; not owned).
    void setFileLookup(FileUtils* files) { files_ = files; }
    // The font under this name, loaded on first use; null when the file is missing or invalid, or
    // without a file lookup (one log line).
    BMFont* load(const std::string& fntPath);
    // The font loaded under this name, or null.
    BMFont* find(const std::string& fntPath) const;
    // Keeps `font` (retained) under `fntPath`.
    void insert(const std::string& fntPath, BMFont* font);
    void clear() { fonts_.clear(); }
    std::size_t size() const { return fonts_.size(); }

private:
    std::unordered_map<std::string, RefPtr<BMFont>> fonts_;
    FileUtils* files_ = nullptr;
};

// FreeType's library and faces (the label's TrueType text). The FreeType types stay in the label's own
// source: Faces is defined there.
class FreeTypeCache {
public:
    struct Faces;

    FreeTypeCache();
    ~FreeTypeCache(); // closes every face and the library
    FreeTypeCache(const FreeTypeCache&) = delete;
    FreeTypeCache& operator=(const FreeTypeCache&) = delete;

    Faces& faces() { return *faces_; }
    // Faces opened (including files that were not fonts).
    std::size_t size() const;
    // Glyphs rasterised so far: each face, size and glyph once, however many labels draw it.
    std::size_t glyphCount() const;

private:
    std::unique_ptr<Faces> faces_;
};

} // namespace engine
