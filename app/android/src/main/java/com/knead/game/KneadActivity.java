// The Android host activity: SDL2's own activity (its Java glue, from SDL2's source release),
// told to load the game's library, and publishing itself so native code can reach platform
// services.
package com.knead.game;

import android.app.Activity;
import android.content.Intent;
import android.os.Bundle;
import org.libsdl.app.SDLActivity;

public class KneadActivity extends SDLActivity {
    // Whether libknead is in the process. Loading it runs its JNI_OnLoad, which gives the
    // native side its Java bridge.
    private static final boolean nativeLoaded = loadNative();

    // The running activity, read over JNI by the haptics driver to find the vibrator service.
    // Set while the activity exists, null before it is created and after it is destroyed.
    public static Activity currentActivity;

    private static boolean loadNative() {
        try {
            System.loadLibrary("knead");
            return true;
        } catch (UnsatisfiedLinkError e) {
            // Nothing native can run; the activity still comes up so the failure is visible.
            System.err.println("knead: the native library is not loaded: " + e.getMessage());
            return false;
        }
    }

    // Tells the native side the app has loaded (it initialises its services once).
    private static native void nativeOnAppLoaded();

    // Opens a page shipped with the game (`page` such as "legal/terms.html", already checked by
    // the native side) in PageActivity; called over JNI by the info window's buttons. False
    // when no activity is there to start it from.
    public static boolean openBundledPage(String page) {
        Activity activity = currentActivity;
        if (activity == null || page == null) {
            return false;
        }
        Intent intent = new Intent(activity, PageActivity.class);
        intent.putExtra(PageActivity.EXTRA_PAGE, PageActivity.PAGES + page);
        activity.startActivity(intent);
        return true;
    }

    // SDL loads these in order and calls SDL_main in the last one: libknead.so holds the game.
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "knead"};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        currentActivity = this;
        if (nativeLoaded) {
            nativeOnAppLoaded();
        }
    }

    @Override
    protected void onDestroy() {
        // A newer activity may already have replaced this one (e.g. after a configuration change).
        if (currentActivity == this) {
            currentActivity = null;
        }
        super.onDestroy();
    }
}
