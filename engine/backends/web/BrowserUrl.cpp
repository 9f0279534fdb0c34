// The browser's URL parser behind the web build's stand-in for libcurl's URL calls
// (engine/backends/web/include/curl/curl.h).
#include <emscripten.h>

EM_JS(char*, knead_browser_url_part, (const char* text, int part), {
    var u;
    try { u = new URL(UTF8ToString(text)); } catch (e) { return 0; }
    var v = [u.href, u.protocol.replace(/:$/, ''), u.hostname, u.port, u.pathname][part];
    if (v === undefined || v === '') return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
