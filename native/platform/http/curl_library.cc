#include "platform/http/curl_library.h"

#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "platform/base/process_failure.h"

namespace platform::http {
namespace {

constexpr const char* kCurlLibrary = "libcurl.so.4";

template <typename Function>
void resolveCurlSymbol(void* handle, const char* name, Function& out) {
  void* symbol = ::dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string(kCurlLibrary) + " has no " + name);
  out = reinterpret_cast<Function>(symbol);
}

CurlLibrary openCurl() {
  // Never closed: handles and threads of the library may live until the process exits.
  void* handle = ::dlopen(kCurlLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    throw platform::LibraryLoadError(kCurlLibrary, why ? why : "unknown error");
  }
  CurlLibrary lib{};
  resolveCurlSymbol(handle, "curl_global_init", lib.globalInit);
  resolveCurlSymbol(handle, "curl_easy_init", lib.easyInit);
  resolveCurlSymbol(handle, "curl_easy_cleanup", lib.easyCleanup);
  resolveCurlSymbol(handle, "curl_easy_getinfo", lib.easyGetinfo);
  resolveCurlSymbol(handle, "curl_easy_setopt", lib.easySetopt);
  resolveCurlSymbol(handle, "curl_multi_init", lib.multiInit);
  resolveCurlSymbol(handle, "curl_multi_cleanup", lib.multiCleanup);
  resolveCurlSymbol(handle, "curl_multi_add_handle", lib.multiAddHandle);
  resolveCurlSymbol(handle, "curl_multi_remove_handle", lib.multiRemoveHandle);
  resolveCurlSymbol(handle, "curl_multi_perform", lib.multiPerform);
  resolveCurlSymbol(handle, "curl_multi_poll", lib.multiPoll);
  resolveCurlSymbol(handle, "curl_multi_wakeup", lib.multiWakeup);
  resolveCurlSymbol(handle, "curl_multi_info_read", lib.multiInfoRead);
  resolveCurlSymbol(handle, "curl_slist_append", lib.slistAppend);
  resolveCurlSymbol(handle, "curl_slist_free_all", lib.slistFreeAll);
  resolveCurlSymbol(handle, "curl_url", lib.url);
  resolveCurlSymbol(handle, "curl_url_cleanup", lib.urlCleanup);
  resolveCurlSymbol(handle, "curl_url_get", lib.urlGet);
  resolveCurlSymbol(handle, "curl_url_set", lib.urlSet);
  resolveCurlSymbol(handle, "curl_free", lib.free);
  lib.globalInit(CURL_GLOBAL_DEFAULT);
  return lib;
}

}  // namespace

const CurlLibrary& curl() {
  static const CurlLibrary lib = openCurl();  // a failed open throws and is tried again next time
  return lib;
}

}  // namespace platform::http
