// Stand-in activity whose service lookup hands out a recording vibrator.
package android.app;

import android.content.Context;
import android.content.Intent;
import android.os.Bundle;
import android.view.View;
import com.knead.standin.Recorder;
import com.knead.standin.StandInVibrator;

public class Activity extends Context {
    private Intent intent;

    protected void onCreate(Bundle savedInstanceState) {
    }

    // Starting another activity is recorded; the stand-in "starts" it at once, with the intent.
    public void startActivity(Intent started) {
        Recorder.record("startActivity(" + started.standInTarget() + ")");
        try {
            Activity next = (Activity) Class.forName(started.standInTarget()).getDeclaredConstructor().newInstance();
            next.intent = started;
            next.standInCreate(null);
        } catch (ReflectiveOperationException e) {
            throw new IllegalStateException(e);
        }
    }

    public Intent getIntent() {
        return intent;
    }

    public void setContentView(View view) {
        Recorder.record("setContentView(" + view.getClass().getSimpleName() + ")");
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
