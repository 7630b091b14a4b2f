/*
 * Plays the game by itself through the engine's touch and key events, reading the scene tree to
 * choose each move. beforeFrame() sends queued touches until a Wait entry ends the frame, and when
 * the queue is empty it calls decide(). decide() looks at the current scene, overlay or board and
 * queues the next tap, drag or pause. A gesture ends with a pause, so the scene has time to react
 * before it is read again. finished_ ends the run, and failed_ records that something went wrong
 * on the way.
 */
#include "apps/desktop/Autoplay.h"

#include "apps/host/SceneDump.h"
#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Label.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/NodeQueries.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "game/content/GameUtils.h"
#include "game/core/SettingsKeys.h"
#include "game/core/VGame.h"
#include "game/play/GameScene.h"

#include <cstdio>
#include <functional>

namespace desktop {

namespace {

// Frames to let an animation or a scene change settle before looking again.
constexpr int SETTLE_FRAMES = 20;
// A scene the player does not recognise gets the back key after this many frames.
constexpr int STUCK_FRAMES = 600;
constexpr float DRAG_STEP = 8.0f;
constexpr int STAGES_PER_CATEGORY = 25;
// Keys on the board (5 x 5), tagged 0..24 in key-index order.
constexpr int BOARD_KEYS = 25;

// Checks the visible flag of the node and its ancestors, because a hidden parent hides its
// children; position is not looked at. A null node counts as visible.
bool visibleOnScreen(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void pressBackKey(engine::EventDispatcher& events) {
    events.dispatchKeyPressed(engine::KeyCode::BACK);
    events.dispatchKeyReleased(engine::KeyCode::BACK);
}

// Depth-first search in drawing order.
engine::Node* findNode(engine::Node* root, const std::function<bool(engine::Node*)>& match) {
    if (!root) return nullptr;
    if (match(root)) return root;
    for (const auto& child : root->getChildren())
        if (engine::Node* found = findNode(child.get(), match)) return found;
    return nullptr;
}

using engine::findByName;
using engine::worldCentre;

// A visible label showing exactly this caption.
engine::Node* findCaption(engine::Node* root, const std::string& caption) {
    return findNode(root, [&](engine::Node* n) {
        auto* label = dynamic_cast<engine::Label*>(n);
        return label && label->getString() == caption && visibleOnScreen(label);
    });
}

engine::Node* findFrame(engine::Node* root, const std::string& frame) {
    return findNode(root, [&](engine::Node* n) {
        auto* sprite = dynamic_cast<engine::Sprite*>(n);
        return sprite && sprite->getResourceName() == frame && visibleOnScreen(sprite);
    });
}

} // namespace

// A maxStages of 0 or less means no limit; the run then goes on until decide() ends it for another
// reason.
Autoplay::Autoplay(engine::Engine& engine, int maxStages) : engine_(engine), maxStages_(maxStages) {}

// A Wait of n holds the queue for n frames; 0 would still take one, since the countdown runs
// before the test.
void Autoplay::waitFrames(int frames) {
    inputs_.push_back({Input::Kind::Wait, {}, frames});
}

void Autoplay::tapAt(engine::Vec2 point) {
    dragThrough({point}); // a drag that stays on its one point
}

void Autoplay::dragThrough(const std::deque<engine::Vec2>& points) {
    if (points.empty()) return;
    inputs_.push_back({Input::Kind::Down, points.front(), 0});
    waitFrames(1);
    for (std::size_t i = 1; i < points.size(); ++i) {
        engine::Vec2 from = points[i - 1], to = points[i];
        // Truncated, so a step may exceed DRAG_STEP: a distance of 100 gives 12 moves of about
        // 8.3, one per frame. The minimum of 1 covers two equal points, where the distance is 0.
        int steps = std::max(1, static_cast<int>(from.distance(to) / DRAG_STEP));
        for (int s = 1; s <= steps; ++s) {
            inputs_.push_back({Input::Kind::Move, from + (to - from) * (static_cast<float>(s) / steps), 0});
            waitFrames(1);
        }
    }
    inputs_.push_back({Input::Kind::Up, points.back(), 0});
    waitFrames(SETTLE_FRAMES);
}

bool Autoplay::beforeFrame() {
    if (finished_) return false;
    // Several touches may go out in one frame; only a Wait returns early, and it leaves the queue
    // once its count is used up.
    while (!inputs_.empty()) {
        Input& next = inputs_.front();
        switch (next.kind) {
        case Input::Kind::Down:
            engine_.eventDispatcher().dispatchTouchBegan(0, next.point);
            break;
        case Input::Kind::Move:
            engine_.eventDispatcher().dispatchTouchMoved(0, next.point);
            break;
        case Input::Kind::Up:
            engine_.eventDispatcher().dispatchTouchEnded(0, next.point);
            break;
        case Input::Kind::Wait:
            if (--next.frames > 0) return true;
            inputs_.pop_front();
            return true;
        }
        inputs_.pop_front();
    }
    // Reached with an empty queue; what decide() adds is played from the next frame on.
    decide();
    return !finished_;
}

// Makes one decision and returns. The order of the tests matters, as an overlay has to be answered
// before the play scene or menu under it.
void Autoplay::decide() {
    engine::Scene* scene = engine_.getRunningScene();
    // front() below needs at least one child, and a transition is waited out without adding to
    // framesOnScene_.
    if (!scene || scene->getChildren().empty() || engine_.isInTransition()) {
        waitFrames(5);
        return;
    }
    engine::Node* root = scene->getChildren().front().get();
    std::string name = host::className(*root);
    // One play scene follows another on "Next Stage": each stage is a scene of its own for the count.
    std::string sceneKey = name;
    if (auto* play = dynamic_cast<game::GameScene*>(root))
        sceneKey += " " + play->getCategoryName() + " " + std::to_string(play->getStage());
    if (sceneKey != lastScene_) {
        lastScene_ = sceneKey;
        framesOnScene_ = 0;
        waitFrames(SETTLE_FRAMES);
        return;
    }
    // Adds a fixed 20 per decision, whatever the queued input really took. The limit is 2400, so
    // the 121st decision counted on an unchanged key gives up.
    framesOnScene_ += SETTLE_FRAMES;
    if (framesOnScene_ > STUCK_FRAMES * 4) {
        GT_LOGE("autoplay", "stuck on %s; giving up", name.c_str());
        failed_ = true;
        finished_ = true;
        return;
    }

    auto tapNode = [&](engine::Node* node) { tapAt(worldCentre(node)); };
    game::VGame* vgame = game::VGame::hasInstance() ? game::VGame::getInstance() : nullptr;

    if (name == "SplashScene") {
        waitFrames(SETTLE_FRAMES);
        return;
    }
    if (name == "PrivacyScene") {
        // terms_accept goes first while it is present; accept is tapped on a later decision, once
        // terms_accept is gone.
        if (engine::Node* accept = findByName(root, "terms_accept")) return tapNode(accept);
        if (engine::Node* accept = findByName(root, "accept")) return tapNode(accept);
        waitFrames(SETTLE_FRAMES);
        return;
    }

    // An overlay on the dim layer: answer it the way a player who wants to keep playing would.
    engine::Node* dim = findByName(root, game::GameScene::DIM_LAYER_NAME);
    if (!dim)
        dim = findNode(
            root, [](engine::Node* n) { return n->getLocalZOrder() >= 100 && n->getChildrenCount() > 0; });
    if (dim && dim->getChildrenCount() > 0) {
        engine::Node* overlay = dim->getChildren().back().get();
        std::string overlayClass = host::className(*overlay);
        if (overlayClass == "StageCompletedDialog") {
            if (auto* play = dynamic_cast<game::GameScene*>(root)) {
                ++stagesSolved_;
                std::printf("autoplay: %s stage %d solved with %d s left\n", play->getCategoryName().c_str(),
                            play->getStage(), play->getTimeLeft());
                std::fflush(stdout);
                // The callback is optional and runs before the limit is tested, so the last stage
                // is reported too.
                if (onStageSolved) onStageSolved(play->getCategoryName(), play->getStage());
            }
            if (maxStages_ > 0 && stagesSolved_ >= maxStages_) {
                finished_ = true;
                return;
            }
            // If neither caption is there, the dialog goes through the general steps below: keep
            // playing, close button, back key.
            if (engine::Node* next = findCaption(overlay, "Next Stage")) return tapNode(next);
            if (engine::Node* back = findCaption(overlay, "Back")) return tapNode(back);
        }
        if (engine::Node* keep = findCaption(overlay, "Keep Playing")) return tapNode(keep);
        if (engine::Node* close = findFrame(overlay, "dialog-close.png")) return tapNode(close);
        // Side menu, message popup and anything else: the back key closes it.
        pressBackKey(engine_.eventDispatcher());
        waitFrames(SETTLE_FRAMES * 2);
        return;
    }

    if (auto* play = dynamic_cast<game::GameScene*>(root)) {
        if (play->isEntryAnimating() || play->isHintActive() || play->isPuzzleCompleted()) {
            waitFrames(SETTLE_FRAMES);
            return;
        }
        engine::Node* board = findByName(root, game::GameScene::BOARD_LAYER_NAME);
        engine::Node* words = findByName(root, game::GameScene::WORDS_LAYER_NAME);
        if (!board || !words) return waitFrames(SETTLE_FRAMES);
        // The letters as displayed on the keys, in key-index order.
        std::vector<std::string> letters(BOARD_KEYS);
        std::vector<engine::Node*> keys(BOARD_KEYS, nullptr);
        for (const auto& child : board->getChildren()) {
            int tag = child->getTag();
            // Tags index both vectors, so a child outside 0..24 must be skipped, such as one with
            // tag -1.
            if (tag < 0 || tag >= BOARD_KEYS || !dynamic_cast<engine::Sprite*>(child.get())) continue;
            keys[tag] = child.get();
            for (const auto& grandchild : child->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(grandchild.get()))
                    letters[tag] = label->getString();
        }
        // A word is still hidden while no coloured background sits under its slot.
        std::vector<engine::Label*> slots;
        std::vector<engine::Vec2> backgrounds;
        for (const auto& child : words->getChildren()) {
            if (auto* label = dynamic_cast<engine::Label*>(child.get()))
                slots.push_back(label);
            else if (dynamic_cast<engine::NineSliceSprite*>(child.get()))
                backgrounds.push_back(worldCentre(child.get()));
        }
        // Runs parallel to slots; a background within 8 units of a slot's centre marks that word
        // as found.
        std::vector<bool> marked(slots.size(), false);
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            const engine::Vec2 slotCentre = worldCentre(slots[slot]);
            for (engine::Vec2 centre : backgrounds)
                if (centre.distance(slotCentre) < 8.0f) marked[slot] = true;
        }
        for (std::size_t slot = 0; slot < slots.size(); ++slot) {
            // The word to look for is the label's name, not its displayed text; a slot without a
            // name is passed over.
            if (marked[slot] || !visibleOnScreen(slots[slot]) || slots[slot]->getName().empty()) continue;
            std::vector<int> path =
                game::GameUtils::findKeyIndexesFromMatrix(slots[slot]->getName(), letters);
            // A negative first index is taken as a word that was not found. The run is marked
            // failed but goes on with the next slot.
            if (path.empty() || path.front() < 0) {
                GT_LOGE("autoplay", "cannot find %s on the board", slots[slot]->getName().c_str());
                failed_ = true;
                continue;
            }
            std::deque<engine::Vec2> points;
            for (int key : path)
                if (keys[key]) points.push_back(worldCentre(keys[key]));
            // One word per decision: the letters and backgrounds are read afresh after the drag.
            dragThrough(points);
            return;
        }
        waitFrames(SETTLE_FRAMES);
        return;
    }

    if (name == "HomeScene") {
        engine::Node* tut = findByName(root, "tut");
        std::string target;
        // While a node named tut exists, the animals tile is taken whatever the progress in the
        // categories.
        if (tut) {
            target = "animals";
        } else if (vgame) {
            // The first category in list order with a position below 25 wins, so a category is
            // finished before the next one is chosen.
            for (const std::string& category : vgame->getCategoryList())
                if (vgame->getPosition(category) < STAGES_PER_CATEGORY) {
                    target = category;
                    break;
                }
        }
        if (target.empty()) {
            std::printf("autoplay: every stage of every category is solved\n");
            finished_ = true;
            return;
        }
        engine::Node* tile = findByName(root, target);
        if (!tile) return waitFrames(SETTLE_FRAMES);
        engine::Vec2 centre = worldCentre(tile);
        // Only a tile centred between 40 and 87% of the height is tapped; at a height of 1000 that
        // is 40 to 870.
        float top = engine_.getVisibleSize().height * 0.87f;
        if (centre.y > 40 && centre.y < top) return tapNode(tile);
        // Scroll the board so the tile comes into view.
        float x = engine_.getVisibleSize().width / 2;
        float y = engine_.getVisibleSize().height / 2;
        // Relies on the content following the finger: a tile below 40 is dragged towards larger y,
        // one too high towards smaller y, 400 units in two equal legs.
        float delta = centre.y < 40 ? 400.0f : -400.0f;
        dragThrough({{x, y}, {x, y + delta / 2}, {x, y + delta}});
        waitFrames(SETTLE_FRAMES * 2);
        return;
    }

    if (name == "StageSelectScene") {
        // The stage keys show their numbers; take the first stage not solved yet.
        int next = 1;
        // The next stage is the position plus one, so a position of 7 leads to the key labelled 8.
        // With no game instance or no unfinished category, next stays 1.
        if (vgame) {
            for (const std::string& category : vgame->getCategoryList()) {
                int position = vgame->getPosition(category);
                if (position < STAGES_PER_CATEGORY) {
                    next = position + 1;
                    break;
                }
            }
        }
        // The number is drawn on its key: tapping the number taps the key.
        if (engine::Node* number = findCaption(root, std::to_string(next))) return tapNode(number);
        waitFrames(SETTLE_FRAMES);
        return;
    }

    // Statistics or anything else: go back to the board.
    pressBackKey(engine_.eventDispatcher());
    // The back key is sent again on later decisions while such a scene stays, up to the limit on
    // framesOnScene_.
    waitFrames(SETTLE_FRAMES * 3);
}

} // namespace desktop
