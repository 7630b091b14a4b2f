#pragma once
// One headless engine and game context per fuzzing process, for targets that drive game handlers.
namespace engine {
class Engine;
}

namespace fuzzing {

// Created on first use; lives to the end of the process.
engine::Engine& sharedEngine();
// Runs one frame so queued work and scene changes happen.
void tickOnce();

} // namespace fuzzing
