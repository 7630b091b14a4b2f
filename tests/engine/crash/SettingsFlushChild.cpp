// The process the crash-state explorer records: loads the settings file, writes one complete generation
// of values over it and flushes once. Usage: settings_flush_child PATH GENERATION
#include "tests/engine/crash/SettingsGeneration.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    engine::SettingsStore store;
    store.load(argv[1]);
    crash_test::writeGeneration(store, std::atoi(argv[2]));
    return store.flush() ? 0 : 1;
}
