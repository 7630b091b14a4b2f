// The frame's draw list: what changed between two frames, draws hidden under opaque rectangles, and
// frames that repaint only the changed part or nothing.
#include "engine/scene/ColorLayer.h"
#include "engine/scene/DrawContext.h"
#include "engine/scene/Scene.h"
#include "tests/support/HeadlessApp.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using engine::Color4B;
using engine::DrawContext;
using engine::DrawList;
using engine::Rect;
using engine::Vec2;
using engine::Vertex;

// An upright quad over (x, y, w, h) in one colour; texture 0 is a solid rectangle.
void quad(engine::Renderer& r, float x, float y, float w, float h, uint8_t red, uint8_t alpha = 255,
          engine::TextureId texture = 0) {
    // The red value doubles as the quad's identity: the tests read it back from the recorded frame
    // to tell which draws arrived and in what order.
    const Color4B c(red, 0, 0, alpha);
    const Vertex corners[4] = {{Vec2(x, y), Vec2(0, 1), c},
                               {Vec2(x + w, y), Vec2(1, 1), c},
                               {Vec2(x + w, y + h), Vec2(1, 0), c},
                               {Vec2(x, y + h), Vec2(0, 0), c}};
    r.drawQuad(texture, corners, "");
}

// Builds a list without an engine or scene: clear sets the frame size and a black background, then
// the callback draws through a context tied to that list. Two lists made this way stand for two
// successive frames.
DrawList record(engine::Renderer& target, const std::function<void(DrawContext&)>& draw,
                engine::Size size = {100, 100}) {
    DrawList list;
    list.clear(size, Color4B(0, 0, 0, 255));
    DrawContext context(target, list);
    draw(context);
    return list;
}

TEST(DrawListTest, TheChangedAreaCoversWhatDiffersBetweenTwoFrames) {
    engine::HeadlessRenderer target;
    // The reference picture is a full-size quad with two small ones on top that do not touch each
    // other, so a change to one can be told from a change to the other.
    const auto base = [](DrawContext& c) {
        quad(c.renderer(), 0, 0, 100, 100, 1);
        quad(c.renderer(), 10, 10, 5, 5, 2);
        quad(c.renderer(), 50, 50, 10, 10, 3);
    };
    struct Case {
        const char* what;
        std::function<void(DrawContext&)> next;
        engine::Size size;
        // What changedArea should return. False means the difference is not given as a rectangle,
        // and the area is then not compared.
        bool known;
        Rect area;
    };
    const Case cases[] = {
        {"the same picture", base, {100, 100}, true, Rect()},
        {"one quad recoloured",
         [](DrawContext& c) {
             quad(c.renderer(), 0, 0, 100, 100, 1);
             quad(c.renderer(), 10, 10, 5, 5, 9);
             quad(c.renderer(), 50, 50, 10, 10, 3);
         },
         {100, 100},
         true,
         Rect(10, 10, 5, 5)},
        {"one quad moved: where it was and where it is",
         [](DrawContext& c) {
             quad(c.renderer(), 0, 0, 100, 100, 1);
             // The old place spans x 10 to 15 and the new one 20 to 25, so the joined area starts
             // at 10 and is 15 wide, with the gap between them included.
             quad(c.renderer(), 20, 10, 5, 5, 2);
             quad(c.renderer(), 50, 50, 10, 10, 3);
         },
         {100, 100},
         true,
         Rect(10, 10, 15, 5)},
        {"a quad added on top",
         [&](DrawContext& c) {
             base(c);
             quad(c.renderer(), 70, 80, 4, 4, 4);
         },
         {100, 100},
         true,
         Rect(70, 80, 4, 4)},
        {"a draw clipped differently",
         [](DrawContext& c) {
             quad(c.renderer(), 0, 0, 100, 100, 1);
             // The clip cuts the quad from 5 by 5 to 2 by 2, since it ends at 12. The quad itself
             // is the same as before, so comparing corners and colours alone would miss this
             // change.
             c.pushClip(Rect(0, 0, 12, 12));
             quad(c.renderer(), 10, 10, 5, 5, 2);
             c.popClip();
             quad(c.renderer(), 50, 50, 10, 10, 3);
         },
         {100, 100},
         false,
         Rect()},
        {"another design size", base, {200, 100}, false, Rect()},
    };
    const DrawList previous = record(target, base);
    for (const Case& c : cases) {
        const DrawList next = record(target, c.next, c.size);
        // Starts from a value no case expects, so the unchanged picture passes only if the call
        // really writes an empty rectangle.
        Rect area(-1, -1, -1, -1);
        EXPECT_EQ(DrawList::changedArea(previous, next, area), c.known) << c.what;
        if (c.known) {
            EXPECT_EQ(area, c.area) << c.what;
        }
    }
}

TEST(DrawListTest, DrawsHiddenUnderALaterOpaqueRectangleAreLeftOut) {
    engine::HeadlessRenderer target;
    // The fourth quad covers 0 to 50 both ways. The first ends at 20 and the third at 10, so both
    // lie within it, while the second reaches 60 and sticks out. The fifth covers the fourth
    // completely, yet the fourth must stay because alpha 128 lets it show through.
    const DrawList list = record(target, [](DrawContext& c) {
        quad(c.renderer(), 10, 10, 10, 10, 1);     // inside the opaque rectangle: hidden
        quad(c.renderer(), 40, 40, 20, 20, 2);     // only partly inside: drawn
        quad(c.renderer(), 5, 5, 5, 5, 3, 255, 7); // textured, inside: hidden
        quad(c.renderer(), 0, 0, 50, 50, 4);       // opaque
        quad(c.renderer(), 0, 0, 50, 50, 5, 128);  // translucent: hides nothing
        quad(c.renderer(), 20, 20, 5, 5, 6);       // on top: drawn
    });
    // The same list is replayed twice, which also shows that culling leaves the recording intact
    // and is decided per replay. Without it all six draws arrive in their recorded order.
    for (bool cull : {false, true}) {
        target.beginFrame({100, 100}, Color4B(0, 0, 0, 255));
        // A null area asks for the whole picture. The result is the number of draws sent and is
        // checked below against the frame the renderer recorded.
        const int sent = list.replay(target, nullptr, cull);
        target.endFrame();
        std::vector<int> drawn;
        for (const auto& record : target.lastFrame())
            drawn.push_back(record.color.r);
        const std::vector<int> expected =
            cull ? std::vector<int>{2, 4, 5, 6} : std::vector<int>{1, 2, 3, 4, 5, 6};
        EXPECT_EQ(drawn, expected) << "cull " << cull;
        EXPECT_EQ(sent, static_cast<int>(expected.size()));
    }
}

TEST(DrawListTest, APartialReplaySendsOnlyWhatMeetsTheAreaClippedToIt) {
    engine::HeadlessRenderer target;
    const DrawList list = record(target, [](DrawContext& c) {
        quad(c.renderer(), 0, 0, 100, 100, 1);
        quad(c.renderer(), 10, 10, 5, 5, 2);
        c.pushClip(Rect(0, 0, 30, 30));
        quad(c.renderer(), 12, 0, 10, 10, 3);
        c.popClip();
        quad(c.renderer(), 60, 60, 5, 5, 4);
    });
    // The area spans 8 to 18 both ways. The third quad covers y 0 to 10, so it meets the area in a
    // strip 2 high and must be sent; the fourth starts at 60 and must not. Culling is off, so a
    // missing draw can only be due to the area.
    const Rect area(8, 8, 10, 10);
    target.beginFrame({100, 100}, Color4B(0, 0, 0, 255));
    list.replay(target, &area, false);
    target.endFrame();
    std::vector<int> drawn;
    for (const auto& record : target.lastFrame()) {
        drawn.push_back(record.color.r);
        // The clip rectangle is compared next, and that means something only when the record is
        // clipped at all, so the test stops here otherwise.
        ASSERT_TRUE(record.clipped) << record.color.r;
        // Inside the area (and inside the node's own clip where it has one).
        EXPECT_GE(record.clip.getMinX(), area.getMinX());
        EXPECT_LE(record.clip.getMaxX(), area.getMaxX());
        EXPECT_GE(record.clip.getMinY(), area.getMinY());
        EXPECT_LE(record.clip.getMaxY(), area.getMaxY());
    }
    EXPECT_EQ(drawn, (std::vector<int>{1, 2, 3}));
}

// A renderer whose target keeps its pixels: frames may repaint a part.
class KeepingRenderer : public engine::HeadlessRenderer {
public:
    // Tells the engine that the pixels of the last frame are still there, which is what makes a
    // partial repaint possible.
    bool keepsLastFrame() const override { return true; }
    // Notes the area, then starts an ordinary frame, so lastFrame() holds just the draws of the
    // partial repaint and the test can list them.
    void beginPartialFrame(const engine::Size& size, const Color4B& clear, const Rect& area) override {
        partialAreas.push_back(area);
        beginFrame(size, clear);
    }
    // Gains one entry for each partial frame and is not emptied, so its size counts the partial
    // repaints so far.
    std::vector<Rect> partialAreas;
};

TEST(DrawListTest, AFrameRepaintsOnlyTheChangedPartOrNothingWhenThePictureIsTheSame) {
    testing_support::HeadlessApp app;
    KeepingRenderer renderer;
    engine::Engine& e = app.engine();
    // The engine now points at a local object, which is destroyed before the app because it was
    // declared after it.
    e.setRenderer(&renderer);
    engine::Scene* scene = engine::Scene::create();
    e.runWithScene(scene);
    engine::ColorLayer* background = engine::ColorLayer::create(Color4B(10, 0, 0, 255));
    engine::ColorLayer* label = engine::ColorLayer::create(Color4B(20, 0, 0, 255), 40, 20);
    engine::ColorLayer* far = engine::ColorLayer::create(Color4B(30, 0, 0, 255), 40, 20);
    label->setPosition(100, 100);
    far->setPosition(600, 1000);
    scene->addChild(background);
    scene->addChild(label);
    scene->addChild(far);
    // No earlier frame exists to compare with, so the first one has to be drawn whole.
    app.step();
    EXPECT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::Whole);

    label->setColor(engine::Color3B(21, 0, 0));
    app.step();
    ASSERT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::Part);
    ASSERT_EQ(renderer.partialAreas.size(), 1u);
    const Rect area = renderer.partialAreas.back();
    EXPECT_TRUE(area.containsPoint(Vec2(100, 100)) && area.containsPoint(Vec2(140, 120)));
    // The label covers 40 by 20, or 800 units. The limit of 1600 leaves room for a margin around
    // it but fails a repaint of much more than the label.
    EXPECT_LT(area.size.width * area.size.height, 2 * 40 * 20);
    // The background under the label and the label; not the far layer.
    std::vector<int> drawn;
    for (const auto& record : renderer.lastFrame())
        drawn.push_back(record.color.r);
    // The background comes first because it lies under the label and has to be repainted there.
    // The far layer, with red 30, does not reach the area.
    EXPECT_EQ(drawn, (std::vector<int>{10, 21}));

    // A timer that changes nothing asks for a frame; the picture is the same, so nothing is sent.
    const int framesBefore = renderer.framesDrawn();
    // With a delay of zero the timer is due at once, and the two steps give it time to run and any
    // frame it asks for time to be handled. The unchanged frame count then shows that the renderer
    // was not even started.
    scene->scheduleOnce([](float) {}, 0, "nothing");
    app.step();
    app.step();
    EXPECT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::None);
    EXPECT_EQ(renderer.framesDrawn(), framesBefore);

    // Asking for a redraw (a window exposed) draws the whole picture.
    e.setNeedsRedraw();
    // Nothing in the scene has changed since the skipped frame, so the request alone must bring
    // back all three layers.
    app.step();
    EXPECT_EQ(e.lastFrameUpdate(), engine::Engine::FrameUpdate::Whole);
    EXPECT_EQ(renderer.lastFrame().size(), 3u);
    // Hands the engine back the app's own renderer before the local one is destroyed, so that the
    // app does not shut down with a dangling pointer.
    e.setRenderer(&app.renderer());
}

} // namespace
