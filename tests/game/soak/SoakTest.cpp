// A long seeded monkey session through the whole game, headless on the simulated clock: the real game
// launched through AppDelegate as the desktop program does, with random taps (mostly on buttons, tiles
// and keys), drags across the board, back keys, platform callbacks, remote parameters and deep links.
// The monkey also plays: it heads for a category and its next stage, and on a puzzle mostly traces,
// often a hidden word. Every frame: stored progress only rises and no dim layer holds more than one
// overlay. At the end, with every scene gone and the engine destroyed, no reference-counted object is
// left alive, and each seed solved stages, raised the stored progress and spent time on puzzles.
#include "engine/base/Ref.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Widget.h"
#include "game/app/AppContext.h"
#include "game/content/CategoryList.h"
#include "game/content/GameUtils.h"
#include "game/core/VGame.h"
#include "game/platform/Handlers.h"
#include "game/platform/Port.h"
#include "game/play/GameScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/ui/VLabel.h"
#include "tests/support/CaseNames.h"
#include "tests/support/HeadlessApp.h"
#include "tests/support/RecordingPort.h"
#include "tests/support/TestContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

using engine::Node;
using engine::Vec2;
using testing_support::FRAME;
using testing_support::HeadlessApp;

// Six seeds of five simulated minutes each: half an hour of play per run of the suite.
constexpr double SIMULATED_SECONDS_PER_SEED = 5 * 60;
// Every scene that can show an overlay names its dim layer so.
constexpr const char* DIM_LAYER_NAME = "dimLayer";
// One frame in this many is drawn.
constexpr long DRAW_EVERY = 8;
// The only image address the monkey ever sends: a closed port on the loopback interface.
constexpr const char* CLOSED_IMAGE_LINK = "http://127.0.0.1:1/x.png";
constexpr const char* CLOSED_WEB_LINK = "http://127.0.0.1:1/page";

const char* const DEEP_LINKS[] = {"gtl://stats",         "gtl://ratetheapp", "gtl://share",    "gtl://login",
                                  "gtl://invitefriends", "gtl://nothing",    "xgtl://stats?x", ""};
const char* const KNOWN_MEMBERS[] = {
    "triggerDeepLink", "progressionTimeChange", "showCustomMessage", "cmTitleText",
    "cmButtonText",    "cmButtonLink",          "cmImageLink",       "progressionWordCountChange"};

struct SoakFigures {
    double simulatedSeconds = 0;
    long frames = 0;
    long sessions = 0;
    long taps = 0, drags = 0, backKeys = 0, callbacks = 0, parameters = 0, deepLinks = 0, backgrounds = 0;
    // Drags that traced a hidden word along its path, puzzles solved, and the stage progress gained.
    long wordTraces = 0;
    long puzzlesCompleted = 0;
    long progressGained = 0;
    long events() const { return taps + drags + backKeys + callbacks + parameters + deepLinks + backgrounds; }
    // Frames spent on each screen, by the class of the scene's root layer.
    std::map<std::string, long> screens;
};

std::string screenName(const engine::Engine& e) {
    const engine::Scene* scene = e.getRunningScene();
    if (!scene || scene->getChildren().empty()) return "none";
    const Node& root = *scene->getChildren().front();
    std::string name = typeid(root).name();
    // Drop the mangled namespace prefix ("N4game9HomeSceneE" -> "HomeScene").
    const std::size_t digits = name.find_last_of("0123456789");
    if (digits != std::string::npos) name = name.substr(digits + 1);
    if (!name.empty() && name.back() == 'E') name.pop_back();
    return name;
}

// Plays sessions one after another on one data directory: when the game quits (the back key on the
// category board ends it), the session is torn down, checked for leftovers, and the game launched again
// on the settings file it left behind.
class Monkey {
public:
    explicit Monkey(unsigned seed) : random_(seed), liveBaseline_(engine::Ref::liveCount()) {
        std::ifstream file(std::string(GT_ASSET_DIR) + "/" + game::CategoryList::PATH);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        for (const game::CategoryEntry& entry : game::CategoryList::parse(text).entries)
            if (entry.isCategory()) namespaces_.push_back(entry.nameSpace);
    }
    ~Monkey() { shutDown(); }

    std::size_t categoryCount() const { return namespaces_.size(); }
    const SoakFigures& figures() const { return figures_; }

    void run(double seconds) {
        seedProgress();
        while (figures_.simulatedSeconds < seconds && !::testing::Test::HasFatalFailure()) {
            if (!app_ || app_->engine().isEnded()) {
                shutDown();
                launch();
                if (::testing::Test::HasFatalFailure()) return;
            }
            act();
            frames(pick(3, 36)); // 0.05 to 0.6 s between events
        }
        shutDown();
        countCompletedPuzzles();
    }

    // Puzzles the sessions solved, from their "puzzleCompleted" reports; clears the port's record.
    void countCompletedPuzzles() {
        for (const auto& call : port_.callsOf("trackEventDDNA"))
            if (!call.args.empty() && call.args[0] == "puzzleCompleted") ++figures_.puzzlesCompleted;
        port_.clear();
    }

private:
    // Some progress before the first launch, so a write that lowers it would show.
    void seedProgress() {
        engine::ValueMap values;
        for (const std::string& ns : namespaces_)
            values[ns + "_pos"] = engine::Value(pick(0, 25));
        values["tut1_shown"] = engine::Value(coin(0.5));
        values["tut2_shown"] = engine::Value(coin(0.5));
        savedSettings_ = engine::SettingsStore::serialize(values);
        for (const std::string& ns : namespaces_)
            progress_[ns + "_pos"] = values[ns + "_pos"].asInt();
    }

    void launch() {
        app_ = std::make_unique<HeadlessApp>(engine::Size{1080, 1920}, false);
        const std::string path = app_->writableDir() + "settings.json";
        ASSERT_TRUE(app_->engine().fileUtils().writeStringToFile(savedSettings_, path));
        app_->engine().settings().load(path);
        checkInvariants(); // what the last session stored is all there
        countCompletedPuzzles();
        context_ = std::make_unique<testing_support::TestContext>(app_->engine(), &port_);
        ASSERT_TRUE(context_->launch());
        ++figures_.sessions;
    }

    // Ends the engine (the scenes leave the screen), tears the session down as the desktop program
    // does, keeps the settings file and checks that nothing reference-counted was left behind.
    void shutDown() {
        if (!app_) return;
        app_->engine().end();
        app_->step();
        context_.reset(); // writes pending settings
        app_->engine()
            .fileUtils()
            .getStringFromFile(app_->writableDir() + "settings.json")
            .swap(savedSettings_);
        app_.reset();
        EXPECT_EQ(engine::Ref::liveCount(), liveBaseline_)
            << "reference-counted objects outlived session " << figures_.sessions;
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    bool coin(double p) { return std::bernoulli_distribution(p)(random_); }
    template <class T, std::size_t N> const T& oneOf(const T (&items)[N]) { return items[pick(0, N - 1)]; }

    void frame() {
        // Drawing is most of a headless frame's cost: draw one frame in DRAW_EVERY, so the scene graph's
        // drawing is still exercised on every screen while the half hour of play stays quick.
        app_->engine().setRenderer(figures_.frames % DRAW_EVERY == 0 ? &app_->renderer() : nullptr);
        app_->step();
        ++figures_.frames;
        figures_.simulatedSeconds += FRAME;
        ++figures_.screens[screenName(app_->engine())];
        checkInvariants();
    }
    void frames(int count) {
        for (int i = 0; i < count && !::testing::Test::HasFatalFailure(); ++i)
            frame();
    }

    void act() {
        // On a puzzle with nothing over it the monkey mostly plays: drags, often along a hidden word.
        if (coin(0.85) && puzzleInPlay()) return drag();
        // Elsewhere it often heads for a puzzle as a player would: a category, then its next stage.
        if (coin(0.5) && headForAPuzzle()) return;
        const int roll = pick(0, 99);
        if (roll < 50)
            tapSomething();
        else if (roll < 58)
            tapAnywhere();
        else if (roll < 72)
            drag();
        else if (roll < 78)
            backKey();
        else if (roll < 84)
            frames(pick(30, 480)); // idle: countdowns and timers run on
        else if (roll < 92)
            platformCallback();
        else if (roll < 97)
            remoteParameters();
        else if (roll < 99)
            deepLink();
        else
            backgroundAndForeground();
    }

    // --- input -------------------------------------------------------------------------------------
    std::vector<Node*> tappable() const {
        std::vector<Node*> nodes;
        const engine::Size visible = app_->engine().getVisibleSize();
        for (Node* node : app_->allNodes()) {
            if (!HeadlessApp::isVisibleOnScreen(node)) continue;
            const auto* widget = dynamic_cast<const engine::Widget*>(node);
            const bool key = node->getName().rfind("key", 0) == 0;
            if (!key && !(widget && widget->isTouchEnabled() && widget->isEnabled())) continue;
            const Vec2 at = HeadlessApp::worldCenter(node);
            if (at.x < 0 || at.y < 0 || at.x > visible.width || at.y > visible.height) continue;
            nodes.push_back(node);
        }
        return nodes;
    }

    void tapAt(Vec2 at) {
        ++figures_.taps;
        app_->touchDown(at.x, at.y);
        frames(pick(1, 6));
        app_->touchUp(at.x, at.y);
        frame();
    }

    void tapSomething() {
        const std::vector<Node*> nodes = tappable();
        if (nodes.empty()) return tapAnywhere();
        tapAt(HeadlessApp::worldCenter(nodes[pick(0, static_cast<int>(nodes.size()) - 1)]));
    }

    Vec2 anywhere() {
        const engine::Size visible = app_->engine().getVisibleSize();
        return {float(pick(0, int(visible.width))), float(pick(0, int(visible.height)))};
    }
    void tapAnywhere() { tapAt(anywhere()); }

    // Board keys by index, when a puzzle is on screen.
    std::map<int, Node*> boardKeys() const {
        std::map<int, Node*> keys;
        for (Node* node : app_->allNodes()) {
            const std::string& name = node->getName();
            if (name.size() < 4 || name.rfind("key", 0) != 0) continue;
            const std::string digits = name.substr(3);
            if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 2) continue;
            keys[std::stoi(digits)] = node;
        }
        return keys;
    }

    void drag() {
        ++figures_.drags;
        std::vector<Vec2> path;
        const std::map<int, Node*> keys = boardKeys();
        if (keys.size() == 25 && coin(0.7) && hiddenWordPath(keys, path)) {
            ++figures_.wordTraces; // a player who knows a word: stages get solved and progress moves
        } else if (keys.size() == 25 && coin(0.85)) {
            // A walk over neighbouring keys, sometimes doubling back, as a player would trace.
            int key = pick(0, 24);
            const int length = pick(1, 8);
            for (int i = 0; i < length; ++i) {
                path.push_back(HeadlessApp::worldCenter(keys.at(key)));
                const int row = std::clamp(key / 5 + pick(-1, 1), 0, 4);
                const int column = std::clamp(key % 5 + pick(-1, 1), 0, 4);
                key = row * 5 + column;
            }
        } else {
            for (int i = pick(2, 5); i > 0; --i)
                path.push_back(anywhere());
        }
        app_->touchDown(path.front().x, path.front().y);
        frame();
        Vec2 at = path.front();
        for (std::size_t i = 1; i < path.size(); ++i) {
            const Vec2 to = path[i];
            const int moves = std::max(1, static_cast<int>(at.distance(to) / 24.0f));
            for (int m = 1; m <= moves; ++m) {
                const Vec2 p = at + (to - at) * (float(m) / float(moves));
                app_->touchMove(p.x, p.y);
                frame();
            }
            at = to;
        }
        app_->touchUp(at.x, at.y);
        frame();
    }

    // Taps the next stage to solve on an uncovered stage board, or a category tile on the category
    // board; false when neither is on screen.
    bool headForAPuzzle() {
        const engine::Scene* scene = app_->engine().getRunningScene();
        Node* root = scene && !scene->getChildren().empty() ? scene->getChildren().front().get() : nullptr;
        if (auto* stages = dynamic_cast<game::StageSelectScene*>(root)) {
            if (!stages->getDimLayer() || stages->getDimLayer()->getChildrenCount() > 0) return false;
            const engine::Node* next = stages->getStageKey(std::min(stages->getProgress() + 1, 25));
            if (!next || !HeadlessApp::isVisibleOnScreen(next)) return false;
            tapAt(HeadlessApp::worldCenter(next));
            return true;
        }
        if (screenName(app_->engine()) != "HomeScene") return false;
        std::vector<Node*> tiles;
        for (Node* node : app_->allNodes())
            if (HeadlessApp::isVisibleOnScreen(node) &&
                std::find(namespaces_.begin(), namespaces_.end(), node->getName()) != namespaces_.end())
                tiles.push_back(node);
        if (tiles.empty()) return false;
        tapAt(HeadlessApp::worldCenter(tiles[pick(0, static_cast<int>(tiles.size()) - 1)]));
        return true;
    }

    // A puzzle is on screen and no dialog, menu or popup covers it.
    bool puzzleInPlay() const {
        const engine::Scene* scene = app_->engine().getRunningScene();
        auto* play = scene && !scene->getChildren().empty()
                         ? dynamic_cast<game::GameScene*>(scene->getChildren().front().get())
                         : nullptr;
        return play && play->getDimLayer() && play->getDimLayer()->getChildrenCount() == 0;
    }

    // The path of a word still hidden on the board, read from the letters as shown.
    bool hiddenWordPath(const std::map<int, Node*>& keys, std::vector<Vec2>& path) const {
        const engine::Scene* scene = app_->engine().getRunningScene();
        auto* play = scene && !scene->getChildren().empty()
                         ? dynamic_cast<game::GameScene*>(scene->getChildren().front().get())
                         : nullptr;
        if (!play) return false;
        std::vector<std::string> letters;
        for (int key = 0; key < 25; ++key) {
            const game::VLabel* label = play->getKeyLabel(key);
            letters.push_back(label ? label->getString() : std::string());
        }
        const std::vector<std::string>& words = play->getWordsToFind();
        for (std::size_t i = 0; i < words.size(); ++i) {
            if (play->getWordFound()[i]) continue;
            const std::vector<int> keysOfWord = game::GameUtils::findKeyIndexesFromMatrix(words[i], letters);
            if (keysOfWord.empty() || keysOfWord.front() < 0) continue;
            for (int key : keysOfWord)
                path.push_back(HeadlessApp::worldCenter(keys.at(key)));
            return true;
        }
        return false;
    }

    void backKey() {
        ++figures_.backKeys;
        app_->backKey();
        ++figures_.frames;
        figures_.simulatedSeconds += FRAME;
        checkInvariants();
    }

    void backgroundAndForeground() {
        ++figures_.backgrounds;
        context_->enterBackground();
        frames(pick(1, 30));
        context_->enterForeground();
    }

    // --- from outside the app ------------------------------------------------------------------------
    std::string randomText() {
        static const char* const pieces[] = {"Hello",
                                             "",
                                             "A very long title that wraps over lines",
                                             "\xc3\xa9",
                                             "\xe2\x9c\x93",
                                             "\"quoted\"",
                                             "back\\slash",
                                             "\xff\xfe",
                                             "\xe3",
                                             "%s%n%d",
                                             "\n\t"};
        std::string text;
        for (int i = pick(0, 3); i > 0; --i)
            text += oneOf(pieces);
        return text;
    }

    void platformCallback() {
        ++figures_.callbacks;
        switch (pick(0, 5)) {
        case 0:
            game::handleRewardVideoSucces();
            break;
        case 1:
            game::handleFBConnectSuccess();
            break;
        case 2:
            game::handleInviteFriendsSuccess();
            break;
        case 3:
            game::handlePromptConsent();
            break;
        case 4:
            game::handleDDNATextMessage(randomText().c_str(), randomText().c_str());
            break;
        default:
            game::handleDDNAImageMessageAction(randomText().c_str());
            break;
        }
    }

    // A JSON string literal of `text` (escaping only what JSON needs; bytes go through as they are).
    static std::string quoted(const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\') out += '\\';
            if (static_cast<unsigned char>(c) < 0x20) {
                out += ' ';
                continue;
            }
            out += c;
        }
        return out + "\"";
    }

    // A value for a known member: mostly the right kind, often not.
    std::string memberValue(const std::string& name) {
        switch (pick(0, 9)) {
        case 0:
            return std::to_string(pick(-5, 500));
        case 1:
            return "{\"x\": [1, 2]}";
        case 2:
            return "[\"gtl://stats\"]";
        case 3:
            return coin(0.5) ? "true" : "null";
        default:
            break;
        }
        if (name == "triggerDeepLink" || name == "cmButtonLink")
            return quoted(coin(0.8) ? oneOf(DEEP_LINKS) : CLOSED_WEB_LINK);
        if (name == "cmImageLink") return quoted(CLOSED_IMAGE_LINK);
        if (name == "progressionTimeChange") {
            std::string times;
            for (int i = pick(0, 30); i > 0; --i)
                times += std::to_string(pick(-10, 400)) + (coin(0.1) ? ",x," : ",");
            return quoted(times);
        }
        return quoted(randomText());
    }

    void remoteParameters() {
        ++figures_.parameters;
        std::string text;
        const int kind = pick(0, 9);
        if (kind == 0) {
            text = std::string(std::size_t(pick(1, 200)), '[');
        } else if (kind == 1) {
            text = "not json at all";
        } else {
            text = "{";
            bool first = true;
            for (int i = pick(0, 8); i > 0; --i) {
                const std::string name = coin(0.9) ? oneOf(KNOWN_MEMBERS) : "unknown";
                text += (first ? "" : ",") + quoted(name) + ":" + memberValue(name);
                first = false;
            }
            text += "}";
            if (kind == 2) text.resize(std::size_t(pick(0, int(text.size())))); // cut short
        }
        game::handleGameParameterChanged("soak", text.c_str());
        frame();
    }

    void deepLink() {
        ++figures_.deepLinks;
        game::handleDDNADeepLink(coin(0.9) ? oneOf(DEEP_LINKS) : randomText().c_str());
        frame();
    }

    // --- invariants ----------------------------------------------------------------------------------
    void checkInvariants() {
        for (auto& [key, before] : progress_) {
            const int now = app_->engine().settings().getIntegerForKey(key);
            ASSERT_GE(now, before) << key << " went down at " << figures_.simulatedSeconds << " s";
            figures_.progressGained += now - before;
            before = now;
        }
        if (!app_->engine().getRunningScene()) return;
        const Node* crowded = crowdedDimLayer(app_->engine().getRunningScene());
        ASSERT_EQ(crowded, nullptr) << "more than one overlay on a dim layer at " << figures_.simulatedSeconds
                                    << " s";
    }

    // The first dim layer under `node` with more than one child, or null.
    static const Node* crowdedDimLayer(const Node* node) {
        if (node->getName() == DIM_LAYER_NAME && node->getChildrenCount() > 1) return node;
        for (const auto& child : node->getChildren())
            if (const Node* crowded = crowdedDimLayer(child.get())) return crowded;
        return nullptr;
    }

    std::mt19937 random_;
    const long liveBaseline_;
    testing_support::RecordingPort port_;
    std::unique_ptr<HeadlessApp> app_;
    std::unique_ptr<testing_support::TestContext> context_;
    std::string savedSettings_;
    std::vector<std::string> namespaces_;
    std::map<std::string, int> progress_; // "<namespace>_pos" -> the highest value seen
    SoakFigures figures_;
};

class SoakTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(SoakTest, TheGameSurvivesAMonkeyAndLeavesNothingBehind) {
    Monkey monkey(GetParam());
    ASSERT_GT(monkey.categoryCount(), 0u);
    monkey.run(SIMULATED_SECONDS_PER_SEED);
    const SoakFigures& figures = monkey.figures();
    std::printf(
        "[ soak     ] seed %u: %.1f simulated minutes in %ld sessions, %ld frames, %ld events (%ld taps, "
        "%ld drags of which %ld traced words, %ld back keys, %ld callbacks, %ld parameter sets, %ld deep "
        "links, "
        "%ld backgrounds); %ld puzzles solved, progress raised by %ld stages\n",
        GetParam(), figures.simulatedSeconds / 60.0, figures.sessions, figures.frames, figures.events(),
        figures.taps, figures.drags, figures.wordTraces, figures.backKeys, figures.callbacks,
        figures.parameters, figures.deepLinks, figures.backgrounds, figures.puzzlesCompleted,
        figures.progressGained);
    for (const auto& [screen, frames] : figures.screens)
        std::printf("[ soak     ]   %-20s %.1f simulated seconds\n", screen.c_str(), frames * FRAME);
    EXPECT_GE(figures.simulatedSeconds, SIMULATED_SECONDS_PER_SEED);
    // The monkey plays, not only survives: it solves stages and the stored progress rises.
    EXPECT_GE(figures.puzzlesCompleted, 2) << "the monkey hardly reached a puzzle";
    EXPECT_GT(figures.progressGained, 0) << "solved stages never raised the stored progress";
    const auto onPuzzle = figures.screens.find("GameScene");
    EXPECT_GE(onPuzzle == figures.screens.end() ? 0.0 : onPuzzle->second * FRAME,
              0.25 * figures.simulatedSeconds)
        << "less than a quarter of the time on a puzzle";
}

INSTANTIATE_TEST_SUITE_P(Seeds, SoakTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u),
                         [](const auto& info) { return "Seed" + std::to_string(info.param); });

} // namespace
