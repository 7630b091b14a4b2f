// The frame loop: scene replacement, push and pop, slide transitions, the pool drain, stop and end.
#include "engine/actions/MoveBy.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Application.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/Scene.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace engine;
using testing_support::FRAME;
using testing_support::HeadlessApp;

// A scene that writes its lifecycle into a shared log.
class LoggingScene : public Scene {
public:
    static LoggingScene* create(std::vector<std::string>* log, const std::string& name) {
        return createAutoreleased<LoggingScene>(log, name);
    }
    using Scene::init;
    bool init(std::vector<std::string>* log, const std::string& name) {
        log_ = log;
        setName(name);
        return Scene::init();
    }
    void onEnter() override {
        Scene::onEnter();
        log_->push_back(getName() + " enter");
    }
    void onEnterTransitionDidFinish() override {
        Scene::onEnterTransitionDidFinish();
        log_->push_back(getName() + " entered");
    }
    void onExit() override {
        log_->push_back(getName() + " exit");
        Scene::onExit();
    }
    void cleanup() override {
        log_->push_back(getName() + " cleanup");
        Scene::cleanup();
    }

protected:
    LoggingScene() = default;
    GT_CREATE_FRIEND;

private:
    std::vector<std::string>* log_ = nullptr;
};

using Log = std::vector<std::string>;

TEST(EngineTest, ReplacementTakesEffectAtTheNextTick) {
    Log log; // outlives the engine, whose scenes log while it shuts down
    HeadlessApp app;
    app.engine().runWithScene(LoggingScene::create(&log, "a"));
    LoggingScene* b = LoggingScene::create(&log, "b");
    app.engine().replaceScene(b);
    EXPECT_EQ(app.engine().getRunningScene()->getName(), "a");
    app.step();
    EXPECT_EQ(app.engine().getRunningScene(), b);
    EXPECT_EQ(log, (Log{"a enter", "a entered", "a exit", "a cleanup", "b enter", "b entered"}));
    EXPECT_EQ(app.engine().sceneStackSize(), 1u);
}

TEST(EngineTest, OldSceneTimersStopWithItsCleanup) {
    HeadlessApp app;
    Scene* a = Scene::create();
    app.engine().runWithScene(a);
    int ticks = 0;
    a->schedule([&](float) { ++ticks; }, 0, "tick");
    app.step();
    app.engine().replaceScene(Scene::create());
    app.step(); // timers of this frame still run, then the change applies
    const int atChange = ticks;
    app.advance(0.5f);
    EXPECT_EQ(ticks, atChange);
}

TEST(EngineTest, AListenerThatReplacesTheSceneDoesNotStopLaterListeners) {
    HeadlessApp app;
    Scene* a = Scene::create();
    app.engine().runWithScene(a);
    Node* top = Node::create();
    a->addChild(top);
    Scene* b = Scene::create();
    std::vector<std::string> heard;
    auto* first = EventListenerCustom::create("go", [&](EventCustom*) {
        heard.push_back("top");
        app.engine().replaceScene(b);
    });
    auto* second = EventListenerCustom::create("go", [&](EventCustom*) {
        heard.push_back(app.engine().getRunningScene() == a ? "scene, still a" : "scene, already b");
    });
    app.engine().eventDispatcher().addEventListenerWithSceneGraphPriority(first, top);
    app.engine().eventDispatcher().addEventListenerWithSceneGraphPriority(second, a);
    app.engine().eventDispatcher().dispatchCustomEvent("go");
    EXPECT_EQ(heard, (std::vector<std::string>{"top", "scene, still a"}));
    app.step();
    EXPECT_EQ(app.engine().getRunningScene(), b);
}

TEST(EngineTest, PushKeepsTheSceneUnderneathAndPopBringsItBack) {
    Log log; // outlives the engine, whose scenes log while it shuts down
    HeadlessApp app;
    LoggingScene* a = LoggingScene::create(&log, "a");
    app.engine().runWithScene(a);
    LoggingScene* b = LoggingScene::create(&log, "b");
    app.engine().pushScene(b);
    app.step();
    EXPECT_EQ(app.engine().sceneStackSize(), 2u);
    EXPECT_EQ(app.engine().getRunningScene(), b);
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    // Replacing the pushed scene keeps the one underneath.
    LoggingScene* c = LoggingScene::create(&log, "c");
    app.engine().replaceScene(c);
    app.step();
    EXPECT_EQ(app.engine().sceneStackSize(), 2u);
    app.engine().popScene();
    app.step();
    EXPECT_EQ(app.engine().getRunningScene(), a);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(log, (Log{"a enter", "a entered", "a exit", "b enter", "b entered", "b exit", "b cleanup",
                        "c enter", "c entered", "c exit", "c cleanup", "a enter", "a entered"}));
}

struct SlideCase : testing_support::NamedCase {
    SceneTransition transition;
    float startX;
};

class SlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(SlideTest, WithReducedMotionASlideIsACut) {
    const SlideCase& c = GetParam();
    Log log;
    HeadlessApp app;
    app.engine().setReducedMotion(true);
    RefPtr<LoggingScene> a(LoggingScene::create(&log, "a"));
    app.engine().runWithScene(a.get());
    LoggingScene* b = LoggingScene::create(&log, "b");
    app.engine().replaceScene(b, c.transition);
    app.step();
    EXPECT_FALSE(app.engine().isInTransition());
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(app.engine().getRunningScene(), b);
}

TEST_P(SlideTest, NewSceneSlidesInOverTheDurationWhileTheOldOneIsDrawn) {
    const SlideCase& c = GetParam();
    Log log; // outlives the engine, whose scenes log while it shuts down
    HeadlessApp app;
    RefPtr<LoggingScene> a(LoggingScene::create(&log, "a")); // checked after the engine lets it go
    app.engine().runWithScene(a.get());
    LoggingScene* b = LoggingScene::create(&log, "b");
    b->addChild(ColorLayer::create(Color4B(255, 0, 0, 255)));
    app.engine().replaceScene(b, c.transition);
    app.step();
    EXPECT_TRUE(app.engine().isInTransition());
    EXPECT_FLOAT_EQ(b->getPositionX(), c.startX);
    EXPECT_TRUE(a->isRunning());
    EXPECT_EQ(log.back(), "b enter");

    app.advance(0.1f);
    EXPECT_NEAR(b->getPositionX(), c.startX / 2, 1);
    // The incoming scene's layer is drawn half on screen.
    ASSERT_FALSE(app.renderer().lastFrame().empty());
    EXPECT_NEAR(app.renderer().lastFrame().back().bounds.getMinX(), c.startX / 2, 1);

    app.advance(0.1f);
    EXPECT_FALSE(app.engine().isInTransition());
    EXPECT_FLOAT_EQ(b->getPositionX(), 0);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(log, (Log{"a enter", "a entered", "b enter", "a exit", "a cleanup", "b entered"}));
}

INSTANTIATE_TEST_SUITE_P(
    Slides, SlideTest,
    ::testing::Values(SlideCase{"FromLeft", SceneTransition::slideInFromLeft(0.2f), -800},
                      SlideCase{"FromRight", SceneTransition::slideInFromRight(0.2f), 800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EngineTest, InputIsIgnoredDuringATransition) {
    HeadlessApp app;
    app.engine().runWithScene(Scene::create());
    int touches = 0;
    auto* listener = EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&](Touch*, Event*) { return ++touches, true; };
    app.engine().eventDispatcher().addEventListenerWithFixedPriority(listener, 1);
    app.engine().replaceScene(Scene::create(), SceneTransition::slideInFromRight(0.2f));
    app.step();
    app.tap(100, 100);
    EXPECT_EQ(touches, 0);
    app.advance(0.2f);
    app.tap(100, 100);
    EXPECT_EQ(touches, 1);
}

TEST(EngineTest, ThePoolIsDrainedEveryTick) {
    HeadlessApp app;
    app.engine().runWithScene(Scene::create());
    app.step();
    RefPtr<Node> kept(Node::create());
    EXPECT_TRUE(AutoreleasePool::instance().contains(kept.get()));
    EXPECT_EQ(kept->getReferenceCount(), 2);
    app.step();
    EXPECT_FALSE(AutoreleasePool::instance().contains(kept.get()));
    EXPECT_EQ(kept->getReferenceCount(), 1);
}

TEST(EngineTest, StoppedAnimationRunsOnlyQueuedWork) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    app.engine().runWithScene(scene);
    int ticks = 0, queued = 0;
    scene->schedule([&](float) { ++ticks; }, 0, "tick");
    scene->runAction(MoveBy::create(1, Vec2(100, 0)));
    app.engine().stopAnimation();
    app.engine().scheduler().performFunctionInMainThread([&] { ++queued; });
    const int framesBefore = app.renderer().framesDrawn();
    app.advance(0.5f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(queued, 1);
    EXPECT_FLOAT_EQ(scene->getPositionX(), 0);
    EXPECT_EQ(app.renderer().framesDrawn(), framesBefore);
    app.engine().startAnimation();
    app.step();
    EXPECT_EQ(ticks, 1);
}

TEST(EngineTest, EndLetsTheScenesLeaveAtTheNextTick) {
    Log log; // outlives the engine, whose scenes log while it shuts down
    HeadlessApp app;
    app.engine().runWithScene(LoggingScene::create(&log, "a"));
    app.engine().end();
    EXPECT_FALSE(app.engine().isEnded());
    app.step();
    EXPECT_TRUE(app.engine().isEnded());
    EXPECT_EQ(app.engine().getRunningScene(), nullptr);
    EXPECT_EQ(log, (Log{"a enter", "a entered", "a exit", "a cleanup"}));
}

TEST(EngineTest, NeedsRedrawWhileSomethingMoves) {
    HeadlessApp app;
    Scene* scene = Scene::create();
    app.engine().runWithScene(scene);
    app.step();
    app.step();
    EXPECT_FALSE(app.engine().needsRedraw());
    scene->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
    EXPECT_TRUE(app.engine().needsRedraw());
    app.advance(0.2f);
    app.step();
    EXPECT_FALSE(app.engine().needsRedraw());
    app.touchDown(10, 10);
    EXPECT_TRUE(app.engine().needsRedraw());
    app.step();
    EXPECT_FALSE(app.engine().needsRedraw());
    app.engine().replaceScene(Scene::create());
    EXPECT_TRUE(app.engine().needsRedraw());
}

// A change under one engine's scene makes that engine, and only that one, draw again: two engines on one
// thread each keep their own "something changed" mark.
TEST(EngineTest, AChangeUnderOneEnginesSceneLeavesAnotherEngineIdle) {
    const struct {
        const char* name;
        std::function<void(Node& parent, Node& child)> change;
    } cases[] = {
        {"position", [](Node&, Node& child) { child.setPosition(5, 6); }},
        {"visibility", [](Node&, Node& child) { child.setVisible(false); }},
        {"colour", [](Node&, Node& child) { child.setColor(Color3B(1, 2, 3)); }},
        {"z-order", [](Node&, Node& child) { child.setLocalZOrder(3); }},
        {"child added", [](Node& parent, Node&) { parent.addChild(Node::create()); }},
        {"child removed", [](Node&, Node& child) { child.removeFromParent(); }},
    };
    for (const auto& c : cases) {
        HeadlessApp changed;
        Scene* changedScene = Scene::create();
        RefPtr<Node> child = Node::create();
        changedScene->addChild(child.get());
        changed.engine().runWithScene(changedScene);
        HeadlessApp idle; // made last: the engine current on this thread
        idle.engine().runWithScene(Scene::create());
        for (int i = 0; i < 2; ++i) {
            changed.step();
            idle.step();
        }
        ASSERT_FALSE(changed.engine().needsRedraw()) << c.name;
        ASSERT_FALSE(idle.engine().needsRedraw()) << c.name;
        const int idleFrames = idle.renderer().framesDrawn();
        c.change(*changedScene, *child);
        EXPECT_TRUE(changed.engine().needsRedraw()) << c.name;
        EXPECT_FALSE(idle.engine().needsRedraw()) << c.name;
        idle.step();
        changed.step();
        EXPECT_EQ(idle.renderer().framesDrawn(), idleFrames) << c.name;
        EXPECT_FALSE(changed.engine().needsRedraw()) << c.name; // the change was drawn
    }
}

TEST(EngineTest, FramePixelsMapToDesignPoints) {
    HeadlessApp app({400, 600});
    EXPECT_EQ(app.engine().getDesignResolutionSize(), Size(800, 1200));
    EXPECT_EQ(app.engine().convertFrameToDesign(Vec2(0, 0)), Vec2(0, 1200));
    EXPECT_EQ(app.engine().convertFrameToDesign(Vec2(200, 600)), Vec2(400, 0));
}

TEST(EngineTest, DesignPointsMapBackToTheFramePixelsTheyCameFrom) {
    // A front end that injects script input as frame pixels must land on the design point it was given.
    HeadlessApp app({400, 600});
    const Vec2 corners[] = {{0, 0}, {800, 1200}, {400, 0}, {123.5f, 987.25f}};
    for (const Vec2 design : corners) {
        const Vec2 pixel = app.engine().convertDesignToFrame(design);
        EXPECT_EQ(pixel, Vec2(design.x / 2, (1200 - design.y) / 2));
        EXPECT_EQ(app.engine().convertFrameToDesign(pixel), design);
    }
}

TEST(EngineTest, TheThreadsContextIsThatOfTheLatestLiveEngine) {
    HeadlessApp outer;
    Engine* first = &outer.engine();
    EXPECT_EQ(Engine::owning(SceneContext::current()), first);
    {
        HeadlessApp inner;
        EXPECT_EQ(Engine::owning(SceneContext::current()), &inner.engine());
    }
    EXPECT_EQ(Engine::owning(SceneContext::current()), first);
}

class TestApplication : public Application {
public:
    explicit TestApplication(Engine& engine) : Application(engine) {}
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

TEST(ApplicationTest, OpensLinksThroughThePlatform) {
    HeadlessApp app;
    TestApplication application(app.engine());
    EXPECT_EQ(&application.engine(), &app.engine());
    EXPECT_TRUE(application.openURL("https://example.com/x"));
    EXPECT_EQ(app.openedLinks(), (std::vector<std::string>{"https://example.com/x"}));
    app.engine().setPlatform(nullptr);
    EXPECT_FALSE(application.openURL("https://example.com/y"));
}

// An application opens links through the engine it was given, even when another engine was made after
// it on the same thread.
TEST(ApplicationTest, OpensLinksThroughItsOwnEngineNotTheOneMadeLast) {
    HeadlessApp app;
    TestApplication application(app.engine());
    HeadlessApp later;
    ASSERT_EQ(Engine::owning(SceneContext::current()), &later.engine());
    EXPECT_TRUE(application.openURL("https://example.com/x"));
    EXPECT_EQ(app.openedLinks(), (std::vector<std::string>{"https://example.com/x"}));
    EXPECT_TRUE(later.openedLinks().empty());
}

// A save that failed is written on the next tick once the disk takes it, in the background too.
TEST(EngineTest, ATickRetriesAFailedSettingsFlush) {
    for (const bool background : {false, true}) {
        HeadlessApp app;
        const std::string dir = app.writableDir() + "later";
        SettingsStore& store = app.engine().settings();
        store.load(dir + "/settings.json");
        store.setIntegerForKey("animals_pos", 3);
        ASSERT_FALSE(store.flush());
        std::filesystem::create_directories(dir);
        if (background) app.engine().stopAnimation();
        app.engine().tick(FRAME);
        EXPECT_FALSE(store.isDirty()) << (background ? "in the background" : "running");
        SettingsStore reread;
        reread.load(dir + "/settings.json");
        EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 3);
    }
}

// The off-screen texture for the picture below an overlay: made while a screen that can show an overlay
// rests (not in the overlay's first frame), kept between overlays on that screen, gone with a screen
// that has no overlay root.
TEST(EngineOverlayTarget, IsMadeAtRestKeptBetweenOverlaysAndGoesWithTheScreen) {
    HeadlessApp app;
    app.renderer().setTargetsEnabled(true);
    Scene* scene = Scene::create();
    app.engine().runWithScene(scene);
    scene->addChild(ColorLayer::create(Color4B(30, 60, 90, 255)));
    ColorLayer* dim = ColorLayer::create(Color4B(0, 0, 0, 0));
    dim->setOverlayRoot(true);
    scene->addChild(dim, 10);
    app.step(); // the first frame: nothing over the scene yet
    const std::size_t texturesAtFirstFrame = app.renderer().liveTextures();
    app.step(); // at rest
    EXPECT_EQ(app.renderer().liveTextures(), texturesAtFirstFrame + 1);

    for (int overlay = 0; overlay < 2; ++overlay) {
        SCOPED_TRACE(overlay);
        ColorLayer* panel = ColorLayer::create(Color4B(250, 250, 250, 255), 100, 100);
        dim->addChild(panel);
        dim->setOpacity(150);
        app.step();
        EXPECT_TRUE(app.engine().lastFrameUsedOverlayCache());
        EXPECT_EQ(app.renderer().liveTextures(), texturesAtFirstFrame + 1) << "no texture made in its frame";
        panel->removeFromParent();
        dim->setOpacity(0);
        app.step();
        app.step();
        EXPECT_EQ(app.renderer().liveTextures(), texturesAtFirstFrame + 1);
    }

    // A screen without an overlay root lets the texture go and makes none at rest.
    Scene* plain = Scene::create();
    plain->addChild(ColorLayer::create(Color4B(90, 60, 30, 255)));
    app.engine().replaceScene(plain);
    app.step();
    app.step();
    app.step();
    EXPECT_EQ(app.renderer().liveTextures(), texturesAtFirstFrame);
}

// The engine's own store writes on a worker thread: a flush never waits for the disk, a tick tells
// what has landed (on the main thread), and the end waits for what is still on its way.
TEST(EngineTest, SettingsAreWrittenInTheBackgroundToldByATickAndOnDiskAtTheEnd) {
    HeadlessApp app;
    Engine& e = app.engine();
    SettingsStore& store = e.settings();
    store.setBackgroundWrites(true); // the engine's default; the test fixture writes at once
    const std::string path = store.path();
    int heard = 0;
    store.setOnFlushed([&heard] { ++heard; });

    store.setIntegerForKey("animals_pos", 2);
    ASSERT_TRUE(store.flush());
    store.finishWritesForTest();
    EXPECT_EQ(heard, 0); // on disk, but the main thread is told in its next tick
    e.tick(FRAME);
    EXPECT_EQ(heard, 1);

    store.holdWritesForTest(true); // a slow disk: the write is still out when the run ends
    store.setIntegerForKey("animals_pos", 3);
    ASSERT_TRUE(store.flush());
    e.tick(FRAME);
    EXPECT_EQ(heard, 1);
    e.end();
    e.tick(FRAME);
    EXPECT_TRUE(e.isEnded());
    EXPECT_EQ(heard, 2);
    SettingsStore reread;
    reread.load(path);
    EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 3);
}

TEST(EngineTest, AnEngineWritesItsSettingsOnAWorkerWhereThreadsExist) {
    Engine engine;
    EXPECT_TRUE(engine.settings().backgroundWrites());
}

} // namespace
