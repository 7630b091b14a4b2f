/*
 * Builds an engine on the headless backends, sized for the requested frame, and drives it from
 * test code. Input goes straight to the event dispatcher, and the composed gestures run frames
 * between and after their events through step() and advance(). The lookups walk the running
 * scene's node tree as it stands at the call. Each fixture owns a temporary directory, which is
 * removed after the engine is gone.
 */
#include "tests/support/HeadlessApp.h"

#include "engine/runtime/EngineSetup.h"
#include "engine/scene/NodeQueries.h"
#include "engine/scene/Scene.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace testing_support {

using engine::Node;
using engine::Vec2;

namespace {
// The asset tree keeps art for frames up to 800 pixels wide in "w800" and twice the pixels in "w1600".
constexpr float HD_FRAME_WIDTH = 800.0f;

// mkdtemp fills in the X characters in place, so the pattern must be a writable array. On failure
// the result is empty, which the destructor takes as nothing to remove.
std::string makeWritableDir() {
    char pattern[] = "/tmp/glyphtrail-test-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) return {};
    return std::string(made) + "/";
}

// Children below zero come before their parent, the others after it: local z orders -1, 0, 2 give
// child -1, the node, child 0, child 2. The first loop stops at the first child that is not
// negative, so the split relies on children being sorted by z order.
void collectInDrawingOrder(Node* node, std::vector<Node*>& out) {
    const auto& children = node->getChildren();
    std::size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        collectInDrawingOrder(children[i].get(), out);
    out.push_back(node);
    for (; i < children.size(); ++i)
        collectInDrawingOrder(children[i].get(), out);
}
} // namespace

// The setup holds pointers to the member backends, so these must outlive the engine.
HeadlessApp::HeadlessApp(engine::Size frame, bool loadSettings)
    : platform_(frame), writable_(makeWritableDir()) {
    engine::EngineSetup setup;
    setup.renderer = &renderer_;
    setup.platform = &platform_;
    setup.audio = &audio_;
    setup.frame = frame;
    setup.searchPaths = {GT_ASSET_DIR};
    setup.writablePath = writable_;
    if (loadSettings) setup.settingsFile = writable_ + "settings.json";
    engine_ = engine::makeEngine(setup);
    engine::Engine& e = *engine_;
    // Scene tests read what a call wrote as soon as it returns: the settings are written before
    // flush() returns here. The background writer has tests of its own.
    e.settings().setBackgroundWrites(false);
    const float width = 800.0f;
    // A frame of 1600 x 2400 gives 800 x 1200 design points; a frame without width falls back to
    // the same 1200 and avoids dividing by zero.
    const float height = frame.width > 0 ? width * frame.height / frame.width : width * 1.5f;
    e.setDesignResolutionSize(width, height);
    // A frame of exactly 800 still uses "w800". The scale factor and the directory must follow the
    // same flag, or the art would be drawn at the wrong size.
    const bool hd = frame.width > HD_FRAME_WIDTH;
    e.setContentScaleFactor(hd ? 2.0f : 1.0f);
    e.fileUtils().setSearchResolutionsOrder({hd ? "w1600" : "w800"});
}

HeadlessApp::~HeadlessApp() {
    // The engine goes first, while its backends and its writable directory still exist.
    engine_.reset();
    if (!writable_.empty()) {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(writable_, ignored);
    }
}

std::string HeadlessApp::assetDir() const {
    return GT_ASSET_DIR;
}

void HeadlessApp::advance(float seconds) {
    if (seconds <= 0) {
        engine_->tick(0);
        return;
    }
    // Whole frames, counted in integers so no float drift adds or loses a frame; then the rest.
    const double frames = double(seconds) / double(FRAME);
    // FRAME as a float is slightly more than 1/60, so 0.5 s comes to about 29.9999984 frames. The
    // small addition makes that 30 instead of 29.
    const long whole = static_cast<long>(std::floor(frames + 1e-4));
    for (long i = 0; i < whole; ++i)
        engine_->tick(FRAME);
    const double rest = double(seconds) - double(whole) * double(FRAME);
    // For 0.5 s the rest is a tiny negative number and adds no tick; for 0.02 s, one whole frame
    // leaves about 0.0033 s for a shorter one.
    if (rest > 1e-6) engine_->tick(static_cast<float>(rest));
}

void HeadlessApp::touchDown(float x, float y, int id) {
    engine_->eventDispatcher().dispatchTouchBegan(id, {x, y});
}

void HeadlessApp::touchMove(float x, float y, int id) {
    engine_->eventDispatcher().dispatchTouchMoved(id, {x, y});
}

void HeadlessApp::touchUp(float x, float y, int id) {
    engine_->eventDispatcher().dispatchTouchEnded(id, {x, y});
}

void HeadlessApp::tap(float x, float y) {
    touchDown(x, y);
    step();
    touchUp(x, y);
    // This frame lets the engine update once after the release, before the test looks at the
    // outcome.
    step();
}

// A null node sends no touch and runs no frame. The centre is taken before the press, so the
// release lands on the same spot even if the node moves in between.
void HeadlessApp::tapNode(const Node* node) {
    if (!node) return;
    const Vec2 centre = worldCenter(node);
    tap(centre.x, centre.y);
}

void HeadlessApp::drag(std::initializer_list<Vec2> points, float stepPoints) {
    drag(std::vector<Vec2>(points), stepPoints);
}

// A single point acts as a tap there, and an empty list does nothing.
void HeadlessApp::drag(const std::vector<Vec2>& points, float stepPoints) {
    if (points.empty()) return;
    if (stepPoints <= 0) stepPoints = 8.0f;
    touchDown(points.front().x, points.front().y);
    step();
    Vec2 at = points.front();
    for (std::size_t i = 1; i < points.size(); ++i) {
        const Vec2 to = points[i];
        // 100 points at a step of 8 take 13 moves of about 7.7 each. A repeated point still gets
        // one move in place.
        const int moves = std::max(1, static_cast<int>(std::ceil(at.distance(to) / stepPoints)));
        for (int m = 1; m <= moves; ++m) {
            const Vec2 p = at + (to - at) * (float(m) / float(moves));
            touchMove(p.x, p.y);
            step();
        }
        at = to;
    }
    touchUp(at.x, at.y);
    step();
}

void HeadlessApp::backKey() {
    engine_->eventDispatcher().dispatchKeyPressed(engine::KeyCode::BACK);
    engine_->eventDispatcher().dispatchKeyReleased(engine::KeyCode::BACK);
    step();
}

// Both events go out before the tick, so no frame runs while the key is down.
void HeadlessApp::key(engine::KeyCode code) {
    engine_->eventDispatcher().dispatchKeyPressed(code);
    engine_->eventDispatcher().dispatchKeyReleased(code);
    step();
}

void HeadlessApp::keys(std::initializer_list<engine::KeyCode> codes) {
    for (engine::KeyCode code : codes)
        key(code);
}

// Each part is searched below the node found for the part before, without going back to try
// another match. Empty parts are skipped, so "/a//b" equals "a/b" and an empty path gives the
// scene itself.
Node* HeadlessApp::find(const std::string& namePath) const {
    Node* node = engine_->getRunningScene();
    if (!node) return nullptr;
    std::stringstream parts(namePath);
    std::string part;
    while (std::getline(parts, part, '/')) {
        if (part.empty()) continue;
        node = engine::findByName(node, part);
        if (!node) return nullptr;
    }
    return node;
}

// A child is tested before its descendants, and its whole subtree before its next sibling. The
// root's own tag is not looked at.
Node* HeadlessApp::findByTag(int tag, Node* root) const {
    if (!root) root = engine_->getRunningScene();
    if (!root) return nullptr;
    for (const auto& child : root->getChildren()) {
        if (child->getTag() == tag) return child.get();
        if (Node* found = findByTag(tag, child.get())) return found;
    }
    return nullptr;
}

std::vector<Node*> HeadlessApp::allNodes() const {
    std::vector<Node*> nodes;
    if (Node* scene = engine_->getRunningScene()) collectInDrawingOrder(scene, nodes);
    return nodes;
}

Vec2 HeadlessApp::worldCenter(const Node* node) {
    return engine::worldCentre(node);
}

// Only the visible flags up the parent chain count; a node outside the frame can still pass.
bool HeadlessApp::isVisibleOnScreen(const Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

void HeadlessApp::preloadSheets(std::initializer_list<const char*> plists) {
    for (const char* plist : plists)
        engine_->spriteFrameCache().addSpriteFramesWithFile(plist);
}

} // namespace testing_support
