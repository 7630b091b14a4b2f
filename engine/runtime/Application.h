#pragma once
// The application object a game specialises; the front end drives its hooks. It is given the engine it
// runs on, which outlives it, and reaches the engine's services only through that one.
#include <string>

namespace engine {

class Engine;

class Application {
public:
    virtual ~Application();

    // Returns false to abort the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    // The engine this application runs on.
    Engine& engine() const { return engine_; }

    // The open-link service (through its engine's platform); false when nothing could open it.
    bool openURL(const std::string& url);

protected:
    explicit Application(Engine& engine);

private:
    Engine& engine_;
};

} // namespace engine
