// A settings store run under injected file-system faults (IoFaults preloaded). Usage:
//   settings_fault_child PATH COMMAND...
// It loads PATH, then runs the commands in order and prints one word per command on one line:
//   set KEY N     sets an integer (prints nothing)
//   flush         "saved" or "failed"
//   retry         as flush, but only when a retry is due after one more second ("saved", "failed", "idle")
//   loadfailed    "loadfailed" or "loaded"
//   get KEY       the integer value of KEY (-1 when unset)
//   problems      the problems reported so far, as "load", "save" joined by '+', or "none"
// Keys ending in "_pos" are raise-only, as the game's progress keys are.
#include "engine/runtime/SettingsStore.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    engine::SettingsStore store;
    store.load(argv[1]);
    store.setRaiseOnlyKeys(
        [](const std::string& key) { return key.size() > 4 && key.compare(key.size() - 4, 4, "_pos") == 0; });
    std::string problems;
    store.setProblemHandler([&](engine::SettingsStore::Problem problem) {
        if (!problems.empty()) problems += '+';
        problems += problem == engine::SettingsStore::Problem::CannotLoad ? "load" : "save";
    });
    std::string out;
    const auto say = [&](const std::string& word) { out += (out.empty() ? "" : " ") + word; };
    for (int i = 2; i < argc; ++i) {
        const std::string command = argv[i];
        if (command == "set" && i + 2 < argc) {
            store.setIntegerForKey(argv[i + 1], std::atoi(argv[i + 2]));
            i += 2;
        } else if (command == "flush") {
            say(store.flush() ? "saved" : "failed");
        } else if (command == "retry") {
            say(!store.retryDue(1.0f) ? "idle" : store.flush() ? "saved" : "failed");
        } else if (command == "loadfailed") {
            say(store.loadFailed() ? "loadfailed" : "loaded");
        } else if (command == "get" && i + 1 < argc) {
            say(std::to_string(store.getIntegerForKey(argv[++i], -1)));
        } else if (command == "problems") {
            say(problems.empty() ? "none" : problems);
        } else {
            std::fprintf(stderr, "unknown command %s\n", command.c_str());
            return 2;
        }
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
