#pragma once
// The headless fixture: a real Engine with the headless renderer, platform and audio, the repo's
// asset tree on the search path, and a fresh writable directory. Input is given in design points.
// Time only moves through advance(): 1/60 s steps, nothing sleeps.
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/backends/headless/HeadlessRenderer.h"
#include "engine/events/EventKeyboard.h"
#include "engine/runtime/Engine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace testing_support {

inline constexpr float FRAME = 1.0f / 60.0f;

class HeadlessApp {
public:
    // frame: the frame size in pixels; the design resolution defaults to 800 wide with the frame's ratio.
    explicit HeadlessApp(engine::Size frame = {800, 1200}, bool loadSettings = true);
    ~HeadlessApp();

    engine::Engine& engine() { return *engine_; }
    engine::HeadlessRenderer& renderer() { return renderer_; }
    engine::HeadlessPlatform& platform() { return platform_; }
    engine::HeadlessAudio& audio() { return audio_; }
    // The fresh writable directory (ends with '/'), removed by the destructor.
    const std::string& writableDir() const { return writable_; }
    std::string assetDir() const;

    // Ticks in FRAME steps until `seconds` have passed (the last step may be shorter); one tick for 0.
    void advance(float seconds);
    void step() { advance(FRAME); }

    // Input in design points. tap = began, one frame, ended. drag moves in small steps between points,
    // one frame each, with a frame after the press and before the release.
    void touchDown(float x, float y, int id = 0);
    void touchMove(float x, float y, int id = 0);
    void touchUp(float x, float y, int id = 0);
    void tap(float x, float y);
    void tapNode(const engine::Node* node);
    void drag(std::initializer_list<engine::Vec2> points, float stepPoints = 8.0f);
    void drag(const std::vector<engine::Vec2>& points, float stepPoints = 8.0f);
    void backKey();
    // A key pressed and let go, then one frame.
    void key(engine::KeyCode code);
    void keys(std::initializer_list<engine::KeyCode> codes);

    // Nodes by name path "a/b/c" from the running scene (depth-first search for each part); null if none.
    engine::Node* find(const std::string& namePath) const;
    template <class T> T* find(const std::string& namePath) const { return dynamic_cast<T*>(find(namePath)); }
    // The running scene's root layer (its first child) that is a T, else null.
    template <class T> T* runningLayer() const {
        engine::Scene* scene = engine_->getRunningScene();
        if (!scene) return nullptr;
        for (const auto& child : scene->getChildren())
            if (auto* layer = dynamic_cast<T*>(child.get())) return layer;
        return nullptr;
    }
    // The first node under `root` (or the running scene) with this tag.
    engine::Node* findByTag(int tag, engine::Node* root = nullptr) const;
    // All nodes of the running scene in drawing order.
    std::vector<engine::Node*> allNodes() const;
    // World-space centre of a node's bounding box.
    static engine::Vec2 worldCenter(const engine::Node* node);
    // Visible: it and all parents visible.
    static bool isVisibleOnScreen(const engine::Node* node);

    const std::vector<std::string>& soundsPlayed() const { return audio_.played(); }
    const std::vector<engine::HeadlessPlatform::MessageBoxRecord>& messageBoxes() const {
        return platform_.messageBoxes();
    }
    const std::vector<std::string>& openedLinks() const { return platform_.openedURLs(); }

    // Loads every sprite sheet of the asset tree's resolution directory (what the splash preloads).
    void preloadSheets(std::initializer_list<const char*> plists);

private:
    engine::HeadlessRenderer renderer_;
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudio audio_;
    std::unique_ptr<engine::Engine> engine_;
    std::string writable_;
};

} // namespace testing_support
