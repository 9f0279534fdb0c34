// Stand-in for the saved-state bundle handed to an activity's onCreate.
package android.os;

public final class Bundle {
}
