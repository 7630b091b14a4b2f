#pragma once
// The app context of one test on its fixture's engine: fresh game singletons for this test, gone after
// it, with the real navigator (a RecordingNavigator made after it takes its place for its lifetime)
// and the test's port when it has one. Declare it after the HeadlessApp it uses and the port it lends.
#include "game/app/AppContext.h"

#include <functional>
#include <utility>

namespace testing_support {

class TestContext : public game::AppContext {
public:
    // port: lent to the context (null: none); clock: the game's wall clock in seconds since 1970
    // (empty: the system clock).
    explicit TestContext(engine::Engine& engine, game::Port* port = nullptr, std::function<int()> clock = {})
        : AppContext(engine, lending(port, std::move(clock))) {}

private:
    static Options lending(game::Port* port, std::function<int()> clock) {
        Options options;
        options.port = port;
        options.clock = std::move(clock);
        return options;
    }
};

} // namespace testing_support
