// Methods of every shape the bridge supports, answering with what they received.
package com.knead.standin;

import java.util.Arrays;

public final class Echo {
    public static int counter = 0;
    public static Echo shared = new Echo("shared");
    public static Echo none = null;

    private final String name;

    public Echo(String name) {
        this.name = name;
    }

    @Override
    public String toString() {
        return "Echo " + name;
    }

    public static String describe(long j, int i, long[] longs, int[] ints, Object object,
            String text) {
        Recorder.watch(longs);
        Recorder.watch(ints);
        Recorder.watch(text);
        return j + "|" + i + "|" + Arrays.toString(longs) + "|" + Arrays.toString(ints) + "|"
                + object + "|" + text;
    }

    public static void bump(int by) {
        counter += by;
    }

    public static boolean isNull(Object object) {
        return object == null;
    }

    public static int sum(int[] values) {
        int total = 0;
        for (int v : values) {
            total += v;
        }
        return total;
    }

    public static Object nothing() {
        return null;
    }

    public static Object fail(String message) {
        Recorder.watch(message);
        throw new IllegalStateException(message);
    }

    public static void failWithoutMessage() {
        throw new UnsupportedOperationException();
    }

    public int length(String text) {
        return text.length();
    }

    public boolean named(String text) {
        return name.equals(text);
    }

    public String name() {
        return name;
    }

    public void rename(String text) {
        throw new IllegalArgumentException("cannot rename " + name + " to " + text);
    }
}
