// The Android host activity; it publishes itself so native code can reach platform services.
package com.knead.game;

import android.app.Activity;
import android.os.Bundle;

public class KneadActivity extends Activity {
    // The running activity, read over JNI by the haptics driver to find the vibrator service.
    // Set while the activity exists, null before it is created and after it is destroyed.
    public static Activity currentActivity;

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        currentActivity = this;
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
