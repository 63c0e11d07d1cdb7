#pragma once

#include <curl/curl.h>

namespace platform::http {

// libcurl's functions, with the library opened on first use: a program that never goes on line
// (a recording whose model is already in place) loads neither it nor the TLS, Kerberos and
// directory libraries it brings, several megabytes of resident memory.
struct CurlLibrary {
  decltype(&::curl_global_init) globalInit;
  decltype(&::curl_easy_init) easyInit;
  decltype(&::curl_easy_cleanup) easyCleanup;
  decltype(&::curl_easy_getinfo) easyGetinfo;
  decltype(&::curl_easy_setopt) easySetopt;
  decltype(&::curl_multi_init) multiInit;
  decltype(&::curl_multi_cleanup) multiCleanup;
  decltype(&::curl_multi_add_handle) multiAddHandle;
  decltype(&::curl_multi_remove_handle) multiRemoveHandle;
  decltype(&::curl_multi_perform) multiPerform;
  decltype(&::curl_multi_poll) multiPoll;
  decltype(&::curl_multi_wakeup) multiWakeup;
  decltype(&::curl_multi_info_read) multiInfoRead;
  decltype(&::curl_slist_append) slistAppend;
  decltype(&::curl_slist_free_all) slistFreeAll;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) urlCleanup;
  decltype(&::curl_url_get) urlGet;
  decltype(&::curl_url_set) urlSet;
  decltype(&::curl_free) free;
};

// Opens libcurl once (curl_global_init included) and hands out its functions; throws
// std::runtime_error naming the library when it cannot be opened or lacks a function.
const CurlLibrary& curl();

}  // namespace platform::http
