#pragma once
// A tiny host scene for overlays: a scene layer with a transparent black dim layer at z 200 (as every
// real host scene keeps one), a back-key listener that routes the key to the overlay on top, listeners
// that count the touches reaching the scene, a recorder of every posted custom event name, a recording
// platform port, stand-in scenes behind the scene-factory slots, and helpers to tap overlay nodes.
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/Port.h"
#include "game/ui/VDialog.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingNavigator.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace overlay_test {

// Sizes of the frames that pick each screen profile are not needed: the profile is given to VGame.
class OverlayFixture : public ::testing::Test {
protected:
    explicit OverlayFixture(int screenType = 1) {
        game::VGame::getInstance()->init(1, screenType, 1.0f, false);
        app.preloadSheets({"common.plist", "game.plist", "home.plist", "consent.plist"});

        engine::Engine& e = app.engine();
        host = engine::Scene::create();
        host->setName("host");
        sceneLayer = engine::Layer::create();
        host->addChild(sceneLayer.get());
        const engine::Size visible = e.getVisibleSize();
        dimLayer = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 0), visible.width, visible.height);
        sceneLayer->addChild(dimLayer.get(), 200);

        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyReleased = [this](engine::KeyCode key, engine::Event*) {
            if (key != engine::KeyCode::BACK) return;
            if (!game::routeBackKeyToOverlay(dimLayer.get())) ++sceneBackActions;
        };
        e.eventDispatcher().addEventListenerWithSceneGraphPriority(keys, sceneLayer.get());

        auto* sceneTouch = engine::EventListenerTouchOneByOne::create();
        sceneTouch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++sceneTouches;
            return true;
        };
        e.eventDispatcher().addEventListenerWithSceneGraphPriority(sceneTouch, sceneLayer.get());
        // Like the play board's listener.
        auto* boardTouch = engine::EventListenerTouchOneByOne::create();
        boardTouch->onTouchBegan = [this](engine::Touch*, engine::Event*) {
            ++sceneTouches;
            return true;
        };
        e.eventDispatcher().addEventListenerWithFixedPriority(boardTouch, 15);

        game::events::addCustomEventListener(sceneLayer.get(), [this](const std::string& name) {
            events.push_back(name);
            overlaysWhenPosted.push_back(dimLayer->getChildrenCount());
        });

        e.runWithScene(host.get());
        app.step();
        app.advance(2.5f); // the start's own deferred flush
        app.audio().clear();
    }

    game::VGame& vgame() { return *game::VGame::getInstance(); }
    engine::SettingsStore& settings() { return app.engine().settings(); }
    std::string runningSceneName() {
        engine::Scene* scene = app.engine().getRunningScene();
        return scene ? scene->getName() : "";
    }
    engine::Node* topOverlay() const {
        const auto& children = dimLayer->getChildren();
        return children.empty() ? nullptr : children.back().get();
    }

    // World centre of a node, tapped with a real press and release one frame apart.
    void tapNode(const engine::Node* node) {
        ASSERT_NE(node, nullptr);
        app.tapNode(node);
    }
    // A point in some node's own coordinates, in world points.
    static engine::Vec2 world(const engine::Node* node, float x, float y) {
        return node->convertToWorldSpace(engine::Vec2(x, y));
    }
    void tapAt(const engine::Vec2& point) { app.tap(point.x, point.y); }

    // The dialog's button with a tag (the first one added).
    static engine::Node* button(const game::VDialog* dialog, int tag) {
        for (const auto& node : dialog->getButtons())
            if (node->getTag() == tag) return node.get();
        return nullptr;
    }
    void tapButton(const game::VDialog* dialog, int tag) { tapNode(button(dialog, tag)); }

    // Sounds played whose path ends with `name`.
    std::size_t soundCount(const std::string& name) const {
        std::size_t n = 0;
        for (const auto& path : app.soundsPlayed())
            if (path.size() >= name.size() && path.compare(path.size() - name.size(), name.size(), name) == 0)
                ++n;
        return n;
    }
    // Calls of one port method with these arguments.
    std::size_t callCount(const std::string& method, const std::vector<std::string>& args) const {
        const auto calls = port.callsOf(method);
        return static_cast<std::size_t>(
            std::count_if(calls.begin(), calls.end(), [&](const auto& call) { return call.args == args; }));
    }

    testing_support::HeadlessApp app;
    testing_support::RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
    engine::RefPtr<engine::Scene> host;
    engine::RefPtr<engine::Layer> sceneLayer;
    engine::RefPtr<engine::ColorLayer> dimLayer;
    std::vector<std::string> events;
    // How many overlays were on the dim layer when each event was posted.
    std::vector<std::size_t> overlaysWhenPosted;
    int sceneBackActions = 0;
    int sceneTouches = 0;
    // Scene requests open stand-in scenes named "stats", "terms", "consent" and so on.
    testing_support::RecordingNavigator navigator;
    using Calls = std::vector<testing_support::RecordingNavigator::Call>;
};

} // namespace overlay_test
