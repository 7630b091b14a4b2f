#pragma once
// A headless play scene on a known board: fixture level files in a temp asset dir searched first, a
// fresh VGame for the frame's screen profile, a recording platform port, and helpers that trace words
// with real drags through the key centres.
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "game/content/GameUtils.h"
#include "game/core/ScreenProfile.h"
#include "game/core/VGame.h"
#include "game/play/GameScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/VLabel.h"

#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"

#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace play_test {

inline const char* const CATEGORY = "fixture";

// Key-index order, row 0 at the bottom:
//   row 4: L I O N W
//   row 3: F I S H Q
//   row 2: B I R D Z
//   row 1: D O G E Y
//   row 0: C A T S X
inline const std::vector<std::string> BOARD = {"C", "A", "T", "S", "X", "D", "O", "G", "E",
                                               "Y", "B", "I", "R", "D", "Z", "F", "I", "S",
                                               "H", "Q", "L", "I", "O", "N", "W"};
inline const std::vector<std::string> NINE_WORDS = {"CAT",  "DOG",  "BIRD", "FISH", "LION",
                                                    "CATS", "DOGE", "SEY",  "XY"};

inline std::string levelJson(const std::vector<std::string>& matrix, const std::vector<std::string>& words) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("matrix");
    writer.StartArray();
    for (const auto& cell : matrix)
        writer.String(cell.c_str());
    writer.EndArray();
    writer.Key("words");
    writer.StartArray();
    for (const auto& word : words)
        writer.String(word.c_str());
    writer.EndArray();
    writer.Key("noOfWords");
    writer.Int(static_cast<int>(words.size()));
    writer.EndObject();
    return buffer.GetString();
}

class PlayFixture : public ::testing::Test {
protected:
    explicit PlayFixture(engine::Size frame = {800, 1200}) : app(frame) {
        engine::seedRandom(20240601);
        levelRoot = app.writableDir() + "levels/";
        app.engine().fileUtils().createDirectory(levelRoot + "data/" + CATEGORY);
        app.engine().fileUtils().addSearchPath(levelRoot, true);
        const game::ScreenProfile profile = game::selectScreenProfileForFrame(frame.width, frame.height);
        game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
        app.preloadSheets({"game.plist", "common.plist", "home.plist"});
    }

    game::VGame& vgame() { return *game::VGame::getInstance(); }
    engine::SettingsStore& settings() { return app.engine().settings(); }

    void writeLevelText(int stage, const std::string& text) {
        std::ofstream(levelRoot + "data/" + CATEGORY + "/level" + std::to_string(stage) + ".json") << text;
    }
    void writeLevel(int stage, const std::vector<std::string>& words,
                    const std::vector<std::string>& matrix = BOARD) {
        writeLevelText(stage, levelJson(matrix, words));
    }

    // Creates and runs the scene; returns the play layer. `loadedAt` is the game time of creation.
    // `helped`: the hint was already shown (nullopt leaves the flag as it is).
    game::GameScene* open(int stage, std::optional<bool> helped = true) {
        if (helped) vgame().setHelped(*helped);
        loadedAt = app.engine().getTotalTime();
        engine::Scene* scene = game::GameScene::createScene(CATEGORY, stage);
        if (app.engine().getRunningScene())
            app.engine().replaceScene(scene);
        else
            app.engine().runWithScene(scene);
        app.step();
        enteredAt = app.engine().getTotalTime();
        return current();
    }
    // The play layer of the running scene, or null.
    game::GameScene* current() const {
        engine::Scene* scene = const_cast<testing_support::HeadlessApp&>(app).engine().getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* play = dynamic_cast<game::GameScene*>(child.get())) return play;
        return nullptr;
    }
    // The stage selection when it is the running scene, or null.
    game::StageSelectScene* stageSelection() const {
        engine::Scene* scene = const_cast<testing_support::HeadlessApp&>(app).engine().getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* stages = dynamic_cast<game::StageSelectScene*>(child.get())) return stages;
        return nullptr;
    }
    // Advances until `seconds` after the scene entered the screen.
    void advanceToSinceEntry(double seconds) {
        const double target = enteredAt + seconds;
        const double now = app.engine().getTotalTime();
        if (target > now) app.advance(static_cast<float>(target - now));
    }
    // Lets the entry animation finish (and with it the start of the countdown or the offer).
    void finishEntry() { advanceToSinceEntry(1.0); }

    std::vector<std::string> displayedLetters() const {
        std::vector<std::string> letters;
        for (int k = 0; k < 25; ++k)
            letters.push_back(current()->getKeyLabel(k)->getString());
        return letters;
    }
    std::vector<int> pathOf(const std::string& word) const {
        return game::GameUtils::findKeyIndexesFromMatrix(word, displayedLetters());
    }
    // World position of a point given in board-layer coordinates.
    engine::Vec2 boardToWorld(const engine::Vec2& point) const {
        return current()->getBoardLayer()->convertToWorldSpace(point);
    }
    engine::Vec2 keyCentre(int key) const {
        return boardToWorld(current()->getKeySprite(key)->getPosition());
    }
    // Drags through the centres of the keys.
    void traceKeys(const std::vector<int>& keys) {
        std::vector<engine::Vec2> points;
        for (int key : keys)
            points.push_back(keyCentre(key));
        // 16-point steps still land inside every key's central half on the way.
        app.drag(points, 16.0f);
    }
    void trace(const std::string& word) {
        const std::vector<int> keys = pathOf(word);
        ASSERT_FALSE(keys.empty());
        ASSERT_EQ(std::count(keys.begin(), keys.end(), -1), 0) << word << " is not on the board";
        traceKeys(keys);
        app.step();
    }
    void traceBackwards(const std::string& word) {
        std::vector<int> keys = pathOf(word);
        std::reverse(keys.begin(), keys.end());
        traceKeys(keys);
        app.step();
    }
    void press(int key) {
        const engine::Vec2 p = keyCentre(key);
        app.touchDown(p.x, p.y);
        app.step();
    }
    void moveTo(const engine::Vec2& world) {
        app.touchMove(world.x, world.y);
        app.step();
    }
    void release() {
        app.touchUp(0, 0);
        app.step();
    }

    std::size_t soundMark() const { return app.soundsPlayed().size(); }
    std::vector<std::string> soundsSince(std::size_t mark) const {
        const auto& all = app.soundsPlayed();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(mark, all.size())),
                                        all.end());
    }
    // Calls of one platform method whose first argument is `name`.
    std::size_t countCalls(const std::string& method, const std::string& name) const {
        std::size_t n = 0;
        for (const auto& call : port.calls())
            if (call.method == method && !call.args.empty() && call.args[0] == name) ++n;
        return n;
    }
    std::string countdownText() const { return current()->getCountdownLabel()->getString(); }
    engine::Node* topOverlay() const {
        auto* dim = current()->getDimLayer();
        return dim->getChildren().empty() ? nullptr : dim->getChildren().back().get();
    }

    testing_support::HeadlessApp app;
    testing_support::RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
    std::string levelRoot;
    double loadedAt = 0;
    double enteredAt = 0;
};

} // namespace play_test
