#pragma once

#include <exception>
#include <string>

#include "platform/base/error.h"

namespace platform {

// A shared library the program needs could not be loaded: it is not installed, or there was no
// room to map it.
class LibraryLoadError : public Error {
 public:
  LibraryLoadError(const std::string& library, const std::string& reason);
};

// Whether a failure is the process's own and not its input's: memory or another resource of
// the process ran out (an address-space, file or thread limit), a call was cut short by a
// signal, or a library could not be loaded. No damage to a file causes these, so a fresh copy
// of the file cannot cure them.
bool isProcessFailure(const std::exception_ptr& error);

// For a call that failed with `err` while reading `what`: throws std::system_error when the
// process ran short of something (memory, file descriptors), so that the caller's "damaged
// file" error does not stand for it. Returns otherwise.
void throwIfProcessShortage(int err, const std::string& what);

}  // namespace platform
