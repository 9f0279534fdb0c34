// Stand-in for the web view: what it was asked to load goes to the stand-ins' log.
package android.webkit;

import android.content.Context;
import android.view.View;
import com.knead.standin.Recorder;

public class WebView extends View {
    public WebView(Context context) {
        super(context);
    }

    public void loadUrl(String url) {
        Recorder.record("loadUrl(" + url + ")");
    }
}
