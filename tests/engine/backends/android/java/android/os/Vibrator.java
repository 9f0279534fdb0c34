// Stand-in for the vibrator service's public face; the device's service is a subclass.
package android.os;

public abstract class Vibrator {
    public abstract boolean hasVibrator();

    public abstract boolean hasAmplitudeControl();

    public abstract void cancel();

    public abstract void vibrate(long milliseconds);

    public abstract void vibrate(long[] pattern, int repeat);

    public abstract void vibrate(VibrationEffect effect);
}
