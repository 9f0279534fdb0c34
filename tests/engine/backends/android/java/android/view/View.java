// Stand-in for a view, as far as an activity's content goes.
package android.view;

import android.content.Context;

public class View {
    public View(Context context) {
    }
}
