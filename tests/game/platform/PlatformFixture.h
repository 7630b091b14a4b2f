#pragma once
// The platform tests' world: a headless engine running an empty scene, a recording port, the game
// context, stand-in scenes behind the callbacks' scene slots, and a listener that records every
// custom event heard on screen.
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/core/CustomEvents.h"
#include "game/core/SceneFactory.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_tests {

class PlatformFixture : public testing::Test {
protected:
    PlatformFixture() {
        home = engine::Scene::create();
        home->setName("home");
        app.engine().runWithScene(home.get());
        app.step();
        engine::Node* listenerNode = engine::Node::create();
        home->addChild(listenerNode);
        game::events::addCustomEventListener(listenerNode,
                                             [this](const std::string& name) { events.push_back(name); });

        game::SceneFactory& factory = game::SceneFactory::instance();
        factory.statistics = [this] {
            ++statisticsCreated;
            engine::Scene* scene = engine::Scene::create();
            scene->setName("stats");
            return scene;
        };
        factory.privacy = [this](bool showConsentPage) {
            privacyCreated.push_back(showConsentPage);
            engine::Scene* scene = engine::Scene::create();
            scene->setName(showConsentPage ? "consent" : "terms");
            return scene;
        };
        game::VGame::getInstance()->init(1, 2, 1.0f, false);
        app.advance(2.5f); // the start's own flush
    }
    ~PlatformFixture() override {
        game::SceneFactory::instance() = {};
        game::installPort(nullptr);
        game::VGame::destroyInstance();
    }

    engine::SettingsStore& store() { return app.engine().settings(); }
    game::VGame& vgame() { return *game::VGame::getInstance(); }
    std::string runningSceneName() {
        engine::Scene* scene = app.engine().getRunningScene();
        return scene ? scene->getName() : "";
    }

    testing_support::HeadlessApp app;
    testing_support::RecordingPort port{true};
    engine::RefPtr<engine::Scene> home;
    std::vector<std::string> events;
    int statisticsCreated = 0;
    std::vector<bool> privacyCreated;
};

} // namespace platform_tests
