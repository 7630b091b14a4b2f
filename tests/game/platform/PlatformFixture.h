#pragma once
// The platform tests' world: a headless engine running an empty scene, a recording port, the game
// context, stand-in scenes behind the callbacks' scene slots, and a listener that records every
// custom event heard on screen.
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingNavigator.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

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

        game::VGame::getInstance()->init(1, 2, 1.0f, false);
        app.advance(2.5f); // the start's own flush
    }

    engine::SettingsStore& store() { return app.engine().settings(); }
    game::VGame& vgame() { return *game::VGame::getInstance(); }
    std::string runningSceneName() {
        engine::Scene* scene = app.engine().getRunningScene();
        return scene ? scene->getName() : "";
    }

    testing_support::HeadlessApp app;
    testing_support::RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
    engine::RefPtr<engine::Scene> home;
    std::vector<std::string> events;
    // Scene requests open stand-in scenes named "stats", "terms", "consent" and so on.
    testing_support::RecordingNavigator navigator;
    using Calls = std::vector<testing_support::RecordingNavigator::Call>;
};

} // namespace platform_tests
