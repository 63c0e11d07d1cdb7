#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace platform {

// Base of every error family in the system. `description()` is the text shown to users
// (what the original platform calls the localized description); `fullForm()` is the
// case name with its payload, e.g. `processingFailed("bad input")`, for logs and dumps.
class Error : public std::runtime_error {
 public:
  Error(std::string description, std::string full_form)
      : std::runtime_error(description), full_form_(std::move(full_form)) {}

  std::string description() const { return what(); }
  const std::string& fullForm() const { return full_form_; }

 private:
  std::string full_form_;
};

// Builds the full form of a case with payload texts: name("a", "b"). Quotes are escaped.
std::string caseForm(const std::string& case_name);
std::string caseForm(const std::string& case_name, const std::string& payload);
std::string caseForm(const std::string& case_name, const std::string& a, const std::string& b);

// Text of any exception for messages: the description of platform::Error, else what().
std::string describe(const std::exception& e);
// The same for a captured exception; `fallback` when there is none or it is not a std::exception.
std::string describe(const std::exception_ptr& error, const std::string& fallback = "unknown error");
// Text of any exception for logs: the full form (case and payload) of platform::Error, else what().
std::string fullFormOf(const std::exception& e);

}  // namespace platform
