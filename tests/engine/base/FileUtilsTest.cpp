/*
 * Exercises file lookup, reading, writing and directory handling against real files in a temporary
 * directory that each test gets for itself. The lookup tests share a fixture that fills two search
 * roots and sets one resolution directory, then ask which copy of a name is found. The write and
 * directory tests build their own FileUtils and check the disk afterwards. Failures show up as
 * empty or false results, and some tests also count the log lines they leave.
 */
#include "engine/base/FileUtils.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using engine::FileUtils;
using testing_support::LogCapture;
using testing_support::TempDir;

namespace {

using namespace std::string_literals;

// Two asset roots, each with art in "w1600" and files at the root:
//   first/w1600/both.png   first/both.png   first/rootonly.png   first/w1600/hd.png
//   second/w1600/second_hd.png   second/rootonly.png   second/w1600/rootonly.png   second/w800/sd.png
class FileLookupTest : public ::testing::Test {
protected:
    // Each file's content is its own relative path, so reading a file back tells which of several
    // copies the lookup picked.
    void SetUp() override {
        for (const char* name : {"first/w1600/both.png", "first/both.png", "first/rootonly.png",
                                 "first/w1600/hd.png", "second/w1600/second_hd.png", "second/rootonly.png",
                                 "second/w1600/rootonly.png", "second/w800/sd.png", "outside.txt"})
            dir.write(name, name);
        files.setSearchPaths({dir / "first", dir / "second"});
        files.setSearchResolutionsOrder({"w1600"});
    }
    TempDir dir;
    FileUtils files;
};

struct LookupCase : testing_support::NamedCase {
    const char* expected; // below the temp dir, "" when not found
};

class FileLookupOrderTest : public FileLookupTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FileLookupOrderTest, EachSearchPathTriesItsResolutionDirectoryThenItsRoot) {
    const LookupCase& c = GetParam();
    // Not found is an empty string, not the temp dir with nothing after it, so the directory is
    // put in front only when the case expects a hit. The same string then gives the expected
    // answer of isFileExist.
    const std::string expected = *c.expected ? dir / c.expected : "";
    EXPECT_EQ(files.fullPathForFilename(c.name), expected) << c.name;
    EXPECT_EQ(files.isFileExist(c.name), !expected.empty()) << c.name;
}

// The table covers names present in both places, in one place or nowhere. For rootonly.png three
// copies exist, and first/rootonly.png wins because a search path is tried completely, resolution
// directory and root, before the next path is looked at.
INSTANTIATE_TEST_SUITE_P(
    Names, FileLookupOrderTest,
    ::testing::Values(LookupCase{{"both.png"}, "first/w1600/both.png"},
                      LookupCase{{"hd.png"}, "first/w1600/hd.png"},
                      LookupCase{{"rootonly.png"}, "first/rootonly.png"}, // first root before second's w1600
                      LookupCase{{"second_hd.png"}, "second/w1600/second_hd.png"},
                      LookupCase{{"sd.png"}, ""}, // w800 is not in the resolution order
                      LookupCase{{"w800/sd.png"}, "second/w800/sd.png"}, LookupCase{{"missing.png"}, ""},
                      LookupCase{{""}, ""}, LookupCase{{"w1600"}, ""}, // a directory is not a file
                      LookupCase{{"../outside.txt"}, ""}, // names never climb out of a search path
                      LookupCase{{"w1600/../../outside.txt"}, ""}),
    [](const auto& info) { return testing_support::indexedName(info.index, info.param.name); });

TEST_F(FileLookupTest, APathAddedInFrontIsSearchedFirst) {
    dir.write("patch/rootonly.png", "patched");
    files.addSearchPath(dir / "patch", true);
    // The path was added without a trailing slash and is stored with one.
    EXPECT_EQ(files.getSearchPaths().front(), dir / "patch/");
    EXPECT_EQ(files.fullPathForFilename("rootonly.png"), dir / "patch/rootonly.png");
    files.addSearchPath(dir / "first"); // already there: not added twice
    // The three are patch and the two paths from SetUp.
    EXPECT_EQ(files.getSearchPaths().size(), 3u);
}

TEST_F(FileLookupTest, AbsolutePathsAreUsedAsTheyAre) {
    EXPECT_EQ(files.fullPathForFilename(dir / "outside.txt"), dir / "outside.txt");
    // An absolute path to a missing file gives an empty result, just as a relative name does.
    EXPECT_EQ(files.fullPathForFilename(dir / "nothing.txt"), "");
}

TEST_F(FileLookupTest, WithoutAResolutionOrderOnlyRootsAreSearched) {
    // With an empty order the w1600 directories are no longer tried. So both.png now resolves to
    // the copy in the root, and hd.png, which exists only below w1600, is not found.
    files.setSearchResolutionsOrder({});
    EXPECT_EQ(files.fullPathForFilename("both.png"), dir / "first/both.png");
    EXPECT_EQ(files.fullPathForFilename("hd.png"), "");
}

TEST_F(FileLookupTest, ReadsWholeFilesThroughTheLookup) {
    // The s suffix makes a std::string that keeps the zero byte. As a plain C string the text
    // would end after the first letter, and the test would not notice a read that stops at zero.
    dir.write("first/data/bytes.bin", "a\0b\xff"s);
    EXPECT_EQ(files.getStringFromFile("data/bytes.bin"), "a\0b\xff"s);
    EXPECT_EQ(files.getDataFromFile("data/bytes.bin"), (std::vector<uint8_t>{'a', 0, 'b', 0xff}));
    // The text read is the path written by SetUp, which proves that the w1600 copy was opened and
    // not the one in the root.
    EXPECT_EQ(files.getStringFromFile("both.png"), "first/w1600/both.png");
    // Larger than one read block, with every byte value.
    std::string large(200 * 1024 + 3, '\0');
    // Since 7 is odd, i * 7 runs through all 256 byte values in every 256 bytes, and i / 256
    // shifts the pattern by one each time: byte 0 is 0, byte 256 is 1. Neighbouring stretches
    // therefore differ, and one that is lost or read twice changes the result.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7 + i / 256) & 0xff);
    dir.write("first/data/large.bin", large);
    EXPECT_EQ(files.getStringFromFile("data/large.bin"), large);
    EXPECT_EQ(files.getDataFromFile("data/large.bin"), std::vector<uint8_t>(large.begin(), large.end()));
}

TEST_F(FileLookupTest, AMissingFileReadsAsEmptyWithOneLogLine) {
    LogCapture log;
    EXPECT_EQ(files.getStringFromFile("data/none.json"), "");
    EXPECT_TRUE(files.getDataFromFile("data/none.json").empty());
    EXPECT_EQ(log.warningsAndErrors(), 2); // one per read
}

TEST(FileWrite, WritingReplacesTheWholeFileAndLeavesNoTempFile) {
    TempDir dir;
    FileUtils files;
    const std::string path = dir.write("level1.json", "an older and longer text");
    // The old text is longer than the new one, so any of it left behind after the write would show
    // in the comparison.
    ASSERT_TRUE(files.writeStringToFile("new", path));
    EXPECT_EQ(TempDir::read(path), "new");
    // The zero byte in the middle checks that data is written by its length and not up to a
    // terminator.
    ASSERT_TRUE(files.writeDataToFile({'x', 0, 'y'}, path));
    EXPECT_EQ(TempDir::read(path), "x\0y"s);
    // The directory must hold the target and nothing else, so a leftover temporary file of any
    // name would fail here.
    EXPECT_EQ(files.listFiles(dir.path()), std::vector<std::string>{path});
}

TEST(FileWrite, APlantedLinkAtTheOldTempNameIsNeverFollowed) {
    TempDir dir;
    FileUtils files;
    const std::string victim = dir.write("victim.txt", "keep me");
    const std::string path = dir / "settings.json";
    // The link sits at the target's name plus ".tmp" and points to victim.txt. A write that went
    // through it would replace the victim's text, which is why both files are read afterwards.
    std::filesystem::create_symlink(victim, path + ".tmp");
    ASSERT_TRUE(files.writeStringToFile("new", path));
    EXPECT_EQ(TempDir::read(path), "new");
    EXPECT_EQ(TempDir::read(victim), "keep me");
}

TEST(FileWrite, WritingIntoAMissingDirectoryFails) {
    TempDir dir;
    FileUtils files;
    LogCapture log;
    // The parent directory is missing and must stay missing: a failed write does not create it.
    // The empty path fails as well, and each of the two failures logs one line.
    EXPECT_FALSE(files.writeStringToFile("x", dir / "none/level1.json"));
    EXPECT_FALSE(files.writeStringToFile("x", ""));
    EXPECT_FALSE(TempDir::exists(dir / "none"));
    EXPECT_EQ(log.warningsAndErrors(), 2);
}

TEST(FileDirectories, WritablePathIsCreatedAndEndsWithASlash) {
    TempDir dir;
    FileUtils files;
    // Neither data nor glyphtrail exists yet, and the path is given without its final slash.
    files.setWritablePath(dir / "data/glyphtrail");
    EXPECT_EQ(files.getWritablePath(), dir / "data/glyphtrail/");
    EXPECT_TRUE(files.isDirectoryExist(files.getWritablePath()));
}

TEST(FileDirectories, CreateListAndRemove) {
    TempDir dir;
    FileUtils files;
    // Both levels are missing here, so avatars has to be created on the way to small.
    ASSERT_TRUE(files.createDirectory(dir / "avatars/small"));
    EXPECT_TRUE(files.createDirectory(dir / "avatars")); // already there
    dir.write("avatars/b.png", "b");
    dir.write("avatars/a.png", "a");
    // The lists are compared in order: a.png comes first although b.png was written first. Entries
    // are full paths, and a directory is marked by a trailing slash.
    EXPECT_EQ(
        files.listFiles(dir / "avatars"),
        (std::vector<std::string>{dir / "avatars/a.png", dir / "avatars/b.png", dir / "avatars/small/"}));
    EXPECT_TRUE(files.listFiles(dir / "none").empty());

    EXPECT_FALSE(files.removeFile(dir / "avatars")); // not a file
    EXPECT_TRUE(files.removeFile(dir / "avatars/a.png"));
    EXPECT_FALSE(files.removeFile(dir / "avatars/a.png"));
    EXPECT_FALSE(files.removeDirectory(dir / "avatars/b.png")); // not a directory
    // The directory still holds b.png and small, so removal has to take the contents with it.
    EXPECT_TRUE(files.removeDirectory(dir / "avatars"));
    EXPECT_FALSE(files.isDirectoryExist(dir / "avatars"));
}

TEST(FileDirectories, RelativeDirectoriesAreFoundThroughTheSearchPaths) {
    TempDir dir;
    dir.write("assets/w800/emojis/x.png", "x");
    dir.write("assets/data/animals/words.json", "{}");
    FileUtils files;
    files.setSearchPaths({dir / "assets"});
    files.setSearchResolutionsOrder({"w800"});
    // emojis exists only below w800 and data/animals only below the root, so the two checks
    // together show that directories are looked up in both places.
    EXPECT_TRUE(files.isDirectoryExist("emojis"));
    EXPECT_TRUE(files.isDirectoryExist("data/animals"));
    EXPECT_FALSE(files.isDirectoryExist("data/countries"));
}

} // namespace
