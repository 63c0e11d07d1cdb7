#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/error.h"
#include "platform/coreml/ml_multi_array.h"

namespace coreml {

// A .npy file that cannot be read: the description names the file and what is wrong.
class NpyError : public platform::Error {
 public:
  NpyError(const std::string& name, const std::string& reason)
      : platform::Error(name + ": " + reason, platform::caseForm("invalidNpy", name, reason)) {}
};

// NumPy arrays in C order with the element types "<f2", "<f4", "<f8" and "<i4". The declared
// shape is checked against the bytes that are there before anything is allocated.
std::shared_ptr<MLMultiArray> readNpy(const std::filesystem::path& path);
// The same from bytes in memory; `name` is used in messages.
std::shared_ptr<MLMultiArray> parseNpy(std::string_view bytes, const std::string& name);
// Writes the array in logical order, whatever its strides. Throws NpyError when it can't.
void writeNpy(const std::filesystem::path& path, const MLMultiArray& array);

}  // namespace coreml
