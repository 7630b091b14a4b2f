#pragma once
// The one owner of the running game's state. On a given engine it sets up, in this order, the
// platform port, the navigator and the game's clock, then creates the game's own singletons (VGame,
// GameUtils, MatrixGenerator, MatrixLevelMaker, in that order) and hands VGame the engine, port,
// navigator and clock (AppServices), through which the rest of the game reaches them; it takes
// everything down in the reverse order. Front ends launch the game through it; tests make one per
// test.
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {
class Engine;
}

namespace game {

class AppDelegate;
class Navigator;
class Port;
class SceneNavigator;

class AppContext {
public:
    struct Options {
        // The port of the platform layer, made on the engine and owned by the context; or one lent to
        // it (not owned: the JNI bridge's, which lives as long as its library, or a test's). Neither:
        // no port, every platform method is unreachable.
        std::function<std::unique_ptr<Port>(engine::Engine&)> makePort;
        Port* port = nullptr;
        // The navigator scenes ask to change scene (not owned); null: the game's own SceneNavigator.
        Navigator* navigator = nullptr;
        // The game's wall clock in seconds since 1970; empty: the system clock.
        std::function<int()> clock;
    };

    explicit AppContext(engine::Engine& engine);
    AppContext(engine::Engine& engine, Options options);
    // Writes pending settings (once launched), then takes everything down in the reverse order.
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    engine::Engine& engine() { return engine_; }
    // The port and navigator in use (a test may have put others in their place), or null.
    Port* port() const;
    Navigator& navigator() const;

    // The application's launch (see AppDelegate); false when the game did not start.
    bool launch();
    // Going to the background and coming back, each once per change; nothing before the launch.
    void enterBackground();
    void enterForeground();
    bool inBackground() const { return inBackground_; }

    // A clock that starts at `startAt` (seconds since 1970) and advances with the engine's game clock.
    static std::function<int()> clockFrom(int64_t startAt, engine::Engine& engine);

private:
    engine::Engine& engine_;
    std::unique_ptr<Port> ownPort_;
    std::unique_ptr<SceneNavigator> ownNavigator_;
    std::unique_ptr<AppDelegate> app_;
    bool inBackground_ = false;
};

} // namespace game
