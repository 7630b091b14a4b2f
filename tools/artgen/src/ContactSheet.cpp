/*
 * Collects pictures from sprite sheets and single PNG files into one list, lays them out in rows
 * on a wide canvas and writes that canvas as a PNG. Below the rows it assembles cells from two
 * tinted keys and a connector piece, found by frame name among the pictures just loaded. A sheet
 * or picture that cannot be read ends the run with false before anything is written, while a
 * missing key or connector frame only leaves its cells blank.
 */
#include "ContactSheet.h"

#include "Image.h"
#include "PngFile.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <map>

namespace artgen {

namespace {

constexpr Rgba kBackground{32, 19, 47, 255};

struct Frame {
    std::string name;
    Image image;
};

// Reads and writes without bounds checks, so the rectangle must lie inside src.
Image crop(const Image& src, int x, int y, int w, int h) {
    Image out(w, h);
    for (int yy = 0; yy < h; ++yy) {
        for (int xx = 0; xx < w; ++xx)
            out.setPixel(xx, yy, src.pixel(x + xx, y + yy));
    }
    return out;
}

// Multiplies each channel by the colour, so white takes the colour exactly, black stays black and
// alpha is kept: a grey of 128 under a red of 236 gives 118.
Image tinted(const Image& src, Rgba c) {
    Image out = src;
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            Rgba p = out.pixel(x, y);
            out.setPixel(x, y,
                         {static_cast<uint8_t>(p.r * c.r / 255), static_cast<uint8_t>(p.g * c.g / 255),
                          static_cast<uint8_t>(p.b * c.b / 255), p.a});
        }
    }
    return out;
}

// Appends the sheet's frames to the list. When the plist does not parse or its texture cannot be
// read, it returns false before adding any.
bool readSheet(const std::string& plistPath, std::vector<Frame>& frames) {
    pugi::xml_document doc;
    if (!doc.load_file(plistPath.c_str())) {
        std::fprintf(stderr, "artgen: cannot parse %s\n", plistPath.c_str());
        return false;
    }
    // The texture name is taken relative to the plist, so the slash is kept: a/b.plist gives a/.
    // Without a slash, npos + 1 wraps to 0 and the directory stays empty.
    std::string dir = plistPath.substr(0, plistPath.find_last_of('/') + 1);
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node framesDict, meta;
    // A plist dict stores a key and its value as neighbouring siblings, so the value is the next
    // dict element after the key.
    for (pugi::xml_node k = root.child("key"); k; k = k.next_sibling("key")) {
        std::string key = k.text().get();
        if (key == "frames") framesDict = k.next_sibling("dict");
        if (key == "metadata") meta = k.next_sibling("dict");
    }
    std::string texture;
    for (pugi::xml_node k = meta.child("key"); k; k = k.next_sibling("key")) {
        if (std::string(k.text().get()) == "textureFileName") texture = k.next_sibling("string").text().get();
    }
    Image sheet;
    if (!readPng(dir + texture, sheet)) return false;
    for (pugi::xml_node k = framesDict.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node d = k.next_sibling("dict");
        std::string rect = d.child("string").text().get();
        int x = 0, y = 0, w = 0, h = 0;
        // The text has the form {{12,40},{64,64}} for x, y, width and height; a frame whose first
        // string reads otherwise is skipped.
        if (std::sscanf(rect.c_str(), "{{%d,%d},{%d,%d}}", &x, &y, &w, &h) != 4) continue;
        frames.push_back({k.text().get(), crop(sheet, x, y, w, h)});
    }
    return true;
}

// Draws img centred at (cx, cy) given in y-up coordinates of a canvas of height canvasH.
void drawCentred(Image& canvas, const Image& img, float cx, float cyUp) {
    // Rows count from the top, so the height is flipped: in a 480-pixel cell a y of 400 lands on
    // row 80.
    float cy = static_cast<float>(canvas.height()) - cyUp;
    canvas.drawOver(img, static_cast<int>(cx - img.width() / 2.0f),
                    static_cast<int>(cy - img.height() / 2.0f));
}

} // namespace

bool ContactSheet::write(const std::vector<std::string>& sheets, const std::vector<std::string>& pictures,
                         const std::string& outPath) {
    std::vector<Frame> frames;
    for (const std::string& s : sheets) {
        if (!readSheet(s, frames)) return false;
    }
    for (const std::string& p : pictures) {
        Frame f{p, {}};
        if (!readPng(p, f.image)) return false;
        frames.push_back(std::move(f));
    }
    // Holds pointers into frames, which must not grow from here on. When names repeat, the later
    // frame wins.
    std::map<std::string, const Image*> byName;
    for (const Frame& f : frames)
        byName[f.name] = &f.image;

    // Shelf layout of all frames, 1600 pixels wide.
    const int width = 1600, pad = 12;
    std::vector<std::pair<int, int>> pos;
    int x = pad, y = pad, shelf = 0;
    for (const Frame& f : frames) {
        // The cap of 1576 lets an oversized picture pass the test below at the start of a shelf;
        // drawOver clips what sticks out on the right.
        int w = std::min(f.image.width(), width - 2 * pad);
        if (x + w + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        pos.emplace_back(x, y);
        x += w + pad;
        shelf = std::max(shelf, f.image.height());
    }
    const int framesBottom = y + shelf + pad;
    const int demo = 480; // one connector demonstration cell
    Image canvas(width, framesBottom + 3 * (demo + 8), kBackground);
    for (std::size_t i = 0; i < frames.size(); ++i)
        canvas.drawOver(frames[i].image, pos[i].first, pos[i].second);

    // Keys 160 points apart with the connector piece at the play scene's offset from key A.
    struct Dir {
        int dx, dy;
        float px, py;
    };
    // dx and dy are the step from key A to key B in keys, y up; px and py are the connector's
    // centre relative to key A in pixels. The order matters, because entry d belongs to the frame
    // ending in _angle(d + 1).
    const Dir dirs[8] = {{1, 0, 80, -12},  {-1, 0, -80, -12},  {0, 1, 0, 70},  {0, -1, 0, -90},
                         {-1, 1, -74, 67}, {-1, -1, -76, -86}, {1, 1, 76, 66}, {1, -1, 76, -86}};
    const char* colours[5] = {"purple", "green", "red", "blue", "orange"};
    const Rgba rgb[5] = {{142, 42, 255, 255},
                         {124, 182, 24, 255},
                         {236, 48, 48, 255},
                         {27, 112, 226, 255},
                         {255, 126, 0, 255}};
    auto key = byName.find("key-white.png");
    if (key != byName.end()) {
        for (int d = 0; d < 8; ++d) {
            // Five colours cycle over eight directions: d = 6 takes index 1 and looks for
            // green_angle7.png.
            int ci = d % 5;
            std::string name = std::string(colours[ci]) + "_angle" + std::to_string(d + 1) + ".png";
            auto piece = byName.find(name);
            if (piece == byName.end()) continue;
            // A 3 x 3 patch of the board; key A in the middle, key B its neighbour in direction d.
            Image cell(demo, demo, kBackground);
            for (int r = 0; r < 3; ++r) {
                for (int c = 0; c < 3; ++c)
                    drawCentred(cell, *key->second, 80.0f + 160 * c, 80.0f + 160 * r);
            }
            Image k = tinted(*key->second, rgb[ci]);
            // The grid's key centres are at 80, 240 and 400, so this is the middle one and the
            // tinted keys land exactly on plain ones.
            const float ax = 240, ay = 240;
            drawCentred(cell, k, ax, ay);
            drawCentred(cell, k, ax + dirs[d].dx * 160.0f, ay + dirs[d].dy * 160.0f);
            // Drawn last so that the connector lies over both keys.
            drawCentred(cell, *piece->second, ax + dirs[d].px, ay + dirs[d].py);
            // Three cells to a row: d = 4 goes to column 1, row 1, with x = 12 + 488 = 500.
            canvas.copyFrom(cell, pad + (d % 3) * (demo + 8), framesBottom + (d / 3) * (demo + 8));
        }
    }
    return writePng(outPath, canvas);
}

} // namespace artgen
