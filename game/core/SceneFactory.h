#pragma once
// The scenes the platform callbacks open, reached through slots so the bridge does not depend on the
// scene modules: the launch code installs the real factories, tests may install their own. An empty
// slot (or a null scene) logs one line and opens nothing.
#include <functional>

namespace engine {
class Scene;
}

namespace game {

struct SceneFactory {
    // The statistics scene (StatsScene::createScene).
    std::function<engine::Scene*()> statistics;
    // The terms and consent scene; true opens the ad-consent page (PrivacyScene::createScene).
    std::function<engine::Scene*(bool showConsentPage)> privacy;

    static SceneFactory& instance();
    // Installs StatsScene and PrivacyScene (done by the launch code).
    static void installGameScenes();
};

} // namespace game
