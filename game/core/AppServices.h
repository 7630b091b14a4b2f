#pragma once
// What the app context lends the rest of the game: the engine it runs on, the platform port, the
// navigator and the game's clock. The app context (game/app) creates the game context VGame and hands
// them to it; game code with no node at hand (the game context itself, the content readers, the
// platform calls and callbacks) reaches them through VGame, the game's one singleton, so nothing of
// the game keeps a global of its own. While no app context runs there is no engine, no port and the
// navigator that refuses every request.
#include <functional>

namespace engine {
class Engine;
} // namespace engine

namespace game {

class Navigator;
class Port;

struct AppServices {
    engine::Engine* engine = nullptr; // not owned
    Port* port = nullptr;             // not owned; null: every platform method is unreachable
    Navigator* navigator = nullptr;   // not owned; null: every request is refused
    std::function<int()> clock;       // seconds since 1970; empty: the system clock
};

// The services of the running app context, or null when none runs (never creates the game context).
AppServices* appServices();
// The running app context's engine, or null.
engine::Engine* appEngine();

} // namespace game
