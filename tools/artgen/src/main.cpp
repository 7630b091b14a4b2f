// artgen: the art tool of the game. Each command makes one kind of asset; generate.sh runs them all.
#include "CategoryArt.h"
#include "ContactSheet.h"
#include "EmojiRenderer.h"
#include "FontBaker.h"
#include "PngFile.h"
#include "SheetPacker.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace artgen;

namespace {

// Prints to standard error and returns 2, so a command can end with "return usage()". Work that
// was asked for correctly but failed returns 1, which lets a script tell the two apart.
int usage() {
    std::fputs(
        "usage:\n"
        "  artgen font TTF PIXELS OUTDIR BASENAME      bitmap font BASENAME.fnt + BASENAME.png\n"
        "  artgen sheet NAME DIR1X DIR2X OUT1X OUT2X [--unfiltered]\n"
        "                                               pack DIR1X/*.png (and their doubles) into NAME;\n"
        "                                               --unfiltered: rows that decode fast (a launch "
        "sheet)\n"
        "  artgen png IN OUT                            re-encode a PNG compactly\n"
        "  artgen compose OUT W H R,G,B ITEM...         a mock screen: PICTURE@x,y[*scale][~R,G,B]\n"
        "  artgen text FNT TEXT OUT                     a line set in a bitmap font, for review\n"
        "  artgen crop IN X Y W H OUT                   a part of a picture, for review\n"
        "  artgen emoji FONT HEX OUT                    one emoji at the font's size\n"
        "  artgen category FONT HEX R,G,B OUTDIR [icon] the category pictures (or only icon.png)\n"
        "  artgen contact OUT SHEET.plist... [-- PICTURE.png...]\n",
        stderr);
    return 2;
}

// Makes an opaque colour from three decimal numbers: "63,39,91" gives {63, 39, 91, 255}. With
// fewer than three numbers, as in "63,39", it returns false and leaves `out` as it was.
bool parseColour(const std::string& text, Rgba& out) {
    int r = 0, g = 0, b = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d", &r, &g, &b) != 3) return false;
    out = {static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b), 255};
    return true;
}

// Takes NAME DIR1X DIR2X OUT1X OUT2X and perhaps --unfiltered; main has already checked the count.
// File names are gathered from DIR1X alone, and each must also be readable in DIR2X, otherwise the
// command stops before anything is written.
int sheet(const std::vector<std::string>& a) {
    const std::string& name = a[0];
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(a[1])) {
        if (e.path().extension() == ".png") files.push_back(e.path().filename().string());
    }
    // Directory iteration has no defined order. Sorting hands the frames over in the same order on
    // every run, so the same pictures give the same layout.
    std::sort(files.begin(), files.end());
    std::vector<SheetFrame> frames;
    for (const std::string& f : files) {
        // The frame is named by its file name with the ".png" kept, so compose must ask for it
        // that way, as in SHEET.plist#button.png.
        SheetFrame fr{f, {}, {}};
        if (!readPng(a[1] + "/" + f, fr.standard) || !readPng(a[2] + "/" + f, fr.doubled)) return 1;
        frames.push_back(std::move(fr));
    }
    SheetLayout layout;
    // One layout, measured on the standard frames, serves both writes: a frame at 10,20 in the
    // factor 1 sheet lies at 20,40 in the factor 2 sheet. It fails when the frames do not fit the
    // largest sheet size.
    if (!SheetPacker::layout(frames, layout)) return 1;
    // main lets a sixth argument through only when it is --unfiltered, so the count alone decides
    // here.
    const PngRows rows = a.size() > 5 ? PngRows::Unfiltered : PngRows::Smallest;
    if (!SheetPacker::write(frames, layout, 1, a[3], name, rows) ||
        !SheetPacker::write(frames, layout, 2, a[4], name, rows)) {
        return 1;
    }
    std::printf("sheet %s: %zu frames, %dx%d\n", name.c_str(), frames.size(), layout.width, layout.height);
    return 0;
}

// Renders one emoji and derives the category's pictures from that single image. HEX is a code
// point in base 16, so "1F600" is read as 0x1F600.
int category(const std::vector<std::string>& a) {
    EmojiRenderer emoji(a[0]);
    Rgba colour;
    if (!emoji.valid() || !parseColour(a[2], colour)) return 1;
    Image e = emoji.render(static_cast<uint32_t>(std::strtoul(a[1].c_str(), nullptr, 16)));
    if (e.empty()) return 1;
    const std::string& dir = a[3];
    bool iconOnly = a.size() > 4 && a[4] == "icon";
    // The icon is written in both modes; the optional "icon" argument only stops the command
    // before the other three pictures.
    if (!writePng(dir + "/icon.png", CategoryArt::icon(e, colour))) return 1;
    if (iconOnly) return 0;
    // The && chain stops at the first picture that cannot be written, and the exit status then
    // reports the failure.
    bool ok = writePng(dir + "/watermark.png", CategoryArt::watermark(e, colour)) &&
              writePng(dir + "/stat_sel.png", CategoryArt::statSelected(e, colour)) &&
              writePng(dir + "/stat_unsel.png", CategoryArt::statUnselected(e));
    return ok ? 0 : 1;
}

// One frame of a sheet as a picture; empty when the sheet or frame is missing.
Image sheetFrame(const std::string& plistPath, const std::string& frame) {
    std::ifstream in(plistPath);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t k = text.find("<key>" + frame + "</key>");
    if (k == std::string::npos) return {};
    int x = 0, y = 0, w = 0, h = 0;
    std::size_t r = text.find("<string>{{", k);
    // Skipping 8 characters steps over "<string>" to the braces, so "{{2,2},{64,48}}" gives x 2, y
    // 2, w 64 and h 48. A match of fewer than four numbers counts as no frame.
    if (std::sscanf(text.c_str() + r + 8, "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4) return {};
    Image sheet;
    // The PNG is looked for beside the property list under the same base name; 6 is the length of
    // ".plist".
    if (!readPng(plistPath.substr(0, plistPath.size() - 6) + ".png", sheet)) return {};
    Image out(w, h);
    // The negative offsets bring the frame's top-left corner to 0,0 of an image exactly as large
    // as the frame, which cuts the rest of the sheet away.
    out.copyFrom(sheet, -x, -y);
    return out;
}

// compose OUT W H R,G,B ITEM... : a mock screen for review. ITEM is PICTURE@x,y[*scale][~R,G,B], where
// PICTURE is a PNG path or SHEET.plist#frame and (x, y) is the picture's centre, y up, as scenes place it.
int compose(const std::vector<std::string>& a) {
    Rgba bg;
    if (!parseColour(a[3], bg)) return 1;
    Image canvas(std::atoi(a[1].c_str()), std::atoi(a[2].c_str()), bg);
    // Items are drawn in the order given, so a later one lies over an earlier one. With no items
    // at all the plain background is written.
    for (std::size_t i = 4; i < a.size(); ++i) {
        const std::string& item = a[i];
        // The last '@' separates picture and place, so the path itself may contain one.
        std::size_t at = item.rfind('@');
        if (at == std::string::npos) return usage();
        std::string what = item.substr(0, at);
        float x = 0, y = 0, scale = 1;
        int r = 255, g = 255, b = 255;
        std::string place = item.substr(at + 1);
        std::sscanf(place.c_str(), "%f,%f", &x, &y);
        // Scale and tint are optional and each is found by its own mark. Without them the
        // defaults, 1 and 255,255,255, leave the picture as it is.
        if (auto st = place.find('*'); st != std::string::npos)
            scale = std::strtof(place.c_str() + st + 1, nullptr);
        if (auto t = place.find('~'); t != std::string::npos)
            std::sscanf(place.c_str() + t + 1, "%d,%d,%d", &r, &g, &b);
        Image img;
        if (auto hash = what.find('#'); hash != std::string::npos) {
            img = sheetFrame(what.substr(0, hash), what.substr(hash + 1));
        } else {
            readPng(what, img);
        }
        if (img.empty()) {
            std::fprintf(stderr, "artgen: no picture %s\n", what.c_str());
            return 1;
        }
        // Sizes are cut to whole pixels, so a side of 3 at scale 0.1 would become 0; max keeps it
        // at 1.
        if (scale != 1) {
            img = img.resized(std::max(1, static_cast<int>(img.width() * scale)),
                              std::max(1, static_cast<int>(img.height() * scale)));
        }
        // Tints by multiplying each channel and dividing by 255: a red of 200 under a tint of 128
        // becomes 100, and a tint of 255 changes nothing. Alpha is kept.
        for (int yy = 0; yy < img.height(); ++yy) {
            for (int xx = 0; xx < img.width(); ++xx) {
                Rgba p = img.pixel(xx, yy);
                img.setPixel(xx, yy,
                             {static_cast<uint8_t>(p.r * r / 255), static_cast<uint8_t>(p.g * g / 255),
                              static_cast<uint8_t>(p.b * b / 255), p.a});
            }
        }
        // Turns a centre with y up into a top-left corner with y down. On a canvas 1280 high, a
        // picture 100 high at y 1000 gets its top at 1280 - 1000 - 50 = 230.
        canvas.drawOver(img, static_cast<int>(x - img.width() / 2.0f),
                        static_cast<int>(canvas.height() - y - img.height() / 2.0f));
    }
    return writePng(a[0], canvas) ? 0 : 1;
}

// text FNT TEXT OUT : the text set in a baked bitmap font on the bar colour, to review the metrics.
int text(const std::vector<std::string>& a) {
    std::ifstream in(a[0]);
    // Keeps the folder with its '/', or an empty string when FNT has no folder, because the page
    // picture is named relative to the font file.
    std::string dir = a[0].substr(0, a[0].find_last_of('/') + 1);
    std::map<int, std::array<int, 7>> glyphs; // x y w h xoffset yoffset xadvance
    int lineHeight = 0, base = 0;
    std::string page;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("common ", 0) == 0)
            std::sscanf(line.c_str(), "common lineHeight=%d base=%d", &lineHeight, &base);
        if (line.rfind("page ", 0) == 0) {
            auto q = line.find('"');
            page = line.substr(q + 1, line.rfind('"') - q - 1);
        }
        std::array<int, 7> g{};
        int id = 0;
        // Only a line that yields the id and all seven numbers is stored as a glyph; the other
        // kinds of line fail the match and are passed over.
        if (std::sscanf(line.c_str(),
                        "char id=%d x=%d y=%d width=%d height=%d xoffset=%d yoffset=%d xadvance=%d", &id,
                        &g[0], &g[1], &g[2], &g[3], &g[4], &g[5], &g[6]) == 8) {
            glyphs[id] = g;
        }
    }
    Image sheet;
    if (!readPng(dir + page, sheet)) return 1;
    // The line is measured before it is drawn. A byte with no glyph gets a zeroed entry from the
    // map, so it adds no width and draws nothing. Reading bytes as unsigned keeps those above 127
    // from becoming negative ids.
    int width = 16;
    for (unsigned char c : a[1])
        width += glyphs[c][6];
    Image canvas(width + 16, lineHeight + 16, {63, 39, 91, 255});
    // Drawn before the glyphs so that they cover it. The 8 is the top margin, which the glyph
    // offsets below share.
    for (int x = 0; x < canvas.width(); ++x)
        canvas.setPixel(x, 8 + base, {236, 48, 48, 255}); // the base line
    int pen = 8;
    for (unsigned char c : a[1]) {
        const auto& g = glyphs[c];
        Image glyph(g[2], g[3]);
        glyph.copyFrom(sheet, -g[0], -g[1]);
        canvas.drawOver(glyph, pen + g[4], 8 + g[5]);
        // The pen moves by the advance and not by the glyph's width; the x offset shifts only the
        // drawing.
        pen += g[6];
    }
    return writePng(a[2], canvas) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // Holds the arguments after the command, so the sizes tested below do not count the command
    // itself. A known command with a wrong count falls through to the usage text.
    std::vector<std::string> a(argv + 2, argv + argc);
    if (cmd == "font" && a.size() == 4) {
        return FontBaker::bake(a[0], std::atoi(a[1].c_str()), FontBaker::defaultCharset(), a[2], a[3]) ? 0
                                                                                                       : 1;
    }
    if (cmd == "sheet" && (a.size() == 5 || (a.size() == 6 && a[5] == "--unfiltered"))) return sheet(a);
    if (cmd == "png" && a.size() == 2) {
        Image img;
        return readPng(a[0], img) && writePng(a[1], img) ? 0 : 1;
    }
    if (cmd == "text" && a.size() == 3) return text(a);
    if (cmd == "compose" && a.size() >= 4) return compose(a);
    if (cmd == "crop" && a.size() == 6) {
        Image img;
        if (!readPng(a[0], img)) return 1;
        int x = std::atoi(a[1].c_str()), y = std::atoi(a[2].c_str());
        Image part(std::atoi(a[3].c_str()), std::atoi(a[4].c_str()));
        // X and Y name the top-left corner of the part, with y down, unlike the places given to
        // compose.
        part.copyFrom(img, -x, -y);
        return writePng(a[5], part) ? 0 : 1;
    }
    if (cmd == "emoji" && a.size() == 3) {
        EmojiRenderer emoji(a[0]);
        Image e = emoji.render(static_cast<uint32_t>(std::strtoul(a[1].c_str(), nullptr, 16)));
        return !e.empty() && writePng(a[2], e) ? 0 : 1;
    }
    if (cmd == "category" && (a.size() == 4 || a.size() == 5)) return category(a);
    if (cmd == "contact" && a.size() >= 2) {
        // The first argument is the output. Those before "--" are sheets and those after it
        // pictures; the mark itself is not stored.
        std::vector<std::string> sheets, pictures;
        bool pics = false;
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "--") {
                pics = true;
                continue;
            }
            (pics ? pictures : sheets).push_back(a[i]);
        }
        return ContactSheet::write(sheets, pictures, a[0]) ? 0 : 1;
    }
    return usage();
}
