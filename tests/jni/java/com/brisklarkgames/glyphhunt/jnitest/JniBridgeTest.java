package com.brisklarkgames.glyphhunt.jnitest;

import com.brisklarkgames.glyphhunt.JNIHelper;
import com.brisklarkgames.glyphhunt.JNIHelper.Call;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.stream.Stream;

/**
 * Drives the phone library inside a real JVM: every PC function must reach the JNIHelper test double
 * with the right method, arguments and order; every native callback must have its effect on the game
 * (settings stored and flushed, events posted, scenes opened). With the "without-getOS" mode the double
 * lacks getOS and the call must be skipped with the default result and one error line.
 *
 * Usage: JniBridgeTest full|without-getOS PATH_TO_libglyphtrail_jni.so PATH_TO_libglyphtrail_jni_testhooks.so
 * Prints "N passed, N failed"; exits non-zero on any failure.
 */
public final class JniBridgeTest {
    private static int passed;
    private static int failed;
    private static Path writableDir;

    private JniBridgeTest() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.err.println("usage: JniBridgeTest full|without-getOS LIBRARY HOOKS_LIBRARY");
            System.exit(2);
        }
        System.load(args[1]);
        System.load(args[2]);
        writableDir = Files.createTempDirectory("glyphtrail-jni-");
        try {
            check("the headless game starts", true, JniTestHooks.startGame(writableDir + "/"));
            JniTestHooks.takeErrors();
            if (args[0].equals("without-getOS")) {
                runWithoutGetOS();
            } else {
                runPlatformCalls();
                runTextConversion();
                runJavaFailures();
                runCallbacks();
            }
            JniTestHooks.stopGame();
        } finally {
            deleteTree(writableDir);
        }
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    // --- checks -------------------------------------------------------------------------------------

    private static void check(String what, Object expected, Object actual) {
        if (expected.equals(actual)) {
            ++passed;
        } else {
            ++failed;
            System.out.println("FAILED: " + what + "\n  expected: " + expected + "\n  actual:   " + actual);
        }
    }

    private static void checkTrue(String what, boolean condition) { check(what, true, condition); }

    private static Call call(String method, Object... args) { return new Call(method, Arrays.asList(args)); }

    /** What Java received since the last call, and forgets it. */
    private static List<Call> takeCalls() {
        List<Call> calls = List.copyOf(JNIHelper.calls);
        JNIHelper.calls.clear();
        return calls;
    }

    private static List<String> events() { return List.of(JniTestHooks.takeEvents()); }

    private static List<String> errors() { return List.of(JniTestHooks.takeErrors()); }

    private static String settingsFile() throws IOException {
        Path file = writableDir.resolve("settings.json");
        return Files.exists(file) ? Files.readString(file, StandardCharsets.UTF_8) : "";
    }

    // --- outbound calls -----------------------------------------------------------------------------

    private record PlatformCase(String function, String text, String text2, int number, String result,
                                List<Call> received) {}

    private static PlatformCase pc(String function, String text, String text2, int number, String result,
                                   Call... received) {
        return new PlatformCase(function, text, text2, number, result, List.of(received));
    }

    private static void runPlatformCalls() {
        final String payload = "{\"category\":\"animals\",\"stage\":3}";
        final List<PlatformCase> cases = List.of(
            pc("PCGetPlatform", "", "", 0, "5", call("getOS")),
            pc("PCGetCountryCode", "", "", 0, "NZ", call("getCountryCode")),
            pc("PCTrackEvent", "Level Start", payload, 0, "", call("trackEvent", "Level Start", payload)),
            pc("PCTrackEvent", "Stats View", "", 0, "", call("trackEvent", "Stats View", "")),
            pc("PCTrackEventDDNA", "puzzleStarted", payload, 0, "",
               call("trackEventDDNA", "puzzleStarted", payload)),
            pc("PCEngagementWithDecisionPoint", "AppLaunch", "", 0, "",
               call("engagementWithDecisionPoint", "AppLaunch", "")),
            pc("PCTrackCMShown", "", "", 0, "", call("trackCMShown")),
            pc("PCTrackCMButtonClick", "gtl://stats", "", 0, "", call("trackCMButtonClick", "gtl://stats")),
            pc("PCWatchRewardVideo", "MORE_TIME_BEFORE", "", 0, "",
               call("watchRewardVideo", "MORE_TIME_BEFORE")),
            pc("PCConnectFacebook", "", "", 0, "", call("connectFB")),
            pc("PCInviteFriends", "MENU", "", 0, "", call("inviteFBFriends")),
            pc("PCShareOnFacebook", "", "", 0, "", call("shareFB")),
            pc("PCShare", "", "", 0, "", call("shareEmail")),
            pc("PCShowMoreApps", "", "", 0, "", call("moreApps")),
            // The deltaDNA event goes first, then the rate call.
            pc("PCRateApp", "", "", 0, "", call("trackEventDDNA", "rateTheApp", ""), call("onRateApp")),
            pc("PCShowAchievements", "", "", 0, "", call("showAchievements")),
            pc("PCCompleteAchievement", "", "", 7, "", call("completeAchievement", 7)),
            pc("PCNotifyConsent", "", "", 1, "", call("notifyConsent", 1)),
            pc("PCNotifyConsent", "", "", 0, "", call("notifyConsent", 0)),
            pc("PCRequestData", "", "", 0, "", call("requestUserData")));
        takeCalls();
        for (PlatformCase c : cases) {
            String result = JniTestHooks.callPC(c.function, c.text, c.text2, c.number, 1);
            check(c.function + " result", c.result, result);
            check(c.function + " reaches Java", c.received, takeCalls());
        }
        check("no error line for reachable methods", List.of(), errors());

        // The game-side steps before the Java calls.
        check("the placement is stored", "MORE_TIME_BEFORE", JniTestHooks.readString("reward_placement"));
        JniTestHooks.callPC("PCWatchRewardVideo", "MORE_TIME_AFTER", "", 0, 1);
        check("a later placement overwrites it", "MORE_TIME_AFTER",
              JniTestHooks.readString("reward_placement"));
        check("the invite source is stored", "MENU", JniTestHooks.readString("inviteTriggeredBy"));
        takeCalls();

        // Many calls in one native frame: each releases its local references (-Xcheck:jni reports a leak
        // once a frame holds more than 32).
        JniTestHooks.callPC("PCTrackEventDDNA", "loop", "{}", 0, 200);
        check("200 calls in one frame all reach Java", 200, takeCalls().size());
        check("200 country codes in one frame", "NZ",
              JniTestHooks.callPC("PCGetCountryCode", "", "", 0, 200));
        check("200 getCountryCode calls", 200, takeCalls().size());
        JniTestHooks.callPC("PCCompleteAchievement", "", "", 4, 200);
        check("200 achievement calls", 200, takeCalls().size());
    }

    // --- text across the boundary -------------------------------------------------------------------

    private static void runTextConversion() {
        final String party =
            "Caf\u00e9 \uD83C\uDF89 \u00fc\u4e2d"; // é, an emoji beyond U+FFFF, ü, a CJK letter
        takeCalls();
        JniTestHooks.callPC("PCTrackEvent", party, "{\"t\":\"" + party + "\"}", 0, 1);
        check("text beyond U+FFFF reaches Java intact",
              List.of(call("trackEvent", party, "{\"t\":\"" + party + "\"}")), takeCalls());

        JniTestHooks.trackEventBytes("\uD83C\uDF89".getBytes(StandardCharsets.UTF_8),
                                     new byte[] {(byte)0xC3, '(', (byte)0xED, (byte)0xA0, (byte)0x80, 'x'});
        check("bytes that are not UTF-8 become U+FFFD",
              List.of(call("trackEvent", "\uD83C\uDF89", "\uFFFD(\uFFFD\uFFFD\uFFFDx")), takeCalls());

        check("a Java emoji arrives as UTF-8", List.of((byte)0xF0, (byte)0x9F, (byte)0x8E, (byte)0x89),
              bytes(JniTestHooks.utf8Of("\uD83C\uDF89")));
        check("Java text arrives as its UTF-8 bytes", bytes(party.getBytes(StandardCharsets.UTF_8)),
              bytes(JniTestHooks.utf8Of(party)));
        check("a lone surrogate arrives as U+FFFD", List.of((byte)0xEF, (byte)0xBF, (byte)0xBD, (byte)'x'),
              bytes(JniTestHooks.utf8Of("\uD800x")));
        check("a null string arrives as empty text", List.of(), bytes(JniTestHooks.utf8Of(null)));

        JNIHelper.countryCode = "\u00c5\uD83C\uDDF3";
        check("a string result comes back intact", JNIHelper.countryCode,
              JniTestHooks.callPC("PCGetCountryCode", "", "", 0, 1));
        JNIHelper.countryCode = null;
        check("a null string result reads as empty", "",
              JniTestHooks.callPC("PCGetCountryCode", "", "", 0, 1));
        JNIHelper.countryCode = "NZ";
        takeCalls();
        check("no error line for text", List.of(), errors());
    }

    private static List<Byte> bytes(byte[] array) {
        Byte[] boxed = new Byte[array.length];
        for (int i = 0; i < array.length; ++i)
            boxed[i] = array[i];
        return List.of(boxed);
    }

    // --- failures on the Java side ------------------------------------------------------------------

    private static void runJavaFailures() {
        takeCalls();
        JNIHelper.throwFrom = "trackEvent";
        JniTestHooks.callPC("PCTrackEvent", "Level End", "", 0, 1);
        List<String> lines = errors();
        check("a throwing method logs one error line", 1, lines.size());
        checkTrue("the line names the method and the exception",
                  lines.size() == 1 &&
                      lines.get(0).contains("com/brisklarkgames/glyphhunt/JNIHelper.trackEvent") &&
                      lines.get(0).contains("IllegalStateException"));
        JniTestHooks.callPC("PCTrackEvent", "Level End", "", 0, 1);
        check("the next call goes through",
              List.of(call("trackEvent", "Level End", ""), call("trackEvent", "Level End", "")), takeCalls());

        JNIHelper.throwFrom = "getOS";
        check("a throwing getOS gives 2", "2", JniTestHooks.callPC("PCGetPlatform", "", "", 0, 1));
        check("a throwing getOS logs one error line", 1, errors().size());
        takeCalls();

        // A native thread the VM does not know has no JNIEnv: the call is skipped, not crashed.
        check("an unattached thread gets the default platform code", "2",
              JniTestHooks.callPCFromUnattachedThread());
        check("and Java received nothing", List.of(), takeCalls());
        lines = errors();
        checkTrue("the error says the thread is not attached",
                  lines.stream().anyMatch(line -> line.contains("not attached")));
    }

    // --- callbacks ----------------------------------------------------------------------------------

    private static void runCallbacks() throws IOException {
        takeCalls();
        events();

        JNIHelper.handleRewardVideoSuccess();
        check("reward video success posts its event", List.of("EVENT_REWARD_VIDEO_SUCCESS"), events());

        JniTestHooks.writeBool("fb_connected", false);
        JNIHelper.handleFBConnectSuccess();
        checkTrue("Facebook success stores fb_connected", JniTestHooks.readBool("fb_connected"));
        checkTrue("and flushes it at once", settingsFile().contains("\"fb_connected\":true"));
        check("and posts its event", List.of("EVENT_FB_CONNECTED"), events());

        JniTestHooks.callPC("PCConnectFacebook", "", "", 0, 1);
        checkTrue("a new login first logs out", !JniTestHooks.readBool("fb_connected"));
        checkTrue("and flushes that at once", settingsFile().contains("\"fb_connected\":false"));
        check("then calls connectFB", List.of(call("connectFB")), takeCalls());

        JniTestHooks.callPC("PCInviteFriends", "MENU", "", 0, 1);
        takeCalls();
        JNIHelper.handleInviteFriendsSuccess();
        check("invite success sends facebookInvite with the stored source",
              List.of(call("trackEventDDNA", "facebookInvite", "{\"inviteTriggeredBy\":\"MENU\"}")),
              takeCalls());

        JNIHelper.handleDDNATextMessage("Hello \uD83C\uDF89", "Welcome back");
        JNIHelper.handleDDNATextMessage(null, null);
        check("text messages open the native message box", List.of("Hello \uD83C\uDF89|Welcome back", "|"),
              List.of(JniTestHooks.takeMessageBoxes()));

        JNIHelper.handleDDNAImageMessageAction("{\"action\":\"anything\"}");
        JNIHelper.handleDDNAImageMessageAction(null);
        check("an image message action does nothing", List.of(), takeCalls());
        check("and posts nothing", List.of(), events());

        JNIHelper.handleDDNADeepLink("gtl://share?from=push");
        check("the share deep link", List.of(call("shareEmail")), takeCalls());
        JNIHelper.handleDDNADeepLink("open gtl://ratetheapp");
        check("the rate deep link", List.of(call("trackEventDDNA", "rateTheApp", ""), call("onRateApp")),
              takeCalls());
        JNIHelper.handleDDNADeepLink("gtl://invitefriends");
        check("the invite deep link", List.of(call("inviteFBFriends")), takeCalls());
        check("stores its source", "DEEPLINK", JniTestHooks.readString("inviteTriggeredBy"));
        JNIHelper.handleDDNADeepLink("gtl://nothing");
        JNIHelper.handleDDNADeepLink(null);
        check("unknown and null links do nothing", List.of(), takeCalls());

        final String title = "New \uD83C\uDF89 stages";
        JNIHelper.handleGameParameterChanged(
            "engagement", "{\"progressionTimeChange\":\"100,90,80\","
                              + "\"showCustomMessage\":true,\"cmTitleText\":\"" + title + "\"}");
        check("remote stage times are stored", "100,90,80", JniTestHooks.readString("progressionTimeChange"));
        check("the message title arrives intact", title, JniTestHooks.readString("cmTitleText"));
        check("a missing caption is stored empty", "", JniTestHooks.readString("cmButtonText"));
        checkTrue("no image link", !JniTestHooks.readBool("cmImageLink"));
        check("the popup event is posted at once", List.of("EVENT_SHOW_MESSAGE_POPUP"), events());
        JniTestHooks.advance(2.5f);
        checkTrue("the deferred flush writes the parameters", settingsFile().contains("100,90,80"));
        JNIHelper.handleGameParameterChanged(null, null);
        JNIHelper.handleGameParameterChanged("engagement", "not json");
        check("parameters that are not JSON store nothing", "100,90,80",
              JniTestHooks.readString("progressionTimeChange"));
        check("and post nothing", List.of(), events());
        List<String> refused = errors();
        checkTrue("each refused text is one log line",
                  refused.size() == 2 &&
                      refused.stream().allMatch(line -> line.startsWith("RemoteParameters")));

        JniTestHooks.setGameLoaded(0);
        JNIHelper.handlePromptConsent();
        checkTrue("a consent request stores show_terms", JniTestHooks.readBool("show_terms"));
        checkTrue("and consent_dialog_shown", JniTestHooks.readBool("consent_dialog_shown"));
        final String flushed = settingsFile();
        checkTrue("and flushes both at once", flushed.contains("\"show_terms\":true") &&
                                                  flushed.contains("\"consent_dialog_shown\":true"));
        JniTestHooks.advance(0.1f);
        check("before the board was reached no page opens", "home", JniTestHooks.runningSceneName());

        JNIHelper.handleDDNADeepLink("gtl://stats");
        JniTestHooks.advance(0.5f);
        check("the statistics deep link replaces the scene", "stats", JniTestHooks.runningSceneName());
        check("replacing keeps one scene", 1, JniTestHooks.sceneStackSize());

        JniTestHooks.setGameLoaded(1);
        JNIHelper.handlePromptConsent();
        JniTestHooks.advance(0.1f);
        check("after the board was reached the terms page is pushed", "terms",
              JniTestHooks.runningSceneName());
        check("over the running scene", 2, JniTestHooks.sceneStackSize());
        check("no error line in the callbacks", List.of(), errors());
    }

    // --- a platform class without getOS -------------------------------------------------------------

    private static void runWithoutGetOS() {
        takeCalls();
        check("getOS missing gives the default platform code", "2",
              JniTestHooks.callPC("PCGetPlatform", "", "", 0, 1));
        check("and Java received nothing", List.of(), takeCalls());
        List<String> lines = errors();
        check("one error line", 1, lines.size());
        checkTrue("naming the class and the method",
                  lines.size() == 1 && lines.get(0).contains("com/brisklarkgames/glyphhunt/JNIHelper") &&
                      lines.get(0).contains("getOS"));

        // The failed look-up left no Java exception behind: the next calls work.
        check("getCountryCode still works", "NZ", JniTestHooks.callPC("PCGetCountryCode", "", "", 0, 1));
        JniTestHooks.callPC("PCRateApp", "", "", 0, 1);
        check("the other methods are reached",
              List.of(call("getCountryCode"), call("trackEventDDNA", "rateTheApp", ""), call("onRateApp")),
              takeCalls());
        JNIHelper.handleRewardVideoSuccess();
        check("callbacks still work", List.of("EVENT_REWARD_VIDEO_SUCCESS"), events());
        check("no further error line", List.of(), errors());
    }

    private static void deleteTree(Path root) throws IOException {
        try (Stream<Path> paths = Files.walk(root)) {
            for (Path path : paths.sorted(Comparator.reverseOrder()).toList())
                Files.deleteIfExists(path);
        }
    }
}
