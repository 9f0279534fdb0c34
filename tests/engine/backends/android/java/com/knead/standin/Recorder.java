// The stand-ins' shared state: the scripted device, the log of calls that reached Java, and weak
// references to every object native code handed over or got back, to prove it let them go.
package com.knead.standin;

import android.os.Build;
import android.os.VibrationEffect;
import com.knead.game.KneadActivity;
import java.lang.ref.WeakReference;
import java.util.ArrayList;

public final class Recorder {
    public static boolean vibratorService = true;
    public static boolean hasVibrator = true;
    public static boolean hasAmplitudeControl = true;
    // When set, getSystemService throws IllegalStateException with this message.
    public static String failGetSystemService = null;

    private static final ArrayList<String> calls = new ArrayList<>();
    private static final ArrayList<WeakReference<Object>> watched = new ArrayList<>();

    private Recorder() {
    }

    public static void configure(int sdk, boolean service, boolean vibrator, boolean amplitude,
            int defaultAmplitude) {
        Build.VERSION.SDK_INT = sdk;
        vibratorService = service;
        hasVibrator = vibrator;
        hasAmplitudeControl = amplitude;
        VibrationEffect.DEFAULT_AMPLITUDE = defaultAmplitude;
        failGetSystemService = null;
        calls.clear();
    }

    public static void record(String call) {
        calls.add(call);
    }

    public static void watch(Object object) {
        if (object != null) {
            watched.add(new WeakReference<>(object));
        }
    }

    // The calls since the last take, one per line.
    public static String takeCalls() {
        String text = String.join("\n", calls);
        calls.clear();
        return text;
    }

    // How many watched objects are still reachable after collecting; only references held from
    // native code (or a test) can keep them alive. Forgets the ones that were collected.
    public static int liveWatched() throws InterruptedException {
        int live = 0;
        for (int attempt = 0; attempt < 20; attempt++) {
            System.gc();
            watched.removeIf(ref -> ref.get() == null);
            live = watched.size();
            if (live == 0) {
                break;
            }
            Thread.sleep(10);
        }
        return live;
    }

    public static void forgetWatched() {
        watched.clear();
    }

    public static void startHost() {
        new KneadActivity().standInCreate(null);
    }

    public static void stopHost() {
        if (KneadActivity.currentActivity != null) {
            KneadActivity.currentActivity.standInDestroy();
        }
    }
}
