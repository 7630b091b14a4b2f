#pragma once
// The first scene of every start: the maker's logo with a turning-gears brain while the game records
// the launch, sends the first-start event once per installation, preloads the art and sounds the other
// scenes use and keeps the day streak; 4.0 s after creation it hands over to the terms page (consent
// due) or to the category board. It takes no touches or keys and cannot be skipped.
#include "engine/scene/ColorLayer.h"

#include <cstddef>

namespace engine {
class Scene;
}

namespace game {

class SplashScene : public engine::ColorLayer {
public:
    // Seconds from the end of creation (preloading included) to the hand-over.
    static constexpr float HAND_OVER_DELAY = 4.0f;
    // Seconds between two counted starts of a streak: at least one day, less than two.
    static constexpr long long ONE_DAY = 86400;
    static constexpr long long TWO_DAYS = 172800;
    // The streak length that grants the achievement below.
    static constexpr int STREAK_FOR_ACHIEVEMENT = 5;
    static constexpr int STREAK_ACHIEVEMENT_ID = 3;

    // A new engine scene holding the splash layer; null when the scene or the layer cannot be built.
    static engine::Scene* createScene();

    // Preloads every sound effect of the game into the audio engine.
    static void preloadSounds();
    // The hand-over: the terms page when consent is pending or due, otherwise the category board.
    void handleGameLoad();

    bool init() override;
    // Its own sheet is not shown again: its picture goes with the splash.
    void onExit() override;

protected:
    GT_CREATE_FRIEND;
    SplashScene() = default;

private:
    void trackFirstStart();
    void buildLayout();
    static void preloadTexturesAndSheets();
    // Preloads the next of the game's sounds; false once all are in.
    bool preloadNextSound();
    static void ensureAvatarDirectory();
    void updateDayStreak();

    std::size_t soundsPreloaded_ = 0;
};

} // namespace game
