// Content and settings files damaged on disk: huge, deeply nested, cut short, of the wrong types, not
// UTF-8. The category board and the play scene show empty content and go on; a damaged settings file is
// set aside (kept byte for byte) and reads as defaults, and the game starts on it.
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include "engine/scene/Scene.h"
#include "game/app/AppContext.h"
#include "game/core/ScreenProfile.h"
#include "game/core/VGame.h"
#include "game/dialogs/UnplayableStageDialog.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/VLabel.h"
#include "tests/support/CaseNames.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using testing_support::HeadlessApp;

std::string repeated(const std::string& piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct Damage : testing_support::NamedCase {
    std::string bytes;
};

// Damage of every kind, for a file whose sound form is `sound`.
std::vector<Damage> damages(const std::string& sound, const std::string& wronglyTyped) {
    return {
        {"EightMebibytes", sound + std::string(8 << 20, ' ')},
        {"NestedArrays", repeated("[", 100000)},
        {"NestedObjects", repeated("{\"a\":", 100000)},
        {"CutShort", sound.substr(0, sound.size() / 2)},
        {"WronglyTyped", wronglyTyped},
        {"NotUtf8", "\xff\xfe\x00\x01garbage\xc0\xaf"},
        {"Empty", ""},
    };
}

const std::string SOUND_LEVEL =
    R"({"matrix": ["C","A","T","S","X","D","O","G","E","Y","B","I","R","D","Z","F","I","S","H","Q","L","I","O","N","W"],)"
    R"( "words": ["CAT", "DOG"], "noOfWords": 2})";
const std::string SOUND_LIST = R"([{"type": "category", "namespace": "animals", "title": "Animals"}])";

// The game context and art of a launched game, with a folder searched before the asset tree.
class DamagedContentTest : public testing::Test {
protected:
    DamagedContentTest() {
        overlay = app.writableDir() + "overlay/";
        std::filesystem::create_directories(overlay);
        app.engine().fileUtils().addSearchPath(overlay, true);
        const game::ScreenProfile profile = game::selectScreenProfileForFrame(800, 1200);
        game::VGame::getInstance()->init(1, profile.screenType, profile.scale, profile.hd);
        app.preloadSheets({"game.plist", "common.plist", "home.plist"});
    }
    ~DamagedContentTest() override {
        app.engine().end();
        app.step();
    }

    HeadlessApp app;
    testing_support::RecordingPort port;
    testing_support::TestContext context{app.engine(), &port};
    std::string overlay;
};

class DamagedLevelTest : public DamagedContentTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedLevelTest, ThePlaySceneSaysSoAndLeadsToTheStageSelection) {
    writeFile(overlay + "data/animals/level1.json", GetParam().bytes);
    engine::Scene* scene = game::GameScene::createScene("animals", 1);
    ASSERT_NE(scene, nullptr);
    app.engine().runWithScene(scene);
    app.advance(5.0f);
    // A board that could never be finished is not left on the screen.
    const auto runningLayerIs = [this](auto* type) {
        using Layer = std::remove_pointer_t<decltype(type)>;
        engine::Scene* running = app.engine().getRunningScene();
        if (!running) return false;
        for (const auto& child : running->getChildren())
            if (dynamic_cast<Layer*>(child.get())) return true;
        return false;
    };
    // A board that could never be finished is not left on the screen alone: the player is told.
    const auto nodes = app.allNodes();
    EXPECT_TRUE(std::any_of(nodes.begin(), nodes.end(), [](engine::Node* node) {
        return dynamic_cast<game::UnplayableStageDialog*>(node) != nullptr;
    }));
    // Touches and the clock running on change nothing and crash nothing.
    app.drag({{200, 500}, {400, 500}, {600, 700}});
    app.advance(10.0f);
    EXPECT_TRUE(runningLayerIs(static_cast<game::GameScene*>(nullptr)));
    // The back key closes the message and leads on to the stage selection.
    app.backKey();
    app.advance(1.0f);
    EXPECT_FALSE(runningLayerIs(static_cast<game::GameScene*>(nullptr)));
    EXPECT_TRUE(runningLayerIs(static_cast<game::StageSelectScene*>(nullptr)));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedLevelTest,
                         testing::ValuesIn(damages(SOUND_LEVEL, R"({"matrix": {"0": "A"}, "words": 7})")),
                         [](const auto& info) { return std::string(info.param.name); });

class DamagedListTest : public DamagedContentTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedListTest, TheCategoryBoardShowsNoTilesAndGoesOn) {
    writeFile(overlay + "data/list.json", GetParam().bytes);
    engine::Scene* scene = game::HomeScene::createScene();
    ASSERT_NE(scene, nullptr);
    app.engine().runWithScene(scene);
    app.advance(5.0f);
    auto* home = dynamic_cast<game::HomeScene*>(scene->getChildren().front().get());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(home->getTiles().empty());
    EXPECT_TRUE(game::VGame::getInstance()->getCategoryList().empty());
    app.tap(400, 600);
    app.advance(2.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedListTest,
    testing::ValuesIn(damages(SOUND_LIST, R"([{"type": 1, "namespace": ["animals"], "title": null}])")),
    [](const auto& info) { return std::string(info.param.name); });

// A damaged settings file at launch: set aside unchanged, defaults read, and the game starts and
// writes a sound file of its own next to it; the set-aside copy is never overwritten by later damage.
class DamagedSettingsTest : public testing::TestWithParam<Damage> {};

TEST_P(DamagedSettingsTest, IsSetAsideAndTheGameStartsOnDefaults) {
    HeadlessApp app({800, 1200}, false);
    const std::string path = app.writableDir() + "settings.json";
    writeFile(path, GetParam().bytes);
    app.engine().settings().load(path);
    EXPECT_FALSE(app.engine().settings().hasKey("animals_pos"));
    EXPECT_EQ(readFile(path + ".damaged"), GetParam().bytes);

    testing_support::RecordingPort port(true);
    {
        game::AppContext context(app.engine());
        ASSERT_TRUE(context.launch());
        app.advance(6.0f); // the splash hands over; the deferred flush writes
        EXPECT_EQ(game::VGame::getInstance()->getCurrentSessionCount(), 1);
        app.engine().end();
        app.step();
    }

    engine::SettingsStore reread;
    reread.load(path);
    EXPECT_EQ(reread.getIntegerForKey("session_count"), 1);
    EXPECT_EQ(readFile(path + ".damaged"), GetParam().bytes) << "the set-aside copy was touched";
}

const std::string SOUND_SETTINGS = R"({"animals_pos": 12, "sound": false, "session_count": 4})";

INSTANTIATE_TEST_SUITE_P(Files, DamagedSettingsTest,
                         testing::Values(Damage{"CutShort", SOUND_SETTINGS.substr(0, 20)},
                                         Damage{"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\xff\xfe", 12)},
                                         Damage{"TwoMebibytes", R"({"animals_pos": 12, "x": ")" +
                                                                    std::string(2 << 20, 'x') + "\"}"},
                                         Damage{"NestedArrays", repeated("[", 100000)},
                                         Damage{"WronglyTyped", R"({"animals_pos": [12]})"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A second damaged file does not overwrite the first set-aside copy, which may hold the only record of
// the player's progress.
TEST(DamagedSettingsTwiceTest, KeepsEverySetAsideCopy) {
    HeadlessApp app({800, 1200}, false);
    const std::string path = app.writableDir() + "settings.json";
    writeFile(path, "{\"animals_pos\": 12,");
    app.engine().settings().load(path);
    writeFile(path, "second damage");
    app.engine().settings().load(path);
    int copies = 0;
    bool firstKept = false;
    for (const auto& entry : std::filesystem::directory_iterator(app.writableDir())) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("settings.json.damaged", 0) != 0) continue;
        ++copies;
        firstKept = firstKept || readFile(entry.path().string()) == "{\"animals_pos\": 12,";
    }
    EXPECT_EQ(copies, 2);
    EXPECT_TRUE(firstKept);
}

} // namespace
