/*
 * Turns a string and a font into something drawable, either one textured quad per glyph from
 * bitmap font pages or one texture holding the whole TrueType text. Setters store their value and
 * run relayout(), which decodes the UTF-8, breaks lines, measures them and fills the shared Layout
 * with glyph positions. draw() only reads that Layout, loading the font pages or rasterising the
 * text when it first needs them. FreeType faces, advances and glyph bitmaps sit in a per-engine
 * cache that labels share. A face holds a single current pixel size, so code must set the size
 * before it reads metrics or loads glyphs.
 */
#include "engine/scene/Label.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/BMFont.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/FontCaches.h"
#include "engine/scene/Renderer.h"
#include "engine/scene/Texture.h"
#include "engine/scene/TextureCache.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace engine {

namespace {

constexpr uint32_t REPLACEMENT = 0xFFFD;
// Limit in pixels for each side of a rasterised text; draw() shows nothing for a label that would
// exceed it.
constexpr int MAX_TTF_TEXTURE_SIDE = 8192;

// Pixels per point: the layout multiplies points by this to reach font pixels and divides by it to
// come back.
float contentScaleFactor(const SceneContext* context) {
    return SceneContext::scaleFactorOf(context);
}

// UTF-8 to code points; each malformed byte becomes U+FFFD.
std::vector<uint32_t> decodeUtf8(const std::string& text) {
    // There are never more code points than bytes, so this one reservation is enough.
    std::vector<uint32_t> out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        int extra = 0;
        uint32_t cp = 0;
        // The lead byte gives the number of continuation bytes and the top bits. For E2 82 AC, cp
        // starts at 2 with two to follow, becomes 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364,
        // which is U+20AC.
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            out.push_back(REPLACEMENT);
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off by the end of the text is never
            // read past its last byte.
            if (i + static_cast<std::size_t>(k) >= n || (s[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Smallest value that needs each sequence length, indexed by the number of continuation
        // bytes; anything lower is an overlong form and is rejected. C0 80 decodes to 0, below
        // 0x80, so it yields two replacements, one for each byte.
        const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
        if (!ok || cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(REPLACEMENT);
            // Skips only the lead byte, so a valid character straight after a broken sequence is
            // still decoded.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

} // namespace

// --- FreeType faces, loaded once per file ----------------------------------------------------------

namespace {
// The size stays on the face, which several labels may share, so it lasts only until the next call
// for another size. Width 0 tells FreeType to use the height for both.
bool setPixelSize(FT_Face face, int pixels) {
    return FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixels)) == 0;
}
} // namespace

// Owns the FreeType library and every face opened through it. Layouts keep bare FT_Face handles,
// which must not be used once this object is gone.
struct FreeTypeCache::Faces {
    ~Faces() {
        // Faces go before the library, because FT_Done_FreeType releases the faces that belong to
        // it and their handles would then dangle. Null entries are remembered failures.
        for (auto& [path, face] : faces_)
            if (face) FT_Done_Face(face);
        if (library_) FT_Done_FreeType(library_);
    }
    // Null (logged once per path) when the file is missing or not a font.
    FT_Face face(const std::string& fullPath) {
        if (const auto it = faces_.find(fullPath); it != faces_.end()) return it->second;
        FT_Face face = nullptr;
        // The library starts with the first font asked for. If that fails it stays null, and the
        // next new path tries again.
        if (!library_ && FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
            GT_LOGE("Label", "FreeType does not initialise");
        }
        if (library_ && FT_New_Face(library_, fullPath.c_str(), 0, &face) != 0) {
            GT_LOGE("Label", "not a usable font: '%s'", fullPath.c_str());
            face = nullptr;
        }
        // A font without a Unicode charmap falls back to its first one, so character lookups then
        // go through that map's own codes.
        if (face && FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0 && face->num_charmaps > 0)
            FT_Set_Charmap(face, face->charmaps[0]);
        // Failures are stored too, so a bad path is neither opened nor logged again while this
        // cache lives.
        faces_[fullPath] = face;
        return face;
    }
    // Advance in pixels of code point `cp` at `pixelSize`, cached.
    float advance(FT_Face face, int pixelSize, uint32_t glyphIndex) {
        // The pixel size only goes into the key. The glyph is measured at whatever size the face
        // has at that moment, so the caller must have set the same size already, as relayout()
        // does.
        const uint64_t key =
            (reinterpret_cast<uintptr_t>(face) * 31u) ^ (uint64_t(pixelSize) << 32) ^ glyphIndex;
        if (const auto it = advances_.find(key); it != advances_.end()) return it->second;
        // Stays 0 for a glyph that does not load, and that 0 is cached as well. The linear advance
        // is 16.16 fixed point, so 786432 means 12 pixels.
        float value = 0;
        // Unhinted advances scale linearly with the size, so layouts agree across resolutions.
        if (FT_Load_Glyph(face, glyphIndex, FT_LOAD_NO_HINTING) == 0)
            value = static_cast<float>(face->glyph->linearHoriAdvance) / 65536.0f;
        advances_[key] = value;
        return value;
    }

    // A glyph's coverage rasterised at `pixelSize` (unhinted, at the pen origin), kept for every label
    // that draws it again; null when FreeType cannot render it in grey levels.
    struct GlyphBitmap {
        int left = 0, top = 0; // FreeType's bitmap_left and bitmap_top
        unsigned width = 0, rows = 0;
        std::vector<uint8_t> coverage; // rows * width
    };
    // The returned pointer stays good while other glyphs are added, since unordered_map does not
    // move its elements when it rehashes and nothing here erases them.
    const GlyphBitmap* glyph(FT_Face face, int pixelSize, uint32_t glyphIndex) {
        const GlyphKey key{face, pixelSize, glyphIndex};
        if (const auto it = glyphs_.find(key); it != glyphs_.end())
            return it->second ? &*it->second : nullptr;
        // Left empty when rendering fails; the empty entry is stored below so the failure is not
        // repeated on each draw.
        std::optional<GlyphBitmap> bitmap;
        // Sets the size itself, because another label may have used the same face at a different
        // size since this one was laid out.
        if (setPixelSize(face, pixelSize) &&
            FT_Load_Glyph(face, glyphIndex, FT_LOAD_RENDER | FT_LOAD_NO_HINTING) == 0 &&
            face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            const FT_GlyphSlot slot = face->glyph;
            const FT_Bitmap& source = slot->bitmap;
            GlyphBitmap& b = bitmap.emplace();
            b.left = slot->bitmap_left;
            b.top = slot->bitmap_top;
            b.width = source.width;
            b.rows = source.rows;
            // The coverage is copied out because the face has one glyph slot, which the next load
            // overwrites.
            b.coverage.resize(static_cast<std::size_t>(source.width) * source.rows);
            // Copies row by row, since FreeType's rows can be padded (pitch larger than width)
            // while the copy is packed tightly.
            for (unsigned row = 0; row < source.rows; ++row)
                std::copy_n(source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch, source.width,
                            b.coverage.begin() + static_cast<std::ptrdiff_t>(row) * source.width);
        }
        const auto [it, added] = glyphs_.emplace(key, std::move(bitmap));
        return it->second ? &*it->second : nullptr;
    }

    struct GlyphKey {
        FT_Face face;
        int pixelSize;
        uint32_t index;
        bool operator==(const GlyphKey&) const = default;
    };
    // Equality compares all three fields, so two keys with the same hash cost time but never mix
    // up glyphs.
    struct GlyphKeyHash {
        std::size_t operator()(const GlyphKey& k) const {
            return std::hash<const void*>()(k.face) ^
                   (std::hash<uint64_t>()((uint64_t(k.pixelSize) << 32) | k.index) * 31u);
        }
    };

    FT_Library library_ = nullptr;
    // By full path; a null face marks a file that could not be used.
    std::unordered_map<std::string, FT_Face> faces_;
    std::unordered_map<uint64_t, float> advances_;
    std::unordered_map<GlyphKey, std::optional<GlyphBitmap>, GlyphKeyHash> glyphs_;
};

FreeTypeCache::FreeTypeCache() : faces_(std::make_unique<Faces>()) {}
// Defined here, where Faces is a complete type, because the unique_ptr needs that to delete it.
FreeTypeCache::~FreeTypeCache() = default;
// Counts paths that failed to load as well as open faces.
std::size_t FreeTypeCache::size() const {
    return faces_->faces_.size();
}
// Includes glyphs that could not be rendered, as they hold an entry too.
std::size_t FreeTypeCache::glyphCount() const {
    return faces_->glyphs_.size();
}

namespace {

// The label's engine's faces; null without an engine.
FreeTypeCache::Faces* faceCache(const SceneContext* context) {
    FreeTypeCache* cache = context ? context->freeTypeCache() : nullptr;
    return cache ? &cache->faces() : nullptr;
}

} // namespace

// Everything the label computed from its text: glyph quads (bitmap fonts) or glyph pen positions
// (TrueType), in points relative to the label's origin.
struct Label::Layout {
    // Bitmap fonts fill quad, source and page; TrueType fills index and pen. Quads are in points
    // with y up, pens in pixels with y down.
    struct Glyph {
        Rect quad;      // label space, points
        Rect source;    // page pixels (BMFont)
        int page = 0;   // BMFont page
        uint32_t index; // TrueType glyph index
        Vec2 pen;       // TrueType: pen position in pixels from the label's top-left (y down, baseline)
    };
    RefPtr<BMFont> font;
    std::vector<Glyph> glyphs;
    std::vector<RefPtr<Texture>> pages;
    // Set once the pages have been asked for, whatever came back; only a new bitmap font clears
    // it.
    bool pagesLoaded = false;
    int lineCount = 0;

    // TrueType
    FT_Face face = nullptr;
    // Chosen by relayout() and used again by draw(), so the glyphs are rasterised at the size they
    // were placed for.
    int pixelSize = 0;
    RefPtr<Texture> texture;
    // Raised by each relayout and cleared when draw() rebuilds the texture.
    bool textureDirty = true;
};

Label::Label() : layout_(std::make_unique<Layout>()) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Label::~Label() = default;

Label* Label::create() {
    return createAutoreleased<Label>();
}

Label* Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth) {
    Label* label = create();
    if (!label) return nullptr;
    // A missing font is logged and leaves an empty label, so a screen still builds.
    label->setBMFontFilePath(fntFile);
    // The members are written directly, not through setters, so the final text is laid out once
    // with everything in place.
    label->hAlignment_ = hAlignment;
    label->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    label->text_ = text;
    label->relayout();
    return label;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    Label* label = create();
    if (!label) return nullptr;
    // The result is not checked: without a font the label still exists, draws nothing and takes
    // its size from the dimensions.
    label->setTTFConfig(fontFile, fontSize);
    label->hAlignment_ = hAlignment;
    label->vAlignment_ = vAlignment;
    label->dimensions_ = dimensions;
    label->text_ = text;
    label->relayout();
    return label;
}

bool Label::init() {
    return Node::init();
}

// Returns before anything is changed when the font cannot load, so the label keeps its previous
// font and layout.
bool Label::setBMFontFilePath(const std::string& fntFile) {
    BMFontCache* fonts = getSceneContext() ? getSceneContext()->bmFontCache() : nullptr;
    if (!fonts) GT_LOGE("BMFont", "cannot load '%s' without an engine", fntFile.c_str());
    BMFont* font = fonts ? fonts->load(fntFile) : nullptr; // logs when it cannot load
    if (!font) return false;
    layout_->font = font;
    layout_->face = nullptr;
    layout_->texture.reset();
    layout_->pages.clear();
    layout_->pagesLoaded = false;
    fontFile_ = fntFile;
    bmfont_ = true;
    relayout();
    return true;
}

bool Label::setTTFConfig(const std::string& fontFile, float fontSize) {
    FileUtils* files = getSceneContext() ? getSceneContext()->fileUtils() : nullptr;
    const std::string fullPath = files ? files->fullPathForFilename(fontFile) : std::string();
    // As with bitmap fonts, a failure here or below leaves the current font in place.
    if (fullPath.empty()) {
        GT_LOGE("Label", "font not found: '%s'", fontFile.c_str());
        return false;
    }
    FreeTypeCache::Faces* faces = faceCache(getSceneContext());
    FT_Face face = faces ? faces->face(fullPath) : nullptr;
    if (!face) return false;
    layout_->font.reset();
    layout_->pages.clear();
    layout_->face = face;
    fontFile_ = fontFile;
    // NaN and infinity become 0, and the rest is held to 0 to 1024 points. A size of 0 still lays
    // out, as relayout() uses at least one pixel.
    ttfSize_ = std::clamp(std::isfinite(fontSize) ? fontSize : 0.0f, 0.0f, 1024.0f);
    bmfont_ = false;
    relayout();
    return true;
}

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
    markSceneChanged();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlignment_ && v == vAlignment_) return;
    hAlignment_ = h;
    vAlignment_ = v;
    relayout();
}

// The setters below lay out again (and re-rasterise a TrueType text) only when something changes.

void Label::setDimensions(float width, float height) {
    // Zero on an axis means no fixed size there, so the text decides; negative values are treated
    // the same way.
    const Size dimensions(std::max(0.0f, width), std::max(0.0f, height));
    if (dimensions == dimensions_) return;
    dimensions_ = dimensions;
    relayout();
}

void Label::setMaxLineWidth(float width) {
    // Zero turns this limit off. With 0 as the first argument, std::max also turns a NaN width
    // into 0.
    width = std::max(0.0f, width);
    if (width == maxLineWidth_) return;
    maxLineWidth_ = width;
    relayout();
}

void Label::setLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    relayout();
}

// Needs no new layout or rasterising, since draw() puts colour and opacity into the vertices.
void Label::setTextColor(const Color4B& color) {
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
}

// Lays out again even when no property changed, which picks up a changed content scale factor.
void Label::updateContent() {
    relayout();
}

int Label::getLineCount() const {
    return layout_->lineCount;
}

// Rebuilds the whole Layout from the members: metrics first, then line breaks, widths and glyph
// positions. Measuring is done in pixels, while the content size and bitmap quads come out in
// points. It must run after any change to text, font, alignment, spacing or limits.
void Label::relayout() {
    Layout& L = *layout_;
    L.glyphs.clear();
    L.lineCount = 0;
    // Only marks the texture; rasterising waits for draw(), so several setters in a row cost one
    // rebuild.
    L.textureDirty = true;
    const float csf = contentScaleFactor(getSceneContext());

    // Font metrics in pixels.
    const BMFontData* bm = (bmfont_ && L.font) ? &L.font->data() : nullptr;
    FT_Face face = (!bmfont_) ? L.face : nullptr;
    float lineHeight = 0, ascender = 0;
    if (bm) {
        lineHeight = bm->lineHeight;
    } else if (face) {
        // A 24 point font at scale 1.5 is laid out at 36 pixels.
        L.pixelSize = std::max(1, static_cast<int>(std::lround(ttfSize_ * csf)));
        // Must come before the metrics and every advance or kerning below, which all depend on the
        // face's current size.
        if (!setPixelSize(face, L.pixelSize)) face = nullptr;
        if (face) {
            // FreeType gives these in 1/64 pixel, so 1856 is 29 pixels.
            lineHeight = static_cast<float>(face->size->metrics.height) / 64.0f;
            ascender = static_cast<float>(face->size->metrics.ascender) / 64.0f;
        }
    }
    // With no usable font there are no glyphs and no lines, but fixed dimensions still take their
    // place in the scene.
    if (!bm && !face) {
        setContentSize(Size(dimensions_.width, dimensions_.height));
        return;
    }

    // Per code point: advance (pixels), and the kerning after a previous code point.
    auto glyphIndex = [&](uint32_t cp) -> uint32_t { return face ? FT_Get_Char_Index(face, cp) : 0; };
    // A character missing from a bitmap font has no width. In TrueType it maps to glyph index 0,
    // the font's own missing-glyph shape, which has an advance.
    auto advance = [&](uint32_t cp) -> float {
        if (bm) {
            const auto it = bm->glyphs.find(cp);
            return it == bm->glyphs.end() ? 0.0f : it->second.xAdvance;
        }
        FreeTypeCache::Faces* faces = faceCache(getSceneContext());
        return faces ? faces->advance(face, L.pixelSize, glyphIndex(cp)) : 0.0f;
    };
    auto extent = [&](uint32_t cp) -> float { // how far right of the pen the glyph reaches
        if (bm) {
            const auto it = bm->glyphs.find(cp);
            if (it == bm->glyphs.end()) return 0.0f;
            // Ink may pass the advance: with advance 10, offset 2 and width 12 the glyph reaches
            // 14.
            return std::max(it->second.xAdvance, it->second.xOffset + it->second.rect.size.width);
        }
        return advance(cp);
    };
    auto kerning = [&](uint32_t prev, uint32_t cp) -> float {
        // Zero marks the start of a line, where there is nothing to kern against.
        if (prev == 0) return 0;
        if (bm) {
            if (bm->kernings.empty()) return 0;
            const auto it = bm->kernings.find({prev, cp});
            return it == bm->kernings.end() ? 0.0f : it->second;
        }
        if (!FT_HAS_KERNING(face)) return 0;
        FT_Vector delta{0, 0};
        // Unfitted kerning is not rounded to whole pixels, in keeping with the unhinted advances.
        if (FT_Get_Kerning(face, glyphIndex(prev), glyphIndex(cp), FT_KERNING_UNFITTED, &delta) != 0)
            return 0;
        return static_cast<float>(delta.x) / 64.0f;
    };
    // Tracks the furthest reach as well as the pen, so an overhanging last glyph counts. Two
    // glyphs that advance 10 and reach 14 give 24, not 20. An empty line gives 0.
    auto lineWidth = [&](const std::vector<uint32_t>& line) {
        float pen = 0, width = 0;
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            pen += kerning(prev, cp);
            width = std::max(width, pen + extent(cp));
            pen += advance(cp);
            prev = cp;
        }
        return std::max(width, pen);
    };

    // Break into lines: hard breaks at '\n', soft breaks at the last space before the wrap width, or
    // inside a word that is wider than the line on its own.
    float wrap = 0;
    if (maxLineWidth_ > 0) wrap = maxLineWidth_;
    // The tighter limit wins: a line width of 200 with dimensions 150 wide wraps at 150 points, or
    // 300 pixels at scale 2. If both are 0 the text is not wrapped.
    if (dimensions_.width > 0) wrap = wrap > 0 ? std::min(wrap, dimensions_.width) : dimensions_.width;
    const float wrapPixels = wrap * csf;

    std::vector<std::vector<uint32_t>> lines;
    std::vector<uint32_t> line;
    const std::vector<uint32_t> text = decodeUtf8(text_);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const uint32_t cp = text[i];
        if (cp == '\n') {
            lines.push_back(std::move(line));
            line.clear();
            continue;
        }
        if (cp == '\r') continue;
        line.push_back(cp);
        // A single character stays on its line even if it is too wide, otherwise breaking could
        // never finish. A space never triggers a break, so spaces may run past the edge. The whole
        // line is measured again for each character, which makes very long lines costly.
        if (wrapPixels > 0 && line.size() > 1 && cp != ' ' && lineWidth(line) > wrapPixels) {
            // Break at the last space of the line, else before this character.
            auto space = std::find(line.rbegin(), line.rend(), uint32_t(' '));
            std::vector<uint32_t> rest;
            if (space != line.rend()) {
                // base() points one past the element a reverse iterator refers to, so stepping
                // back lands on the space itself. If "aa bb c" is too wide, "aa bb" is finished
                // and "c" starts the next line.
                const auto spaceIt = space.base() - 1;
                // The tail is copied before the erase below removes it from the line.
                rest.assign(spaceIt + 1, line.end());
                line.erase(spaceIt, line.end());
                while (!line.empty() && line.back() == ' ')
                    line.pop_back();
            } else {
                rest.push_back(cp);
                line.pop_back();
            }
            lines.push_back(std::move(line));
            line = std::move(rest);
            // A word still wider than the line on its own is broken into pieces.
            while (line.size() > 1 && lineWidth(line) > wrapPixels) {
                std::vector<uint32_t> piece;
                std::size_t k = 0;
                while (k < line.size()) {
                    piece.push_back(line[k]);
                    // Each piece keeps at least one character, so k is at least 1 and the outer
                    // loop always gets shorter.
                    if (piece.size() > 1 && lineWidth(piece) > wrapPixels) {
                        piece.pop_back();
                        break;
                    }
                    ++k;
                }
                // Everything that was left fitted in one piece, so it stays in line and may still
                // grow.
                if (k >= line.size()) break;
                lines.push_back(std::move(piece));
                line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(k));
            }
        }
    }
    // The last line is added even when empty, so "a\n" counts as two lines; the next statement
    // makes an exception for empty text, which has none.
    lines.push_back(std::move(line));
    if (text.empty()) lines.clear();

    // Measure and place, in points.
    std::vector<float> widths(lines.size());
    float widest = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Spaces that end a line take no room.
        std::vector<uint32_t>& l = lines[i];
        std::size_t used = l.size();
        while (used > 0 && l[used - 1] == ' ')
            --used;
        const std::vector<uint32_t> visible(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(used));
        // The drawing loop still walks the trailing spaces; leaving them out of the width keeps
        // centred and right-aligned text from shifting.
        widths[i] = lineWidth(visible) / csf;
        widest = std::max(widest, widths[i]);
    }
    const float linePoints = lineHeight / csf;
    const auto count = static_cast<float>(lines.size());
    // Spacing goes between lines only: three lines of 20 with spacing 4 make 68. Without the empty
    // case, no lines would subtract one spacing.
    const float textHeight = lines.empty() ? 0.0f : count * linePoints + (count - 1) * lineSpacing_;
    const Size size(dimensions_.width > 0 ? dimensions_.width : widest,
                    dimensions_.height > 0 ? dimensions_.height : textHeight);
    // The y of the first line's top, measured up from the label's bottom edge. For 60 points of
    // text in a height of 100 it is 100 at the top, 80 centred and 60 at the bottom.
    float top = size.height;
    if (dimensions_.height > 0) {
        if (vAlignment_ == TextVAlignment::CENTER) top -= (size.height - textHeight) / 2;
        if (vAlignment_ == TextVAlignment::BOTTOM) top -= size.height - textHeight;
    }

    for (std::size_t i = 0; i < lines.size(); ++i) {
        float x = 0;
        if (hAlignment_ == TextHAlignment::CENTER) x = (size.width - widths[i]) / 2;
        if (hAlignment_ == TextHAlignment::RIGHT) x = size.width - widths[i];
        const float lineTop = top - static_cast<float>(i) * (linePoints + lineSpacing_);
        float pen = 0;
        uint32_t prev = 0;
        for (uint32_t cp : lines[i]) {
            // Kerning and advances follow the same order as lineWidth(), so glyphs land within the
            // width that was measured for alignment.
            pen += kerning(prev, cp);
            prev = cp;
            // The braces matter: index has no initialiser of its own, and they set it to 0.
            Layout::Glyph g{};
            if (bm) {
                const auto it = bm->glyphs.find(cp);
                if (it == bm->glyphs.end()) continue; // not in the font: nothing drawn, no advance
                const BMFontGlyph& fg = it->second;
                // A glyph with no area, such as a space, gets no quad but still moves the pen.
                if (fg.rect.size.width > 0 && fg.rect.size.height > 0) {
                    const float w = fg.rect.size.width / csf, h = fg.rect.size.height / csf;
                    const float gx = x + (pen + fg.xOffset) / csf;
                    // Font offsets run down from the line's top while label y runs up. At scale 2,
                    // a line top of 40, offset 6 and height 20 give a quad from y 27 to 37.
                    const float gTop = lineTop - fg.yOffset / csf;
                    g.quad = Rect(gx, gTop - h, w, h);
                    g.source = fg.rect;
                    g.page = fg.page;
                    L.glyphs.push_back(g);
                }
                pen += fg.xAdvance;
            } else {
                g.index = glyphIndex(cp);
                // Flips to pixels counted down from the label's top and drops to the baseline.
                // With height 50, line top 30, scale 2 and ascender 18, the pen is at 20 * 2 + 18
                // = 58.
                g.pen = Vec2(x * csf + pen, (size.height - lineTop) * csf + ascender);
                if (cp != ' ') L.glyphs.push_back(g);
                pen += advance(cp);
            }
        }
    }
    L.lineCount = static_cast<int>(lines.size());
    setContentSize(size);
}

void Label::draw(DrawContext& context, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    Layout& L = *layout_;
    if (L.glyphs.empty() || displayedOpacity == 0) return;
    const Color4B color(getColor(), displayedOpacity);

    if (bmfont_ && L.font) {
        if (!L.pagesLoaded) {
            // Set before loading, so a page that fails is not asked for again on each draw.
            L.pagesLoaded = true;
            if (TextureCache* textures = getSceneContext() ? getSceneContext()->textureCache() : nullptr)
                for (const std::string& page : L.font->pagePaths())
                    L.pages.emplace_back(textures->addImage(page));
        }
        for (const Layout::Glyph& g : L.glyphs) {
            // Page numbers come from the font's data, so they are checked against the pages
            // loaded; glyphs on a missing page are skipped and the rest still draw.
            if (g.page < 0 || static_cast<std::size_t>(g.page) >= L.pages.size() || !L.pages[g.page])
                continue;
            Texture& texture = *L.pages[g.page];
            context.bindTexture(texture);
            const float texW = static_cast<float>(texture.getPixelsWide());
            const float texH = static_cast<float>(texture.getPixelsHigh());
            // Page pixels become texture coordinates from 0 to 1: x from 64 to 96 on a page 256
            // wide is 0.25 to 0.375.
            const float u0 = g.source.getMinX() / texW, u1 = g.source.getMaxX() / texW;
            const float v0 = g.source.getMinY() / texH, v1 = g.source.getMaxY() / texH;
            const Rect& q = g.quad;
            // Starts at the bottom left and goes round by the bottom right. Image rows count down
            // and label y counts up, so the lower corners take v1.
            const Vertex corners[4] = {
                {nodeToWorld.apply(Vec2(q.getMinX(), q.getMinY())), Vec2(u0, v1), color},
                {nodeToWorld.apply(Vec2(q.getMaxX(), q.getMinY())), Vec2(u1, v1), color},
                {nodeToWorld.apply(Vec2(q.getMaxX(), q.getMaxY())), Vec2(u1, v0), color},
                {nodeToWorld.apply(Vec2(q.getMinX(), q.getMaxY())), Vec2(u0, v0), color},
            };
            context.renderer().drawQuad(texture.getId(), corners, texture.getPath());
            ++context.drawCalls;
        }
        return;
    }

    if (!L.face) return;
    const Size& size = getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    if (L.textureDirty || !L.texture) {
        // Rasterise the whole text once into a white texture whose alpha is the glyph coverage (kept as
        // that alpha alone: one byte a pixel); the node colour tints it when drawn.
        L.textureDirty = false;
        // Dropped before the checks below, so a text that can no longer be rasterised disappears
        // and does not show its old content.
        L.texture.reset();
        const float csf = contentScaleFactor(getSceneContext());
        // Rounded up so a partly covered last column or row has room: 100.3 points at scale 2 need
        // 201 pixels.
        const int w = static_cast<int>(std::ceil(size.width * csf));
        const int h = static_cast<int>(std::ceil(size.height * csf));
        if (w <= 0 || h <= 0 || w > MAX_TTF_TEXTURE_SIDE || h > MAX_TTF_TEXTURE_SIDE) return;
        if (!setPixelSize(L.face, L.pixelSize)) return;
        std::vector<uint8_t> alphas(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
        FreeTypeCache::Faces* faces = faceCache(getSceneContext());
        for (const Layout::Glyph& g : L.glyphs) {
            const FreeTypeCache::Faces::GlyphBitmap* bitmap =
                faces ? faces->glyph(L.face, L.pixelSize, g.index) : nullptr;
            if (!bitmap) continue;
            // Pens are rounded to whole pixels because the cached bitmaps were rendered at the pen
            // origin. FreeType's top counts up from the baseline, so it is subtracted: a pen at
            // 57.6 with top 17 starts at row 41.
            const int left = static_cast<int>(std::lround(g.pen.x)) + bitmap->left;
            const int topRow = static_cast<int>(std::lround(g.pen.y)) - bitmap->top;
            for (unsigned row = 0; row < bitmap->rows; ++row) {
                const int y = topRow + static_cast<int>(row);
                // Glyphs may reach outside fixed dimensions; rows and columns beyond the texture
                // are cut off here, which also keeps the index below in range.
                if (y < 0 || y >= h) continue;
                const uint8_t* src =
                    bitmap->coverage.data() + static_cast<std::ptrdiff_t>(row) * bitmap->width;
                for (unsigned col = 0; col < bitmap->width; ++col) {
                    const int x = left + static_cast<int>(col);
                    if (x < 0 || x >= w) continue;
                    uint8_t& alpha = alphas[static_cast<std::size_t>(y) * w + x];
                    // Neighbouring glyph boxes can overlap. Taking the larger coverage keeps an
                    // empty corner of one from erasing the other, and the value cannot pass 255.
                    alpha = std::max(alpha, src[col]);
                }
            }
        }
        L.texture = Texture::createWithPixels(w, h, std::move(alphas), "ttf:" + fontFile_, 1);
    }
    if (!L.texture) return;
    Texture& texture = *L.texture;
    context.bindTexture(texture);
    const float uMax = 1, vMax = 1;
    // Texture row 0 is the top of the text, so the upper corners take v 0.
    const Vertex corners[4] = {
        {nodeToWorld.apply(Vec2(0, 0)), Vec2(0, vMax), color},
        {nodeToWorld.apply(Vec2(size.width, 0)), Vec2(uMax, vMax), color},
        {nodeToWorld.apply(Vec2(size.width, size.height)), Vec2(uMax, 0), color},
        {nodeToWorld.apply(Vec2(0, size.height)), Vec2(0, 0), color},
    };
    context.renderer().drawQuad(texture.getId(), corners, texture.getPath());
    ++context.drawCalls;
}

} // namespace engine
