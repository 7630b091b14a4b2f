package com.brisklarkgames.glyphhunt;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/**
 * Test double of the app's platform class. Every static method the game calls records its name and
 * arguments in order and gives a canned answer; the native methods are the game's callbacks. The build
 * also makes a variant of this class without getOS, from the lines between the markers below.
 */
public final class JNIHelper {
    /** One call the game made: the method name and its arguments (strings and Integers). */
    public record Call(String method, List<Object> args) {
        @Override
        public String toString() {
            return method + args;
        }
    }

    public static final List<Call> calls = new ArrayList<>();
    public static int platformCode = 5;
    public static String countryCode = "NZ";
    /** The next call of the method named here throws (then this is cleared). */
    public static String throwFrom = "";

    private JNIHelper() {}

    private static void record(String method, Object... args) {
        calls.add(new Call(method, Arrays.asList(args)));
        if (method.equals(throwFrom)) {
            throwFrom = "";
            throw new IllegalStateException("the test double was told to fail in " + method);
        }
    }

    // BEGIN getOS
    public static int getOS() {
        record("getOS");
        return platformCode;
    }
    // END getOS

    public static String getCountryCode() {
        record("getCountryCode");
        return countryCode;
    }

    public static void trackEvent(String name, String params) { record("trackEvent", name, params); }

    public static void trackEventDDNA(String name, String params) { record("trackEventDDNA", name, params); }

    public static void engagementWithDecisionPoint(String decisionPoint, String params) {
        record("engagementWithDecisionPoint", decisionPoint, params);
    }

    public static void trackCMShown() { record("trackCMShown"); }

    public static void trackCMButtonClick(String link) { record("trackCMButtonClick", link); }

    public static void watchRewardVideo(String placement) { record("watchRewardVideo", placement); }

    public static void connectFB() { record("connectFB"); }

    public static void inviteFBFriends() { record("inviteFBFriends"); }

    public static void shareFB() { record("shareFB"); }

    public static void shareEmail() { record("shareEmail"); }

    public static void moreApps() { record("moreApps"); }

    public static void onRateApp() { record("onRateApp"); }

    public static void showAchievements() { record("showAchievements"); }

    public static void completeAchievement(int achievementId) {
        record("completeAchievement", achievementId);
    }

    public static void notifyConsent(int value) { record("notifyConsent", value); }

    public static void requestUserData() { record("requestUserData"); }

    // The game's callbacks, exported by the native library.
    public static native void handleRewardVideoSuccess();

    public static native void handleFBConnectSuccess();

    public static native void handleInviteFriendsSuccess();

    public static native void handlePromptConsent();

    public static native void handleDDNATextMessage(String title, String message);

    public static native void handleDDNAImageMessageAction(String action);

    public static native void handleDDNADeepLink(String link);

    public static native void handleGameParameterChanged(String name, String params);
}
