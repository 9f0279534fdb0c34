// Stand-in vibration effects: each factory records its call, checks its arguments the way the
// platform documents, and returns an effect that describes itself.
package android.os;

import com.knead.standin.Recorder;
import java.util.Arrays;

public final class VibrationEffect {
    // Not final, unlike the platform's, so tests can script a device's value.
    public static int DEFAULT_AMPLITUDE = -1;
    public static int EFFECT_CLICK = 0;
    public static int EFFECT_DOUBLE_CLICK = 1;
    public static int EFFECT_TICK = 2;
    public static int EFFECT_HEAVY_CLICK = 5;

    private final String description;

    private VibrationEffect(String description) {
        this.description = description;
    }

    @Override
    public String toString() {
        return description;
    }

    private static VibrationEffect made(String description) {
        VibrationEffect effect = new VibrationEffect(description);
        Recorder.watch(effect);
        return effect;
    }

    private static boolean validAmplitude(int amplitude) {
        return amplitude == -1 || (amplitude >= 0 && amplitude <= 255);
    }

    public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
        Recorder.record("createOneShot(" + milliseconds + ", " + amplitude + ")");
        if (milliseconds <= 0) {
            throw new IllegalArgumentException("timing must be positive");
        }
        if (amplitude == 0 || !validAmplitude(amplitude)) {
            throw new IllegalArgumentException("amplitude must be DEFAULT_AMPLITUDE or 1 to 255");
        }
        return made("oneShot(" + milliseconds + ", " + amplitude + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int repeat) {
        Recorder.record("createWaveform(" + Arrays.toString(timings) + ", " + repeat + ")");
        Recorder.watch(timings);
        if (timings.length == 0 || repeat < -1 || repeat >= timings.length) {
            throw new IllegalArgumentException("bad waveform");
        }
        return made("waveform(" + Arrays.toString(timings) + ", " + repeat + ")");
    }

    public static VibrationEffect createWaveform(long[] timings, int[] amplitudes, int repeat) {
        Recorder.record("createWaveform(" + Arrays.toString(timings) + ", "
                + Arrays.toString(amplitudes) + ", " + repeat + ")");
        Recorder.watch(timings);
        Recorder.watch(amplitudes);
        if (timings.length == 0 || timings.length != amplitudes.length || repeat < -1
                || repeat >= timings.length) {
            throw new IllegalArgumentException("bad waveform");
        }
        for (int amplitude : amplitudes) {
            if (!validAmplitude(amplitude)) {
                throw new IllegalArgumentException("bad waveform amplitude");
            }
        }
        return made("waveform(" + Arrays.toString(timings) + ", " + Arrays.toString(amplitudes)
                + ", " + repeat + ")");
    }

    public static VibrationEffect createPredefined(int effectId) {
        Recorder.record("createPredefined(" + effectId + ")");
        return made("predefined(" + effectId + ")");
    }
}
