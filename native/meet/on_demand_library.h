#pragma once

// Shared libraries the program opens on the first call into them instead of when it starts:
// loading a library (with everything it links) costs every start, and most commands never call
// most of them (the usage text calls none; a file analysis no sound server; a recording no
// hasher). The program defines each entry point it uses (ORVIK_ON_DEMAND below), so the linker
// resolves every call to those definitions and leaves the library out of the program's
// dependencies; each definition finds the library's own function once.
//
//   ORVIK_ON_DEMAND(pulse, pa_context_errno, 1)   // after `OnDemandLibrary pulse("libpulse.so.0");`

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <tuple>

namespace orvik::meet {

class OnDemandLibrary {
 public:
  // Where the library is found: by the loader's search (a system library, by its soname), or
  // with the program (a module the build puts beside the program, and an installation in the
  // program's private library folder).
  enum class Where { searchPath, besideProgram };

  explicit OnDemandLibrary(const char* soname, Where where = Where::searchPath) : soname_(soname), where_(where) {}
  OnDemandLibrary(const OnDemandLibrary&) = delete;
  OnDemandLibrary& operator=(const OnDemandLibrary&) = delete;

  // The library's symbol `name`. When the library cannot be opened or lacks the symbol, writes
  // "orvik-meet: can't load <library>: <reason>" to standard error and ends the process with
  // exit code 1: the command cannot do its work, and nothing it did so far is lost by that.
  void* entry(const char* name);
  const char* soname() const { return soname_; }

  // Where a library found with the program lies: beside it when it is there, else in the
  // program's private library folder when it is there, else (to be named in the error) beside it.
  static std::filesystem::path pathWithProgram(const std::filesystem::path& programFolder, const char* soname);

 private:
  const char* soname_;
  Where where_;
  std::once_flag opened_;
  std::string path_;
  void* handle_ = nullptr;
};

// The return and parameter types of a function type, for the definitions below.
template <typename F>
struct OnDemandSignature;
template <typename R, typename... A>
struct OnDemandSignature<R(A...)> {
  using Result = R;
  template <std::size_t I>
  using Arg = std::tuple_element_t<I, std::tuple<A...>>;
};

}  // namespace orvik::meet

#define ORVIK_ON_DEMAND_ARG(name, i) \
  typename ::orvik::meet::OnDemandSignature<decltype(::name)>::template Arg<i> a##i
#define ORVIK_ON_DEMAND_REAL(library, name)                                                              \
  static const auto real = reinterpret_cast<decltype(&::name)>((library).entry(#name))
#define ORVIK_ON_DEMAND_DEFINE(library, name, params, args)                                               \
  extern "C" typename ::orvik::meet::OnDemandSignature<decltype(::name)>::Result name params {          \
    ORVIK_ON_DEMAND_REAL(library, name);                                                                 \
    return real args;                                                                                    \
  }

// Defines the library function `name` with `arity` parameters as a call into `library`.
#define ORVIK_ON_DEMAND(library, name, arity) ORVIK_ON_DEMAND_##arity(library, name)
#define ORVIK_ON_DEMAND_0(library, name) ORVIK_ON_DEMAND_DEFINE(library, name, (), ())
#define ORVIK_ON_DEMAND_1(library, name) ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0)), (a0))
#define ORVIK_ON_DEMAND_2(library, name) \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1)), (a0, a1))
#define ORVIK_ON_DEMAND_3(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2)),                                         \
                         (a0, a1, a2))
#define ORVIK_ON_DEMAND_4(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2), ORVIK_ON_DEMAND_ARG(name, 3)),           \
                         (a0, a1, a2, a3))
#define ORVIK_ON_DEMAND_5(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2), ORVIK_ON_DEMAND_ARG(name, 3),            \
                                         ORVIK_ON_DEMAND_ARG(name, 4)),                                         \
                         (a0, a1, a2, a3, a4))
#define ORVIK_ON_DEMAND_6(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2), ORVIK_ON_DEMAND_ARG(name, 3),            \
                                         ORVIK_ON_DEMAND_ARG(name, 4), ORVIK_ON_DEMAND_ARG(name, 5)),           \
                         (a0, a1, a2, a3, a4, a5))
#define ORVIK_ON_DEMAND_7(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2), ORVIK_ON_DEMAND_ARG(name, 3),            \
                                         ORVIK_ON_DEMAND_ARG(name, 4), ORVIK_ON_DEMAND_ARG(name, 5),            \
                                         ORVIK_ON_DEMAND_ARG(name, 6)),                                         \
                         (a0, a1, a2, a3, a4, a5, a6))
#define ORVIK_ON_DEMAND_8(library, name)                                                                          \
  ORVIK_ON_DEMAND_DEFINE(library, name, (ORVIK_ON_DEMAND_ARG(name, 0), ORVIK_ON_DEMAND_ARG(name, 1),           \
                                         ORVIK_ON_DEMAND_ARG(name, 2), ORVIK_ON_DEMAND_ARG(name, 3),            \
                                         ORVIK_ON_DEMAND_ARG(name, 4), ORVIK_ON_DEMAND_ARG(name, 5),            \
                                         ORVIK_ON_DEMAND_ARG(name, 6), ORVIK_ON_DEMAND_ARG(name, 7)),           \
                         (a0, a1, a2, a3, a4, a5, a6, a7))
