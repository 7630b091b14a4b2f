// The custom message's image against a hostile server on the loopback interface: an oversized body,
// a drip that stalls, endless redirects, an error status and a 200 answer that is not an image. None
// is published as "message.png", an earlier picture stays, and the popup is never shown for it.
#include "tests/game/platform/PlatformFixture.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/LoopbackHttpServer.h"
#include "tests/support/PartialFiles.h"

#include "engine/runtime/Downloader.h"
#include "game/core/CustomEvents.h"
#include "game/core/VGame.h"
#include "game/platform/RemoteParameters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

using testing_support::hasPartialFile;

using testing_support::LoopbackHttpServer;

// This one sound 8 by 6 picture is also the body of most refused answers, so those differ from the
// accepted one just in what is wrong with them. It has to stay shorter than MAX_BYTES - 1, or the
// drip route would no longer announce more than it sends.
const std::string PNG_BODY = testing_support::makePng(8, 6);
constexpr uint64_t MAX_BYTES = 4096;

// Plain and parameterized tests share this fixture, so GetParam() must stay out of the constructor
// and the helpers: googletest aborts a plain test that calls it.
class MessageImageDownloadTest : public platform_tests::PlatformFixture,
                                 public testing::WithParamInterface<const char*> {
protected:
    MessageImageDownloadTest() {
        server.addRoute("/picture.png", LoopbackHttpServer::reply(200, PNG_BODY));
        // The filler alone is 4096 bytes, so the picture in front of it puts the body over the cap
        // whatever its own size.
        server.addRoute("/huge.png", LoopbackHttpServer::reply(200, PNG_BODY + std::string(MAX_BYTES, 'x')));
        auto unannounced = LoopbackHttpServer::reply(200, PNG_BODY + std::string(64 * MAX_BYTES, 'y'));
        // With no length announced, the headers give nothing to refuse; the 262144 filler bytes
        // have to be stopped while they arrive.
        unannounced.contentLength = LoopbackHttpServer::NO_LENGTH;
        server.addRoute("/huge-unannounced.png", unannounced);
        auto drip = LoopbackHttpServer::reply(200, PNG_BODY);
        drip.contentLength = MAX_BYTES - 1; // within the cap: only the clock can stop it
        drip.hangAfterBody = true;
        server.addRoute("/drip.png", drip);
        server.addRoute("/loop.png", LoopbackHttpServer::redirect("/loop.png"));
        // Both error answers carry the sound picture, so the status is the only ground for
        // refusing them.
        server.addRoute("/missing.png", LoopbackHttpServer::reply(404, PNG_BODY));
        server.addRoute("/error.png", LoopbackHttpServer::reply(500, PNG_BODY));
        server.addRoute("/page.png", LoopbackHttpServer::reply(200, "<html><body>Not found</body></html>"));
        server.addRoute("/empty.png", LoopbackHttpServer::reply(200, ""));
        // Small files that would decode to huge pictures, a damaged PNG, a format the game does not read.
        server.addRoute("/bomb.png",
                        LoopbackHttpServer::reply(200, testing_support::makePngHeaderOnly(16384, 16384)));
        // At four bytes a pixel, 16384 by 16384 would decode to 1 GiB, from a file that holds
        // little more than a header.
        server.addRoute("/bomb.jpg",
                        LoopbackHttpServer::reply(200, testing_support::makeJpegHeaderOnly(16384, 16384)));
        // Width and height are tried apart: either picture has just 1025 pixels, but one long
        // side.
        server.addRoute("/wide.png", LoopbackHttpServer::reply(200, testing_support::makePng(1025, 1)));
        server.addRoute("/tall.png", LoopbackHttpServer::reply(200, testing_support::makePng(1, 1025)));
        server.addRoute("/bad-crc.png",
                        LoopbackHttpServer::reply(200, testing_support::breakPngChunk(PNG_BODY, 1)));
        server.addRoute("/grey16.pgm", LoopbackHttpServer::reply(200, testing_support::makePgm16(4, 4)));

        // Starts from the game's own options and tightens the limits alone, so acceptBody, which
        // decodes the picture, stays in force. The two time limits also keep the drip case down to
        // a few seconds.
        engine::DownloaderOptions options = vgame().messageImageDownloadOptions();
        options.maxBytes = MAX_BYTES;
        options.totalTimeoutSeconds = 2;
        options.lowSpeedBytes = 100;
        options.lowSpeedSeconds = 1;
        vgame().setMessageImageDownloadOptions(options);
        target = game::VGame::messageImagePath();
    }

    // Sends a custom message whose image is at `path` and delivers the download's end on a tick.
    void sendMessageWithImage(const std::string& path) {
        // The address goes into the JSON unescaped, so a path must hold no quote or backslash.
        const std::string params =
            R"({"showCustomMessage": 1, "cmTitleText": "Hi", "cmImageLink": ")" + server.url(path) + "\"}";
        game::handleGameParameterChanged("test", params.c_str());
        // The wait has to come before the tick: the download runs beside the test, and a tick
        // taken too early could find nothing to deliver.
        vgame().waitForMessageImage();
        app.advance(0.1f);
    }
    // Counts the events instead of looking for one, so a popup posted twice fails the test as
    // well.
    int popupEvents() const {
        return static_cast<int>(
            std::count(events.begin(), events.end(), game::events::EVENT_SHOW_MESSAGE_POPUP));
    }
    // A file that cannot be opened reads as an empty string, so a missing file and an empty one
    // look the same here.
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    LoopbackHttpServer server;
    std::string target;
};

TEST_F(MessageImageDownloadTest, APictureIsPublishedAndThePopupShown) {
    ASSERT_NE(server.port(), 0);
    // This is the control for the refusals below: the same server, limits and steps do let a sound
    // picture through.
    sendMessageWithImage("/picture.png");
    EXPECT_EQ(read(target), PNG_BODY);
    EXPECT_EQ(popupEvents(), 1);
}

TEST_F(MessageImageDownloadTest, ThePictureIsDecodedBeforeItIsPublished) {
    ASSERT_NE(server.port(), 0);
    const std::string path = target + ".incoming";
    // The temporary stream closes at the end of this statement, so the whole body is on disk
    // before acceptBody opens it.
    std::ofstream(path, std::ios::binary) << PNG_BODY;
    bool accepted = false;
    // The downloader calls this on its worker thread.
    const engine::DownloaderOptions options = vgame().messageImageDownloadOptions();
    std::thread worker([&] { accepted = options.acceptBody(path); });
    // Joining first makes the worker's write to `accepted` visible here and ends its use of the
    // local variables it captured by reference.
    worker.join();
    EXPECT_TRUE(accepted);
    const engine::DecodedImage image = vgame().takeMessagePicture();
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 6);
    // Four bytes a pixel without row padding: 8 * 6 * 4 = 192.
    EXPECT_EQ(image.rgba.size(), 8u * 6 * 4);
    EXPECT_TRUE(vgame().takeMessagePicture().rgba.empty()); // one picture is kept at a time
}

TEST_P(MessageImageDownloadTest, AHostileAnswerIsNeverPublishedNorShown) {
    // Without a listening server every download would fail and the checks below would pass for the
    // wrong reason.
    ASSERT_NE(server.port(), 0);
    std::ofstream(target, std::ios::binary) << "an earlier picture";
    sendMessageWithImage(GetParam());
    EXPECT_EQ(read(target), "an earlier picture");
    EXPECT_FALSE(hasPartialFile(target));
    EXPECT_EQ(popupEvents(), 0);
    EXPECT_TRUE(store().getBoolForKey("cmImageLink")); // the message waits for a picture that never comes
}

TEST_P(MessageImageDownloadTest, WithoutAnEarlierPictureNothingAppears) {
    ASSERT_NE(server.port(), 0);
    sendMessageWithImage(GetParam());
    // Checks existence, not content, because read() could not tell an empty file left by
    // "/empty.png" from none.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(hasPartialFile(target));
    EXPECT_EQ(popupEvents(), 0);
}

// Fourteen answers run through both parameterized tests, 28 cases in all. "/picture.png" stays out
// because it is meant to be accepted.
INSTANTIATE_TEST_SUITE_P(Answers, MessageImageDownloadTest,
                         testing::Values("/huge.png", "/huge-unannounced.png", "/drip.png", "/loop.png",
                                         "/missing.png", "/error.png", "/page.png", "/empty.png", "/bomb.png",
                                         "/bomb.jpg", "/wide.png", "/tall.png", "/bad-crc.png",
                                         "/grey16.pgm"),
                         [](const auto& info) {
                             // googletest allows only letters, digits and underscores in these
                             // names, and they must be unique. "/huge-unannounced.png" loses its
                             // slash here and ends as "huge_unannounced_png"; keeping the
                             // extension tells "/bomb.png" from "/bomb.jpg".
                             std::string name = info.param + 1;
                             std::replace(name.begin(), name.end(), '.', '_');
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

} // namespace
