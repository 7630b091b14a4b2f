// The window's own input handling, fed SDL events as the display would send them: the mouse becomes a
// touch in design points, the back keys become the back key, minimise and restore become background and
// foreground, and losing focus or minimising during a drag cancels the touch.
#include "engine/backends/sdl/SdlWindow.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/runtime/Engine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Vec2;

// A 540 x 960 pixel frame over a 720 x 1280 point design: 4 points for every 3 pixels.
constexpr int FRAME_W = 540, FRAME_H = 960;
constexpr float DESIGN_W = 720, DESIGN_H = 1280;

// The fixture joins a real window to an engine and lets one touch listener, one key listener and
// the window callbacks write to a single log. Tests push made-up events through the window and
// compare the whole log, so order and unexpected extra entries count too.
class SdlWindowTest : public ::testing::Test {
protected:
    // If the window cannot be opened, the fatal assertion ends the setup and the test body is
    // skipped. TearDown still runs, which is fine on pointers that are still null.
    void SetUp() override {
        window = engine::SdlWindow::open({FRAME_W, FRAME_H, true, "test"});
        ASSERT_TRUE(window);
        eng = std::make_unique<engine::Engine>();
        eng->setFrameSize(window->pixelSize());
        eng->setDesignResolutionSize(DESIGN_W, DESIGN_H);
        auto* touches = engine::EventListenerTouchOneByOne::create();
        touches->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            record("began", t->getLocation());
            // Claims the touch, so that its later phases are expected at this listener as well.
            return true;
        };
        touches->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
            record("moved", t->getLocation());
        };
        touches->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            record("ended", t->getLocation());
        };
        touches->onTouchCancelled = [this](engine::Touch* t, engine::Event*) {
            record("cancelled", t->getLocation());
        };
        eng->eventDispatcher().addEventListenerWithFixedPriority(touches, 1);
        auto* keys = engine::EventListenerKeyboard::create();
        keys->onKeyPressed = [this](engine::KeyCode k, engine::Event*) {
            // Other keys leave no entry, so a key that is not the back key shows up as an empty
            // log.
            if (k == engine::KeyCode::BACK) log.push_back("back pressed");
        };
        keys->onKeyReleased = [this](engine::KeyCode k, engine::Event*) {
            if (k == engine::KeyCode::BACK) log.push_back("back released");
        };
        eng->eventDispatcher().addEventListenerWithFixedPriority(keys, 1);
        // Sharing the log with the touches makes their relative order checkable, such as a cancel
        // that must come before the background.
        callbacks.onBackground = [this] { log.push_back("background"); };
        callbacks.onForeground = [this] { log.push_back("foreground"); };
    }
    // The engine goes before the window, the same order the member declarations would give.
    void TearDown() override {
        eng.reset();
        window.reset();
    }

    // Rounding to whole points keeps float noise out of the string comparisons: pixel (30, 60)
    // becomes "40 1200".
    void record(const char* phase, Vec2 at) {
        char text[96];
        std::snprintf(text, sizeof text, "%s %.0f %.0f", phase, double(at.x), double(at.y));
        log.push_back(text);
    }
    void send(const SDL_Event& event) { window->inject(event, *eng, callbacks); }
    // SDL_Event is a union, so the coordinates must go into the member that matches the type.
    // Motion events get no button state here, so the window can only know of a drag from the
    // earlier button press.
    void mouse(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
        } else {
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = x;
            event.button.y = y;
        }
        send(event);
    }
    void key(Uint32 type, SDL_Keycode code) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        send(event);
    }
    void windowEvent(Uint8 what) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = what;
        send(event);
    }

    std::unique_ptr<engine::SdlWindow> window;
    std::unique_ptr<engine::Engine> eng;
    engine::SdlWindow::Callbacks callbacks;
    std::vector<std::string> log;
};

// The scale is 720 / 540 = 4/3 and y is flipped: pixel (270, 480) gives x 360 and y 1280 - 640 =
// 640. The window's top left corner is therefore (0, 1280) and its bottom right corner (720, 0).
TEST_F(SdlWindowTest, MouseDragIsATouchInDesignPointsWithYUp) {
    mouse(SDL_MOUSEBUTTONDOWN, 0, 0);
    mouse(SDL_MOUSEMOTION, 270, 480);
    mouse(SDL_MOUSEBUTTONUP, 540, 960);
    mouse(SDL_MOUSEMOTION, 30, 30); // no button held: not a touch
    EXPECT_EQ(log, (std::vector<std::string>{"began 0 1280", "moved 360 640", "ended 720 0"}));
}

// Design (100, 200) is exactly pixel (75, 810). Design x 719 falls at 539.25, so it goes through
// pixel 539 and comes back as 718.67, logged as 719.
TEST_F(SdlWindowTest, DesignToWindowIsTheInverseOfTheMouseMapping) {
    for (Vec2 design : {Vec2(0, 0), Vec2(100, 200), Vec2(719, 1279), Vec2(360, 640)}) {
        int x = 0, y = 0;
        window->designToWindow(*eng, design, x, y);
        log.clear();
        mouse(SDL_MOUSEBUTTONDOWN, x, y);
        mouse(SDL_MOUSEBUTTONUP, x, y);
        // Must hold before the first entry is read; a press that made no touch would leave nothing
        // to index.
        ASSERT_EQ(log.size(), 2u);
        float gx = 0, gy = 0;
        ASSERT_EQ(std::sscanf(log[0].c_str(), "began %f %f", &gx, &gy), 2);
        // One pixel is 4/3 of a point: rounding to whole pixels costs at most two thirds of a point.
        EXPECT_NEAR(gx, design.x, 1.0f);
        EXPECT_NEAR(gy, design.y, 1.0f);
    }
}

TEST_F(SdlWindowTest, EscapeBackspaceAndTheBackButtonAreTheBackKeyAndNothingElseIs) {
    struct Case {
        SDL_Keycode code;
        bool isBack;
    };
    for (Case c : {Case{SDLK_ESCAPE, true}, Case{SDLK_BACKSPACE, true}, Case{SDLK_AC_BACK, true},
                   Case{SDLK_DELETE, false}, Case{SDLK_b, false}, Case{SDLK_RETURN, false}}) {
        log.clear();
        key(SDL_KEYDOWN, c.code);
        key(SDL_KEYUP, c.code);
        std::vector<std::string> expected;
        if (c.isBack) expected = {"back pressed", "back released"};
        EXPECT_EQ(log, expected) << SDL_GetKeyName(c.code);
    }
}

TEST_F(SdlWindowTest, MinimiseIsBackgroundAndRestoreIsForegroundOnceEach) {
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    windowEvent(SDL_WINDOWEVENT_RESTORED);
    EXPECT_EQ(log, (std::vector<std::string>{"background", "foreground"}));
}

// Both rounds cancel at (80, 1200), the last position before the window event. The motion to pixel
// x 90, which would be 120 points, and the release must add nothing.
TEST_F(SdlWindowTest, LosingFocusOrMinimisingDuringADragCancelsTheTouch) {
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        log.clear();
        mouse(SDL_MOUSEBUTTONDOWN, 30, 60);
        mouse(SDL_MOUSEMOTION, 60, 60);
        windowEvent(what);
        // The finger is gone: what the mouse does afterwards is not the same touch.
        mouse(SDL_MOUSEMOTION, 90, 60);
        mouse(SDL_MOUSEBUTTONUP, 90, 60);
        std::vector<std::string> expected{"began 40 1200", "moved 80 1200", "cancelled 80 1200"};
        // Minimising has to cancel the touch first and only then report the background.
        if (what == SDL_WINDOWEVENT_MINIMIZED) expected.push_back("background");
        EXPECT_EQ(log, expected) << int(what);
        // Leaves the window in the foreground for the next round. Anything this logs is dropped by
        // the clear at the top of the loop.
        windowEvent(SDL_WINDOWEVENT_RESTORED);
    }
}

} // namespace
