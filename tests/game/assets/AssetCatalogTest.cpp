// Checks the committed art tree against the asset catalogue: every file in both resolution
// directories at the right size, every frame in its sheet, fonts that parse, sounds at the root; and
// that every asset name written in the game's sources is in the catalogue.
#include "game/core/AssetCatalog.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <rapidjson/document.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Both roots are macros set by the build, so the tests do not depend on the working directory.
const fs::path kAssets = GT_ASSET_DIR;
const fs::path kGameSources = GT_GAME_SOURCE_DIR;
const char* const kArtDirs[] = {"w800", "w1600"};

// Zero by default, which doubles as "could not be read"; callers test the width before they trust
// a comparison.
struct PngSize {
    int width = 0, height = 0;
    bool operator==(const PngSize&) const = default;
};

// Width and height from the PNG header (signature, then the IHDR chunk); {0, 0} when not a PNG.
PngSize pngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Eight signature bytes, four of chunk length, four of chunk type, then width and height at
    // four bytes each: 24 in all. A shorter file fails the read and gives {0, 0}.
    unsigned char h[24] = {};
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {};
    const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!std::equal(sig, sig + 8, h) || std::string(reinterpret_cast<char*>(h + 12), 4) != "IHDR") return {};
    // PNG stores its numbers with the high byte first, so the bytes 0, 0, 3, 32 give 3 * 256 + 32
    // = 800.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

// The whole file as raw bytes. A file that cannot be opened gives an empty string, not an error,
// so callers check the content.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One sheet as its property list describes it: the size is the one claimed in the metadata, which
// the tests compare with the real PNG.
struct Sheet {
    std::string texture;
    PngSize size;
    std::map<std::string, std::array<int, 4>> frames; // x, y, w, h
};

// Reads our property-list sprite sheet; false when it is not one.
bool readSheet(const fs::path& path, Sheet& out) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) return false;
    pugi::xml_node root = doc.child("plist").child("dict");
    // In a property list a key and its value are siblings, not parent and child, so each value is
    // looked up as the next element after its key.
    for (pugi::xml_node key = root.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.text().get();
        pugi::xml_node dict = key.next_sibling("dict");
        if (name == "frames") {
            for (pugi::xml_node f = dict.child("key"); f; f = f.next_sibling("key")) {
                std::array<int, 4> r{};
                // The rectangle is taken from the first string in the frame's dict, so that string
                // has to come before any other.
                std::string rect = f.next_sibling("dict").child("string").text().get();
                // "{{2,4},{60,80}}" gives x 2, y 4, width 60, height 80. Fewer than four numbers
                // refuses the whole sheet, so a frame in another notation is not silently dropped.
                if (std::sscanf(rect.c_str(), "{{%d,%d},{%d,%d}}", &r[0], &r[1], &r[2], &r[3]) != 4)
                    return false;
                out.frames[f.text().get()] = r;
            }
        } else if (name == "metadata") {
            for (pugi::xml_node m = dict.child("key"); m; m = m.next_sibling("key")) {
                std::string value = m.next_sibling("string").text().get();
                if (std::string(m.text().get()) == "textureFileName") out.texture = value;
                if (std::string(m.text().get()) == "size") {
                    // The result is not checked: a size that does not parse leaves the zeros in
                    // place and does not make the function return false.
                    std::sscanf(value.c_str(), "{%d,%d}", &out.size.width, &out.size.height);
                }
            }
        }
    }
    // Missing nodes just give empty loops in pugixml, so an XML file of another kind gets this far
    // and is refused here for having no frames or texture.
    return !out.frames.empty() && !out.texture.empty();
}

TEST(AssetCatalogTest, EveryArtFileExistsInBothResolutionDirectories) {
    for (const std::string& file : game::artFiles()) {
        for (const char* dir : kArtDirs)
            EXPECT_TRUE(fs::is_regular_file(kAssets / dir / file)) << dir << "/" << file;
    }
}

TEST(AssetCatalogTest, DoubleSizeArtIsExactlyTwiceTheStandardArt) {
    for (const std::string& file : game::artFiles()) {
        if (!file.ends_with(".png")) continue;
        PngSize small = pngSize(kAssets / "w800" / file), large = pngSize(kAssets / "w1600" / file);
        // Twice {0, 0} is still {0, 0}, so without this stop two unreadable files would pass as a
        // correct pair.
        ASSERT_GT(small.width, 0) << file;
        if (game::isScaledByCode(file)) {
            // The code multiplies these by the content scale factor, so they keep one pixel size.
            EXPECT_EQ(large, small) << file;
        } else {
            // A 40 by 30 picture in w800 must be 80 by 60 in w1600; one pixel off in either
            // direction fails.
            EXPECT_EQ(large, (PngSize{small.width * 2, small.height * 2})) << file;
        }
    }
}

TEST(AssetCatalogTest, EverySheetFrameIsInItsSheetInBothDirectories) {
    for (const char* dir : kArtDirs) {
        std::map<std::string, Sheet> sheets;
        for (const char* name : game::spriteSheets()) {
            Sheet sheet;
            ASSERT_TRUE(readSheet(kAssets / dir / (std::string(name) + ".plist"), sheet))
                << dir << "/" << name;
            // The frames are checked against the PNG named here, so a sheet pointing at another
            // sheet's texture has to fail.
            EXPECT_EQ(sheet.texture, std::string(name) + ".png");
            PngSize png = pngSize(kAssets / dir / sheet.texture);
            EXPECT_EQ(sheet.size, png) << dir << "/" << name << ": size in the plist differs from the PNG";
            for (const auto& [frame, r] : sheet.frames) {
                // A frame may touch the edge but not cross it: x 60 with width 40 fits a sheet 100
                // wide, x 61 does not. Empty frames are refused as well.
                EXPECT_TRUE(r[0] >= 0 && r[1] >= 0 && r[2] > 0 && r[3] > 0 && r[0] + r[2] <= png.width &&
                            r[1] + r[3] <= png.height)
                    << dir << "/" << name << ": " << frame << " lies outside the sheet";
            }
            sheets[name] = std::move(sheet);
        }
        for (const game::SheetFrameEntry& entry : game::sheetFrames()) {
            // The index operator adds an empty sheet for a name that was not loaded, so an entry
            // with an unknown sheet fails as a missing frame.
            EXPECT_TRUE(sheets[entry.sheet].frames.contains(entry.frame))
                << dir << "/" << entry.sheet << ": " << entry.frame;
        }
    }
}

TEST(AssetCatalogTest, FramesAreTwiceAsLargeInTheDoubleSizeSheets) {
    for (const char* name : game::spriteSheets()) {
        Sheet small, large;
        ASSERT_TRUE(readSheet(kAssets / "w800" / (std::string(name) + ".plist"), small));
        ASSERT_TRUE(readSheet(kAssets / "w1600" / (std::string(name) + ".plist"), large));
        // Equal counts, together with finding every small frame in the large sheet, mean that both
        // sheets hold the same names.
        EXPECT_EQ(small.frames.size(), large.frames.size()) << name;
        for (const auto& [frame, r] : small.frames) {
            auto it = large.frames.find(frame);
            ASSERT_NE(it, large.frames.end()) << name << ": " << frame;
            // Only width and height are compared. The positions may differ, since the two sheets
            // can be packed differently.
            EXPECT_EQ(it->second[2], r[2] * 2) << frame;
            EXPECT_EQ(it->second[3], r[3] * 2) << frame;
        }
    }
}

// Reading w800 is enough, because the test above requires the same frame names in w1600.
TEST(AssetCatalogTest, FrameNamesAreUniqueAcrossSheets) {
    std::map<std::string, std::string> owner;
    for (const char* name : game::spriteSheets()) {
        Sheet sheet;
        ASSERT_TRUE(readSheet(kAssets / "w800" / (std::string(name) + ".plist"), sheet));
        for (const auto& entry : sheet.frames) {
            // A name already present is not overwritten, so the message can still tell which sheet
            // had it first.
            auto [it, fresh] = owner.emplace(entry.first, name);
            EXPECT_TRUE(fresh) << entry.first << " is in " << it->second << " and " << name;
        }
    }
}

TEST(AssetCatalogTest, RootFilesExist) {
    for (auto list : {game::fontFiles(), game::fontPageFiles(), game::soundFiles()}) {
        for (const char* file : list)
            EXPECT_TRUE(fs::is_regular_file(kAssets / file)) << file;
    }
    for (const char* file : game::soundFiles()) {
        // An MP3 starts with an ID3 tag or an MPEG frame sync.
        std::string head = readText(kAssets / file).substr(0, 3);
        // A frame sync is eleven set bits: 0xFF, then a byte whose top three bits are set, such as
        // 0xFB, where 0xFB & 0xE0 is 0xE0. The casts matter where char is signed, as 0xFF would
        // compare as -1. The size test comes first, so a very short file is never indexed.
        bool mpeg =
            head.size() == 3 && (head == "ID3" || (static_cast<unsigned char>(head[0]) == 0xFF &&
                                                   (static_cast<unsigned char>(head[1]) & 0xE0) == 0xE0));
        EXPECT_TRUE(mpeg) << file;
    }
}

// The key=value pairs of the first line of a .fnt that starts with `tag`.
std::map<std::string, std::string> fntLine(const std::string& text, const std::string& tag) {
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // The blank after the tag keeps "char" from matching the "chars" line.
        if (line.rfind(tag + " ", 0) != 0) continue;
        std::istringstream words(line.substr(tag.size()));
        for (std::string w; words >> w;) {
            auto eq = w.find('=');
            if (eq == std::string::npos) continue;
            std::string v = w.substr(eq + 1);
            // Quotes go only as a pair, so file="a.png" gives a.png. The length test keeps a lone
            // quote from counting as both ends.
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
            values[w.substr(0, eq)] = v;
        }
        // Only the first matching line counts; glyph lines, which repeat their tag, are therefore
        // passed in one at a time by the caller.
        break;
    }
    return values;
}

TEST(AssetCatalogTest, EveryBitmapFontParsesAndItsPageExists) {
    for (const char* file : game::fontFiles()) {
        SCOPED_TRACE(file);
        fs::path path = kAssets / file;
        std::string text = readText(path);
        ASSERT_FALSE(text.empty());
        auto info = fntLine(text, "info"), common = fntLine(text, "common"), page = fntLine(text, "page");
        auto chars = fntLine(text, "chars");
        // "font-48.fnt" holds glyphs 48 pixels per em.
        std::string stem = path.stem().string();
        // Compared as text: "font-48" must have the size "48" in its info line.
        EXPECT_EQ(info["size"], stem.substr(stem.find('-') + 1));
        // The checks below look at page 0 alone, so a font with more pages has to stop here.
        ASSERT_EQ(common["pages"], "1");
        // std::stoi throws on an empty string, so a missing key ends the test as a failure instead
        // of counting as 0.
        int lineHeight = std::stoi(common["lineHeight"]), base = std::stoi(common["base"]);
        EXPECT_GT(lineHeight, 0);
        EXPECT_TRUE(base > 0 && base <= lineHeight);
        ASSERT_EQ(page["id"], "0");
        // The page's name is relative to the directory of the .fnt file, not to the asset root.
        fs::path pagePath = path.parent_path() / page["file"];
        PngSize png = pngSize(pagePath);
        ASSERT_GT(png.width, 0) << pagePath;
        EXPECT_EQ(png, (PngSize{std::stoi(common["scaleW"]), std::stoi(common["scaleH"])}));

        std::set<int> ids;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("char ", 0) != 0) continue;
            auto c = fntLine(line, "char");
            int x = std::stoi(c["x"]), y = std::stoi(c["y"]), w = std::stoi(c["width"]),
                h = std::stoi(c["height"]);
            EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= png.width && y + h <= png.height) << "glyph " << c["id"];
            EXPECT_EQ(c["page"], "0");
            ids.insert(std::stoi(c["id"]));
        }
        // The ids are in a set, so a glyph listed twice makes the count come out short and fails,
        // just as a missing one does.
        EXPECT_EQ(static_cast<int>(ids.size()), std::stoi(chars["count"]));
        // Printable ASCII from the space to the tilde, 95 characters.
        for (int ch = 32; ch <= 126; ++ch)
            EXPECT_TRUE(ids.contains(ch)) << "missing glyph " << ch;
    }
}

TEST(AssetCatalogTest, EveryCategoryOfTheListHasItsPictures) {
    fs::path list = kAssets / "data" / "list.json";
    if (!fs::exists(list)) GTEST_SKIP() << "no data/list.json yet";
    rapidjson::Document doc;
    doc.Parse(readText(list).c_str());
    // A file that does not parse leaves the document null, so this also catches broken JSON.
    ASSERT_TRUE(doc.IsArray());
    std::vector<std::string> art = game::artFiles();
    std::set<std::string> known(art.begin(), art.end());
    for (const auto& entry : doc.GetArray()) {
        ASSERT_TRUE(entry.IsObject() && entry.HasMember("namespace") && entry["namespace"].IsString());
        std::string ns = entry["namespace"].GetString();
        // An entry with no type, or with a type that is not a string, is treated as an action tile
        // and needs just the first picture.
        bool category = entry.HasMember("type") && entry["type"].IsString() &&
                        std::string(entry["type"].GetString()) == "category";
        // The break below makes the order matter: the icon must come first in categoryImageNames.
        for (const char* image : game::categoryImageNames()) {
            EXPECT_TRUE(known.contains("data/" + ns + "/" + image)) << ns << "/" << image;
            if (!category) break; // an action tile shows only its icon
        }
    }
}

// String literals of a C++ source that end in an asset extension, without format directives.
std::vector<std::string> assetLiterals(const std::string& source) {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < source.size(); ++i) {
        // Line comments are skipped whole, so a name in quotes there does not count. A comment
        // that ends the source without a newline ends the scan.
        if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            i = source.find('\n', i);
            if (i == std::string::npos) break;
            continue;
        }
        if (source[i] == '\'') { // skip character literals such as '"'
            // The search starts past the first character of the literal, or past the escaped one,
            // so that '\'' does not end at its own escaped quote.
            std::size_t end = source.find('\'', i + (source[i + 1] == '\\' ? 3 : 2));
            // Only a closing quote at most four places on counts as a character literal; otherwise
            // just the one apostrophe is passed over.
            if (end != std::string::npos && end - i <= 4) i = end;
            continue;
        }
        if (source[i] != '"') continue;
        std::string lit;
        std::size_t j = i + 1;
        for (; j < source.size() && source[j] != '"' && source[j] != '\n'; ++j) {
            // An escape drops its backslash and takes the next character as it is, so an escaped
            // quote does not end the literal.
            if (source[j] == '\\' && j + 1 < source.size()) ++j;
            lit += source[j];
        }
        // Leaves i on the closing quote; the loop's step then moves past it, so the quote cannot
        // open another literal.
        i = j;
        // A name such as "%s_angle%d.png" is no file until it has been formatted, so it cannot be
        // looked up.
        if (lit.find('%') != std::string::npos) continue;
        for (const char* ext : {".png", ".plist", ".fnt", ".mp3"}) {
            if (lit.ends_with(ext)) found.push_back(lit);
        }
    }
    return found;
}

// One source with a case for each skip: a name in a comment, a format string and a quote as a
// character literal. The literal after that quote must still be found, which shows that the
// scanner did not lose its place.
TEST(AssetCatalogTest, LiteralScannerFindsAssetNames) {
    auto found =
        assetLiterals("auto a = \"key-white.png\"; // \"commented.png\"\n"
                      "play(\"sounds/Click.mp3\"); fmt(\"%s_angle%d.png\"); char q = '\"'; \"x.png\";");
    EXPECT_EQ(found, (std::vector<std::string>{"key-white.png", "sounds/Click.mp3", "x.png"}));
}

TEST(AssetCatalogTest, EveryAssetNameInTheGameSourcesIsInTheCatalogue) {
    std::vector<fs::path> sources;
    if (fs::is_directory(kGameSources)) {
        for (const auto& e : fs::recursive_directory_iterator(kGameSources)) {
            if (e.is_regular_file() && e.path().extension() == ".cpp") sources.push_back(e.path());
        }
    }
    if (sources.empty()) GTEST_SKIP() << "no game sources yet";
    for (const fs::path& path : sources) {
        // The catalogue's own source would be checked against itself, which proves nothing.
        if (path.filename() == "AssetCatalog.cpp") continue;
        for (const std::string& name : assetLiterals(readText(path))) {
            EXPECT_TRUE(game::isKnownAssetName(name)) << path.lexically_relative(kGameSources) << " uses \""
                                                      << name << "\", which the art does not have";
        }
    }
}

TEST(AssetCatalogTest, CatalogueKnowsItsOwnNamesAndNothingElse) {
    EXPECT_TRUE(game::isKnownAssetName("key-white.png"));
    EXPECT_TRUE(game::isKnownAssetName("orange_angle8.png"));
    EXPECT_TRUE(game::isKnownAssetName("/watermark.png"));
    EXPECT_TRUE(game::isKnownAssetName("data/animals/icon.png"));
    EXPECT_TRUE(game::isKnownAssetName("bmfonts/font-56.png"));
    // The neighbour of orange_angle8.png above: the numbered names must stop at 8, not match by
    // pattern alone.
    EXPECT_FALSE(game::isKnownAssetName("orange_angle9.png"));
    EXPECT_FALSE(game::isKnownAssetName("data/stats/watermark.png"));
    EXPECT_FALSE(game::isKnownAssetName("key-blue.png"));
}

TEST(AssetCatalog, WhatTheSplashLoadsIsListedArtAndFontPages) {
    // The string_view makes std::find compare the characters; comparing two const char* values
    // would compare addresses.
    const auto listed = [](std::span<const char* const> names, std::string_view name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    for (const char* name : game::splashTextures())
        EXPECT_TRUE(listed(game::textureFiles(), name) || listed(game::fontPageFiles(), name)) << name;
    for (const bool hd : {false, true}) {
        // An empty list would pass the loop below without checking a single page.
        EXPECT_FALSE(game::splashFontPages(hd).empty()) << hd;
        for (const char* page : game::splashFontPages(hd)) {
            EXPECT_TRUE(listed(game::fontPageFiles(), page)) << page;
            // A profile's own pages are neither the other profile's nor loaded for both.
            EXPECT_FALSE(listed(game::splashFontPages(!hd), page)) << page;
            EXPECT_FALSE(listed(game::splashTextures(), page)) << page;
        }
    }
    // The extension is added only when it is missing, so both spellings lead to the same file.
    EXPECT_EQ(game::sheetFile("game"), "game.plist");
    EXPECT_EQ(game::sheetFile("game.plist"), "game.plist");
}

} // namespace
