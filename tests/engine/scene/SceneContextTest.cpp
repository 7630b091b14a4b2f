// A node and a texture keep the engine they were made under (their scene context), whatever engine is
// made after them; they find no services once that engine has gone; a node made without one takes its
// parent's.
#include "engine/scene/SceneContext.h"
#include "engine/actions/ActionManager.h"
#include "engine/actions/DelayTime.h"
#include "engine/base/Scheduler.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture.h"
#include "tests/support/CaseNames.h"

#include <array>
#include <barrier>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

using engine::Engine;
using engine::Node;
using engine::RefPtr;
using engine::SceneContext;

// Something a node asks of its engine, and whether a given engine got it.
struct UseCase : testing_support::NamedCase {
    std::function<void(Node&)> use;
    std::function<bool(Engine&, Node&)> reached;
};

const char* const TIMER = "tick";

class NodeEngineTest : public testing::TestWithParam<UseCase> {};

TEST_P(NodeEngineTest, ANodeUsesTheEngineItWasMadeUnderNotTheOneMadeLast) {
    const UseCase& c = GetParam();
    auto first = std::make_unique<Engine>();
    RefPtr<Node> node = Node::create();
    {
        Engine second;
        ASSERT_EQ(Engine::owning(SceneContext::current()), &second);
        EXPECT_EQ(Engine::of(node.get()), first.get());
        c.use(*node);
        EXPECT_TRUE(c.reached(*first, *node));
        EXPECT_FALSE(c.reached(second, *node));
    }
    EXPECT_EQ(Engine::owning(SceneContext::current()), first.get());
}

TEST_P(NodeEngineTest, ANodeThatOutlivesItsEngineFindsNoServices) {
    const UseCase& c = GetParam();
    auto first = std::make_unique<Engine>();
    RefPtr<Node> node = Node::create();
    first.reset();
    Engine next;
    EXPECT_EQ(Engine::of(node.get()), nullptr);
    ASSERT_NE(node->getSceneContext(), nullptr);
    EXPECT_EQ(node->getSceneContext()->scheduler(), nullptr);
    c.use(*node); // a logged no-op, not a call into the engine that has gone
    EXPECT_FALSE(c.reached(next, *node));
    node.reset(); // the destructor's clean-up reaches nothing either
}

TEST_P(NodeEngineTest, ANodeMadeWithoutAnEngineTakesItsParentsWhenAdded) {
    const UseCase& c = GetParam();
    ASSERT_EQ(Engine::owning(SceneContext::current()), nullptr);
    RefPtr<Node> child = Node::create();
    RefPtr<Node> grandchild = Node::create();
    child->addChild(grandchild.get());
    EXPECT_EQ(child->getSceneContext(), nullptr);
    Engine engine;
    RefPtr<Node> parent = Node::create();
    parent->addChild(child.get());
    EXPECT_EQ(Engine::of(child.get()), &engine);
    EXPECT_EQ(Engine::of(grandchild.get()), &engine);
    c.use(*grandchild);
    EXPECT_TRUE(c.reached(engine, *grandchild));
}

INSTANTIATE_TEST_SUITE_P(
    Uses, NodeEngineTest,
    testing::Values(
        UseCase{{"runAction"},
                [](Node& node) { node.runAction(engine::DelayTime::create(1)); },
                [](Engine& engine, Node& node) {
                    return engine.actionManager().getNumberOfRunningActionsInTarget(&node) == 1;
                }},
        UseCase{{"schedule"},
                [](Node& node) { node.schedule([](float) {}, 0.5f, TIMER); },
                [](Engine& engine, Node& node) { return engine.scheduler().isScheduled(TIMER, &node); }},
        UseCase{{"scheduleOnce"},
                [](Node& node) { node.scheduleOnce([](float) {}, 0.5f, TIMER); },
                [](Engine& engine, Node& node) { return engine.scheduler().isScheduled(TIMER, &node); }}),
    testing_support::CaseName());

// Two engines, each made and run on its own thread, while a third thread has none: what each thread
// makes at the same time keeps that thread's engine, and the thread without one makes nodes without
// services.
TEST_P(NodeEngineTest, EachThreadsNodesKeepThatThreadsEngine) {
    const UseCase& c = GetParam();
    struct Made {
        Engine* engine = nullptr;
        Engine* current = nullptr;
        RefPtr<Node> node;
        RefPtr<engine::Sprite> sprite;
        bool nodeOwn = false, spriteOwn = false;
        float spriteWidth = 0;
        bool reachedOther = true;
    };
    std::array<Made, 2> made;
    const float scales[2] = {1, 4};
    std::barrier sync(3);
    const auto run = [&](std::size_t index) {
        Engine engine;
        engine.setContentScaleFactor(scales[index]);
        Made& mine = made[index];
        mine.engine = &engine;
        sync.arrive_and_wait(); // both engines stand: make things at the same time
        mine.current = Engine::owning(SceneContext::current());
        mine.node = Node::create();
        RefPtr<engine::Texture> texture(
            engine::Texture::createWithPixels(100, 40, std::vector<uint8_t>(100 * 40 * 4, 255), "white"));
        mine.sprite = engine::Sprite::createWithTexture(texture.get());
        c.use(*mine.node);
        c.use(*mine.sprite);
        mine.nodeOwn = Engine::of(mine.node.get()) == &engine && c.reached(engine, *mine.node);
        mine.spriteOwn = Engine::of(mine.sprite.get()) == &engine && c.reached(engine, *mine.sprite);
        mine.spriteWidth = mine.sprite->getContentSize().width;
        engine.tick(1.0f / 60);
        sync.arrive_and_wait(); // both done: only reads from here on
        Made& other = made[1 - index];
        mine.reachedOther = c.reached(*other.engine, *mine.node) || c.reached(*other.engine, *mine.sprite);
        sync.arrive_and_wait(); // neither engine goes while the other thread reads it
        mine.node.reset();
        mine.sprite.reset();
    };
    std::thread first(run, 0), second(run, 1);
    sync.arrive_and_wait();
    Engine* noEngine = Engine::owning(SceneContext::current());
    RefPtr<Node> orphan = Node::create();
    sync.arrive_and_wait();
    sync.arrive_and_wait();
    first.join();
    second.join();

    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].current, made[i].engine) << "thread " << i;
        EXPECT_TRUE(made[i].nodeOwn) << "thread " << i;
        EXPECT_TRUE(made[i].spriteOwn) << "thread " << i;
        EXPECT_FLOAT_EQ(made[i].spriteWidth, 100 / scales[i]) << "thread " << i;
        EXPECT_FALSE(made[i].reachedOther) << "thread " << i;
    }
    EXPECT_EQ(noEngine, nullptr);
    EXPECT_EQ(orphan->getSceneContext(), nullptr);
    c.use(*orphan); // a logged no-op: no engine to reach
    EXPECT_EQ(orphan->getNumberOfRunningActions(), 0u);
}

TEST(SceneContextTest, ANodeMadeAfterItsParentsEngineWentKeepsNone) {
    RefPtr<Node> parent;
    {
        Engine engine;
        parent = Node::create();
    }
    RefPtr<Node> child = Node::create();
    parent->addChild(child.get());
    EXPECT_EQ(Engine::of(child.get()), nullptr);
    child->runAction(engine::DelayTime::create(1));
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
}

// A texture's size in points follows the content scale factor of the engine it was made under.
TEST(SceneContextTest, ATextureMeasuresItselfWithItsOwnEnginesScaleFactor) {
    const struct {
        const char* name;
        float made, later;
        float expectedWidth;
    } cases[] = {
        {"made at 2, later 1", 2, 1, 50}, {"made at 1, later 2", 1, 2, 100}, {"made at 0", 0, 4, 100}};
    for (const auto& c : cases) {
        auto first = std::make_unique<Engine>();
        first->setContentScaleFactor(c.made);
        RefPtr<engine::Texture> texture(
            engine::Texture::createWithPixels(100, 40, std::vector<uint8_t>(100 * 40 * 4, 255), "white"));
        ASSERT_NE(texture.get(), nullptr) << c.name;
        Engine second;
        second.setContentScaleFactor(c.later);
        EXPECT_FLOAT_EQ(texture->getContentSize().width, c.expectedWidth) << c.name;
        first.reset();
        // Its engine gone, the texture measures itself at one pixel a point.
        EXPECT_FLOAT_EQ(texture->getContentSize().width, 100) << c.name;
    }
}

// Engines may go in any order: the current one is always the one made last of those still there.
TEST(SceneContextTest, TheCurrentEngineIsTheLatestOfThoseStillThereWhateverOrderTheyGoIn) {
    const struct {
        const char* name;
        std::vector<int> order; // which of three engines goes first, second, third
    } cases[] = {{"last made first", {2, 1, 0}},
                 {"first made first", {0, 1, 2}},
                 {"middle first", {1, 0, 2}},
                 {"middle then last", {1, 2, 0}},
                 {"first then last", {0, 2, 1}}};
    for (const auto& c : cases) {
        std::vector<std::unique_ptr<Engine>> engines;
        for (int i = 0; i < 3; ++i)
            engines.push_back(std::make_unique<Engine>());
        for (int gone : c.order) {
            engines[static_cast<std::size_t>(gone)].reset();
            Engine* latest = nullptr;
            for (const auto& engine : engines)
                if (engine) latest = engine.get();
            EXPECT_EQ(Engine::owning(SceneContext::current()), latest)
                << c.name << ", after engine " << gone << " went";
            // A node made now belongs to that engine.
            RefPtr<Node> node = Node::create();
            EXPECT_EQ(Engine::of(node.get()), latest) << c.name;
            EXPECT_EQ(node->getSceneContext(), latest ? &latest->sceneContext() : nullptr) << c.name;
        }
    }
}

} // namespace
