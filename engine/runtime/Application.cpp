/*
 * Passes an application's requests to open links on to its engine's platform.
 */
#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"

namespace engine {

Application::Application(Engine& engine) : engine_(engine) {}

Application::~Application() = default;

bool Application::openURL(const std::string& url) {
    Platform* platform = engine_.platform();
    // Without a platform the link is logged and reported as not opened.
    if (!platform) {
        GT_LOGW("Application", "no platform to open %s", url.c_str());
        return false;
    }
    return platform->openURL(url);
}

} // namespace engine
