#include "engine/backends/headless/HeadlessAudio.h"

#include "engine/base/FileUtils.h"

namespace engine {

namespace {
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// "/…/assets/w800/sounds/Click.mp3" -> "sounds/Click.mp3": the name the game asked for, relative to the
// asset tree and without the resolution directory. Paths from elsewhere (or without a lookup) stay as
// they are.
std::string assetRelativeName(const FileUtils* lookup, const std::string& fullPath) {
    if (!lookup) return fullPath;
    const FileUtils& files = *lookup;
    for (std::string root : files.getSearchPaths()) {
        if (root.empty()) continue;
        if (root.back() != '/') root += '/';
        if (!startsWith(fullPath, root)) continue;
        std::string relative = fullPath.substr(root.size());
        for (std::string resolution : files.getSearchResolutionsOrder()) {
            if (resolution.empty()) continue;
            if (resolution.back() != '/') resolution += '/';
            if (startsWith(relative, resolution)) return relative.substr(resolution.size());
        }
        return relative;
    }
    return fullPath;
}
} // namespace

bool HeadlessAudio::preload(const std::string& fullPath) {
    preloaded_.push_back(assetRelativeName(files_, fullPath));
    return true;
}

unsigned HeadlessAudio::play(const std::string& fullPath, bool, float) {
    played_.push_back(assetRelativeName(files_, fullPath));
    return nextId_++;
}

} // namespace engine
