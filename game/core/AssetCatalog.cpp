/*
 * Holds the asset names as fixed tables and derives from them the lists that need composing: sheet
 * file names, category picture paths and connector frames. The plain accessors return views of the
 * constant tables, while sheetFrames() builds its list once and artFiles() builds a new one on
 * each call. isKnownAssetName() searches the same tables and lists, so a name added to a table is
 * known there without further change. Nothing here opens a file or checks that one exists.
 */
#include "game/core/AssetCatalog.h"

#include "game/core/VGame.h"

#include <algorithm>
#include <array>

namespace game {

namespace {

// Base names without an extension; ".plist" and ".png" are appended where a file name is needed,
// so an entry with its own extension would end up with two.
constexpr std::array kSheets = {"splash-screen", "home", "game", "common", "consent"};

// Pictures outside sheets and category folders. artFiles() copies this table, so font pages stay
// out of it and have kFontPages instead.
constexpr std::array kTextures = {"tut1.png", "tut2.png", "dialog.png",     "menu-shadow-tile.png",
                                  "back.png", "menu.png", "extra_time.png", "times_up.png"};

// What the splash loads while it shows, in load order; then the pages of the fonts only one screen
// profile uses (HD or not): the puzzle's key letters and the profile's own size slot.
constexpr std::array kSplashTextures = {"tut1.png", "tut2.png", "dialog.png",          "menu-shadow-tile.png",
                                        "back.png", "menu.png", "bmfonts/font-48.png", "bmfonts/font-96.png"};
// Added to the font-48 and font-96 pages in kSplashTextures, these give an HD run the pages 48,
// 96, 56 and 192; other runs get 28 and 24 in place of the last two.
constexpr std::array kHdFontPages = {"bmfonts/font-56.png", "bmfonts/font-192.png"};
constexpr std::array kSdFontPages = {"bmfonts/font-28.png", "bmfonts/font-24.png"};

constexpr int kConnectorDirections = 8;

// Plain pointers keep the table below a compile-time constant; buildFrames() copies them into the
// string-owning SheetFrameEntry.
struct FixedFrame {
    const char* sheet;
    const char* frame;
};

// Each sheet named here must also stand in kSheets, or its files would be missing from artFiles().
// Connector pieces are not listed, because buildFrames() generates them.
constexpr std::array kFixedFrames = {
    // splash scene: the maker's logo and the brain with its two turning gears
    FixedFrame{"splash-screen", "brisklark.png"},
    FixedFrame{"splash-screen", "brain.png"},
    FixedFrame{"splash-screen", "big-gear.png"},
    FixedFrame{"splash-screen", "small-gear.png"},
    // category board: tiles and progress badges
    FixedFrame{"home", "round-rect-white.png"},
    FixedFrame{"home", "circle_blue.png"},
    FixedFrame{"home", "circle_completed.png"},
    // play scene, stage selection and the puzzle dialogs
    FixedFrame{"game", "key-white.png"},
    FixedFrame{"game", "key-green.png"},
    FixedFrame{"game", "count_down.png"},
    FixedFrame{"game", "selected-word-bg-white.png"},
    FixedFrame{"game", "word-bg-white.png"},
    FixedFrame{"game", "hand.png"},
    FixedFrame{"game", "watch_video.png"},
    FixedFrame{"game", "no_thanks.png"},
    // shared by several scenes: top bar, dialogs, statistics rings, tutorials, side menu
    FixedFrame{"common", "logo.png"},
    FixedFrame{"common", "close-menu-tile-0.png"},
    FixedFrame{"common", "close-menu-tile-1.png"},
    FixedFrame{"common", "close-menu-tile-2.png"},
    FixedFrame{"common", "dialog-close.png"},
    FixedFrame{"common", "button-white.png"},
    FixedFrame{"common", "white-circle.png"},
    FixedFrame{"common", "tut_arrow.png"},
    FixedFrame{"common", "menu_pressed.png"},
    FixedFrame{"common", "menu-home.png"},
    FixedFrame{"common", "menu_invite.png"},
    FixedFrame{"common", "menu-fb.png"},
    FixedFrame{"common", "menu-connect.png"},
    FixedFrame{"common", "moreapp-menu.png"},
    FixedFrame{"common", "menu-rate-app.png"},
    FixedFrame{"common", "menu-share.png"},
    FixedFrame{"common", "menu-achievements.png"},
    FixedFrame{"common", "menu_video_e.png"},
    FixedFrame{"common", "menu_video_d.png"},
    FixedFrame{"common", "menu-sound-enable.png"},
    FixedFrame{"common", "menu-sound-disable.png"},
    FixedFrame{"common", "data-settings.png"},
    // terms and consent pages, data settings dialog
    FixedFrame{"consent", "decline.png"},
    FixedFrame{"consent", "rounded_accept.png"},
    FixedFrame{"consent", "my_data.png"},
    FixedFrame{"consent", "change_consent.png"},
};

// Each name is used unchanged as a folder under data/, and artFiles() expects every picture of
// kCategoryImages in it, so one new entry here adds four files.
constexpr std::array kCategories = {"animals", "countries", "movies", "songs",   "sports", "brands",
                                    "science", "character", "social", "e80s",    "n90s",   "food",
                                    "fruits",  "colors",    "music",  "jobs",    "cities", "body",
                                    "weather", "space",     "ocean",  "vehicles"};
// Kept apart from kCategories because artFiles() lists a single picture for each of these folders.
constexpr std::array kActionTiles = {"stats", "moreapps"};
// The icon must stay first: artFiles() takes entry 0 as the one picture of an action tile.
constexpr std::array kCategoryImages = {"icon.png", "watermark.png", "stat_sel.png", "stat_unsel.png"};
constexpr std::array kEmoji = {"emojis/1f600.png"};

constexpr std::array kFonts = {"bmfonts/font-24.fnt", "bmfonts/font-28.fnt", "bmfonts/font-48.fnt",
                               "bmfonts/font-56.fnt", "bmfonts/font-96.fnt", "bmfonts/font-192.fnt"};
constexpr std::array kFontPages = {"bmfonts/font-24.png", "bmfonts/font-28.png", "bmfonts/font-48.png",
                                   "bmfonts/font-56.png", "bmfonts/font-96.png", "bmfonts/font-192.png"};
constexpr std::array kSounds = {
    "sounds/Click.mp3",           "sounds/PageTransition.mp3",  "sounds/Popup_Appear.mp3",
    "sounds/Popup_Disappear.mp3", "sounds/SideBar_Close.mp3",   "sounds/SideBar_Open.mp3",
    "sounds/StartPuzzle.mp3",     "sounds/PuzzleComplete.mp3",  "sounds/NewGuess.mp3",
    "sounds/GuessTick.mp3",       "sounds/Guess_Wrong.mp3",     "sounds/Guess_Correct_1.mp3",
    "sounds/Guess_Correct_2.mp3", "sounds/Guess_Correct_3.mp3", "sounds/Guess_Correct_4.mp3",
    "sounds/Guess_Correct_5.mp3", "sounds/Guess_Correct_6.mp3", "sounds/Guess_Correct_7.mp3",
    "sounds/Guess_Correct_8.mp3", "sounds/Guess_Correct_9.mp3"};
constexpr std::array kTrueType = {"fonts/Roboto-Bold.ttf"};
constexpr std::array kWritable = {"message.png"};

// Comparing with a string_view makes std::find match the characters; two const char pointers would
// be compared by address.
template <std::size_t N> bool contains(const std::array<const char*, N>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::vector<SheetFrameEntry> buildFrames() {
    std::vector<SheetFrameEntry> frames;
    for (const FixedFrame& f : kFixedFrames)
        frames.push_back({f.sheet, f.frame});
    // The connector pieces of a trace: "<colour>_angle<direction>.png", directions 1 to 8.
    for (const std::string& colour : VGame::CONNECTOR_COLORS) {
        // Directions count from 1, so each colour c adds eight frames, c_angle1.png to
        // c_angle8.png, all in the "game" sheet.
        for (int d = 1; d <= kConnectorDirections; ++d) {
            frames.push_back({"game", colour + "_angle" + std::to_string(d) + ".png"});
        }
    }
    return frames;
}

} // namespace

std::span<const char* const> spriteSheets() {
    return kSheets;
}

std::string sheetPicture(std::string_view sheet) {
    constexpr std::string_view PLIST = ".plist";
    // Only a ".plist" ending is cut off; any other name is taken as a base name and gets ".png"
    // appended as it stands.
    if (sheet.ends_with(PLIST)) sheet.remove_suffix(PLIST.size());
    return std::string(sheet) + ".png";
}

std::string sheetFile(std::string_view sheet) {
    constexpr std::string_view PLIST = ".plist";
    if (sheet.ends_with(PLIST)) return std::string(sheet);
    return std::string(sheet) + std::string(PLIST);
}

std::span<const char* const> splashTextures() {
    return kSplashTextures;
}

std::span<const char* const> splashFontPages(bool hd) {
    if (hd) return kHdFontPages;
    return kSdFontPages;
}

std::span<const SheetFrameEntry> sheetFrames() {
    // Built on the first call and never changed afterwards, so the spans handed out stay valid.
    static const std::vector<SheetFrameEntry> frames = buildFrames();
    return frames;
}

std::span<const char* const> textureFiles() {
    return kTextures;
}
std::span<const char* const> categoryNamespaces() {
    return kCategories;
}
std::span<const char* const> actionTileNamespaces() {
    return kActionTiles;
}
std::span<const char* const> categoryImageNames() {
    return kCategoryImages;
}

// With the present tables this gives 109 names: 10 sheet files, 8 textures, 22 categories with 4
// pictures each (88), 2 action icons and 1 emoji. Fonts, sounds and writable files are left out,
// as they do not belong to a resolution directory.
std::vector<std::string> artFiles() {
    std::vector<std::string> files;
    for (const char* sheet : kSheets) {
        files.push_back(std::string(sheet) + ".plist");
        files.push_back(std::string(sheet) + ".png");
    }
    files.insert(files.end(), kTextures.begin(), kTextures.end());
    for (const char* ns : kCategories) {
        for (const char* image : kCategoryImages)
            files.push_back("data/" + std::string(ns) + "/" + image);
    }
    // Entry 0 of the image table is the icon, so "stats" gives "data/stats/icon.png" and no
    // watermark or statistics pictures.
    for (const char* ns : kActionTiles)
        files.push_back("data/" + std::string(ns) + "/" + kCategoryImages[0]);
    files.insert(files.end(), kEmoji.begin(), kEmoji.end());
    return files;
}

// Judges by the path prefix alone, without looking the file up: "data/animals/icon.png" gives
// true, "dialog.png" false. A new folder of pictures scaled in code needs its prefix added here.
bool isScaledByCode(std::string_view artFile) {
    return artFile.starts_with("data/") || artFile.starts_with("emojis/");
}

std::span<const char* const> fontFiles() {
    return kFonts;
}
std::span<const char* const> fontPageFiles() {
    return kFontPages;
}
std::span<const char* const> soundFiles() {
    return kSounds;
}
std::span<const char* const> trueTypeFiles() {
    return kTrueType;
}
// These names count for isKnownAssetName() but never appear in artFiles(), since the game produces
// the files itself.
std::span<const char* const> writableFiles() {
    return kWritable;
}

// Runs the searches of constant tables first and leaves the one that builds the whole art list for
// last. Matching is exact and case-sensitive, and an empty name matches nothing.
bool isKnownAssetName(std::string_view name) {
    if (contains(kTextures, name) || contains(kEmoji, name) || contains(kFonts, name) ||
        contains(kFontPages, name) || contains(kSounds, name) || contains(kTrueType, name) ||
        contains(kWritable, name)) {
        return true;
    }
    // Only the full file names match; a bare base name such as "game" is not known.
    for (const char* sheet : kSheets) {
        if (name == std::string(sheet) + ".plist" || name == std::string(sheet) + ".png") return true;
    }
    // The frame name is compared without its sheet, which relies on frame names being unique
    // across sheets.
    for (const SheetFrameEntry& f : sheetFrames()) {
        if (name == f.frame) return true;
    }
    // Category pictures: "data/<namespace>/icon.png", or the suffix the code appends ("/icon.png").
    for (const char* image : kCategoryImages) {
        // The leading slash is required: "/icon.png" is known, "icon.png" alone is not.
        if (name == std::string("/") + image) return true;
    }
    // Sheets, textures and emoji have been tried above, so what this adds is the full paths below
    // data/. The list is rebuilt on each call that gets this far.
    for (const std::string& file : artFiles()) {
        if (name == file) return true;
    }
    return false;
}

} // namespace game
