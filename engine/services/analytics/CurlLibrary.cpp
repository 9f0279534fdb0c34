// Opening libcurl on first use (see CurlLibrary.h).
#include "engine/services/analytics/CurlLibrary.h"

#if defined(LIBCURL_VERSION_NUM)  // not the web build's stand-in

#include <dlfcn.h>

#include <string>
#include <type_traits>

#include "engine/base/Log.h"

namespace knead {

namespace {

// Fills every entry or gives false, with one error naming the first thing missing.
bool OpenCurl(CurlApi& c) {
    void* lib = nullptr;
    // The versioned name comes first because the plain one is often installed only with
    // development packages. RTLD_NOW resolves symbols at load time, so an unusable library fails
    // here and not in a later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    for (const char* name : {"libcurl.so.4", "libcurl.so"})
        if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!lib) {
        // dlerror() may return null, which must not reach a std::string.
        const char* why = dlerror();
        Log::Error(std::string("cannot open libcurl: ") + (why ? why : "not found"));
        return false;
    }
    const char* missing = nullptr;
    // The cast takes its type from the field passed in, so each pointer gets exactly the signature
    // declared in the table. A missing symbol does not end the search; only the first one is kept
    // for the message.
    auto find = [&](auto& fn, const char* symbol) {
        fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, symbol));
        if (!fn && !missing) missing = symbol;
    };
    find(c.url, "curl_url");
    find(c.urlSet, "curl_url_set");
    find(c.urlGet, "curl_url_get");
    find(c.urlCleanup, "curl_url_cleanup");
    find(c.free, "curl_free");
    find(c.easyInit, "curl_easy_init");
    find(c.easyCleanup, "curl_easy_cleanup");
    find(c.easyReset, "curl_easy_reset");
    find(c.easySetopt, "curl_easy_setopt");
    find(c.easyGetinfo, "curl_easy_getinfo");
    find(c.easyStrerror, "curl_easy_strerror");
    find(c.multiInit, "curl_multi_init");
    find(c.multiCleanup, "curl_multi_cleanup");
    find(c.multiAddHandle, "curl_multi_add_handle");
    find(c.multiRemoveHandle, "curl_multi_remove_handle");
    find(c.multiPerform, "curl_multi_perform");
    find(c.multiInfoRead, "curl_multi_info_read");
    find(c.multiPoll, "curl_multi_poll");
    find(c.multiWakeup, "curl_multi_wakeup");
    find(c.slistAppend, "curl_slist_append");
    find(c.slistFreeAll, "curl_slist_free_all");
    decltype(&curl_global_init) globalInit = nullptr;
    find(globalInit, "curl_global_init");
    if (missing) {
        Log::Error(std::string("the libcurl found lacks ") + missing);
        return false;
    }
    // Has to succeed before the table is handed out, since other libcurl calls rely on it. It runs
    // inside the static initialiser of Curl(), so no two threads can enter it together.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Log::Error("libcurl cannot start");
        return false;
    }
    return true;
}

}  // namespace

const CurlApi* Curl() {
    // A function-local static: made once, and other threads wait for it.
    static const CurlApi* api = [] {
        // Static so that the returned pointer outlives the lambda. A failure is remembered too:
        // later calls return null without trying or logging again.
        static CurlApi c;
        return OpenCurl(c) ? &c : nullptr;
    }();
    return api;
}

}  // namespace knead

#endif
