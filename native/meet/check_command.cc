#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>

#include "meet/commands.h"
#include "meet/device_queries.h"
#include "meet/event_writer.h"
#include "meet/tap.h"
#include "platform/base/error.h"

namespace orvik::meet {
namespace {

// A short, soft tone: 0.3 s of 880 Hz with 20 ms fades so it does not click.
std::vector<float> checkTone() {
  constexpr double kRate = 16000;
  constexpr int kFrames = 4800;
  constexpr int kFade = 320;
  std::vector<float> tone(kFrames);
  for (int i = 0; i < kFrames; ++i) {
    double envelope = std::min({1.0, i / double(kFade), (kFrames - 1 - i) / double(kFade)});
    tone[static_cast<size_t>(i)] = static_cast<float>(0.5 * envelope * std::sin(2 * M_PI * 880 * i / kRate));
  }
  return tone;
}

}  // namespace

void runCheck() {
  struct Heard {
    std::mutex mutex;
    bool heard = false;
  };
  auto state = std::make_shared<Heard>();
  Tap tap([state](const platform::audio::BufferList& list, std::optional<double>, CaptureClock) {
    // Bytes, not sample values: a buffer of negative zeros counts as sound.
    for (const auto& buffer : list.buffers) {
      auto bytes = std::as_bytes(buffer);
      for (std::byte b : bytes) {
        if (b != std::byte{0}) {
          std::lock_guard lock(state->mutex);
          state->heard = true;
          return;
        }
      }
    }
  });
  try {
    tap.build();
  } catch (const std::exception& e) {
    tap.stop();
    explainUnreachableSoundServer();
    emit(Object{{"heard", false}, {"error", platform::describe(e)}});
    return;
  }
  std::unique_ptr<platform::audio::Playback> player;
  try {
    player = audio().play(checkTone(), 16000, 0.15f);
  } catch (const std::exception&) {
    // No sound: the check reports whatever the tap hears meanwhile.
  }
  auto heard = [&] {
    std::lock_guard lock(state->mutex);
    return state->heard;
  };
  for (int i = 0;; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (i == 49 || heard()) break;
  }
  tap.stop();
  emit(Object{{"heard", heard()}});
}

}  // namespace orvik::meet
