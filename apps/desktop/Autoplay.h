#pragma once
// A built-in player. It reads the screen as a person would (the letters on the keys, the words in the
// list, the captions of buttons), traces each hidden word with real drags, answers dialogs and moves on
// through the stages and categories, printing one line per stage.
#include "engine/base/Vec2.h"

#include <deque>
#include <functional>
#include <string>

namespace engine {
class Engine;
class Node;
} // namespace engine

namespace desktop {

class Autoplay {
public:
    // maxStages: stop after this many solved stages (0 = all of them).
    Autoplay(engine::Engine& engine, int maxStages);

    // Gives the input due before the next frame; false when the autoplay has finished.
    bool beforeFrame();
    bool failed() const { return failed_; }
    // Called once per solved stage, while its completed dialog is up.
    std::function<void(const std::string& category, int stage)> onStageSolved;
    int stagesSolved() const { return stagesSolved_; }

private:
    struct Input {
        enum class Kind { Down, Move, Up, Wait } kind;
        engine::Vec2 point;
        int frames = 0;
    };
    void decide();
    void tapAt(engine::Vec2 point);
    void dragThrough(const std::deque<engine::Vec2>& points);
    void waitFrames(int frames);

    engine::Engine& engine_;
    int maxStages_;
    int stagesSolved_ = 0;
    bool failed_ = false;
    bool finished_ = false;
    std::deque<Input> inputs_;
    std::string lastScene_;
    int framesOnScene_ = 0;
    int idleDecisions_ = 0;
};

} // namespace desktop
