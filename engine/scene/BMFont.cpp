/*
 * Turns the text form of a bitmap font description into glyph, kerning and page data, and keeps
 * the loaded fonts in a cache keyed by path. Loading looks in the cache first, then resolves and
 * reads the file, parses it line by line into tag and key=value fields, checks the numbers against
 * fixed bounds, and hands the result to a font object that works out its page paths. Parsing is
 * all or nothing: a rejected line or a failed final check leaves the output empty and logs one
 * line. A font that fails to load is not cached, so the next request tries again.
 */
#include "engine/scene/BMFont.h"

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/FontCaches.h"

#include <cctype>
#include <charconv>
#include <optional>

namespace engine {

namespace {

// Bounds that no real font comes near; anything outside is a damaged or hostile file.
constexpr long MAX_METRIC = 8192;     // pixels, for sizes, line heights, offsets and advances
constexpr long MAX_PAGE_SIDE = 16384; // pixels
// Page ids run from 0 to 63, which also bounds how far one page line can grow the page list.
constexpr int MAX_PAGES = 64;
constexpr std::size_t MAX_GLYPHS = 100000;
constexpr std::size_t MAX_KERNINGS = 500000;
constexpr long MAX_CODEPOINT = 0x10FFFF;

// Both views point into the parsed text, so a field is usable only while that text lives. A bare
// word and key="" both give an empty value.
struct Field {
    std::string_view key;
    std::string_view value;
};

// Splits "tag key=value key="quoted value" ..." into its tag and fields; false on a broken quote.
bool splitLine(std::string_view line, std::string_view& tag, std::vector<Field>& fields) {
    fields.clear();
    std::size_t i = 0;
    // '\r' counts as a space because lines are cut at '\n' only; otherwise the last value of a
    // "\r\n" line would end in '\r' and fail as a number.
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (i < line.size() && isSpace(line[i]))
        ++i;
    const std::size_t tagStart = i;
    while (i < line.size() && !isSpace(line[i]))
        ++i;
    tag = line.substr(tagStart, i - tagStart);
    while (i < line.size()) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size()) break;
        const std::size_t keyStart = i;
        while (i < line.size() && line[i] != '=' && !isSpace(line[i]))
            ++i;
        const std::string_view key = line.substr(keyStart, i - keyStart);
        if (i >= line.size() || line[i] != '=') {
            fields.push_back({key, {}}); // a bare word: kept, valueless
            continue;
        }
        ++i; // '='
        std::string_view value;
        if (i < line.size() && line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            if (close == std::string_view::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            // Continues right after the closing quote, so a quoted value may hold spaces and '=',
            // and the next key may follow without a space.
            i = close + 1;
        } else {
            const std::size_t valueStart = i;
            while (i < line.size() && !isSpace(line[i]))
                ++i;
            value = line.substr(valueStart, i - valueStart);
        }
        fields.push_back({key, value});
    }
    return true;
}

// The first field wins when a key is repeated. The pointer is good until the next splitLine(),
// which clears the vector.
const Field* findField(const std::vector<Field>& fields, std::string_view key) {
    for (const Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

// A whole-text integer within [min, max]; nullopt when absent, malformed or out of range.
std::optional<long> intField(const std::vector<Field>& fields, std::string_view key, long min, long max) {
    const Field* f = findField(fields, key);
    if (!f || f->value.empty()) return std::nullopt;
    std::string_view text = f->value;
    // std::from_chars accepts a leading '-' but not a '+', so the plus is dropped first.
    if (text.front() == '+') text.remove_prefix(1);
    long v = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The pointer test demands that the whole text was used: "12px" stops after "12" and is
    // refused.
    if (ec != std::errc() || ptr != text.data() + text.size() || v < min || v > max) return std::nullopt;
    return v;
}

// An integer field that some tools write with a fraction ("xadvance=12.5"), rounded to the nearest
// (halves away from zero); nullopt when absent, malformed or out of range. Parsed without floating point
// so every platform reads it alike.
std::optional<long> roundedIntField(const std::vector<Field>& fields, std::string_view key, long min,
                                    long max) {
    const Field* f = findField(fields, key);
    if (!f) return std::nullopt;
    const std::string_view text = f->value;
    const std::size_t dot = text.find('.');
    // Without a dot, the plain integer rules apply.
    if (dot == std::string_view::npos) return intField(fields, key, min, max);
    const std::string_view whole = text.substr(0, dot), fraction = text.substr(dot + 1);
    if (fraction.empty() || fraction.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    std::string_view digits = whole;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    // At most nine digits fit even a 32-bit long, with room for the round-up below, so the
    // from_chars() result needs no check.
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long v = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The first fraction digit alone decides: 12.5 gives 13 and 12.49 gives 12. Rounding comes
    // before the sign is put back, so -12.5 gives -13.
    if (fraction.front() >= '5') ++v;
    if (negative) v = -v;
    if (v < min || v > max) return std::nullopt;
    return v;
}

// A page name written by a Windows tool as an absolute path ("C:\fonts\x.png", "\\host\x.png"):
// only its file name is used, so the page is looked up next to the font like any other.
std::string_view pageFileName(std::string_view name) {
    const bool drive = name.size() >= 3 && std::isalpha(static_cast<unsigned char>(name[0])) &&
                       name[1] == ':' && (name[2] == '\\' || name[2] == '/');
    const bool rooted = !name.empty() && name.front() == '\\';
    if (!drive && !rooted) return name;
    // A separator is certain to be found, since both accepted forms contain one. "C:\fonts\x.png"
    // gives "x.png"; a name ending in its separator gives an empty name, which isSafePageName()
    // refuses.
    const std::size_t last = name.find_last_of("\\/");
    return name.substr(last + 1);
}

// Page files are relative to the font's folder and must stay inside the asset tree.
bool isSafePageName(std::string_view name) {
    if (name.empty() || name.size() > 255 || name.front() == '/' ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // Compares whole path parts: "a/../b" is refused while "a..b" passes. The <= lets a name
    // ending in '/' reach its empty last part, where the loop breaks.
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part =
            name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

} // namespace

bool parseBMFont(std::string_view text, BMFontData& out) {
    out = {};
    // Filled in separately and moved to the output only after the last check, so callers never see
    // a half-read font.
    BMFontData data;
    bool haveCommon = false;
    // -1 means that no page count was given; the number of page slots is used then.
    long pageCount = -1;
    long scaleW = 0, scaleH = 0;
    std::vector<std::string> pages;
    std::vector<bool> pageSeen;
    std::vector<Field> fields;
    std::size_t lineNumber = 0;

    auto fail = [&](const char* what) {
        GT_LOGE("BMFont", "invalid font text at line %zu: %s", lineNumber, what);
        out = {};
        return false;
    };

    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        // The last line may lack a newline; its end is then the end of the text, and the next
        // position falls past it and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        std::string_view tag;
        if (!splitLine(line, tag, fields)) return fail("unterminated quote");
        if (tag.empty()) continue;

        if (tag == "info") {
            // The size may be negative (a FreeType convention for "match char height"): keep its magnitude.
            const auto size = intField(fields, "size", -MAX_METRIC, MAX_METRIC);
            if (size) data.size = static_cast<float>(*size < 0 ? -*size : *size);
        } else if (tag == "common") {
            const auto lineHeight = intField(fields, "lineHeight", 1, MAX_METRIC);
            const auto base = intField(fields, "base", 0, MAX_METRIC);
            if (!lineHeight) return fail("common line needs a lineHeight");
            data.lineHeight = static_cast<float>(*lineHeight);
            // A missing or malformed base falls back to the line height rather than failing the
            // font.
            data.base = static_cast<float>(base.value_or(*lineHeight));
            // Presence is tested first because intField() returns nullopt both for an absent field
            // and for a bad one; only the bad one is an error.
            if (findField(fields, "pages")) {
                const auto count = intField(fields, "pages", 1, MAX_PAGES);
                if (!count) return fail("bad page count");
                pageCount = *count;
            }
            if (findField(fields, "scaleW")) {
                const auto w = intField(fields, "scaleW", 1, MAX_PAGE_SIDE);
                const auto h = intField(fields, "scaleH", 1, MAX_PAGE_SIDE);
                if (!w || !h) return fail("bad page size");
                scaleW = *w;
                scaleH = *h;
            }
            haveCommon = true;
        } else if (tag == "page") {
            const auto id = intField(fields, "id", 0, MAX_PAGES - 1);
            const Field* file = findField(fields, "file");
            if (!id || !file || !isSafePageName(pageFileName(file->value))) return fail("bad page line");
            const auto index = static_cast<std::size_t>(*id);
            // Page lines may come in any order. Page 2 arriving first makes three slots, and
            // pageSeen records that 0 and 1 are still open.
            if (pages.size() <= index) {
                pages.resize(index + 1);
                pageSeen.resize(index + 1, false);
            }
            if (pageSeen[index]) return fail("page defined twice");
            // Copied into a string because the field only views the parsed text.
            pages[index] = std::string(pageFileName(file->value));
            pageSeen[index] = true;
        } else if (tag == "char") {
            if (data.glyphs.size() >= MAX_GLYPHS) return fail("too many glyphs");
            const auto id = intField(fields, "id", 0, MAX_CODEPOINT);
            const auto x = intField(fields, "x", 0, MAX_PAGE_SIDE);
            const auto y = intField(fields, "y", 0, MAX_PAGE_SIDE);
            const auto w = intField(fields, "width", 0, MAX_PAGE_SIDE);
            const auto h = intField(fields, "height", 0, MAX_PAGE_SIDE);
            const auto xOffset = intField(fields, "xoffset", -MAX_METRIC, MAX_METRIC);
            const auto yOffset = intField(fields, "yoffset", -MAX_METRIC, MAX_METRIC);
            const auto xAdvance = roundedIntField(fields, "xadvance", -MAX_METRIC, MAX_METRIC);
            // No page field means page 0, while a malformed one becomes nullopt and fails the line
            // below.
            const auto page = findField(fields, "page") ? intField(fields, "page", 0, MAX_PAGES - 1) : 0L;
            if (!id || !x || !y || !w || !h || !xAdvance || !page) return fail("bad char line");
            // Checked only once a page size is known. With scaleW 256, x 250 and width 6 just fit;
            // width 7 does not.
            if (scaleW > 0 && (*x + *w > scaleW || *y + *h > scaleH)) return fail("glyph outside its page");
            BMFontGlyph glyph;
            glyph.rect = Rect(static_cast<float>(*x), static_cast<float>(*y), static_cast<float>(*w),
                              static_cast<float>(*h));
            // Offsets are optional: an absent or unreadable one counts as 0, unlike the advance,
            // which is required.
            glyph.xOffset = static_cast<float>(xOffset.value_or(0));
            glyph.yOffset = static_cast<float>(yOffset.value_or(0));
            glyph.xAdvance = static_cast<float>(*xAdvance);
            glyph.page = static_cast<int>(*page);
            // A repeated id replaces the earlier glyph.
            data.glyphs[static_cast<uint32_t>(*id)] = glyph;
        } else if (tag == "kerning") {
            if (data.kernings.size() >= MAX_KERNINGS) return fail("too many kerning pairs");
            const auto first = intField(fields, "first", 0, MAX_CODEPOINT);
            const auto second = intField(fields, "second", 0, MAX_CODEPOINT);
            const auto amount = intField(fields, "amount", -MAX_METRIC, MAX_METRIC);
            if (!first || !second || !amount) return fail("bad kerning line");
            // The key is the ordered pair, so first 65, second 86 is a different entry from 86,
            // 65.
            data.kernings[{static_cast<uint32_t>(*first), static_cast<uint32_t>(*second)}] =
                static_cast<float>(*amount);
        }
        // Other lines ("chars", "kernings" counts, unknown tags) carry nothing we need.
    }

    if (!haveCommon) return fail("no common line");
    if (pageCount < 0) pageCount = static_cast<long>(pages.size());
    // The slot count is the highest page id plus one. With pages=2 and only page id 1 the sizes
    // agree, and the loop below catches the unfilled slot 0.
    if (pageCount < 1 || pages.size() != static_cast<std::size_t>(pageCount))
        return fail("pages do not match");
    for (bool seen : pageSeen)
        if (!seen) return fail("a page is missing");
    if (data.glyphs.empty()) return fail("no glyphs");
    // Done after all lines because char lines may precede the page lines, and the final page count
    // is known only here.
    for (const auto& [id, glyph] : data.glyphs)
        if (glyph.page >= pageCount) return fail("glyph on a missing page");

    data.pages = std::move(pages);
    out = std::move(data);
    return true;
}

BMFont* BMFontCache::load(const std::string& fntPath) {
    // Comes before the files_ check, so a font already in the cache is returned even without file
    // access.
    if (BMFont* cached = find(fntPath)) return cached;
    if (!files_) {
        GT_LOGE("BMFont", "cannot load '%s' without an engine", fntPath.c_str());
        return nullptr;
    }
    const std::string fullPath = files_->fullPathForFilename(fntPath);
    if (fullPath.empty()) {
        GT_LOGE("BMFont", "font not found: '%s'", fntPath.c_str());
        return nullptr;
    }
    BMFontData data;
    if (!parseBMFont(files_->getStringFromFile(fullPath), data)) return nullptr; // logged
    BMFont* font = new (std::nothrow) BMFont();
    if (!font) return nullptr;
    // Gets the path as requested, not the resolved one, so page paths take the same form as the
    // cache key.
    if (!font->init(fntPath, std::move(data))) {
        font->release();
        return nullptr;
    }
    insert(fntPath, font); // the cache holds the one reference
    // Must follow insert(): the cache's reference keeps the font alive once the creating one is
    // dropped. The caller gets a borrowed pointer.
    font->release();
    return font;
}

BMFont* BMFontCache::find(const std::string& fntPath) const {
    const auto it = fonts_.find(fntPath);
    return it == fonts_.end() ? nullptr : it->second.get();
}

// An entry already stored under this path is replaced.
void BMFontCache::insert(const std::string& fntPath, BMFont* font) {
    fonts_[fntPath] = font;
}

bool BMFont::init(const std::string& path, BMFontData data) {
    path_ = path;
    data_ = std::move(data);
    const std::size_t slash = path.find_last_of('/');
    // Keeps the slash: "fonts/a.fnt" gives "fonts/", so page "a.png" becomes "fonts/a.png". A path
    // without a slash gives an empty folder.
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    pagePaths_.clear();
    // Keeps the page order, so a glyph's page number indexes pagePaths_ directly.
    for (const std::string& page : data_.pages)
        pagePaths_.push_back(folder + page);
    return true;
}

} // namespace engine
