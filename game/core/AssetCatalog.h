#pragma once
// The one list of every asset file and sprite-sheet frame the game uses. Art files are named relative
// to a resolution directory ("w800" or "w1600"); fonts, sounds and the TrueType font live at the asset
// root. The asset tests check the generated art against this list, and the game's sources against it,
// so code cannot ask for a picture the art does not have.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct SheetFrameEntry {
    std::string sheet; // base name: "game" means "game.plist" with "game.png"
    std::string frame; // frame name inside the sheet, e.g. "key-white.png"
};

// Sprite sheets by base name, in the order the splash scene loads them (the splash sheet first).
std::span<const char* const> spriteSheets();
// The picture a sheet draws from: "game" or "game.plist" -> "game.png".
std::string sheetPicture(std::string_view sheet);
// The sheet's property list: "game" or "game.plist" -> "game.plist".
std::string sheetFile(std::string_view sheet);
// Single pictures the splash loads while it shows, in load order; then splashFontPages, the pages of
// the bitmap fonts only the screen profile it runs with uses (HD or not), so the other's are never read
// (the browser does not even download them).
std::span<const char* const> splashTextures();
std::span<const char* const> splashFontPages(bool hd);
// Every frame the scenes and dialogs show, with its sheet; a frame name is unique across sheets.
std::span<const SheetFrameEntry> sheetFrames();
// Pictures loaded by file name from the resolution directories.
std::span<const char* const> textureFiles();

// Playable category namespaces that ship pictures (folder data/<namespace>/).
std::span<const char* const> categoryNamespaces();
// Board tiles that are actions, not categories; they ship only an icon.
std::span<const char* const> actionTileNamespaces();
// The pictures of a category folder; an action tile has only the first ("icon.png").
std::span<const char* const> categoryImageNames();

// Every file under a resolution directory: sheets (PNG and plist), textures, category pictures, emoji.
std::vector<std::string> artFiles();
// True for art the code scales by the content scale factor itself (category pictures, emoji): these
// have the same pixel size in both resolution directories. All other art is twice as large in w1600.
bool isScaledByCode(std::string_view artFile);

// Root files: bitmap fonts (.fnt) with their page images, sounds, the TrueType font.
std::span<const char* const> fontFiles();
std::span<const char* const> fontPageFiles();
std::span<const char* const> soundFiles();
std::span<const char* const> trueTypeFiles();
// Files the game writes into its writable directory and reads back (not assets).
std::span<const char* const> writableFiles();

// True when a file or frame name, as written in the game's code, is one of the above. The category
// picture suffixes ("/icon.png" ...) count, since the code builds those paths by concatenation.
bool isKnownAssetName(std::string_view name);

} // namespace game
