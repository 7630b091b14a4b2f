// What every downloader keeps, whatever carries its bytes (libcurl here, fetch() in the browser): each
// task gets exactly one completion, on the main thread during Scheduler::update; only http and https
// are fetched; a body over maxBytes, an error status or a broken transfer fails; a failure leaves no
// partial file and no file under the target name, and an older target file untouched; tasks for one
// target run in order, and a waiting one replaced by a newer one fails with ERROR_REPLACED unfetched;
// completions still queued when the downloader goes are dropped. Run here against the libcurl one.
#include "DownloaderFixture.h"
#include "tests/support/CaseNames.h"

using namespace downloader_test;

namespace {

using DownloaderContract = DownloaderTest;

TEST_F(DownloaderContract, ASuccessfulDownloadPublishesTheFileOnTheMainThread) {
    const Completion& done = download(server.url("/ok"));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(done.task.requestURL, server.url("/ok"));
    EXPECT_EQ(done.task.storagePath, target);
    EXPECT_EQ(done.task.identifier, "id-" + server.url("/ok"));
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
    EXPECT_FALSE(hasPartialFile(target));
    for (auto thread : progressThreads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    // The body is 18 characters long. Since lastReceived starts at 0, this also proves that
    // progress was reported, which the loop above would not notice if its list were empty.
    EXPECT_EQ(lastReceived, 18);
}

struct SuccessCase {
    const char* path;
    std::string content;
};

class DownloaderSuccessTest : public DownloaderTest, public ::testing::WithParamInterface<SuccessCase> {};

TEST_P(DownloaderSuccessTest, ReplacesAnOlderFile) {
    // The older file is in place first, so each route must replace its content, even /empty, whose
    // 204 answer leaves a file of zero bytes.
    dir.write("message.png", "an older picture");
    const Completion& done = download(server.url(GetParam().path));
    EXPECT_TRUE(done.success) << done.message;
    EXPECT_EQ(TempDir::read(target), GetParam().content);
    EXPECT_FALSE(hasPartialFile(target));
}

// /to-ok follows one redirect. /exactly-max sends 1024 bytes without a length, which equals the
// cap and is still accepted. /long announces 4 bytes but sends more, so only "four" is kept.
INSTANTIATE_TEST_SUITE_P(Routes, DownloaderSuccessTest,
                         ::testing::Values(SuccessCase{"/ok", "hello, glyph trail"},
                                           SuccessCase{"/to-ok", "hello, glyph trail"},
                                           SuccessCase{"/empty", ""},
                                           SuccessCase{"/exactly-max", std::string(MAX_BYTES, 'z')},
                                           SuccessCase{"/long", "four"}),
                         [](const auto& info) { return testing_support::testNameOf(info.param.path); });

struct FailureCase {
    const char* path;
    int httpStatus;          // -1: any
    const char* messagePart; // our own wording, or "" for the transport's
};

class DownloaderFailureTest : public DownloaderTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DownloaderFailureTest, LeavesNoFileBehind) {
    const Completion& done = download(server.url(GetParam().path));
    EXPECT_FALSE(done.success);
    EXPECT_EQ(done.thread, std::this_thread::get_id());
    EXPECT_NE(done.errorCode, 0);
    EXPECT_FALSE(done.message.empty());
    if (GetParam().httpStatus >= 0) {
        EXPECT_EQ(done.httpStatus, GetParam().httpStatus);
    }
    // An empty messagePart is found at position 0 of any text, so this check has effect only for
    // rows that give a wording.
    EXPECT_NE(done.message.find(GetParam().messagePart), std::string::npos) << done.message;
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_FALSE(hasPartialFile(target));
}

TEST_P(DownloaderFailureTest, LeavesAnOlderFileUntouched) {
    dir.write("message.png", "an older picture");
    EXPECT_FALSE(download(server.url(GetParam().path)).success);
    // This holds only if the body is not written straight into the target: /short, for one, has
    // already sent bytes when it fails.
    EXPECT_EQ(TempDir::read(target), "an older picture");
    EXPECT_FALSE(hasPartialFile(target));
}

// /big-announced declares 1025 bytes, one over the cap. The unannounced routes send 65536 and 1025
// bytes without a length, so the cap has to be applied to the bytes as they arrive. /short
// promises 100 bytes and sends 10, /loop redirects to itself past the limit of 3, and /to-file
// shows that the scheme rule also covers redirects.
INSTANTIATE_TEST_SUITE_P(Routes, DownloaderFailureTest,
                         ::testing::Values(FailureCase{"/missing", 404, ""}, FailureCase{"/broken", 500, ""},
                                           FailureCase{"/no-such-route", 404, ""},
                                           FailureCase{"/big-announced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/big-unannounced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/one-over-unannounced", -1, "larger than 1024 bytes"},
                                           FailureCase{"/short", -1, ""}, FailureCase{"/loop", -1, ""},
                                           FailureCase{"/to-file", -1, ""}),
                         [](const auto& info) { return testing_support::testNameOf(info.param.path); });

class DownloaderSchemeTest : public DownloaderTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(DownloaderSchemeTest, OnlyHttpAndHttpsAreFetched) {
    // A real file, so that the file URL is refused for its scheme and not because nothing is
    // there.
    const std::string hostname = dir.write("hostname", "secret");
    std::string url = GetParam();
    // "file" and "ftp" are placeholders: their URLs need the temporary path or the server's port,
    // known only at run time. Other parameters are used as they are.
    if (url == "file") url = "file://" + hostname;
    if (url == "ftp") url = "ftp://127.0.0.1:" + std::to_string(server.port()) + "/ok";
    const Completion& done = download(url);
    EXPECT_FALSE(done.success);
    EXPECT_EQ(done.errorCode, -1);
    EXPECT_FALSE(TempDir::exists(target));
    EXPECT_EQ(server.requestCount("/ok"), 0);
}

INSTANTIATE_TEST_SUITE_P(Urls, DownloaderSchemeTest,
                         ::testing::Values("file", "ftp", "gopher://127.0.0.1/", "", "message.png",
                                           "javascript:alert(1)"),
                         testing_support::ValueName());

TEST_F(DownloaderContract, PlainHttpCanBeRefused) {
    DownloaderOptions options = testOptions();
    options.allowHttp = false;
    // download() starts a downloader only when there is none, so starting it here is what puts
    // allowHttp = false into effect.
    start(options);
    EXPECT_FALSE(download(server.url("/ok")).success);
    EXPECT_EQ(server.requestCount("/ok"), 0);
}

TEST_F(DownloaderContract, AnUnwritableTargetIsAnError) {
    target = dir / "no-such-dir/message.png";
    EXPECT_FALSE(download(server.url("/ok")).success);
    EXPECT_FALSE(TempDir::exists(target));
}

TEST_F(DownloaderContract, DownloadsToOneTargetRunInOrderAndTheLastOneWins) {
    server.addRoute("/first", LoopbackHttpServer::reply(200, "first picture"));
    server.addRoute("/second", LoopbackHttpServer::reply(200, "second picture"));
    // The downloader's options refer to this local gate, and the downloader outlives the test
    // body, so the workers must be released and idle before the body ends.
    Gate gate;
    start(gatedOptions(gate, 2));
    downloader->createDownloadFileTask(server.url("/first"), target, "first");
    gate.waitForArrivals(1); // the first is under way: the second waits for it, a worker being free
    downloader->createDownloadFileTask(server.url("/second"), target, "second");
    // The running and the waiting task both count as pending. Waiting for a second arrival at the
    // gate instead would hang, since the second task cannot start before the first is done.
    EXPECT_EQ(downloader->pendingTasks(), 2);
    gate.release();
    downloader->waitForIdle();
    scheduler.update(0);
    ASSERT_EQ(completions.size(), 2u);
    EXPECT_EQ(completions[0].task.identifier, "first");
    EXPECT_EQ(completions[1].task.identifier, "second");
    EXPECT_TRUE(completions[0].success && completions[1].success);
    EXPECT_EQ(TempDir::read(target), "second picture");
}

// Messages that arrive faster than their pictures download: only the newest waiting one is fetched.
TEST_F(DownloaderContract, AWaitingDownloadIsReplacedByANewerOneForTheSameTarget) {
    server.addRoute("/busy", LoopbackHttpServer::reply(200, "elsewhere"));
    for (const char* name : {"/old1", "/old2", "/new"})
        server.addRoute(name, LoopbackHttpServer::reply(200, std::string("picture ") + name));
    Gate gate;
    start(gatedOptions(gate, 1));
    downloader->createDownloadFileTask(server.url("/busy"), dir / "other.png", "busy");
    gate.waitForArrivals(1); // the one worker is taken
    // With the only worker held by another target, none of these can start. /old2 replaces /old1
    // and /new replaces /old2, which leaves only /new to be fetched.
    for (const char* name : {"/old1", "/old2", "/new"})
        downloader->createDownloadFileTask(server.url(name), target, name);
    gate.release();
    downloader->waitForIdle();
    scheduler.update(0);
    EXPECT_EQ(downloader->pendingTasks(), 0);
    // Replaced tasks complete too: busy and /new succeed, /old1 and /old2 fail.
    ASSERT_EQ(completions.size(), 4u);
    int replaced = 0;
    for (const Completion& done : completions) {
        const bool old = done.task.identifier.compare(0, 4, "/old") == 0;
        EXPECT_EQ(done.success, !old) << done.task.identifier;
        EXPECT_EQ(done.thread, std::this_thread::get_id());
        if (old) {
            EXPECT_EQ(done.errorCode, engine::Downloader::ERROR_REPLACED);
        }
        replaced += old ? 1 : 0;
    }
    EXPECT_EQ(replaced, 2);
    EXPECT_EQ(server.requestCount("/old1") + server.requestCount("/old2"), 0);
    EXPECT_EQ(TempDir::read(target), "picture /new");
}

TEST_F(DownloaderContract, ACompletionQueuedBeforeTheDownloaderWentAwayIsDropped) {
    // The steps are spelled out because download() ticks the scheduler, which would deliver the
    // completion while the downloader still exists.
    start();
    downloader->createDownloadFileTask(server.url("/ok"), target);
    downloader->waitForIdle();
    downloader.reset();
    scheduler.update(0); // must not call into the destroyed downloader
    EXPECT_TRUE(completions.empty());
    // The file is published before the completion is delivered, so dropping the completion does
    // not undo the download.
    EXPECT_EQ(TempDir::read(target), "hello, glyph trail");
}

} // namespace
