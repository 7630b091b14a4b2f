#pragma once
// The application object a game specialises; the front end drives its hooks.
#include <string>

namespace engine {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, multisamplingCount = 0;
};

class Application {
public:
    virtual ~Application();

    // Asked before the rendering surface is made.
    virtual void initGLContextAttrs() {}
    // Returns false to abort the launch.
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;

    static Application* getInstance();
    void setSurfaceAttributes(const SurfaceAttributes& attributes) { surface_ = attributes; }
    const SurfaceAttributes& getSurfaceAttributes() const { return surface_; }

    // The open-link service (through the engine's platform); false when nothing could open it.
    bool openURL(const std::string& url);

protected:
    Application();

private:
    SurfaceAttributes surface_;
};

} // namespace engine
