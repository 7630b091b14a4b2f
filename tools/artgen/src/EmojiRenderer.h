#pragma once
// Draws single emoji from a colour bitmap font (Noto Color Emoji: one 136 x 128 strike of
// premultiplied BGRA bitmaps) into straight-alpha pictures.
#include "Image.h"

#include <cstdint>
#include <string>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace artgen {

class EmojiRenderer {
public:
    explicit EmojiRenderer(const std::string& fontPath);
    ~EmojiRenderer();
    EmojiRenderer(const EmojiRenderer&) = delete;
    EmojiRenderer& operator=(const EmojiRenderer&) = delete;

    bool valid() const { return face_ != nullptr; }
    // The emoji's bitmap at the font's own size; an empty picture when the font lacks it.
    Image render(uint32_t codePoint) const;

private:
    FT_LibraryRec_* lib_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};

} // namespace artgen
