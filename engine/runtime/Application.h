#pragma once
// The application object a game specialises; the front end drives its hooks.
#include <string>

namespace engine {

class Application {
public:
    virtual ~Application();

    // Returns false to abort the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static Application* getInstance();

    // The open-link service (through the engine's platform); false when nothing could open it.
    bool openURL(const std::string& url);

protected:
    Application();
};

} // namespace engine
