#pragma once
// How every program makes its engine: the backends it draws, plays and opens links with, the frame it
// draws into, where it reads assets and writes files, and whether it loads the settings file. The
// engine is made and configured in one place, the same for the front ends, tests, benchmarks and
// fuzzers.
#include "engine/base/Size.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioBackend;
class Engine;
class Platform;
class Renderer;

struct EngineSetup {
    Renderer* renderer = nullptr;  // not owned; null draws nothing
    Platform* platform = nullptr;  // not owned
    AudioBackend* audio = nullptr; // not owned
    Size frame;                    // pixels
    std::vector<std::string> searchPaths;
    std::string writablePath; // empty: none
    std::string settingsFile; // empty: the settings are not loaded
};

// A new engine on these backends and paths (the latest engine made is the current one).
std::unique_ptr<Engine> makeEngine(const EngineSetup& setup);

} // namespace engine
