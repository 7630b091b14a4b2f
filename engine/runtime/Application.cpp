#include "engine/runtime/Application.h"

#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/Platform.h"

namespace engine {

namespace {
Application* applicationInstance = nullptr;
} // namespace

Application::Application() {
    applicationInstance = this;
}

Application::~Application() {
    if (applicationInstance == this) applicationInstance = nullptr;
}

Application* Application::getInstance() {
    return applicationInstance;
}

bool Application::openURL(const std::string& url) {
    Engine* engine = Engine::current();
    if (!engine || !engine->platform()) {
        GT_LOGW("Application", "no platform to open %s", url.c_str());
        return false;
    }
    return engine->platform()->openURL(url);
}

} // namespace engine
