// Stand-in for the device build information: only the API level the haptics driver reads.
package android.os;

public class Build {
    public static class VERSION {
        // Tests set this before each case; the driver reads it once per initialisation.
        public static int SDK_INT = 29;
    }
}
