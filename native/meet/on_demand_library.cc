#include "meet/on_demand_library.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "meet/memory.h"
#include "platform/base/memory.h"

namespace orvik::meet {
namespace {

// What the largest of these libraries needs to be mapped, with what it links.
constexpr size_t kLibraryRoom = size_t{32} << 20;

[[noreturn]] void cannotLoad(const char* soname, const std::string& reason) {
  // A library that is there but finds no room to be mapped is memory running out.
  if (!platform::hasAddressSpaceFor(kLibraryRoom)) outOfMemory();
  cannotGoOn(std::string("can't load ") + soname + ": " + reason);
}

}  // namespace

std::filesystem::path OnDemandLibrary::pathWithProgram(const std::filesystem::path& programFolder,
                                                      const char* soname) {
  // The build keeps a module beside the program; an installation puts it in the program's private
  // library folder (<prefix>/lib/orvik for <prefix>/bin).
  const auto beside = programFolder / soname;
  const auto installed = (programFolder / ORVIK_MODULE_DIR_FROM_PROGRAM / soname).lexically_normal();
  std::error_code ec;
  return std::filesystem::exists(beside, ec) || !std::filesystem::exists(installed, ec) ? beside : installed;
}

void* OnDemandLibrary::entry(const char* name) {
  // The library the program was linked against, found the way the loader would find it.
  std::call_once(opened_, [this] {
    if (where_ == Where::besideProgram) {
      std::error_code ec;
      const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
      if (ec) cannotLoad(soname_, "can't find the program's folder: " + ec.message());
      path_ = pathWithProgram(program.parent_path(), soname_).string();
    } else {
      path_ = soname_;
    }
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) cannotLoad(path_.c_str(), ::dlerror());
  });
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) cannotLoad(path_.c_str(), std::string("no ") + name);
  return symbol;
}

}  // namespace orvik::meet
