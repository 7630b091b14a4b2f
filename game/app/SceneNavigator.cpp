/*
 * Creates the scene for each destination and passes it to changeScene with the requested change
 * and a phrase naming the destination. Each call builds its scene anew and keeps no pointer to it,
 * so the class holds no state of its own. The bool returned is changeScene's answer, passed on
 * unaltered.
 */
#include "game/app/SceneNavigator.h"

#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"

namespace game {

bool SceneNavigator::showHome(SceneChange change) {
    return changeScene(HomeScene::createScene(), change, "the category board");
}

bool SceneNavigator::showStages(const std::string& categoryName, SceneChange change) {
    return changeScene(StageSelectScene::createScene(categoryName), change, "the stage selection");
}

bool SceneNavigator::playStage(const std::string& categoryName, int stage, SceneChange change) {
    return changeScene(GameScene::createScene(categoryName, stage), change, "the play scene");
}

bool SceneNavigator::showStatistics(SceneChange change) {
    return changeScene(StatsScene::createScene(), change, "the statistics scene");
}

bool SceneNavigator::showTerms(bool showConsentPage, SceneChange change) {
    return changeScene(PrivacyScene::createScene(showConsentPage), change, "the terms page");
}

} // namespace game
