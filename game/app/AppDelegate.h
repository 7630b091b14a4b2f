#pragma once
// The application object of the game: the engine drives its launch, background and foreground hooks.
// Launch picks the screen profile from the engine's frame size, sets the design resolution and the art
// directory, initialises VGame and runs the splash scene.
#include "game/ui/ControlFocus.h"

#include "engine/runtime/Application.h"

namespace game {

class AppDelegate : public engine::Application {
public:
    // The engine the game runs on (it outlives the application object).
    explicit AppDelegate(engine::Engine& engine);
    // Writes pending settings and shuts the audio down.
    ~AppDelegate() override;

    // The launch steps; false only when the game context or the first scene cannot be made.
    bool applicationDidFinishLaunching() override;
    // Stops the frame loop, pauses all audio and writes pending settings at once (the app may be
    // killed while in the background, and a deferred flush would never fire).
    void applicationDidEnterBackground() override;
    // Restarts the frame loop and resumes the paused audio.
    void applicationWillEnterForeground() override;

    // Tab between the running screen's controls.
    ControlFocus& controlFocus() { return focus; }

private:
    ControlFocus focus;
};

} // namespace game
