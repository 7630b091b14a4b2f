/*
 * Shows message boxes and hands web links to the desktop's browser. openURL lets through only what
 * isHttpUrl accepts, records it, then starts xdg-open as a child process unless launching is
 * turned off.
 */
#include "engine/backends/sdl/SdlPlatform.h"

#include "engine/base/Log.h"

#include <SDL.h>

#include <cctype>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace engine {

bool isHttpUrl(const std::string& url) {
    std::string lower;
    for (char c : url.substr(0, 8))
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::size_t hostStart = 0;
    if (lower.rfind("http://", 0) == 0)
        hostStart = 7;
    else if (lower.rfind("https://", 0) == 0)
        hostStart = 8;
    else
        return false;
    if (url.size() <= hostStart) return false;
    // Where char is signed, the cast keeps UTF-8 bytes above 0x7F from turning negative and being
    // refused as control characters.
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ') return false;
    return url[hostStart] != '/';
}

void SdlPlatform::messageBox(const std::string& message, const std::string& title) {
    if (onMessageBox) onMessageBox(message, title);
    GT_LOGI("platform", "message box \"%s\": %s", title.c_str(), message.c_str());
    if (window_)
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title.c_str(), message.c_str(), window_);
}

bool SdlPlatform::openURL(const std::string& url) {
    if (!isHttpUrl(url)) {
        GT_LOGW("platform", "not opening a link that is not a web address: %s", url.c_str());
        return false;
    }
    // Recorded before the launch, so a link stays in the list even when xdg-open cannot start.
    opened_.push_back(url);
    if (!launchBrowser_) {
        GT_LOGI("platform", "open link %s", url.c_str());
        return true;
    }
    // xdg-open receives the address as one argument; no shell ever parses it.
    char program[] = "xdg-open";
    // argv needs writable char pointers, so the address is copied into a string that outlives the
    // spawn call.
    std::string argument = url;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) {
        GT_LOGW("platform", "cannot start xdg-open for %s", url.c_str());
        return false;
    }
    // xdg-open hands off to the browser and exits soon; reap it off the frame loop so no zombie stays.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

} // namespace engine
