package com.brisklarkgames.glyphhunt.jnitest;

/**
 * Test-only entry points of the hooks library: they run a headless engine and the game context inside
 * this JVM, make the game's platform calls and report what the game stored, posted and logged.
 */
final class JniTestHooks {
    private JniTestHooks() {}

    /** Starts a headless engine with its settings file in writableDir (ending with '/'), and the game. */
    static native boolean startGame(String writableDir);

    static native void stopGame();

    /** Advances the game clock in 1/60 s frames. */
    static native void advance(float seconds);

    /**
     * Calls the PC function of that name `repeat` times with the arguments it takes (text, text2,
     * number) and gives its last result as text ("" for functions without one).
     */
    static native String callPC(String function, String text, String text2, int number, int repeat);

    /** PCTrackEvent with raw bytes as name and params (to send text that is not UTF-8). */
    static native void trackEventBytes(byte[] name, byte[] params);

    /** The UTF-8 bytes the game receives for a Java string. */
    static native byte[] utf8Of(String text);

    /** PCGetPlatform from a native thread that is not attached to the VM. */
    static native String callPCFromUnattachedThread();

    static native boolean readBool(String key);

    static native String readString(String key);

    static native void writeBool(String key, boolean value);

    static native void setGameLoaded(int value);

    /** Custom events heard on the running scene since the last call. */
    static native String[] takeEvents();

    /** Error log lines ("tag: message") since the last call. */
    static native String[] takeErrors();

    /** Native message boxes shown since the last call, each as "title|message". */
    static native String[] takeMessageBoxes();

    static native String runningSceneName();

    static native int sceneStackSize();
}
