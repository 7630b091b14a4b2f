#pragma once
// Sprite-sheet frames by name, read from XML property lists:
//   <plist><dict><key>frames</key><dict>
//     <key>name.png</key><dict><key>frame</key><string>{{x,y},{w,h}}</string></dict> ...
//   </dict><key>metadata</key><dict><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>
// Rectangles are in pixels of the sheet's PNG, which sits next to the .plist.
#include "engine/base/RefPtr.h"
#include "engine/scene/SceneContext.h"
#include "engine/scene/SpriteFrame.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A parsed sheet: frame name -> rectangle (pixels), and the texture file named by the metadata.
// Formats 0 (x, y, width, height), 1, 2 ("frame", "rotated") and 3 ("textureRect", "textureRotated").
// A rotated frame is stored in the image turned 90 degrees clockwise: its rectangle gives the frame's
// upright size, and the region in the image is height x width. The cache turns such frames upright.
struct SpriteSheetDescription {
    std::string textureFileName;
    std::vector<std::pair<std::string, Rect>> frames;
    std::vector<bool> rotated; // per frame, in the same order
};

// Parses a property-list text; false (and one log line) when it is not a valid sheet.
bool parseSpriteSheet(std::string_view plistText, SpriteSheetDescription& out);

class SpriteFrameCache {
public:
    // The engine whose file lookup finds the sheets and whose texture cache holds their images (the
    // engine sets it; not owned). Without one no sheet loads.
    void setContext(SceneContext* context) { context_ = context; }
    // Loads "x.plist" and its texture; frames already known keep their first definition. False on failure.
    bool addSpriteFramesWithFile(const std::string& plistPath);
    bool isSpriteFramesWithFileLoaded(const std::string& plistPath) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // Null when unknown (callers log).
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeAll();
    // Forgets the frames a sheet added and takes its image out of the texture cache, so its memory goes
    // once no sprite shows it (for a screen's own sheet when the screen leaves). Frames of the same name
    // that another sheet defined first stay. False when the sheet was not loaded.
    bool removeSpriteFramesFromFile(const std::string& plistPath);

private:
    struct LoadedSheet {
        std::string plistPath;
        std::string texturePath;        // its key in the texture cache
        std::vector<std::string> names; // the frames it added
    };
    std::map<std::string, RefPtr<SpriteFrame>, std::less<>> frames_;
    std::vector<LoadedSheet> loadedFiles_;
    SceneContext* context_ = nullptr;
};

} // namespace engine
