/*
 * Builds a JSON picture of the running scene by walking its node tree, and presses a control on
 * request. describe() takes the scene's first child as the screen, names it by its type, and
 * gathers overlay texts, controls and, in play, words and clock. poll() wraps it and hands out
 * text only on a change. Both rely on state kept between calls: the last text sent, the clock
 * value held and the root it belongs to. activate() keeps no state and looks the controls up
 * afresh.
 */
#include "apps/host/ScreenMirror.h"

#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/Controls.h"
#include "game/ui/OverlayPolicy.h"

#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace host {

namespace {

// Seconds left at which the clock is told every second.
constexpr int LAST_SECONDS = 10;

engine::Node* rootLayer(engine::Scene* scene) {
    if (!scene || scene->getChildren().empty()) return nullptr;
    return scene->getChildren().front().get();
}

// The first matching cast decides. A null root fails them all and gets the general name at the
// end, so describe() needs no null check before calling this.
std::string screenName(engine::Node* root) {
    if (auto* play = dynamic_cast<game::GameScene*>(root))
        return "Puzzle, " + play->getCategoryName() + ", stage " + std::to_string(play->getStage());
    if (auto* stages = dynamic_cast<game::StageSelectScene*>(root))
        return "Stages, " + stages->getCategoryName();
    if (dynamic_cast<game::HomeScene*>(root)) return "Categories";
    if (dynamic_cast<game::StatsScene*>(root)) return "Statistics";
    if (dynamic_cast<game::PrivacyScene*>(root)) return "Terms";
    if (dynamic_cast<game::SplashScene*>(root)) return "Loading";
    return "Glyph Trail";
}

game::DimLayer* findDimLayer(engine::Node* node) {
    if (!node) return nullptr;
    for (const auto& child : node->getChildren()) {
        if (auto* dim = dynamic_cast<game::DimLayer*>(child.get())) return dim;
        if (game::DimLayer* dim = findDimLayer(child.get())) return dim;
    }
    return nullptr;
}

bool visibleChain(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// A hidden child is skipped with its whole subtree. Captions are matched by exact text, so a
// message that reads the same as a button is left out too.
void overlayTexts(const engine::Node* node, const std::vector<std::string>& captions,
                  std::vector<std::string>& out) {
    for (const auto& child : node->getChildren()) {
        if (!child->isVisible()) continue;
        if (auto* label = dynamic_cast<const engine::Label*>(child.get())) {
            const std::string& text = label->getString();
            if (!text.empty() && std::find(captions.begin(), captions.end(), text) == captions.end())
                out.push_back(text);
        }
        overlayTexts(child.get(), captions, out);
    }
}

// "m:ss" to seconds; -1 for anything else.
int secondsOf(const std::string& clock) {
    int minutes = 0, seconds = 0;
    char rest = 0;
    // The trailing %c catches leftovers: "1:30" fills two fields and gives 90, while "1:30x" fills
    // three and is refused.
    if (std::sscanf(clock.c_str(), "%d:%d%c", &minutes, &seconds, &rest) != 2) return -1;
    return minutes * 60 + seconds;
}

} // namespace

std::string ScreenMirror::describe(engine::Engine& engine) {
    engine::Node* root = rootLayer(engine.getRunningScene());
    // The root is only compared, to notice a new screen; without the reset a fresh stage could
    // keep showing the previous one's held clock.
    if (root != screen) {
        screen = root;
        clock.clear();
    }
    const std::vector<game::Control> controls = game::findRunningControls();
    std::vector<std::string> captions;
    for (const game::Control& control : controls)
        captions.push_back(control.label);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    out.StartObject();
    out.Key("screen");
    out.String(screenName(root).c_str());
    out.Key("texts");
    out.StartArray();
    // Only the dim layer's last child is read, as the overlay's content; with no dim layer, or an
    // empty one, the array stays empty.
    if (game::DimLayer* dim = findDimLayer(root); dim && !dim->getChildren().empty()) {
        std::vector<std::string> texts;
        overlayTexts(dim->getChildren().back().get(), captions, texts);
        for (const std::string& text : texts)
            out.String(text.c_str());
    }
    out.EndArray();
    out.Key("controls");
    out.StartArray();
    for (const game::Control& control : controls) {
        out.StartObject();
        out.Key("label");
        out.String(control.label.c_str());
        out.EndObject();
    }
    out.EndArray();
    if (auto* play = dynamic_cast<game::GameScene*>(root)) {
        out.Key("words");
        out.StartArray();
        const auto& words = play->getWordsToFind();
        const auto& found = play->getWordFound();
        for (std::size_t i = 0; i < words.size(); ++i) {
            // A word is listed once it is on screen.
            const engine::Label* slot = play->getWordLabel(static_cast<int>(i));
            if (slot && !visibleChain(slot)) continue;
            out.StartObject();
            out.Key("word");
            out.String(words[i].c_str());
            out.Key("found");
            out.Bool(i < found.size() && found[i]);
            out.EndObject();
        }
        out.EndArray();
        if (const engine::Label* countdown = play->getCountdownLabel()) {
            const std::string& now = countdown->getString();
            const int seconds = secondsOf(now);
            // From "3:00" the held value stays through "2:59" to "2:01", changes at "2:00", and
            // from "0:10" down follows each second. Text that is not a time gives -1 and is passed
            // through as it stands.
            if (clock.empty() || seconds < 0 || seconds % 60 == 0 || seconds <= LAST_SECONDS) clock = now;
        }
        out.Key("clock");
        out.String(clock.c_str());
    } else {
        clock.clear();
    }
    out.EndObject();
    return buffer.GetString();
}

std::optional<std::string> ScreenMirror::poll(engine::Engine& engine) {
    std::string now = describe(engine);
    // describe() has to run even when nothing changed, because it also moves the held clock on.
    // `last` starts empty and a description never is, so the first call returns one.
    if (now == last) return std::nullopt;
    last = now;
    return now;
}

bool ScreenMirror::activate(int index, const std::string& label) {
    const std::vector<game::Control> controls = game::findRunningControls();
    if (index < 0 || index >= static_cast<int>(controls.size())) return false;
    const game::Control& control = controls[static_cast<std::size_t>(index)];
    // Index and label must both agree: if index 1 was "Yes" but the list now has "Back" there,
    // nothing is pressed.
    if (control.label != label) return false;
    game::activateControl(control);
    return true;
}

} // namespace host
