/*
 * Finds a place for each frame on one sheet and writes the sheet with its plist. layout has to run
 * first and looks only at the standard sizes; write then multiplies the positions by a factor, so
 * one layout serves both resolutions. Positions are held by index, so both calls need the frames
 * in the same order.
 */
#include "SheetPacker.h"

#include "PngFile.h"

#include <stb_rect_pack.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace artgen {

namespace {

// Tests one sheet size and fills out only when all frames fit.
bool tryPack(const std::vector<SheetFrame>& frames, int width, int height, SheetLayout& out) {
    const int g = SheetPacker::kGutter;
    // One node per column, the number with which stb_rect_pack can place at full precision.
    std::vector<stbrp_node> nodes(static_cast<std::size_t>(width));
    std::vector<stbrp_rect> rects(frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        rects[i].id = static_cast<int>(i);
        // Each rectangle carries a gutter on its right and bottom, and the target is one gutter
        // smaller than the sheet. Shifting the results by g afterwards leaves at least g free
        // pixels between frames and along all four borders.
        rects[i].w = frames[i].standard.width() + g;
        rects[i].h = frames[i].standard.height() + g;
    }
    stbrp_context ctx;
    stbrp_init_target(&ctx, width - g, height - g, nodes.data(), static_cast<int>(nodes.size()));
    stbrp_setup_heuristic(&ctx, STBRP_HEURISTIC_Skyline_BL_sortHeight);
    if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) return false;
    out.width = width;
    out.height = height;
    out.x.assign(frames.size(), 0);
    out.y.assign(frames.size(), 0);
    for (const stbrp_rect& r : rects) {
        out.x[static_cast<std::size_t>(r.id)] = r.x + g;
        out.y[static_cast<std::size_t>(r.id)] = r.y + g;
    }
    return true;
}

} // namespace

bool SheetPacker::layout(const std::vector<SheetFrame>& frames, SheetLayout& out) {
    bool found = false;
    long bestArea = 0;
    int bestSide = 0;
    for (int width = 64; width <= 4096; width *= 2) {
        // Find the smallest height (a multiple of 4) that fits at this width.
        int lo = 4, hi = 4096;
        SheetLayout fit;
        // A width that fails at full height is dropped, as the search needs an upper end that
        // fits.
        if (!tryPack(frames, width, hi, fit)) continue;
        // Binary search in which hi is always a height that fitted. The middle is rounded down to
        // a multiple of 4: 4 and 4096 give 2050, then 2048. It stays below hi, so the range
        // shrinks at each step.
        while (lo < hi) {
            int mid = (lo + hi) / 2 / 4 * 4;
            if (mid < lo) mid = lo;
            SheetLayout probe;
            if (tryPack(frames, width, mid, probe)) {
                hi = mid;
            } else {
                lo = mid + 4;
            }
        }
        // The probes were thrown away, so the final height is packed again to get its positions.
        tryPack(frames, width, hi, fit);
        // Prefer the squarest sheet (the longest side decides), then the smallest area.
        long area = static_cast<long>(width) * hi;
        // For example, 256 x 512 and 512 x 300 tie at side 512, and the first wins with 131072
        // pixels against 153600.
        int side = std::max(width, hi);
        if (!found || side < bestSide || (side == bestSide && area < bestArea)) {
            found = true;
            bestArea = area;
            bestSide = side;
            out = fit;
        }
    }
    if (!found) std::fprintf(stderr, "artgen: frames do not fit into a 4096 x 4096 sheet\n");
    return found;
}

bool SheetPacker::write(const std::vector<SheetFrame>& frames, const SheetLayout& layout, int factor,
                        const std::string& dir, const std::string& name, PngRows rows) {
    Image sheet(layout.width * factor, layout.height * factor);
    std::string plist = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
                        "  <key>frames</key><dict>\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Image& img = factor == 1 ? frames[i].standard : frames[i].doubled;
        // Positions come from the standard sizes, so at factor 2 a 50 x 30 frame needs a doubled
        // picture of exactly 100 x 60; a larger one could run into its neighbour.
        if (img.width() != frames[i].standard.width() * factor ||
            img.height() != frames[i].standard.height() * factor) {
            std::fprintf(stderr, "artgen: frame %s is %dx%d at x%d, expected %dx%d\n", frames[i].name.c_str(),
                         img.width(), img.height(), factor, frames[i].standard.width() * factor,
                         frames[i].standard.height() * factor);
            return false;
        }
        int x = layout.x[i] * factor, y = layout.y[i] * factor;
        // Copying instead of blending carries alpha and colour over unchanged.
        sheet.copyFrom(img, x, y);
        plist += "    <key>" + frames[i].name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
                 "," + std::to_string(y) + "},{" + std::to_string(img.width()) + "," +
                 std::to_string(img.height()) + "}}</string></dict>\n";
    }
    plist += "  </dict>\n  <key>metadata</key><dict><key>textureFileName</key><string>" + name +
             ".png</string><key>size</key><string>{" + std::to_string(sheet.width()) + "," +
             std::to_string(sheet.height()) + "}</string></dict>\n</dict></plist>\n";
    if (!writePng(dir + "/" + name + ".png", sheet, rows)) return false;
    std::ofstream out(dir + "/" + name + ".plist", std::ios::binary);
    out << plist;
    return static_cast<bool>(out);
}

} // namespace artgen
