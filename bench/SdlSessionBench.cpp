// Whole frames as the player gets them: a scripted session of a returning player at 1080 x 1920 (start,
// splash, category board, side menu, stage selection, a puzzle with the extra-time offer, a puzzle
// traced to the end, the exit dialog, statistics, terms), drawn by engine::SdlRenderer on the software
// path (an off-screen surface) and on OpenGL (a hidden window of the offscreen video driver, Mesa).
// Every frame is timed with its scene changes, input and drawing, the SDL queue run and, on OpenGL, one
// pixel read back so the rasterising is inside the time. Reported per screen: median, p99 and maximum
// frame (wall), the largest engine share (the frame without texture uploads and drawing), and the worst
// frame of the session with where its time went.
//
// Then each screen's settled picture is drawn whole a number of times, its draw list exported with the
// textures it uses, and PlainSdlDraw (plain SDL, no engine code) draws the same pictures in the same
// run: `<screen>.ratio` is the engine's whole frame over the plain program's, and `floor_us` is a clear
// plus one full-screen copy.
#include "bench/support/BenchApp.h"
#include "bench/support/SdlTarget.h"
#include "bench/support/Spawn.h"

#include "engine/backends/sdl/SdlRenderer.h"
#include "engine/scene/DrawContext.h"
#include "game/content/GameUtils.h"
#include "game/dialogs/ExitPuzzleDialog.h"
#include "game/play/GameScene.h"
#include "game/scenes/HomeScene.h"
#include "game/scenes/PrivacyScene.h"
#include "game/scenes/SplashScene.h"
#include "game/scenes/StageSelectScene.h"
#include "game/scenes/StatsScene.h"
#include "game/ui/SideMenu.h"
#include "game/ui/VLabel.h"

#include "engine/scene/Sprite.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

// Plays a fixed tour of screens one frame at a time and breaks each frame's time into engine,
// upload and drawing shares. BM_SessionFrames puts a TimingRenderer between the app and the SDL
// backend, and playSession drives Session, which zeroes that renderer's counters before each
// recorded frame and reads them after it. The renderer also holds the texture pixels that Session
// writes to files when a settled picture goes to PlainProcess over a pipe. The report is built
// only after the app and the child process are gone, from records copied out of the session.
extern char** environ;

namespace {

using bench::BenchApp;
using Clock = std::chrono::steady_clock;

constexpr const char* CATEGORY = "animals";
// These sizes open the target, size the app, are passed to the plain program as arguments and
// scale the exported vertices. They stay shared constants because the ratios compare pictures of
// equal pixel count.
constexpr int WIDTH = 1080, HEIGHT = 1920;
// Whole frames of each settled picture a round, for the engine and for the plain program.
constexpr int STILL_FRAMES = 15;
// Rounds of engine and plain frames, taken in turns; the ratio is the median of the rounds' ratios.
constexpr int STILL_ROUNDS = 5;
// Seconds of game time a still screen is watched for its cost at rest (the share of a core it takes).
constexpr float REST_SECONDS = 10.0f;

using bench::OPENGL;
using bench::SdlTarget;
using bench::SOFTWARE;
using bench::TargetKind;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Nearest-rank percentile on a sorted copy, with p from 0 to 1. For 15 values and p 0.5 the index
// is 0.5 * 14 + 0.5 = 7.5, cut to 7, the eighth value; for 4 values it is 2, the upper of the
// middle pair. p 1.0 gives the maximum, and an empty list gives 0, which the report prints where
// nothing was measured.
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5))];
}

// Forwards to the SDL renderer, timing uploads and drawing, and keeps each texture's pixels so the plain
// program can be given the same images.
class TimingRenderer : public engine::Renderer {
public:
    // The pixels are held as RGBA, four bytes each, whichever call made the texture, so
    // loadIntoPlain can write one file format for them all.
    struct Pixels {
        int width, height;
        std::vector<uint8_t> rgba;
    };
    explicit TimingRenderer(engine::SdlRenderer& inner) : inner_(inner) {}

    // Seconds since the last resetFrame. The two sums never cover the same call, so Session can
    // subtract both from the wall time and call the rest engine work.
    double uploadSeconds = 0, drawSeconds = 0;
    double benchSeconds = 0; // keeping pixel copies for the plain program (taken out of frame times)
    std::size_t uploadBytes = 0;
    int uploads = 0;
    unsigned framesBegun = 0; // whole or partial frames that reached the backend
    std::map<engine::TextureId, Pixels> pixels;

    // Clears only the per-frame sums. framesBegun keeps counting, since Session compares its value
    // before and after a frame, and pixels must last as long as the textures they mirror.
    void resetFrame() {
        uploadSeconds = drawSeconds = benchSeconds = 0;
        uploadBytes = 0;
        uploads = 0;
    }

    void beginFrame(const engine::Size& designSize, const engine::Color4B& clear) override {
        ++framesBegun;
        const auto start = Clock::now();
        inner_.beginFrame(designSize, clear);
        drawSeconds += secondsSince(start);
    }
    void endFrame() override {
        const auto start = Clock::now();
        inner_.endFrame();
        drawSeconds += secondsSince(start);
    }
    engine::TextureId createTexture(int width, int height, const uint8_t* rgba,
                                    const std::string& name) override {
        // The upload clock is read before the pixel copy starts, so the copy lands in benchSeconds
        // alone. An id of 0 is taken as a failed upload and no pixels are stored for it, though
        // the time and bytes still count.
        const auto start = Clock::now();
        const engine::TextureId id = inner_.createTexture(width, height, rgba, name);
        uploadSeconds += secondsSince(start);
        uploadBytes += static_cast<std::size_t>(width) * height * 4;
        ++uploads;
        // The benchmark's own copy for the plain program is no part of the game's frame.
        const auto copyStart = Clock::now();
        if (id != 0)
            pixels[id] = {width, height,
                          std::vector<uint8_t>(rgba, rgba + static_cast<std::size_t>(width) * height * 4)};
        benchSeconds += secondsSince(copyStart);
        return id;
    }
    // The upload is counted at one byte a pixel, but the kept copy is widened to white RGBA with
    // the given alpha in each fourth byte. A 64 x 64 mask thus adds 4096 to uploadBytes and keeps
    // 16384 bytes here.
    engine::TextureId createWhiteAlphaTexture(int width, int height, const uint8_t* alpha,
                                              const std::string& name) override {
        const auto start = Clock::now();
        const engine::TextureId id = inner_.createWhiteAlphaTexture(width, height, alpha, name);
        uploadSeconds += secondsSince(start);
        uploadBytes += static_cast<std::size_t>(width) * height;
        ++uploads;
        const auto copyStart = Clock::now();
        if (id != 0) {
            std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
            for (std::size_t i = 0; i < rgba.size() / 4; ++i)
                rgba[i * 4 + 3] = alpha[i];
            pixels[id] = {width, height, std::move(rgba)};
        }
        benchSeconds += secondsSince(copyStart);
        return id;
    }
    // Nothing has been sent yet, so no bytes are counted until updateTextureRows brings rows. The
    // copy starts as opaque white, which lets a one-channel texture later have just its alpha
    // bytes replaced. The channel count is remembered because the row updates do not carry it.
    engine::TextureId createEmptyTexture(int width, int height, int channels,
                                         const std::string& name) override {
        const auto start = Clock::now();
        const engine::TextureId id = inner_.createEmptyTexture(width, height, channels, name);
        uploadSeconds += secondsSince(start);
        ++uploads;
        const auto copyStart = Clock::now();
        if (id != 0) {
            pixels[id] = {width, height,
                          std::vector<uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
            bandChannels_[id] = channels;
        }
        benchSeconds += secondsSince(copyStart);
        return id;
    }
    // Mirrors the rows into the kept copy so that it matches what the backend holds. The source is
    // read as tightly packed rows of the texture's full width. With a width of 1024 and firstRow
    // 10, writing starts at byte 10 * 1024 * 4 = 40960. Four-channel rows are copied whole;
    // otherwise each source byte becomes the alpha of one pixel.
    void updateTextureRows(engine::TextureId id, int firstRow, int rows, const uint8_t* from) override {
        const auto start = Clock::now();
        inner_.updateTextureRows(id, firstRow, rows, from);
        uploadSeconds += secondsSince(start);
        const auto copyStart = Clock::now();
        const auto it = pixels.find(id);
        if (it != pixels.end()) {
            const int channels = bandChannels_[id];
            const std::size_t count = static_cast<std::size_t>(it->second.width) * rows;
            uploadBytes += count * channels;
            uint8_t* to = it->second.rgba.data() + static_cast<std::size_t>(firstRow) * it->second.width * 4;
            if (channels == 4)
                std::copy(from, from + count * 4, to);
            else
                for (std::size_t i = 0; i < count; ++i)
                    to[i * 4 + 3] = from[i];
        }
        benchSeconds += secondsSince(copyStart);
    }
    // The kept copy goes first and its cost is booked as bench time. The backend's own destroy
    // call is not timed apart, so it falls into the engine share of the frame.
    void destroyTexture(engine::TextureId id) override {
        const auto copyStart = Clock::now();
        pixels.erase(id);
        bandChannels_.erase(id);
        benchSeconds += secondsSince(copyStart);
        inner_.destroyTexture(id);
    }
    void drawQuad(engine::TextureId texture, const engine::Vertex corners[4],
                  const std::string& name) override {
        const auto start = Clock::now();
        inner_.drawQuad(texture, corners, name);
        drawSeconds += secondsSince(start);
    }
    void drawTriangles(engine::TextureId texture, const engine::Vertex* vertices, int count,
                       const std::string& name) override {
        const auto start = Clock::now();
        inner_.drawTriangles(texture, vertices, count, name);
        drawSeconds += secondsSince(start);
    }
    // Clip changes are forwarded without a clock, so their cost counts as engine work in
    // FrameRecord.
    void setClip(const engine::Rect* rect) override { inner_.setClip(rect); }
    // This query and skipsHiddenDraws must be forwarded: the base class has answers of its own,
    // and with those the engine would be told about the base class instead of the SDL backend
    // being measured.
    bool keepsLastFrame() const override { return inner_.keepsLastFrame(); }
    // Counted in framesBegun like beginFrame, so a frame that redraws only an area is still
    // recorded as drawn.
    void beginPartialFrame(const engine::Size& designSize, const engine::Color4B& clear,
                           const engine::Rect& area) override {
        ++framesBegun;
        const auto start = Clock::now();
        inner_.beginPartialFrame(designSize, clear, area);
        drawSeconds += secondsSince(start);
    }
    bool skipsHiddenDraws() const override { return inner_.skipsHiddenDraws(); }
    // Its time goes to uploads, but neither the upload count nor the bytes change, and no pixels
    // are kept because the contents are drawn, not supplied. loadIntoPlain therefore finds no
    // entry for such an id and passes over it.
    engine::TextureId createTargetTexture(const std::string& name) override {
        const auto start = Clock::now();
        const engine::TextureId id = inner_.createTargetTexture(name);
        uploadSeconds += secondsSince(start);
        return id;
    }
    // Drawing into a target adds to the drawing time but not to framesBegun. Only beginFrame and
    // beginPartialFrame make Session record a frame as drawn.
    void beginTarget(engine::TextureId target, const engine::Size& designSize, const engine::Color4B& clear,
                     const engine::Rect* area) override {
        const auto start = Clock::now();
        inner_.beginTarget(target, designSize, clear, area);
        drawSeconds += secondsSince(start);
    }
    void endTarget() override {
        const auto start = Clock::now();
        inner_.endTarget();
        drawSeconds += secondsSince(start);
    }
    void drawTarget(engine::TextureId target) override {
        const auto start = Clock::now();
        inner_.drawTarget(target);
        drawSeconds += secondsSince(start);
    }

private:
    engine::SdlRenderer& inner_;
    std::map<engine::TextureId, int> bandChannels_;
};

struct FrameRecord;
std::string describe(const FrameRecord& f);

// One recorded frame. The times are in seconds and are turned into milliseconds or microseconds
// only when printed or stored as counters.
struct FrameRecord {
    std::string screen;
    double wall = 0, cpu = 0;
    double decode = 0, upload = 0, draw = 0; // draw: the draw calls, the queue run and the read-back
    std::size_t uploadBytes = 0;
    int uploads = 0, draws = 0;
    engine::Engine::FrameUpdate update = engine::Engine::FrameUpdate::None;
    bool drawn = false;

    // What is left of the frame once uploads and drawing are taken out: 20 ms of wall time with 3
    // ms of uploads and 9 ms of drawing leaves 8 ms. Main-thread decoding stays inside this share
    // and is only shown beside it. The floor at zero covers the clock readings not adding up
    // exactly, as the parts are timed separately.
    double engineWork() const { return std::max(0.0, wall - upload - draw); }
};

// Formats one line for the report and the benchmark label. snprintf cuts the text at 255
// characters, so a longer format needs a larger buffer.
std::string describe(const FrameRecord& f) {
    char text[256];
    std::snprintf(
        text, sizeof text,
        "%s %.1f ms = engine %.1f ms (decoding %.1f) + uploads %.1f ms (%d, %.1f MB) + drawing %.1f ms "
        "(%d draws, %s)",
        f.screen.c_str(), f.wall * 1e3, f.engineWork() * 1e3, f.decode * 1e3, f.upload * 1e3, f.uploads,
        static_cast<double>(f.uploadBytes) / 1e6, f.draw * 1e3, f.draws,
        f.update == engine::Engine::FrameUpdate::Whole  ? "whole"
        : f.update == engine::Engine::FrameUpdate::Part ? "part"
                                                        : "nothing");
    return text;
}

// The world positions of the key centres that spell `word` on the board as shown, or empty.
std::vector<engine::Vec2> wordPath(game::GameScene& scene, const std::string& word) {
    // The letters are read from the labels on the board, not from the stage data, so the path
    // follows the order the keys have at this moment. The matrix is always 25 entries long.
    std::vector<std::string> letters;
    for (int k = 0; k < 25; ++k)
        letters.push_back(scene.getKeyLabel(k)->getString());
    std::vector<engine::Vec2> points;
    // One key that was not found empties the whole result, since a partial trace would spell
    // another word. playSession skips a word whose path is empty.
    for (int key : game::GameUtils::findKeyIndexesFromMatrix(word, letters)) {
        if (key < 0) return {};
        points.push_back(scene.getBoardLayer()->convertToWorldSpace(scene.getKeySprite(key)->getPosition()));
    }
    return points;
}

// The plain SDL program, running beside the benchmark and answering on a pipe.
class PlainProcess {
public:
    // Starts the child with its stdin and stdout on two pipes. It returns false when the program's
    // path was not compiled in or a pipe or the spawn failed; the session then runs as usual, but
    // without plain times or ratios.
    bool start(TargetKind kind) {
#ifdef GT_PLAIN_SDL_DRAW
        int toChild[2], fromChild[2];
        if (::pipe(toChild) != 0) return false;
        if (::pipe(fromChild) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        // The file actions run in the order they were added, so the pipe ends are already on stdin
        // and stdout when the originals are closed. If the child kept a copy of toChild[1], its
        // own stdin would never reach end of file after the parent closes its side.
        for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]})
            posix_spawn_file_actions_addclose(&actions, fd);
        // Non-const strings, because argv takes mutable char pointers. They have to stay alive
        // until posix_spawn has returned.
        std::string program = GT_PLAIN_SDL_DRAW, target = kind == SOFTWARE ? "software" : "opengl",
                    width = std::to_string(WIDTH), height = std::to_string(HEIGHT);
        char* argv[] = {program.data(), target.data(), width.data(), height.data(), nullptr};
        const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        // By this point the parent has closed the child's ends. With its copy of fromChild[1]
        // gone, a child that exits makes the reads in ask end instead of blocking.
        if (spawned != 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            return false;
        }
        in_ = fdopen(toChild[1], "w");
        out_ = fdopen(fromChild[0], "r");
        return in_ && out_;
#else
        (void)kind;
        return false;
#endif
    }
    ~PlainProcess() {
        // Closing the child's input comes before the wait, since a child that reads commands until
        // end of file would otherwise never finish and waitpid would block. The wait also keeps
        // the ended child from staying behind as a zombie.
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }
    bool running() const {
        return in_ && out_;
    }
    // Sends one command and returns its answer line.
    std::string ask(const std::string& command) {
        // Strictly one command, one answer line. The flush is needed because a stream on a pipe is
        // fully buffered: without it the command could sit here while both sides wait. An answer
        // line that is left unread would be taken as the reply to the next command. A missing
        // program or a closed pipe gives an empty string.
        if (!running()) return {};
        std::fprintf(in_, "%s\n", command.c_str());
        std::fflush(in_);
        char line[512];
        if (!std::fgets(line, sizeof line, out_)) return {};
        return line;
    }
    // Median microseconds of FRAMES frames of a loaded picture (0 when it could not be drawn).
    double draw(const std::string& name, int frames) {
        // The reply is expected to repeat the picture's name before the time. Another first word,
        // or no reply at all, gives 0, which Session.still leaves out of the ratios.
        std::istringstream answer(ask("draw " + name + " " + std::to_string(frames)));
        std::string got;
        double us = 0;
        answer >> got >> us;
        return got == name ? us : 0;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
};

class Session {
public:
    Session(SdlTarget& target, TimingRenderer& timing, BenchApp& app, PlainProcess& plain,
            const std::string& dir)
        : target_(target), timing_(timing), app_(app), plain_(plain), dir_(dir) {}

    // A settled picture: the engine's whole frames and the plain program's, in alternating rounds.
    struct Still {
        std::string screen;
        double engineUs = 0, plainUs = 0, ratio = 0; // medians (the ratio's over the rounds)
    };
    std::vector<FrameRecord> frames;
    std::vector<Still> stills;
    std::vector<engine::TextureId> exportedTextures;

    // Records one frame under the given screen name. The optional input runs inside the timed
    // part, so building a new scene or handling a touch counts towards the frame that shows it.
    void frame(const std::string& screen, const std::function<void()>& input = {}) {
        engine::Engine& e = app_.engine();
        timing_.resetFrame();
        const double decodeBefore = e.textureCache().mainThreadDecodeSeconds();
        const unsigned framesBefore = drawnFrames();
        const double cpuStart = threadCpuSeconds();
        const auto start = Clock::now();
        if (input) input();
        app_.step();
        const auto drawStart = Clock::now();
        // The backend may only have queued its draw calls so far. Finishing inside the timed part
        // makes the frame pay for them, and the time is added to the drawing share below;
        // otherwise it would look like engine work.
        target_.finish();
        const double finishSeconds = secondsSince(drawStart);
        FrameRecord r;
        // The pixel copies made during this frame are taken out again. With 12 ms on the clock and
        // 2 ms of copying, the frame counts as 10 ms.
        r.wall = secondsSince(start) - timing_.benchSeconds;
        r.cpu = threadCpuSeconds() - cpuStart - timing_.benchSeconds;
        r.screen = screen;
        r.decode = e.textureCache().mainThreadDecodeSeconds() - decodeBefore;
        r.upload = timing_.uploadSeconds;
        r.uploadBytes = timing_.uploadBytes;
        r.uploads = timing_.uploads;
        r.draw = timing_.drawSeconds + finishSeconds;
        // A frame in which nothing changed may never reach the backend. The engine's last-frame
        // values are then not read, and the record says no draws and no update.
        r.drawn = drawnFrames() != framesBefore;
        r.draws = r.drawn ? e.lastFrameDrawsSent() : 0;
        r.update = r.drawn ? e.lastFrameUpdate() : engine::Engine::FrameUpdate::None;
        frames.push_back(r);
    }
    void framesFor(const std::string& screen, float seconds) {
        // Turns game seconds into a rounded number of fixed steps, so each run plays the same
        // number of frames however long they take to compute.
        const long count = std::lround(seconds / bench::FRAME);
        for (long i = 0; i < count; ++i)
            frame(screen);
    }

    // The settled picture: its draw list and new textures go to the plain program, then both draw it
    // whole, STILL_FRAMES frames a round, taking turns so that both meet the same load.
    void still(const std::string& screen) {
        std::ostringstream list;
        // The export has to come before the load, because it fills newTextures_, which
        // loadIntoPlain writes out and clears. It takes the list as the last frame left it.
        exportDrawList(list, screen, app_.engine().lastDrawList());
        const bool plainReady = plain_.running() && loadIntoPlain(screen, list.str());
        std::vector<double> engineRounds, plainRounds, ratios;
        // These frames do not go into the frames list, so they leave the screen's median and
        // maximum alone. They do step the game 5 * 15 = 75 times, which matters for anything timed
        // that follows on the same scene.
        for (int round = 0; round < STILL_ROUNDS; ++round) {
            std::vector<double> times;
            for (int i = 0; i < STILL_FRAMES; ++i) {
                // Without this request a scene at rest could skip drawing, and the engine would be
                // timed for an empty step against the plain program's full picture.
                app_.engine().setNeedsRedraw();
                const auto start = Clock::now();
                app_.step();
                target_.finish();
                times.push_back(secondsSince(start));
            }
            const double engineUs = percentile(times, 0.5) * 1e6;
            engineRounds.push_back(engineUs);
            if (!plainReady) continue;
            const double plainUs = plain_.draw(screen, STILL_FRAMES);
            plainRounds.push_back(plainUs);
            // The ratio is taken within a round, where both sides ran close together, and the
            // median is taken afterwards. Engine rounds of 400, 800 and 600 us against plain
            // rounds of 200, 500 and 250 us give ratios of 2.0, 1.6 and 2.4, so 2.0, while
            // dividing the medians would give 2.4.
            if (plainUs > 0) ratios.push_back(engineUs / plainUs);
        }
        stills.push_back(
            {screen, percentile(engineRounds, 0.5), percentile(plainRounds, 0.5), percentile(ratios, 0.5)});
    }

private:
    unsigned drawnFrames() const { return timing_.framesBegun; }

    // Writes one text file in which the lines for new textures come ahead of the draw list that
    // names them. Each raw pixel file is closed at the end of its own statement, and the text file
    // explicitly, so all the data is on disk when the load command is sent. Success means an
    // answer that begins with "loaded".
    bool loadIntoPlain(const std::string& screen, const std::string& list) {
        const std::string path = dir_ + screen + ".txt";
        std::ofstream file(path);
        for (engine::TextureId id : newTextures_) {
            const auto it = timing_.pixels.find(id);
            if (it == timing_.pixels.end()) continue;
            const std::string raw = dir_ + "t" + std::to_string(id) + ".rgba";
            std::ofstream(raw, std::ios::binary)
                .write(reinterpret_cast<const char*>(it->second.rgba.data()),
                       static_cast<std::streamsize>(it->second.rgba.size()));
            file << "texture " << id << ' ' << it->second.width << ' ' << it->second.height << ' ' << raw
                 << "\n";
        }
        // A texture is described once a session; later pictures refer to it only by its id.
        newTextures_.clear();
        file << list;
        file.close();
        return plain_.ask("load " + path).rfind("loaded", 0) == 0;
    }

    void exportDrawList(std::ostringstream& out, const std::string& screen, const engine::DrawList& list) {
        // Scales design units to target pixels and turns the y axis over, since the list counts y
        // upwards and the export counts it down from the top. With a design size of 540 x 960 both
        // factors are 2, and a vertex at y 100 is written as (960 - 100) * 2 = 1720.
        const float sx = WIDTH / list.designSize.width, sy = HEIGHT / list.designSize.height;
        const float designHeight = list.designSize.height;
        out << "screen " << screen << "\n";
        // The casts make the colour channels print as numbers; a byte-sized channel would go into
        // the stream as a character.
        out << "clear " << int(list.clearColor.r) << ' ' << int(list.clearColor.g) << ' '
            << int(list.clearColor.b) << ' ' << int(list.clearColor.a) << "\n";
        auto vertices = [&](const engine::DrawOp& op) {
            const engine::Vertex* v = list.verticesOf(op);
            for (uint32_t i = 0; i < op.vertexCount; ++i)
                out << ' ' << v[i].position.x * sx << ' ' << (designHeight - v[i].position.y) * sy << ' '
                    << v[i].uv.x << ' ' << v[i].uv.y << ' ' << int(v[i].color.r) << ' ' << int(v[i].color.g)
                    << ' ' << int(v[i].color.b) << ' ' << int(v[i].color.a);
        };
        for (const engine::DrawOp& op : list.ops) {
            switch (op.kind) {
            case engine::DrawOp::Kind::Quad:
                out << "quad " << op.texture;
                vertices(op);
                out << "\n";
                break;
            case engine::DrawOp::Kind::Triangles:
                out << "tris " << op.texture << ' ' << op.vertexCount;
                vertices(op);
                out << "\n";
                break;
            // Clips are whole pixels: the corner is rounded down and the size up. The top edge
            // comes from getMaxY because of the turned axis. At a scale of 2, a left edge of 10.25
            // becomes 20 and a width of 50.3 becomes 101.
            case engine::DrawOp::Kind::Clip: {
                const engine::Rect& r = op.bounds;
                out << "clip " << static_cast<int>(std::floor(r.getMinX() * sx)) << ' '
                    << static_cast<int>(std::floor((designHeight - r.getMaxY()) * sy)) << ' '
                    << static_cast<int>(std::ceil(r.size.width * sx)) << ' '
                    << static_cast<int>(std::ceil(r.size.height * sy)) << "\n";
                break;
            }
            case engine::DrawOp::Kind::NoClip:
                out << "noclip\n";
                break;
            }
            // Texture 0 stands for no texture and is not exported. exportedTextures remembers the
            // ids for the whole session, newTextures_ only those the next load must describe.
            if (op.texture != 0 && std::find(exportedTextures.begin(), exportedTextures.end(), op.texture) ==
                                       exportedTextures.end()) {
                exportedTextures.push_back(op.texture);
                newTextures_.push_back(op.texture);
            }
        }
    }

    SdlTarget& target_;
    TimingRenderer& timing_;
    BenchApp& app_;
    PlainProcess& plain_;
    std::string dir_;
    std::vector<engine::TextureId> newTextures_; // exported since the last load
};

// The tour itself. Labels name the report's rows, so frames from different puzzles labelled "play"
// are summed up together. The order matters: each still needs its screen settled, and the dialogs
// and the side menu are opened on the scene that is current at that point.
void playSession(Session& s, BenchApp& app) {
    engine::Engine& e = app.engine();
    // Start: the splash preloads (its sheets at once, the board's icons on worker threads).
    s.frame("start", [&] { e.runWithScene(game::SplashScene::createScene()); });
    // Steps until the home layer exists. The limit of 600 frames keeps a splash that never hands
    // over from holding the run forever.
    for (int i = 0; i < 600 && !app.layer<game::HomeScene>(); ++i)
        s.frame("splash");
    if (!s.frames.empty()) s.frames.back().screen = "board"; // the frame that built and drew the board
    s.framesFor("board", 1.5f);
    s.still("board");
    s.framesFor("board_rest", REST_SECONDS);

    s.frame("side_menu", [&] {
        if (auto* home = app.layer<game::HomeScene>())
            if (game::SideMenu* menu = game::SideMenu::createSideMenu(home->getDimLayer())) menu->show();
    });
    s.framesFor("side_menu", 1.5f);
    s.still("side_menu");

    s.frame("stage_select", [&] { e.replaceScene(game::StageSelectScene::createScene(CATEGORY)); });
    s.framesFor("stage_select", 2.5f);
    s.still("stage_select");

    // Stage 6: after the entry animation the extra-time offer appears (video offers are on).
    s.frame("play", [&] { e.replaceScene(game::GameScene::createScene(CATEGORY, 6)); });
    s.framesFor("play", 0.85f);
    // The label changes by time alone, 0.85 s after the scene's first frame. If the entry
    // animation's length changes, this split has to move with it.
    s.framesFor("extra_time", 1.5f);
    s.still("extra_time");

    // Stage 2 (no offer): settled, then every word traced; the last opens the stage-completed dialog.
    s.frame("play", [&] { e.replaceScene(game::GameScene::createScene(CATEGORY, 2)); });
    s.framesFor("play", 1.5f);
    // GT_BENCH_SHOW_CHANGES=1 prints what changes from frame to frame on the settled puzzle.
    if (const char* stage = std::getenv("GT_BENCH_SHOW_CHANGES")) {
        // The variable's value is used as the stage number, so 1 shows stage 1. The new scene
        // replaces stage 2, and the still, the countdown rest and the traced words below then run
        // on it. All these extra frames are recorded as "play" too, so the figures of such a run
        // differ from a normal one.
        s.frame("play", [&] { e.replaceScene(game::GameScene::createScene(CATEGORY, std::atoi(stage))); });
        s.framesFor("play", 12.0f);
        engine::DrawList before = e.lastDrawList();
        for (int i = 0; i < 120; ++i) {
            s.frame("play");
            engine::Rect area;
            // Compares the list before and after one step. When no limited area can be given, the
            // line says "whole".
            const bool known = engine::DrawList::changedArea(before, e.lastDrawList(), area);
            std::printf(
                "frame %d: %s %.0f %.0f %.0f %.0f actions %zu needs redraw %d\n", i, known ? "area" : "whole",
                area.origin.x, area.origin.y, area.size.width, area.size.height,
                static_cast<std::size_t>(e.actionManager().getNumberOfRunningActions()), e.needsRedraw());
            before = e.lastDrawList();
        }
    }
    s.still("play");
    // At rest with the countdown ticking: one label a second.
    s.framesFor("countdown_rest", REST_SECONDS);
    // The layer is looked up only now, because the block above may have replaced the scene.
    if (game::GameScene* scene = app.layer<game::GameScene>()) {
        // A copy of the list, so the loop's word count and its last word stay fixed while the
        // puzzle changes under the trace.
        const std::vector<std::string> words = scene->getWordsToFind();
        for (std::size_t w = 0; w < words.size(); ++w) {
            // Frames of the last word carry the dialog's name from the first touch on, so that row
            // also holds the tracing. With three words this is w = 2.
            const std::string screen = w + 1 == words.size() ? "stage_completed" : "play";
            const std::vector<engine::Vec2> centres = wordPath(*scene, words[w]);
            if (centres.empty()) continue;
            s.frame(screen, [&] { app.touchDown(centres.front()); });
            // The finger moves from key to key in small steps, one recorded frame for each, and
            // stays down until the last centre is reached.
            for (std::size_t i = 1; i < centres.size(); ++i) {
                const std::vector<engine::Vec2> part = bench::dragPoints(centres[i - 1], centres[i]);
                for (std::size_t k = 1; k < part.size(); ++k)
                    s.frame(screen, [&] { app.touchMove(part[k]); });
            }
            s.frame(screen, [&] { app.touchUp(centres.back()); });
            // The last word gets 2.5 s instead of 0.8 s so that the completed dialog has settled
            // before its still is taken.
            s.framesFor(screen, w + 1 == words.size() ? 2.5f : 0.8f);
        }
        s.still("stage_completed");
    }

    s.frame("play", [&] { e.replaceScene(game::GameScene::createScene(CATEGORY, 3)); });
    s.framesFor("play", 1.2f);
    s.frame("exit_dialog", [&] {
        if (game::GameScene* scene = app.layer<game::GameScene>())
            if (auto* dialog = game::ExitPuzzleDialog::createDialog(scene->getDimLayer(), CATEGORY))
                dialog->show();
    });
    s.framesFor("exit_dialog", 1.2f);
    s.still("exit_dialog");

    s.frame("stats", [&] { e.replaceScene(game::StatsScene::createScene()); });
    s.framesFor("stats", 2.0f);
    s.still("stats");

    s.frame("privacy", [&] { e.replaceScene(game::PrivacyScene::createScene(false)); });
    s.framesFor("privacy", 1.5f);
    s.still("privacy");
}

void BM_SessionFrames(benchmark::State& state) {
    const auto kind = static_cast<TargetKind>(state.range(0));
    std::unique_ptr<SdlTarget> target = SdlTarget::open(kind, WIDTH, HEIGHT);
    if (!target) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    // One pass plays a complete session with its own renderer wrapper, child process and temporary
    // directory. Only the SDL target is shared between passes.
    for (auto _ : state) {
        TimingRenderer timing(target->renderer());
        std::vector<FrameRecord> frames;
        std::map<std::string, Session::Still> stills;
        double floorUs = 0;
        const std::string dir = bench::makeTempDir("glyphtrail-plain");
        {
            // The inner block sets the order of destruction: the session and the app go first,
            // then the child is closed and waited for, and only after that is its directory
            // removed. The timing renderer is declared outside because the app holds its address
            // and must not outlive it.
            PlainProcess plain;
            if (!plain.start(kind)) std::printf("the plain SDL program did not start: no ratios\n");
            BenchApp app({WIDTH, HEIGHT}, &timing, false);
            app.markTutorialsSeen();
            Session session(*target, timing, app, plain, dir);
            playSession(session, app);
            frames = session.frames;
            for (const Session::Still& still : session.stills)
                stills[still.screen] = still;
            // This has to be asked while the child still runs. Without an answer the first
            // extraction fails, floorUs stays 0 and the floor is left out of the report.
            std::istringstream floor(plain.ask("floor " + std::to_string(STILL_FRAMES)));
            std::string word;
            floor >> word >> floorUs;
        }
        // GT_BENCH_KEEP_DRAW_LISTS=1 keeps the exported pictures for a look (the path is printed).
        if (std::getenv("GT_BENCH_KEEP_DRAW_LISTS"))
            std::printf("draw lists kept in %s\n", dir.c_str());
        else
            bench::removeTree(dir);

        constexpr double US = 1e6;
        // Holds pointers into frames, so that vector must not grow or move from here on. The
        // separate order list keeps the screens in the sequence they were first seen, where the
        // map would sort them by name.
        std::map<std::string, std::vector<const FrameRecord*>> byScreen;
        std::vector<std::string> order;
        for (const FrameRecord& f : frames) {
            if (!byScreen.count(f.screen)) order.push_back(f.screen);
            byScreen[f.screen].push_back(&f);
        }
        const FrameRecord* worst = nullptr;
        std::vector<const FrameRecord*> screenWorst;
        double worstEngine = 0;
        std::printf("\n%s session at %dx%d: %zu frames\n", kind == SOFTWARE ? "software" : "opengl", WIDTH,
                    HEIGHT, frames.size());
        std::printf("%-16s %6s %9s %9s %9s %11s %10s %10s %7s %s\n", "screen", "frames", "median_us",
                    "p99_us", "max_us", "engine_max", "still_us", "plain_us", "ratio", " whole/part/none");
        for (const std::string& name : order) {
            std::vector<double> wall, engineWork;
            int updates[3] = {0, 0, 0};
            for (const FrameRecord* f : byScreen[name]) {
                ++updates[static_cast<int>(f->update)];
                wall.push_back(f->wall);
                engineWork.push_back(f->engineWork());
                if (!worst || f->wall > worst->wall) worst = f;
                worstEngine = std::max(worstEngine, f->engineWork());
            }
            const double med = percentile(wall, 0.5) * US, p99 = percentile(wall, 0.99) * US,
                         max = percentile(wall, 1.0) * US, engineMax = percentile(engineWork, 1.0) * US;
            state.counters[name + ".median_us"] = med;
            state.counters[name + ".p99_us"] = p99;
            state.counters[name + ".max_us"] = max;
            state.counters[name + ".engine_max_us"] = engineMax;
            double still = 0, plainUs = 0, ratio = 0;
            // Only screens with a settled picture have these counters. Others, such as "splash",
            // print zeros in those columns.
            if (stills.count(name)) {
                still = stills[name].engineUs;
                plainUs = stills[name].plainUs;
                ratio = stills[name].ratio;
                state.counters[name + ".still_us"] = still;
                state.counters[name + ".plain_us"] = plainUs;
                state.counters[name + ".ratio"] = ratio;
            }
            // Each name in order was added along with a frame, so the list is never empty and the
            // iterator can be dereferenced.
            screenWorst.push_back(*std::max_element(
                byScreen[name].begin(), byScreen[name].end(),
                [](const FrameRecord* a, const FrameRecord* b) { return a->wall < b->wall; }));
            std::printf("%-16s %6zu %9.0f %9.0f %9.0f %11.0f %10.0f %10.0f %7.2f  %d/%d/%d\n", name.c_str(),
                        byScreen[name].size(), med, p99, max, engineMax, still, plainUs, ratio, updates[0],
                        updates[1], updates[2]);
        }
        // Adds up the time spent on the frames that stand for REST_SECONDS of game time, including
        // steps that drew nothing. A sum of 0.05 s over 10 s gives 0.5 %. The names must match the
        // labels in playSession, since an unknown name would simply yield 0.
        for (const char* rest : {"board_rest", "countdown_rest"}) {
            double busy = 0;
            for (const FrameRecord* f : byScreen[rest])
                busy += f->wall;
            const double share = busy / REST_SECONDS * 100;
            state.counters[std::string(rest) + ".core_pct"] = share;
            std::printf("%s: %.3f%% of a core (engine and drawing, without presenting to a display)\n", rest,
                        share);
        }
        std::printf("worst frame of each screen:\n");
        for (const FrameRecord* f : screenWorst)
            std::printf("  %s\n", describe(*f).c_str());
        if (floorUs > 0) {
            state.counters["floor_us"] = floorUs;
            std::printf("floor (clear + one full-screen copy, plain SDL): %.0f us\n", floorUs);
        }
        if (worst) {
            state.counters["worst_us"] = worst->wall * US;
            state.counters["engine_worst_us"] = worstEngine * US;
            const std::string label = "worst frame: " + describe(*worst);
            std::printf("%s\n", label.c_str());
            state.SetLabel(label);
        }
        // Counts frames longer than 1/60 s. The start frame, which brings up the first scene, is
        // left out here, though it can still be the worst frame above.
        std::size_t over = 0;
        for (const FrameRecord& f : frames)
            if (f.screen != "start" && f.wall > 1.0 / 60.0) ++over;
        state.counters["frames_over_16.7ms"] = static_cast<double>(over);
        std::fflush(stdout);
    }
}
// The time the library reports covers the whole pass, with stills, exports and printing, so the
// useful figures are the counters. They are assigned, not added up, so with more iterations only
// the last session's values would remain.
BENCHMARK(BM_SessionFrames)->Arg(SOFTWARE)->Arg(OPENGL)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
