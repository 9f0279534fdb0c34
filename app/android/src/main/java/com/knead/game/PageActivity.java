// Shows one of the pages shipped with the game (the terms of use, the privacy policy) from the
// app's own assets, in a web view of its own; the back button returns to the game as it was.
package com.knead.game;

import android.app.Activity;
import android.os.Bundle;
import android.webkit.WebView;

public class PageActivity extends Activity {
    static final String EXTRA_PAGE = "com.knead.game.PAGE";
    // Only the content's pages, from inside the app's package.
    static final String PAGES = "file:///android_asset/content/";

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        super.onCreate(savedInstanceState);
        String page = getIntent() != null ? getIntent().getStringExtra(EXTRA_PAGE) : null;
        WebView view = new WebView(this);
        if (page != null && page.startsWith(PAGES) && !page.contains("..")) {
            view.loadUrl(page);
        }
        setContentView(view);
    }
}
