#pragma once
// The app context of one test on its fixture's engine: fresh game singletons for this test and gone
// after it, with the port and navigator left as installed (the test's recording ones, or the real
// navigator every game test program installs). Declare it after the HeadlessApp it uses.
#include "game/app/AppContext.h"
#include "game/core/Navigator.h"

#include <functional>
#include <utility>

namespace testing_support {

class TestContext : public game::AppContext {
public:
    // clock: the game's wall clock in seconds since 1970; empty: the system clock.
    explicit TestContext(engine::Engine& engine, std::function<int()> clock = {})
        : AppContext(engine, keepInstalled(std::move(clock))) {}

private:
    static Options keepInstalled(std::function<int()> clock) {
        Options options;
        options.navigator = &game::navigator();
        options.clock = std::move(clock);
        return options;
    }
};

} // namespace testing_support
