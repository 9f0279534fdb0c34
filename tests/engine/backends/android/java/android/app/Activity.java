// Stand-in activity whose service lookup hands out a recording vibrator.
package android.app;

import android.content.Context;
import android.os.Bundle;
import com.knead.standin.Recorder;
import com.knead.standin.StandInVibrator;

public class Activity extends Context {
    protected void onCreate(Bundle savedInstanceState) {
    }

    protected void onDestroy() {
    }

    // The framework drives the life-cycle callbacks; tests drive them through these.
    public final void standInCreate(Bundle savedInstanceState) {
        onCreate(savedInstanceState);
    }

    public final void standInDestroy() {
        onDestroy();
    }

    @Override
    public Object getSystemService(String name) {
        Recorder.record("getSystemService(" + name + ")");
        Recorder.watch(name);
        if (Recorder.failGetSystemService != null) {
            throw new IllegalStateException(Recorder.failGetSystemService);
        }
        if ("vibrator".equals(name) && Recorder.vibratorService) {
            StandInVibrator vibrator = new StandInVibrator();
            Recorder.watch(vibrator);
            return vibrator;
        }
        return null;
    }
}
