/*
 * Checks how named game events get from VGame::sendCustomEvent to handlers attached to nodes. All
 * of them travel as one engine event whose user data points to the name, and customEventName reads
 * that name back. Delivery is immediate, depends on the node being in the running scene, and goes
 * through the nodes from the top down.
 */
#include "game/core/CustomEvents.h"

#include "engine/events/EventCustom.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/core/VGame.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::VGame;
using namespace game::events;

class CustomEventsTest : public testing::Test {
protected:
    // The scene is made current and stepped once before any test adds nodes, since a listener on a
    // node outside the running scene hears nothing.
    CustomEventsTest() {
        scene = engine::Scene::create();
        app.engine().runWithScene(scene.get());
        app.step();
    }

    // A node on screen whose listener records the names it handles (exact comparison, as every
    // listener of the game does) and everything it hears.
    engine::Node* addListeningNode(std::vector<std::string>& handled, std::vector<std::string>& heard,
                                   int z = 0) {
        engine::Node* node = engine::Node::create();
        scene->addChild(node, z);
        // The handler keeps references to the caller's vectors, so no event may be posted to this
        // node once they are gone.
        addCustomEventListener(node, [&handled, &heard, node](const std::string& name) {
            // The z order is added to the name so that a test can tell which node heard the event,
            // as in "EVENT_GO_HOME@100".
            heard.push_back(name + "@" + std::to_string(node->getLocalZOrder()));
            if (name == EVENT_NEXT_STAGE || name == EVENT_GO_HOME) handled.push_back(name);
        });
        return node;
    }

    // The app comes first because the context and the constructor body use its engine. The scene
    // comes last, so its reference is released while the engine still exists.
    testing_support::HeadlessApp app;
    testing_support::TestContext context{app.engine()};
    engine::RefPtr<engine::Scene> scene;
};

TEST_F(CustomEventsTest, AListenerHearsThePostedNameExactly) {
    std::vector<std::string> handled, heard;
    addListeningNode(handled, heard);
    VGame* game = VGame::getInstance();

    game->sendCustomEvent(EVENT_NEXT_STAGE);
    game->sendCustomEvent("event_next_stage");
    game->sendCustomEvent("EVENT_NEXT_STAGE ");
    game->sendCustomEvent("EVENT_NEXT");
    game->sendCustomEvent(EVENT_GO_HOME);

    // All five posts are heard, but only two match a known name. Other case, a trailing space or a
    // shortened name is not forgiven.
    EXPECT_EQ(handled, (std::vector<std::string>{EVENT_NEXT_STAGE, EVENT_GO_HOME}));
    EXPECT_EQ(heard.size(), 5u);
    EXPECT_EQ(heard[2], "EVENT_NEXT_STAGE @0");
}

TEST_F(CustomEventsTest, EventsTravelUnderTheOneEngineName) {
    std::vector<std::string> names;
    auto* listener =
        engine::EventListenerCustom::create(VTG_CUSTOM_EVENT, [&names](engine::EventCustom* event) {
            names.push_back(event->getEventName() + ":" + customEventName(event));
        });
    // This listener has a fixed priority and no node to go away with, so the test removes it
    // itself at the end.
    app.engine().eventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    VGame::getInstance()->sendCustomEvent(EVENT_START_TIMER);
    EXPECT_EQ(names, (std::vector<std::string>{"VTG_CUSTOM_EVENT:EVENT_START_TIMER"}));
    app.engine().eventDispatcher().removeEventListener(listener);
}

TEST_F(CustomEventsTest, TheNodeOnTopHearsFirstAndBothHear) {
    std::vector<std::string> handled, heard;
    addListeningNode(handled, heard, 0);
    addListeningNode(handled, heard, 100); // a dialog over the scene
    VGame::getInstance()->sendCustomEvent(EVENT_GO_HOME);
    // The upper node is served first although it was added second, and its handler does not stop
    // the event from reaching the lower one.
    EXPECT_EQ(heard, (std::vector<std::string>{"EVENT_GO_HOME@100", "EVENT_GO_HOME@0"}));
}

TEST_F(CustomEventsTest, AnEventWithNoListenerIsLost) {
    VGame::getInstance()->sendCustomEvent(EVENT_SHOW_MESSAGE_POPUP);
    std::vector<std::string> handled, heard;
    addListeningNode(handled, heard);
    // Even a second of running time brings nothing, which shows that the event was not queued for
    // later listeners.
    app.advance(1.0f);
    EXPECT_TRUE(heard.empty());
}

TEST_F(CustomEventsTest, AListenerGoesWithItsNode) {
    std::vector<std::string> handled, heard;
    engine::Node* node = addListeningNode(handled, heard);
    node->removeFromParent();
    app.step();
    VGame::getInstance()->sendCustomEvent(EVENT_NEXT_STAGE);
    EXPECT_TRUE(heard.empty());
}

TEST_F(CustomEventsTest, ANodeOffScreenHearsNothing) {
    std::vector<std::string> heard;
    // No parent holds this node, so the RefPtr keeps it alive while the event is sent.
    engine::RefPtr<engine::Node> offScreen = engine::Node::create();
    addCustomEventListener(offScreen.get(), [&heard](const std::string& name) { heard.push_back(name); });
    VGame::getInstance()->sendCustomEvent(EVENT_NEXT_STAGE);
    EXPECT_TRUE(heard.empty());
}

TEST(CustomEventName, AnEventWithoutUserDataHasAnEmptyName) {
    engine::EventCustom event(VTG_CUSTOM_EVENT);
    EXPECT_EQ(customEventName(&event), "");
    EXPECT_EQ(customEventName(nullptr), "");
    const std::string posted = EVENT_EXIT_GAME;
    // The user data is a plain pointer to the string, so posted has to live as long as the name is
    // read. The cast is needed because posted is const.
    event.setUserData(const_cast<std::string*>(&posted));
    EXPECT_EQ(customEventName(&event), EVENT_EXIT_GAME);
}

TEST(CustomEventListener, NeedsANodeAndAHandler) {
    testing_support::HeadlessApp app;
    // Each call leaves out just one of the two arguments, so each null result has a single cause.
    EXPECT_EQ(addCustomEventListener(nullptr, [](const std::string&) {}), nullptr);
    engine::RefPtr<engine::Node> node = engine::Node::create();
    EXPECT_EQ(addCustomEventListener(node.get(), nullptr), nullptr);
}

} // namespace
