#pragma once

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "sonveil/tts/frontend/testing/scratch_dir.h"
#include "sonveil/tts/moravin/moravin_error.h"
#include "sonveil/tts/moravin/testing/moravin_test_models.h"

namespace sonveil::testing {

// Nano priors: mean 0.001 c + 0.0001 i, deviation 0.5, one frame a token (logw 0).
inline MoravinEncoderSpec moravinSpec(float logw = 0.0f) {
  MoravinEncoderSpec spec;
  for (int c = 0; c < spec.channels; ++c) {
    for (int i = 0; i < 512; ++i) {
      spec.mP.push_back(0.001f * float(c) + 0.0001f * float(i));
      spec.logsP.push_back(std::log(0.5f));
    }
  }
  spec.logw.assign(512, logw);
  return spec;
}

// The description of the MoravinError `f` throws ("no error" when it returns).
inline std::string moravinFailure(const std::function<void()>& f) {
  try {
    f();
  } catch (const MoravinError& e) {
    return e.description();
  }
  return "no error";
}

}  // namespace sonveil::testing
