#include "platform/base/process_failure.h"

#include <cerrno>
#include <new>
#include <system_error>

namespace platform {
namespace {

bool isShortage(int err) {
  switch (err) {
    case ENOMEM:   // memory, or an address-space limit
    case EMFILE:   // the process's file limit
    case ENFILE:   // the system's
    case EAGAIN:   // no thread or process could be made
    case ENOBUFS:
    case EINTR:    // a signal cut the call short
      return true;
    default:
      return false;
  }
}

bool isShortageCode(const std::error_code& code) {
  return (code.category() == std::generic_category() || code.category() == std::system_category()) &&
         isShortage(code.value());
}

}  // namespace

LibraryLoadError::LibraryLoadError(const std::string& library, const std::string& reason)
    : Error("cannot load " + library + ": " + reason, caseForm("libraryLoadFailed", library, reason)) {}

bool isProcessFailure(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_array_new_length&) {
    // A size no allocation can have: computed from what was read, so the input's fault.
    return false;
  } catch (const std::bad_alloc&) {
    return true;
  } catch (const std::system_error& e) {
    return isShortageCode(e.code());
  } catch (const LibraryLoadError&) {
    return true;
  } catch (const std::nested_exception& e) {
    return isProcessFailure(e.nested_ptr());
  } catch (...) {
    return false;
  }
}

void throwIfProcessShortage(int err, const std::string& what) {
  if (isShortage(err)) throw std::system_error(err, std::generic_category(), what);
}

}  // namespace platform
