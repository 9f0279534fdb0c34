// The vibrator the stand-in activity hands out: answers from the recorder, records each action.
package com.knead.standin;

import android.os.VibrationEffect;
import android.os.Vibrator;
import java.util.Arrays;

public final class StandInVibrator extends Vibrator {
    @Override
    public boolean hasVibrator() {
        return Recorder.hasVibrator;
    }

    @Override
    public boolean hasAmplitudeControl() {
        return Recorder.hasAmplitudeControl;
    }

    @Override
    public void cancel() {
        Recorder.record("cancel()");
    }

    @Override
    public void vibrate(long milliseconds) {
        Recorder.record("vibrate(" + milliseconds + ")");
    }

    @Override
    public void vibrate(long[] pattern, int repeat) {
        Recorder.record("vibrate(" + Arrays.toString(pattern) + ", " + repeat + ")");
        Recorder.watch(pattern);
    }

    @Override
    public void vibrate(VibrationEffect effect) {
        Recorder.record("vibrate(" + effect + ")");
    }
}
