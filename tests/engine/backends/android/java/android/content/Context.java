// Stand-in for the application context: the system-service lookup the driver uses.
package android.content;

public abstract class Context {
    public abstract Object getSystemService(String name);
}
