// The web build has no libcurl: the few URL-parser calls the analytics address check makes
// are answered here by the browser's own URL parser, the one its requests use, so the host
// checked is still the host connected to.
#pragma once

#include <stdlib.h>

typedef struct KneadBrowserUrl {
    char* href;
} CURLU;

typedef enum { CURLUE_OK = 0, CURLUE_MALFORMED_INPUT = 3, CURLUE_NO_PART = 10 } CURLUcode;
typedef enum { CURLUPART_URL, CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT, CURLUPART_PATH } CURLUPart;

// The part of `url` (0 address, 1 scheme, 2 host, 3 port, 4 path) in a malloc'ed string, or
// null when the text is no absolute address. Defined once, in engine/backends/web/BrowserUrl.cpp:
// this header is included by more than one file.
extern "C" char* knead_browser_url_part(const char* text, int part);

inline CURLU* curl_url() { return static_cast<CURLU*>(calloc(1, sizeof(CURLU))); }
inline void curl_free(void* p) { free(p); }
inline void curl_url_cleanup(CURLU* u) {
    if (u) free(u->href);
    free(u);
}
inline CURLUcode curl_url_set(CURLU* u, CURLUPart, const char* text, unsigned) {
    free(u->href);
    u->href = knead_browser_url_part(text, 0);
    return u->href ? CURLUE_OK : CURLUE_MALFORMED_INPUT;
}
inline CURLUcode curl_url_get(CURLU* u, CURLUPart part, char** value, unsigned) {
    *value = u->href ? knead_browser_url_part(u->href, static_cast<int>(part)) : nullptr;
    return *value ? CURLUE_OK : CURLUE_NO_PART;
}
