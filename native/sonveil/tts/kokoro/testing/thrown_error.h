#pragma once

#include <stdexcept>
#include <string>
#include <typeinfo>

namespace sonveil::testing {

// The `Error` that `call` throws. When it throws none, the test fails with a logic_error in
// its body (other exceptions pass through and fail it alike).
template <typename Error, typename Call>
Error thrownError(Call&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e;
  }
  throw std::logic_error(std::string("the call threw no ") + typeid(Error).name());
}

}  // namespace sonveil::testing
