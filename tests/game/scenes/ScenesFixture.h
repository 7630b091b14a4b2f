#pragma once
// The menu scenes' world: a headless engine on the simulated clock, a recording platform port, a
// fresh game context for the frame's screen profile, a settable wall clock for the day streak, and a
// content root searched before the asset tree so a test can give the board its own category list.
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "game/core/ScreenProfile.h"
#include "game/core/VGame.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Scene.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace scenes_test {

class ScenesFixture : public ::testing::Test {
protected:
    explicit ScenesFixture(engine::Size frame = {800, 1200}) : app(frame) {
        contentRoot = app.writableDir() + "content/";
        app.engine().fileUtils().createDirectory(contentRoot + "data");
        app.engine().fileUtils().addSearchPath(contentRoot, true);
        const game::ScreenProfile profile = game::selectScreenProfileForFrame(frame.width, frame.height);
        game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
    }

    game::VGame& vgame() { return *game::VGame::getInstance(); }
    engine::SettingsStore& settings() { return app.engine().settings(); }

    // Gives the board this category list ("data/list.json") in place of the shipped one.
    void writeCategoryList(const std::string& json) { std::ofstream(contentRoot + "data/list.json") << json; }
    // A list of `count` categories ("animals0", "animals1", ...), more than the board shows at once.
    void writeCategories(int count) {
        std::string list = "[";
        for (int i = 0; i < count; ++i)
            list += std::string(i ? "," : "") + R"({"type":"category","namespace":"animals)" +
                    std::to_string(i) + R"(","title":"T"})";
        writeCategoryList(list + "]");
    }

    // The sheets the splash scene would have loaded, for scenes opened without it.
    void preloadArt() { app.preloadSheets({"home.plist", "game.plist", "common.plist", "consent.plist"}); }

    // Runs (or replaces the running scene with) `scene` and lets one frame pass.
    void show(engine::Scene* scene) {
        ASSERT_NE(scene, nullptr);
        if (app.engine().getRunningScene())
            app.engine().replaceScene(scene);
        else
            app.engine().runWithScene(scene);
        app.step();
    }
    // The running scene's root layer if it is a T, else null.
    template <class T> T* current() const { return app.runningLayer<T>(); }

    std::size_t soundMark() const { return app.soundsPlayed().size(); }
    std::vector<std::string> soundsSince(std::size_t mark) const {
        const auto& all = app.soundsPlayed();
        return {all.begin() + static_cast<long>(std::min(mark, all.size())), all.end()};
    }
    // Recorded calls of `method` whose first argument is `name`.
    std::vector<testing_support::RecordingPort::Call> callsNamed(const std::string& method,
                                                                 const std::string& name) const {
        std::vector<testing_support::RecordingPort::Call> found;
        for (const auto& call : port.calls())
            if (call.method == method && !call.args.empty() && call.args[0] == name) found.push_back(call);
        return found;
    }

    testing_support::HeadlessApp app;
    testing_support::RecordingPort port;
    std::string contentRoot;
    // The wall clock VGame reads, in seconds since 1970.
    int clock = 1700000000;
    testing_support::TestContext context{app.engine(), &port, [this] { return clock; }};
};

} // namespace scenes_test
