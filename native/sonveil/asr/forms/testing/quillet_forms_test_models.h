#pragma once

// A tiny compiled Quillet forms model: each option's logit is the sum of its byte ids / 1000,
// and its probability the softmax of the logits times "option_mask" (zero in unused slots).

#include <filesystem>

namespace sonveil::testing {

void writeQuilletFormsModel(const std::filesystem::path& bundle, bool package = false);

}  // namespace sonveil::testing
