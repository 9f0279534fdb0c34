// Stand-in for an explicit intent: the activity class it starts and its text extras.
package android.content;

import java.util.HashMap;

public class Intent {
    private final Class<?> target;
    private final HashMap<String, String> extras = new HashMap<>();

    public Intent(Context context, Class<?> target) {
        this.target = target;
    }

    public Intent putExtra(String name, String value) {
        extras.put(name, value);
        return this;
    }

    public String getStringExtra(String name) {
        return extras.get(name);
    }

    // For the stand-ins' log.
    public String standInTarget() {
        return target.getName();
    }
}
