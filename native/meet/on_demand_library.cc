#include "meet/on_demand_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace orvik::meet {
namespace {

[[noreturn]] void cannotLoad(const char* soname, const std::string& reason) {
  const std::string line = std::string("orvik-meet: can't load ") + soname + ": " + reason + "\n";
  [[maybe_unused]] ssize_t n = ::write(2, line.data(), line.size());
  std::_Exit(1);
}

}  // namespace

void* OnDemandLibrary::entry(const char* name) {
  // The library the program was linked against, found the way the loader would find it.
  std::call_once(opened_, [this] {
    handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) cannotLoad(soname_, ::dlerror());
  });
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) cannotLoad(soname_, std::string("no ") + name);
  return symbol;
}

}  // namespace orvik::meet
