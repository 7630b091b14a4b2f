/*
 * Checks a key-value store that holds settings in memory and saves them as one JSON file. The
 * usual path is load, typed setters that mark the store dirty, flush, and then a second store that
 * loads the same file to show what reached the disk. Later groups cover damaged or blocked files,
 * several writers on one file, the size limit and retries. With background writes on, flush only
 * hands over a snapshot, and the result is known once deliverWrites or waitForWrites has run on
 * the calling thread. Tests that touch the disk work in a temporary directory of their own.
 */
#include "engine/runtime/SettingsStore.h"
#include "engine/base/Utf8.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <filesystem>
#include <limits>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using engine::SettingsStore;
using engine::Value;
using engine::ValueMap;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

using namespace std::string_literals;

class SettingsStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared, and this path
    // is built from dir.
    std::string path = dir / "settings.json";
};

TEST_F(SettingsStoreTest, ValuesSurviveAReloadFromTheFile) {
    {
        // This store is destroyed before the reload, so the values checked below can come only
        // from the file.
        SettingsStore store;
        store.load(path);
        store.setBoolForKey("sound", false);
        store.setIntegerForKey("animals_pos", 7);
        store.setIntegerForKey("last_app_opened_time", INT_MAX);
        store.setIntegerForKey("negative", INT_MIN);
        store.setFloatForKey("volume", 0.1f);
        // The text holds a two-byte UTF-8 character, quotes, a line break and a backslash. The
        // last three need escaping in JSON, so a writer that copied them raw would produce a file
        // that does not parse.
        store.setStringForKey("cmTitleText", "Caf\xc3\xa9 \"news\"\n\\ today");
        EXPECT_TRUE(store.isDirty());
        ASSERT_TRUE(store.flush());
        EXPECT_FALSE(store.isDirty());
        EXPECT_EQ(store.flushCount(), 1);
    }
    SettingsStore reloaded;
    reloaded.load(path);
    EXPECT_FALSE(reloaded.getBoolForKey("sound", true));
    EXPECT_EQ(reloaded.getIntegerForKey("animals_pos"), 7);
    EXPECT_EQ(reloaded.getIntegerForKey("last_app_opened_time"), INT_MAX);
    EXPECT_EQ(reloaded.getIntegerForKey("negative"), INT_MIN);
    // An exact comparison on purpose: the number must be written with enough digits to read back
    // as the same float, not one close to it.
    EXPECT_EQ(reloaded.getFloatForKey("volume"), 0.1f);
    EXPECT_EQ(reloaded.getStringForKey("cmTitleText"), "Caf\xc3\xa9 \"news\"\n\\ today");
    EXPECT_FALSE(reloaded.isDirty());
    EXPECT_FALSE(TempDir::exists(path + ".tmp"));
}

TEST_F(SettingsStoreTest, DeletedKeysAreGoneAfterAReload) {
    SettingsStore store;
    store.load(path);
    store.setIntegerForKey("a", 1);
    store.setIntegerForKey("b", 2);
    ASSERT_TRUE(store.flush());
    // The file on disk still holds this key from the first flush. The deletion has to mark the
    // store dirty, and the second flush must not take the key back from the file it replaces.
    store.deleteValueForKey("a");
    EXPECT_TRUE(store.isDirty());
    ASSERT_TRUE(store.flush());

    SettingsStore reloaded;
    reloaded.load(path);
    EXPECT_FALSE(reloaded.hasKey("a"));
    EXPECT_EQ(reloaded.getIntegerForKey("b"), 2);
}

TEST_F(SettingsStoreTest, MissingKeysReadAsTheGivenDefaults) {
    SettingsStore store;
    store.load(path);
    EXPECT_FALSE(store.hasKey("video_ad"));
    EXPECT_TRUE(store.getBoolForKey("video_ad", true));
    // Without a default argument a missing key reads as false, 0 or empty text, depending on the
    // getter. The calls with an argument use values that differ from these, so the two forms
    // cannot be confused.
    EXPECT_FALSE(store.getBoolForKey("video_ad"));
    EXPECT_EQ(store.getIntegerForKey("session_count", 1), 1);
    EXPECT_EQ(store.getIntegerForKey("session_count"), 0);
    EXPECT_EQ(store.getFloatForKey("f", 2.5f), 2.5f);
    EXPECT_EQ(store.getStringForKey("reward_placement", "none"), "none");
    EXPECT_EQ(store.getStringForKey("reward_placement"), "");
}

// What each typed getter reads from a value stored as another kind (defaults: false, -1, -1.5, "dflt").
struct ConversionCase {
    // The whole text of the settings file, with the value under test stored under the key k.
    const char* fileText;
    bool asBool;
    int asInt;
    float asFloat;
    const char* asString;
};

class SettingsConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SettingsConversionTest, TypedGettersConvertScalarsButNotStrings) {
    const ConversionCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write("settings.json", c.fileText);
    SettingsStore store;
    store.load(path);
    // The key is present in every case, so a default returned below means that the getter refused
    // to convert the value, not that nothing was stored.
    ASSERT_TRUE(store.hasKey("k")) << c.fileText;
    EXPECT_EQ(store.getBoolForKey("k", false), c.asBool) << c.fileText;
    EXPECT_EQ(store.getIntegerForKey("k", -1), c.asInt) << c.fileText;
    EXPECT_EQ(store.getFloatForKey("k", -1.5f), c.asFloat) << c.fileText;
    EXPECT_EQ(store.getStringForKey("k", "dflt"), c.asString) << c.fileText;
}

// Fractions are cut towards zero, so -2.75 reads as -2 and not -3. Text is not parsed as a number:
// "12" gives the defaults -1 and -1.5. The last two cases clamp separately for each type: 1e300
// exceeds both ranges, while -5000000000 exceeds only int and stays -5e9 as a float.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsConversionTest,
    ::testing::Values(ConversionCase{R"({"k": 7})", true, 7, 7.0f, "dflt"},
                      ConversionCase{R"({"k": 0})", false, 0, 0.0f, "dflt"},
                      ConversionCase{R"({"k": 2.75})", true, 2, 2.75f, "dflt"},
                      ConversionCase{R"({"k": -2.75})", true, -2, -2.75f, "dflt"},
                      ConversionCase{R"({"k": true})", true, 1, 1.0f, "dflt"},
                      ConversionCase{R"({"k": false})", false, 0, 0.0f, "dflt"},
                      ConversionCase{R"({"k": "12"})", false, -1, -1.5f, "12"},
                      ConversionCase{R"({"k": ""})", false, -1, -1.5f, ""},
                      // Beyond the int and float ranges: clamped, never undefined.
                      ConversionCase{R"({"k": 1e300})", true, INT_MAX, FLT_MAX, "dflt"},
                      ConversionCase{R"({"k": -5000000000})", true, INT_MIN, -5e9f, "dflt"}),
    [](const auto& info) { return testing_support::indexedName(info.index, info.param.fileText); });

TEST(SettingsStoreFile, FlushWithNothingChangedWritesNothing) {
    TempDir dir;
    SettingsStore store;
    store.load(dir / "settings.json");
    // A flush with nothing to write still reports success, so callers need not check isDirty
    // first. flushCount counts files written, not calls, and stays at 0.
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.flushCount(), 0);
    EXPECT_FALSE(TempDir::exists(dir / "settings.json"));

    store.setIntegerForKey("a", 1);
    ASSERT_TRUE(store.flush());
    store.setIntegerForKey("a", 1); // the same value again is no change
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(store.flushCount(), 1);
}

TEST(SettingsStoreFile, TheFlushListenerHearsEachFlushThatWroteTheFile) {
    TempDir dir;
    SettingsStore store;
    store.load(dir / "settings.json");
    int heard = 0;
    // Background writes are not turned on here, so the listener runs inside flush and the counter
    // can be read straight after each call.
    store.setOnFlushed([&heard] { ++heard; });
    EXPECT_TRUE(store.flush()); // nothing to write
    EXPECT_EQ(heard, 0);
    store.setIntegerForKey("a", 1);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(TempDir::exists(dir / "settings.json"));
    store.setIntegerForKey("a", 2);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(heard, 2);
}

TEST(SettingsStoreFile, FlushReplacesTheFileAndLeavesNoTempFile) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    SettingsStore store;
    store.load(path);
    for (int i = 1; i <= 3; ++i) {
        store.setIntegerForKey("session_count", i);
        ASSERT_TRUE(store.flush());
        // The exact text is compared, which also fixes the compact form without spaces. Each flush
        // replaces the file as a whole, so only the latest number is in it.
        EXPECT_EQ(TempDir::read(path), "{\"session_count\":" + std::to_string(i) + "}");
        EXPECT_FALSE(TempDir::exists(path + ".tmp"));
    }
    EXPECT_EQ(store.flushCount(), 3);
}

TEST(SettingsStoreFile, AFailedFlushReportsFalseAndKeepsTheChanges) {
    TempDir dir;
    LogCapture log;
    SettingsStore store;
    // The store does not create the directory above its file, so this path makes the write fail
    // without touching permissions. The change must survive in memory and stay dirty, or a later
    // flush would have nothing to write.
    store.load(dir / "no-such-dir/settings.json");
    store.setBoolForKey("tut1_shown", true);
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.isDirty());
    EXPECT_EQ(store.flushCount(), 0);
    EXPECT_TRUE(store.getBoolForKey("tut1_shown"));
    EXPECT_EQ(log.warningsAndErrors(), 1);
}

// The pid of a process that has ended (and been reaped), so no process runs under it.
pid_t endedProcessId() {
    const pid_t child = ::fork();
    // _exit leaves at once. A plain exit would run the exit handlers and flush the output buffers
    // the child inherited from the test process, printing them twice.
    if (child == 0) ::_exit(0);
    // Waiting is what frees the pid. An ended child that nobody has waited for remains as a zombie
    // and still looks like an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(SettingsStoreFile, OnlyTempFilesOfEndedWritersAreRemovedAtLoad) {
    TempDir dir;
    const std::string path = dir.write("settings.json", R"({"animals_pos": 4})");
    // One cut short by a writer that died; one another running program is writing right now.
    const std::string dead =
        dir.write("settings.json.tmp." + std::to_string(endedProcessId()) + ".0", R"({"animals_pos": 5)");
    // The parent process is running and is not this one, so its pid marks the temp file as
    // belonging to another live writer. The pid in the name is what sets the two files apart: both
    // hold equally cut-off text.
    const std::string live =
        dir.write("settings.json.tmp." + std::to_string(::getppid()) + ".3", R"({"animals_pos": 6)");
    SettingsStore store;
    store.load(path);
    // The value 4 comes from the settings file itself. Neither the 5 nor the 6 in the temp files
    // may be picked up.
    EXPECT_EQ(store.getIntegerForKey("animals_pos"), 4);
    EXPECT_FALSE(TempDir::exists(dead));
    EXPECT_TRUE(TempDir::exists(live));
}

TEST(SettingsStoreFile, ConcurrentWritersNeverTearTheFile) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    std::atomic<bool> done{false};
    const auto writer = [&](int base) {
        SettingsStore store;
        store.load(path);
        for (int i = 0; i < 60; ++i) {
            // The length runs from 200 to 2000 characters in steps of 300 and the letter depends
            // on the writer. Saves of different sizes would leave cut or mixed text if the file
            // were overwritten in place.
            store.setStringForKey("owner", std::string(200 + (i % 7) * 300, static_cast<char>('a' + base)));
            store.setIntegerForKey("animals_pos", base + i);
            store.flush();
        }
    };
    int torn = 0, reads = 0;
    std::thread reader([&] {
        while (!done) {
            const std::string text = TempDir::read(path);
            // The reader starts before either writer, so there may be nothing to read yet. Such a
            // read is not counted as torn.
            if (text.empty()) continue;
            ValueMap values;
            ++reads;
            if (!SettingsStore::parse(text, values)) ++torn;
        }
    });
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    // Set only after both writers are joined, so the reader keeps reading for as long as they
    // write. torn and reads are plain ints owned by the reader thread, and joining it makes them
    // fit to read here.
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0) << "of " << reads << " reads";
    ValueMap values;
    EXPECT_TRUE(SettingsStore::parse(TempDir::read(path), values));
}

// The parameter is a path relative to the temporary directory, at which a directory is created
// before the store loads.
class SettingsObstacleTest : public ::testing::TestWithParam<std::string> {};

// A directory where the file or a temp file used to go: the save still happens.
TEST_P(SettingsObstacleTest, ADirectoryInTheWayDoesNotBlockSaving) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    // The case settings.json/inside makes settings.json a directory that is not empty, which a
    // plain rmdir could not clear away.
    std::filesystem::create_directories(dir / GetParam());
    LogCapture log;
    SettingsStore store;
    store.load(path);
    store.setIntegerForKey("animals_pos", 3);
    EXPECT_TRUE(store.flush());
    SettingsStore reread;
    reread.load(path);
    EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 3);
    // This is an upper limit, so a case that saves without logging anything passes too.
    EXPECT_LE(log.lines().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SettingsObstacleTest,
                         ::testing::Values("settings.json", "settings.json/inside", "settings.json.tmp"),
                         testing_support::ValueName());

TEST(SettingsStoreFile, ADirectoryAtTheFileIsSetAsideWithOneLogLine) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    dir.write("settings.json/keep.txt", "someone's file");
    LogCapture log;
    SettingsStore store;
    store.load(path);
    store.setBoolForKey("tut1_shown", true);
    ASSERT_TRUE(store.flush());
    EXPECT_EQ(log.lines().size(), 1u);
    // The directory is moved aside with its content rather than deleted, since the files in it may
    // belong to someone else.
    EXPECT_EQ(TempDir::read(dir / "settings.json.blocked/keep.txt"), "someone's file");
}

// The parameter is the complete content of a file that load must refuse as a whole, even where
// part of it would be readable.
class DamagedSettingsTest : public ::testing::TestWithParam<std::string> {};

TEST_P(DamagedSettingsTest, IsSetAsideWithOneLogLineAndReadsAsDefaults) {
    TempDir dir;
    const std::string path = dir.write("settings.json", GetParam());
    LogCapture log;
    SettingsStore store;
    store.load(path);
    EXPECT_EQ(log.warningsAndErrors(), 1);
    EXPECT_FALSE(store.hasKey("sound"));
    EXPECT_TRUE(store.getBoolForKey("sound", true));
    // The file is moved during load, before any flush. Its bytes are kept unchanged under the new
    // name, so the old content can still be inspected.
    EXPECT_FALSE(TempDir::exists(path));
    EXPECT_EQ(TempDir::read(path + ".damaged"), GetParam());

    // The store goes on: a new value is written to a fresh, sound file.
    store.setIntegerForKey("session_count", 1);
    ASSERT_TRUE(store.flush());
    SettingsStore reloaded;
    reloaded.load(path);
    EXPECT_EQ(reloaded.getIntegerForKey("session_count"), 1);
}

// Some of these are valid JSON and are still refused: an array or a string at the top, or null, a
// list or an object as a value. The text with \0 needs the s suffix, because a plain literal would
// end at that byte and leave a valid object. The last text is blanks followed by an empty object,
// so its size alone makes it unacceptable. An empty file counts as damaged as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedSettingsTest,
    ::testing::Values(std::string("not json"), std::string(""), std::string("[1, 2]"),
                      std::string("\"sound\""), std::string(R"({"sound": true)"),
                      std::string(R"({"sound": null})"), std::string(R"({"sound": [true]})"),
                      std::string(R"({"sound": {"on": true}})"), std::string(R"({"sound": true} trailing)"),
                      std::string(R"({"sound": true,})"), "{\"sound\": true}\0{\"x\": ["s,
                      std::string("\xEF\xBB{}"), std::string("\xEF{}"),
                      std::string(SettingsStore::MAX_FILE_BYTES + 1, ' ') + "{}"),
    testing_support::ValueName());

TEST(SettingsStoreParse, DeeplyNestedTextIsRefusedWithoutRecursion) {
    // A parser that called itself for every bracket would need a million stack frames for the
    // arrays and 100000 for the objects, and could overflow the stack. Both texts are balanced, so
    // the nesting is not broken off early.
    const int depth = 1000000;
    const std::string arrays = std::string(depth, '[') + std::string(depth, ']');
    std::string objects;
    for (int i = 0; i < depth / 10; ++i)
        objects += "{\"a\":";
    objects += "1" + std::string(depth / 10, '}');
    for (const std::string& text : {arrays, objects}) {
        // The entry already in the map shows that a refused parse empties its output instead of
        // leaving old values that look like a result.
        ValueMap values{{"stale", Value(1)}};
        EXPECT_FALSE(SettingsStore::parse(text, values));
        EXPECT_TRUE(values.empty());
    }
}

TEST(SettingsStoreParse, SerializedTextParsesBackToTheSameValues) {
    const ValueMap values{{"b", Value(true)},
                          {"i", Value(-42)},
                          {"f", Value(1.5f)},
                          {"d", Value(0.1)},
                          {"s", Value("nul\0 and \xff bytes"s)},
                          {"", Value(std::string("empty key"))},
                          {"k\"ey", Value(std::string(""))}};
    ValueMap parsed;
    ASSERT_TRUE(SettingsStore::parse(SettingsStore::serialize(values), parsed));
    // Together with the loop below, equal sizes prove that no entry was lost and none was added,
    // the one with the empty key included.
    EXPECT_EQ(parsed.size(), values.size());
    for (const auto& [key, value] : values) {
        ASSERT_TRUE(parsed.count(key)) << key;
        // Text comes back as written: a byte that is not UTF-8 as U+FFFD.
        EXPECT_EQ(parsed.at(key).asString(), engine::toValidUtf8(value.asString())) << key;
    }
    EXPECT_EQ(parsed.at("s").asString(), "nul\0 and \xEF\xBF\xBD bytes"s);
}

TEST(SettingsStoreParse, SerializeSortsKeysAndLeavesOutWhatJsonCannotHold) {
    // JSON has no spelling for NaN, and a list as a value makes load set the whole file aside.
    // Leaving out the single entry protects all the others.
    const ValueMap values{{"b", Value(1)},
                          {"a", Value(2)},
                          {"nan", Value(std::numeric_limits<float>::quiet_NaN())},
                          {"list", Value(engine::ValueVector{Value(1)})}};
    EXPECT_EQ(SettingsStore::serialize(values), R"({"a":2,"b":1})");
}

TEST(SettingsStoreParse, ARepeatedKeyKeepsItsLastValue) {
    ValueMap values;
    // A repeated key is accepted rather than treated as damage, so such a file is not set aside.
    ASSERT_TRUE(SettingsStore::parse(R"({"k": 1, "k": 2})", values));
    EXPECT_EQ(values.at("k").asInt(), 2);
}

// The file is always UTF-8: bytes that are not (a lone surrogate's three bytes, a cut-off character) in a
// key or a text are written as U+FFFD, said in one log line, and the file reads back.
TEST(SettingsStoreParse, TheWriterWritesOnlyUtf8) {
    // ED B0 80 is the encoding of the lone surrogate U+DC00, and E2 82 lacks its third byte. Each
    // broken sequence becomes one U+FFFD, not one for every byte, as the expected text shows.
    const ValueMap values{{"title", Value("\xED\xB0\x80"s)},
                          {"cut", Value("ab\xE2\x82"s)},
                          {"k\xFF", Value(1)},
                          {"fine", Value("Caf\xC3\xA9"s)}};
    LogCapture log;
    const std::string text = SettingsStore::serialize(values);
    EXPECT_EQ(text, "{\"cut\":\"ab\xEF\xBF\xBD\",\"fine\":\"Caf\xC3\xA9\",\"k\xEF\xBF\xBD\":1,\"title\":"
                    "\"\xEF\xBF\xBD\"}");
    // Three entries needed repair, two in their text and one in its key, but the warning is given
    // once for the whole save.
    EXPECT_EQ(log.warningsAndErrors(), 1);
    ValueMap parsed;
    EXPECT_TRUE(SettingsStore::parse(text, parsed));
    EXPECT_EQ(parsed.size(), 4u);
}

} // namespace

namespace {

bool isProgressKey(const std::string& key) {
    // The length test comes first because size() - 4 would wrap around for a shorter key. It also
    // excludes the bare "_pos". For "animals_pos", 11 characters long, the comparison starts at
    // index 7.
    return key.size() > 4 && key.compare(key.size() - 4, 4, "_pos") == 0;
}

struct MergeCase {
    const char* key;
    int onDisk;   // written by another program after this store loaded
    int inMemory; // this store's own value
    int saved;    // what the file holds after this store's flush
};

class SettingsMergeTest : public ::testing::TestWithParam<MergeCase> {};

// Another writer raised the progress after this store loaded: this store's save keeps the higher value.
TEST_P(SettingsMergeTest, ASaveNeverLowersARaiseOnlyValueOnDisk) {
    const MergeCase& c = GetParam();
    TempDir dir;
    const std::string path = dir.write("settings.json", R"({"animals_pos": 1, "session_count": 1})");
    // Two stores on one path act as two programs. mine loads before other saves, so what mine
    // knows about the file is out of date when it flushes.
    SettingsStore mine, other;
    mine.load(path);
    mine.setRaiseOnlyKeys(isProgressKey);
    other.load(path);
    other.setIntegerForKey(c.key, c.onDisk);
    ASSERT_TRUE(other.flush());

    mine.setIntegerForKey(c.key, c.inMemory);
    // An unrelated change in the same save shows that keeping the higher value from disk does not
    // throw away the rest of what this store wanted to write.
    mine.setBoolForKey("sound", false);
    ASSERT_TRUE(mine.flush());
    SettingsStore reread;
    reread.load(path);
    EXPECT_EQ(reread.getIntegerForKey(c.key), c.saved);
    // The merged value also goes back into memory. With 5 on disk and 3 in memory, both read 5
    // afterwards, so the next save does not start from the lower one.
    EXPECT_EQ(mine.getIntegerForKey(c.key), c.saved);
    EXPECT_FALSE(reread.getBoolForKey("sound", true));
}

// The larger number wins whichever side it is on: 5 against 3 gives 5, and 2 against 3 gives 3.
// fruits_pos is absent from the starting file, so the raise also holds for a key this store did
// not load.
INSTANTIATE_TEST_SUITE_P(Keys, SettingsMergeTest,
                         ::testing::Values(MergeCase{"animals_pos", 5, 3, 5},
                                           MergeCase{"animals_pos", 2, 3, 3},
                                           MergeCase{"fruits_pos", 4, 0, 4},
                                           // Not raise-only: the last writer's value stands.
                                           MergeCase{"session_count", 9, 3, 3}));

// A file just under the reader's limit that grows when written back (numbers the writer spells
// longer): the save leaves values out rather than write what the next start would set aside.
TEST(SettingsStoreFile, TheFileNeverGrowsPastTheReadersLimit) {
    TempDir dir;
    std::string text = R"({"animals_pos":4,"cmTitleText":")";
    std::string numbers;
    for (int i = 0; i < 2000; ++i)
        numbers += ",\"n" + std::to_string(i) + "\":1E2"; // written back as 100.0
    // Subtracting 3 and then adding the closing quote and brace leaves the text one byte under the
    // limit. Writing 1E2 as 100.0 adds two bytes to each number, so 2000 of them add 4000 bytes
    // and push it over.
    const std::size_t padding = SettingsStore::MAX_FILE_BYTES - text.size() - numbers.size() - 3;
    text += std::string(padding, 'x') + "\"" + numbers + "}";
    ASSERT_LE(text.size(), SettingsStore::MAX_FILE_BYTES);
    const std::string path = dir.write("settings.json", text);

    LogCapture log;
    SettingsStore store;
    store.load(path);
    store.setRaiseOnlyKeys(isProgressKey);
    ASSERT_EQ(store.getIntegerForKey("n7"), 100);
    ASSERT_GT(SettingsStore::serialize(ValueMap{{"x", Value(std::string(padding, 'x'))}}).size() +
                  numbers.size() * 5 / 3,
              SettingsStore::MAX_FILE_BYTES); // the same values written out do not fit
    // A change is needed to make the store dirty, as a flush without one writes nothing. The key
    // is raise-only, so it must survive when other values are left out.
    store.setIntegerForKey("animals_pos", 5);
    ASSERT_TRUE(store.flush());
    EXPECT_LE(std::filesystem::file_size(path), SettingsStore::MAX_FILE_BYTES);
    EXPECT_EQ(log.warningsAndErrors(), 1);

    SettingsStore reread;
    reread.load(path);
    // No .damaged file means that the next load accepted the size. The numbers are still there
    // too, so dropping the one long text was enough.
    EXPECT_FALSE(TempDir::exists(path + ".damaged"));
    EXPECT_EQ(reread.getIntegerForKey("animals_pos"), 5);
    EXPECT_FALSE(reread.hasKey("cmTitleText")); // the largest value went first
    EXPECT_EQ(reread.getIntegerForKey("n7"), 100);
}

TEST(SettingsStoreFile, RaiseOnlyValuesThatDoNotFitAreNotWrittenAtAll) {
    TempDir dir;
    const std::string path = dir.write("settings.json", R"({"animals_pos":4})");
    SettingsStore store;
    store.load(path);
    // With every key raise-only there is nothing the save may leave out. The text alone fills the
    // limit before its key and quotes are added, so the flush has to fail and leave the old file
    // as it was.
    store.setRaiseOnlyKeys([](const std::string&) { return true; });
    store.setStringForKey("huge", std::string(SettingsStore::MAX_FILE_BYTES, 'x'));
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(TempDir::read(path), R"({"animals_pos":4})");
}

// A failed save waits for the engine's next tick, then for RETRY_SECONDS between tries.
TEST(SettingsStoreFile, AFailedFlushIsDueForARetryAtOnceThenAfterTheRetryInterval) {
    TempDir dir;
    SettingsStore store;
    store.load(dir / "later/settings.json");
    std::vector<SettingsStore::Problem> problems;
    store.setProblemHandler([&](SettingsStore::Problem problem) { problems.push_back(problem); });
    store.setIntegerForKey("animals_pos", 2);
    EXPECT_FALSE(store.retryDue(0)); // nothing failed yet
    EXPECT_FALSE(store.flush());
    EXPECT_TRUE(store.saveFailing());
    // After the first failure a retry is due even with no time passed.
    EXPECT_TRUE(store.retryDue(0));
    EXPECT_FALSE(store.flush());
    // The argument is the time since the last call, and it adds up. After the second failure half
    // the interval is not enough, and the second half completes it.
    EXPECT_FALSE(store.retryDue(SettingsStore::RETRY_SECONDS / 2));
    EXPECT_TRUE(store.retryDue(SettingsStore::RETRY_SECONDS / 2));
    std::filesystem::create_directories(dir / "later");
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.saveFailing());
    EXPECT_FALSE(store.retryDue(SettingsStore::RETRY_SECONDS));
    // Two flushes failed, but the handler is told once for the whole run of failures.
    EXPECT_EQ(problems, std::vector<SettingsStore::Problem>{SettingsStore::Problem::CannotSave});
}

} // namespace

namespace {

// --- background writes -----------------------------------------------------------------------------

TEST(SettingsStoreBackground, FlushReturnsBeforeTheWriteAndALaterFlushReplacesOneNotYetWritten) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    SettingsStore store;
    store.load(path);
    store.setBackgroundWrites(true);
    int heard = 0;
    store.setOnFlushed([&heard] { ++heard; });
    // Must come before the first flush, or the worker could write that snapshot before the second
    // one replaces it.
    store.holdWritesForTest(true); // the disk is slow: nothing lands until the test lets it
    store.setIntegerForKey("animals_pos", 1);
    // True means that the snapshot was handed over, not that it is on disk. The store is clean
    // from this point, while isWriting tells that the result is still open.
    EXPECT_TRUE(store.flush());
    EXPECT_FALSE(store.isDirty());
    EXPECT_TRUE(store.isWriting());
    EXPECT_FALSE(TempDir::exists(path));
    store.setIntegerForKey("animals_pos", 2);
    store.setBoolForKey("sound", false);
    EXPECT_TRUE(store.flush());
    store.deliverWrites(); // nothing has landed yet
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(store.flushCount(), 0);

    // Waiting also lets the held write go and delivers its result, which is why the listener has
    // been called below without another deliverWrites.
    store.waitForWrites();
    EXPECT_FALSE(store.isWriting());
    EXPECT_EQ(TempDir::read(path), R"({"animals_pos":2,"sound":false})");
    EXPECT_EQ(store.flushCount(), 1); // the first snapshot was replaced before it was written
    EXPECT_EQ(heard, 1);
}

TEST(SettingsStoreBackground, TheListenerRunsOnTheMainThreadOnceTheFileIsOnDisk) {
    TempDir dir;
    const std::string path = dir / "settings.json";
    SettingsStore store;
    store.load(path);
    store.setBackgroundWrites(true);
    std::vector<std::string> seen;
    std::vector<std::thread::id> threads;
    store.setOnFlushed([&] {
        // Reading the file inside the listener proves the order: the text of this save must
        // already be on disk when the listener runs.
        seen.push_back(TempDir::read(path));
        threads.push_back(std::this_thread::get_id());
    });
    for (int i = 1; i <= 3; ++i) {
        store.setIntegerForKey("session_count", i);
        ASSERT_TRUE(store.flush());
        // Puts the file on disk without reporting it. In round i the listener has therefore run i
        // - 1 times until deliverWrites is called.
        store.finishWritesForTest();
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(i - 1)) << "told before it was delivered";
        store.deliverWrites();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{R"({"session_count":1})", R"({"session_count":2})",
                                              R"({"session_count":3})"}));
    // All three calls came from the thread that called deliverWrites, so a listener may use state
    // that belongs to that thread.
    EXPECT_EQ(threads, std::vector<std::thread::id>(3, std::this_thread::get_id()));
}

TEST(SettingsStoreBackground, AFailedWriteKeepsTheChangesIsToldOnceAndIsRetried) {
    TempDir dir;
    LogCapture log;
    SettingsStore store;
    store.load(dir / "later/settings.json");
    store.setBackgroundWrites(true);
    std::vector<SettingsStore::Problem> problems;
    store.setProblemHandler([&](SettingsStore::Problem problem) { problems.push_back(problem); });
    store.setIntegerForKey("animals_pos", 2);
    EXPECT_TRUE(store.flush()); // handed over: how it went is known once delivered
    store.waitForWrites();
    // The flush had cleared the dirty mark when it handed the snapshot over. The failed result has
    // to set it again, or the change would not be saved until something else was changed.
    EXPECT_TRUE(store.isDirty());
    EXPECT_TRUE(store.saveFailing());
    EXPECT_EQ(store.flushCount(), 0);
    EXPECT_TRUE(store.retryDue(0));
    store.flush();
    store.waitForWrites(); // fails again, quietly
    EXPECT_EQ(problems, std::vector<SettingsStore::Problem>{SettingsStore::Problem::CannotSave});
    EXPECT_EQ(log.warningsAndErrors(), 1);

    std::filesystem::create_directories(dir / "later");
    // The second failure started the full wait, so the whole interval is passed here, where zero
    // was enough after the first one.
    EXPECT_TRUE(store.retryDue(SettingsStore::RETRY_SECONDS));
    store.flush();
    store.waitForWrites();
    EXPECT_FALSE(store.isDirty());
    EXPECT_FALSE(store.saveFailing());
    EXPECT_EQ(TempDir::read(dir / "later/settings.json"), R"({"animals_pos":2})");
}

// Progress another program raised while this store's write was on its way is kept, on disk and in
// memory, and a change made while the write was out is not lost when it lands.
TEST(SettingsStoreBackground, ProgressRaisedOnDiskIsKeptAndChangesMadeMeanwhileStay) {
    TempDir dir;
    const std::string path = dir.write("settings.json", R"({"animals_pos":1})");
    SettingsStore mine;
    mine.load(path);
    mine.setRaiseOnlyKeys(isProgressKey);
    mine.setBackgroundWrites(true);
    // Keeps the snapshot waiting until the other store has saved. Without this the write could
    // land first, and there would be no raised value on disk to merge with.
    mine.holdWritesForTest(true);
    mine.setIntegerForKey("fruits_pos", 3);
    ASSERT_TRUE(mine.flush());
    {
        SettingsStore other;
        other.load(path);
        other.setIntegerForKey("animals_pos", 6);
        ASSERT_TRUE(other.flush());
    }
    mine.setBoolForKey("sound", false); // after the snapshot was taken
    mine.waitForWrites();
    // The snapshot held animals_pos 1, so the 6 shows that the file is read again when the write
    // happens and not when flush is called. sound is absent because it was set after the snapshot.
    EXPECT_EQ(TempDir::read(path), R"({"animals_pos":6,"fruits_pos":3})");
    EXPECT_EQ(mine.getIntegerForKey("animals_pos"), 6);
    // A write that lands may clear only the changes it contained. The later change to sound keeps
    // the store dirty for the next flush.
    EXPECT_TRUE(mine.isDirty());
    ASSERT_TRUE(mine.flush());
    mine.waitForWrites();
    EXPECT_EQ(TempDir::read(path), R"({"animals_pos":6,"fruits_pos":3,"sound":false})");
}

// A write handed over is never dropped: the store's end and a load of another file wait for it.
TEST(SettingsStoreBackground, AWriteOnItsWayLandsBeforeTheStoreEndsOrLoadsAnotherFile) {
    struct Case {
        const char* name;
        bool loadAnother; // else the store is destroyed
    };
    for (const Case& c : {Case{"destroyed", false}, Case{"loads another file", true}}) {
        TempDir dir;
        const std::string path = dir / "settings.json";
        {
            SettingsStore store;
            store.load(path);
            store.setBackgroundWrites(true);
            // The test does not lift the hold itself, so the destructor and load must each let the
            // write go. Otherwise they would lose it or wait forever.
            store.holdWritesForTest(true);
            store.setIntegerForKey("animals_pos", 4);
            ASSERT_TRUE(store.flush());
            if (c.loadAnother) {
                store.load(dir / "other.json");
                EXPECT_FALSE(store.isWriting()) << c.name;
            }
        }
        // Read after the block has ended, so that in the first case the destructor has finished.
        // In the second case the value must be in the old file, not in other.json.
        EXPECT_EQ(TempDir::read(path), R"({"animals_pos":4})") << c.name;
    }
}

} // namespace
