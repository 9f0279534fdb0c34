// The libcurl functions the analytics client calls, through a table filled when the library is
// first needed. libcurl is opened then, not linked: with it come TLS, Kerberos, LDAP and SSH
// libraries whose loading and start-up code cost about 6 MB of resident memory, which a run
// that sends nothing (no analytics server set) should not pay.
#pragma once

#include <curl/curl.h>

namespace knead {

struct CurlApi {
    // The URL parser (ServerAddress).
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) urlSet = nullptr;
    decltype(&curl_url_get) urlGet = nullptr;
    decltype(&curl_url_cleanup) urlCleanup = nullptr;
    decltype(&curl_free) free = nullptr;
#if defined(LIBCURL_VERSION_NUM)
    // Requests (HttpClient). The web build's stand-in curl.h (engine/backends/web/include) has
    // only the URL parser, and the web build sends through the browser instead.
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_reset) easyReset = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&curl_easy_strerror) easyStrerror = nullptr;
    decltype(&curl_multi_init) multiInit = nullptr;
    decltype(&curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&curl_multi_perform) multiPerform = nullptr;
    decltype(&curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&curl_multi_poll) multiPoll = nullptr;
    decltype(&curl_multi_wakeup) multiWakeup = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
#endif
};

#if defined(LIBCURL_VERSION_NUM)
// libcurl, opened and started (curl_global_init) on the first call, which is thread-safe;
// null when it cannot be, with one logged error. It stays open for the rest of the process.
const CurlApi* Curl();
#else
// The web build's stand-in answers the URL calls with the browser's parser.
inline const CurlApi* Curl() {
    static const CurlApi api{curl_url, curl_url_set, curl_url_get, curl_url_cleanup, curl_free};
    return &api;
}
#endif

}  // namespace knead
