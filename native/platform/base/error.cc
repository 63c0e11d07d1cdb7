#include "platform/base/error.h"

#include <new>
#include <typeinfo>

namespace platform {
namespace {
std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}
}  // namespace

std::string caseForm(const std::string& case_name) { return case_name; }

std::string caseForm(const std::string& case_name, const std::string& payload) {
  return case_name + "(" + quoted(payload) + ")";
}

std::string caseForm(const std::string& case_name, const std::string& a, const std::string& b) {
  return case_name + "(" + quoted(a) + ", " + quoted(b) + ")";
}

std::string describe(const std::exception& e) {
  if (auto* err = dynamic_cast<const Error*>(&e)) return err->description();
  // Its what() names the type, which tells a user nothing.
  if (typeid(e) == typeid(std::bad_alloc)) return "out of memory";
  return e.what();
}

std::string fullFormOf(const std::exception& e) {
  if (auto* err = dynamic_cast<const Error*>(&e)) return err->fullForm();
  return e.what();
}

std::string describe(const std::exception_ptr& error, const std::string& fallback) {
  if (!error) return fallback;
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return describe(e);
  } catch (...) {
    return fallback;
  }
}

}  // namespace platform
