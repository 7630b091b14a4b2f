#pragma once
// The navigator of the running game: it makes the real scenes (board, stage selection, play, statistics,
// terms). The app context owns and installs it; tests that drive real scenes from one to the next
// install one too.
#include "game/core/Navigator.h"

namespace game {

class SceneNavigator final : public Navigator {
public:
    bool showHome(SceneChange change) override;
    bool showStages(const std::string& categoryName, SceneChange change) override;
    bool playStage(const std::string& categoryName, int stage, SceneChange change) override;
    bool showStatistics(SceneChange change) override;
    bool showTerms(bool showConsentPage, SceneChange change) override;
};

} // namespace game
