// The real scenes behind the platform callbacks' slots; kept apart from SceneFactory.cpp so the bridge
// links without the scene modules (tests install their own).
#include "game/core/SceneFactory.h"

#include "game/scenes/PrivacyScene.h"
#include "game/scenes/StatsScene.h"

namespace game {

void SceneFactory::installGameScenes() {
    SceneFactory& factory = instance();
    factory.statistics = [] { return StatsScene::createScene(); };
    factory.privacy = [](bool showConsentPage) { return PrivacyScene::createScene(showConsentPage); };
}

} // namespace game
