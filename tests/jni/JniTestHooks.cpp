// Test-only native methods of com.brisklarkgames.glyphhunt.jnitest.JniTestHooks. This library links the
// phone library (glyphtrail_jni) and drives the very game its callbacks reach: a headless engine with a
// settings file in a writable directory, a home scene that records every custom event, stand-in scenes
// behind the callbacks' scene slots, and a log sink that keeps the error lines.
#include "apps/android/JavaText.h"
#include "apps/android/JniPort.h"
#include "apps/android/LocalRef.h"
#include "engine/backends/headless/HeadlessAudio.h"
#include "engine/backends/headless/HeadlessPlatform.h"
#include "engine/base/Log.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSetup.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "game/app/AppContext.h"
#include "game/core/CustomEvents.h"
#include "game/core/Navigator.h"
#include "game/core/VGame.h"
#include "game/platform/PC.h"

#include <jni.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// The engine is given plain pointers to platform and audio, so these are declared before it and
// are destroyed after it. The events and errors lists collect lines until the take hooks hand them
// to Java.
struct TestGame {
    engine::HeadlessPlatform platform;
    engine::HeadlessAudio audio;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<game::AppContext> context;
    engine::RefPtr<engine::Scene> home;
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

// The one game of the process. Null means that none is running, and the hooks that reach into the
// game test for that first.
std::unique_ptr<TestGame> testGame;

// Splits the time into frames of at most 1/60 s with the remainder as the last tick: 0.04 s
// becomes two full frames and one of about 0.0067 s. The loop body runs before the test, so 0 s
// still gives one tick of zero length.
void advanceGame(float seconds) {
    if (!testGame) return;
    do {
        const float step = seconds < FRAME ? seconds : FRAME;
        testGame->engine->tick(step);
        seconds -= step;
    } while (seconds > 0);
}

// The name is the scene's only distinguishing mark, and runningSceneName reads it back to tell
// where a request led.
engine::Scene* standInScene(const char* name) {
    engine::Scene* scene = engine::Scene::create();
    if (scene) scene->setName(name);
    return scene;
}

// Scene requests open named stand-in scenes ("stats", "terms", "consent", ...), like the recording
// navigator of the other game tests.
class StandInNavigator final : public game::Navigator {
public:
    bool showHome(game::SceneChange change) override { return open("home", change); }
    bool showStages(const std::string&, game::SceneChange change) override { return open("stages", change); }
    bool playStage(const std::string&, int, game::SceneChange change) override {
        return open("play", change);
    }
    bool showStatistics(game::SceneChange change) override { return open("stats", change); }
    bool showTerms(bool showConsentPage, game::SceneChange change) override {
        return open(showConsentPage ? "consent" : "terms", change);
    }

private:
    static bool open(const char* name, game::SceneChange change) {
        return game::changeScene(standInScene(name), change, name);
    }
};

// The app context receives a plain pointer to this object. With static lifetime it outlasts every
// game started and stopped in the process.
StandInNavigator standInNavigator;

// A PC function by name, taking the hook's arguments; gives its result as text.
struct PCArgs {
    // One set of arguments serves all the functions; each entry of the table picks the fields it
    // needs and ignores the others.
    std::string text, text2;
    int number = 0;
};
using PCFunction = std::function<std::string(const PCArgs&)>;

// Built on the first call and kept from then on. Functions without a result give an empty text, so
// callPC can treat all entries alike. A new PC function becomes reachable from Java by adding an
// entry under the name that the Java side passes.
const std::map<std::string, PCFunction>& pcFunctions() {
    static const std::map<std::string, PCFunction> table = {
        {"PCGetPlatform", [](const PCArgs&) { return std::to_string(game::PCGetPlatform()); }},
        {"PCGetCountryCode", [](const PCArgs&) { return game::PCGetCountryCode(); }},
        {"PCTrackEvent",
         [](const PCArgs& a) {
             game::PCTrackEvent(a.text, a.text2);
             return std::string();
         }},
        {"PCTrackEventDDNA",
         [](const PCArgs& a) {
             game::PCTrackEventDDNA(a.text, a.text2);
             return std::string();
         }},
        {"PCEngagementWithDecisionPoint",
         [](const PCArgs& a) {
             game::PCEngagementWithDecisionPoint(a.text, a.text2);
             return std::string();
         }},
        {"PCTrackCMShown",
         [](const PCArgs&) {
             game::PCTrackCMShown();
             return std::string();
         }},
        {"PCTrackCMButtonClick",
         [](const PCArgs& a) {
             game::PCTrackCMButtonClick(a.text);
             return std::string();
         }},
        {"PCWatchRewardVideo",
         [](const PCArgs& a) {
             game::PCWatchRewardVideo(a.text);
             return std::string();
         }},
        {"PCConnectFacebook",
         [](const PCArgs&) {
             game::PCConnectFacebook();
             return std::string();
         }},
        {"PCInviteFriends",
         [](const PCArgs& a) {
             game::PCInviteFriends(a.text);
             return std::string();
         }},
        {"PCShareOnFacebook",
         [](const PCArgs&) {
             game::PCShareOnFacebook();
             return std::string();
         }},
        {"PCShare",
         [](const PCArgs&) {
             game::PCShare();
             return std::string();
         }},
        {"PCShowMoreApps",
         [](const PCArgs&) {
             game::PCShowMoreApps();
             return std::string();
         }},
        {"PCRateApp",
         [](const PCArgs&) {
             game::PCRateApp();
             return std::string();
         }},
        {"PCShowAchievements",
         [](const PCArgs&) {
             game::PCShowAchievements();
             return std::string();
         }},
        {"PCCompleteAchievement",
         [](const PCArgs& a) {
             game::PCCompleteAchievement(a.number);
             return std::string();
         }},
        {"PCNotifyConsent",
         [](const PCArgs& a) {
             game::PCNotifyConsent(a.number);
             return std::string();
         }},
        {"PCRequestData",
         [](const PCArgs&) {
             game::PCRequestData();
             return std::string();
         }},
    };
    return table;
}

jstring toJava(JNIEnv* env, const std::string& text) {
    // The local reference goes back to Java, which releases it.
    return android::newJavaString(env, text).release();
}

// Moves the lines into a new Java array and empties the list, so each line is handed over once. On
// the early returns the list is left as it was, and nothing is lost.
jobjectArray toJavaArray(JNIEnv* env, std::vector<std::string>& lines) {
    android::LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    if (!stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass.get(), nullptr);
    if (!array) return nullptr;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The local reference is released on every round, so a long list does not fill the table
        // of local references.
        android::LocalRef<jstring> line = android::newJavaString(env, lines[i]);
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line.get());
    }
    lines.clear();
    return array;
}

// Copies the bytes as they are, with no conversion from a Java string, so a test can pass on
// sequences that are not valid UTF-8. A null array gives an empty text. The region call copies
// into our own buffer, so nothing has to be released.
std::string bytesOf(JNIEnv* env, jbyteArray bytes) {
    if (!bytes) return {};
    std::string text(static_cast<std::size_t>(env->GetArrayLength(bytes)), '\0');
    env->GetByteArrayRegion(bytes, 0, static_cast<jsize>(text.size()), reinterpret_cast<jbyte*>(text.data()));
    return text;
}

} // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_startGame(JNIEnv* env,
                                                                                            jclass,
                                                                                            jstring dir) {
    // Only one game at a time. When VGame's init() fails below, testGame remains set, so stopGame
    // has to be called before another start can succeed.
    if (testGame) return JNI_FALSE;
    const std::string writable = android::utf8FromJava(env, dir);
    testGame = std::make_unique<TestGame>();
    TestGame& t = *testGame;
    // All levels go to stderr, but only errors are kept for takeErrors. The sink outlives the game
    // for a moment in stopGame, hence its own test of testGame.
    engine::setLogSink([](engine::LogLevel level, const std::string& tag, const std::string& message) {
        std::fprintf(stderr, "[native %d] %s: %s\n", static_cast<int>(level), tag.c_str(), message.c_str());
        if (level == engine::LogLevel::Error && testGame) testGame->errors.push_back(tag + ": " + message);
    });
    engine::EngineSetup setup;
    setup.platform = &t.platform;
    setup.audio = &t.audio;
    setup.writablePath = writable;
    // The directory is joined without a separator, so it must end in a slash: "/tmp/t/" gives
    // "/tmp/t/settings.json".
    setup.settingsFile = writable + "settings.json";
    t.engine = engine::makeEngine(setup);
    // The checks read the file as soon as a call returns: written before flush() returns here.
    t.engine->settings().setBackgroundWrites(false);
    t.engine->setDesignResolutionSize(800, 1200);
    // The bridge's own port, as the app runs with it; scene requests go to the stand-ins.
    game::AppContext::Options options;
    options.makePort = [](engine::Engine&) { return std::make_unique<android::JniPort>(); };
    options.navigator = &standInNavigator;
    t.context = std::make_unique<game::AppContext>(*t.engine, std::move(options));

    t.home = standInScene("home");
    t.engine->runWithScene(t.home.get());
    advanceGame(FRAME);
    engine::Node* listenerNode = engine::Node::create();
    t.home->addChild(listenerNode);
    game::events::addCustomEventListener(listenerNode, [](const std::string& name) {
        if (testGame) testGame->events.push_back(name);
    });

    game::VGame* vgame = game::VGame::getInstance();
    if (!vgame || !vgame->init(0, 2, 1.0f, false)) return JNI_FALSE;
    advanceGame(2.5f); // the start's own deferred flush
    return JNI_TRUE;
}

// Takes the game down in the reverse order of its building: the context refers to the engine, and
// the home scene belongs to it, so both go first. Platform and audio follow with the struct. The
// log sink is removed last, so lines logged during the teardown still reach stderr. Without a game
// this does nothing.
JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_stopGame(JNIEnv*, jclass) {
    if (!testGame) return;
    testGame->context.reset();
    testGame->home.reset();
    testGame->engine.reset();
    testGame.reset();
    engine::setLogSink({});
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_advance(JNIEnv*, jclass,
                                                                                      jfloat seconds) {
    advanceGame(seconds);
}

// Calls one entry of the table repeat times with the same arguments and returns the last result. A
// repeat of 0 calls nothing and gives an empty string.
JNIEXPORT jstring JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_callPC(
    JNIEnv* env, jclass, jstring function, jstring text, jstring text2, jint number, jint repeat) {
    const auto& table = pcFunctions();
    const auto found = table.find(android::utf8FromJava(env, function));
    if (found == table.end()) {
        // ThrowNew only marks the exception as pending, and Java sees it once this function
        // returns. Hardly any JNI call is allowed in between, so the return follows at once.
        env->ThrowNew(env->FindClass("java/lang/IllegalArgumentException"), "no such PC function");
        return nullptr;
    }
    const PCArgs args{android::utf8FromJava(env, text), android::utf8FromJava(env, text2), number};
    std::string result;
    for (jint i = 0; i < repeat; ++i)
        result = found->second(args);
    return toJava(env, result);
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_trackEventBytes(
    JNIEnv* env, jclass, jbyteArray name, jbyteArray params) {
    // Takes byte arrays where callPC takes strings, so the texts reach PCTrackEvent without
    // passing through utf8FromJava.
    game::PCTrackEvent(bytesOf(env, name), bytesOf(env, params));
}

JNIEXPORT jbyteArray JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_utf8Of(JNIEnv* env,
                                                                                           jclass,
                                                                                           jstring text) {
    // Exposes the conversion that the bridge uses. The result goes back as bytes, because a string
    // would be converted a second time and could hide a difference.
    const std::string utf8 = android::utf8FromJava(env, text);
    jbyteArray bytes = env->NewByteArray(static_cast<jsize>(utf8.size()));
    if (!bytes) return nullptr;
    env->SetByteArrayRegion(bytes, 0, static_cast<jsize>(utf8.size()),
                            reinterpret_cast<const jbyte*>(utf8.data()));
    return bytes;
}

JNIEXPORT jstring JNICALL
Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_callPCFromUnattachedThread(JNIEnv* env, jclass) {
    int platformCode = -1;
    // A new std::thread is not attached to the Java VM, so the call has to obtain its JNI
    // environment by itself. The join comes before platformCode is read and keeps the captured
    // reference valid. The text is made on the calling thread, since env may be used only there.
    std::thread worker([&] { platformCode = game::PCGetPlatform(); });
    worker.join();
    return toJava(env, std::to_string(platformCode));
}

JNIEXPORT jboolean JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_readBool(JNIEnv* env,
                                                                                           jclass,
                                                                                           jstring key) {
    // False stands both for a value of false and for no running game.
    if (!testGame) return JNI_FALSE;
    return testGame->engine->settings().getBoolForKey(android::utf8FromJava(env, key)) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_readString(JNIEnv* env,
                                                                                            jclass,
                                                                                            jstring key) {
    // Null means that no game is running, which keeps that case apart from an empty setting.
    if (!testGame) return nullptr;
    return toJava(env, testGame->engine->settings().getStringForKey(android::utf8FromJava(env, key)));
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_writeBool(JNIEnv* env, jclass,
                                                                                        jstring key,
                                                                                        jboolean value) {
    // Changes the setting in the running engine without asking for a flush here. Without a game
    // the value is dropped.
    if (testGame)
        testGame->engine->settings().setBoolForKey(android::utf8FromJava(env, key), value == JNI_TRUE);
}

JNIEXPORT void JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_setGameLoaded(JNIEnv*, jclass,
                                                                                            jint value) {
    // Asks hasInstance() first, so the hook leaves VGame alone when there is no instance yet.
    if (game::VGame::hasInstance()) game::VGame::getInstance()->setGameLoaded(value);
}

JNIEXPORT jobjectArray JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_takeEvents(JNIEnv* env,
                                                                                                 jclass) {
    // toJavaArray() empties the list it is given and so needs a real variable. Without a game this
    // one yields an empty array instead of null. With a game, the caller gets the events posted
    // since the previous take.
    std::vector<std::string> none;
    return toJavaArray(env, testGame ? testGame->events : none);
}

JNIEXPORT jobjectArray JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_takeErrors(JNIEnv* env,
                                                                                                 jclass) {
    std::vector<std::string> none;
    // Each entry has the form "tag: message", as the log sink stored it, and is given out once.
    return toJavaArray(env, testGame ? testGame->errors : none);
}

JNIEXPORT jobjectArray JNICALL
Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_takeMessageBoxes(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    if (testGame) {
        for (const auto& shown : testGame->platform.messageBoxes())
            lines.push_back(shown.title + "|" + shown.message);
        // Cleared only after the loop has copied each box as "title|message", so the next call
        // reports just the boxes shown since this one.
        testGame->platform.clear();
    }
    return toJavaArray(env, lines);
}

JNIEXPORT jstring JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_runningSceneName(JNIEnv* env,
                                                                                                  jclass) {
    engine::Scene* scene = testGame ? testGame->engine->getRunningScene() : nullptr;
    // An empty name means that no game or no scene is running.
    return toJava(env, scene ? scene->getName() : "");
}

JNIEXPORT jint JNICALL Java_com_brisklarkgames_glyphhunt_jnitest_JniTestHooks_sceneStackSize(JNIEnv*,
                                                                                             jclass) {
    // 0 also stands for no running game, so a check on the depth should first make sure that
    // startGame succeeded.
    return testGame ? static_cast<jint>(testGame->engine->sceneStackSize()) : 0;
}

} // extern "C"
