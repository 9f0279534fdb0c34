// Stand-in for SDL2's Java glue (org.libsdl.app.SDLActivity from SDL2's source release, which
// the Android build brings in): the parts the game's activity overrides and calls, so that it
// compiles and runs in the JVM tests. The real one loads getLibraries() in its onCreate and
// starts getMainFunction() of the last of them on its game thread.
package org.libsdl.app;

import android.app.Activity;
import android.os.Bundle;

public class SDLActivity extends Activity {
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }

    protected String getMainFunction() {
        return "SDL_main";
    }

    protected String[] getArguments() {
        return new String[0];
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
    }

    @Override
    protected void onDestroy() {
        super.onDestroy();
    }
}
