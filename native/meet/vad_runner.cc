#include "meet/vad_runner.h"

#include <pthread.h>

#include "meet/event_writer.h"

namespace orvik::meet {
namespace {

constexpr double kSamplesPerSecond = 16000.0;

}  // namespace

void emitPiece(const std::string& side, double start, double end) {
  emit(Object{{"piece", Object{{"side", side}, {"start", hundredths(start)}, {"end", hundredths(end)}}}});
}

VadRunner::VadRunner(std::string side, SpeechModelLoad model)
    : side_(std::move(side)), model_(std::move(model)) {
  thread_ = std::thread([this] { run(); });
  // Named, so that a look at the process tells its speech detection apart.
  pthread_setname_np(thread_.native_handle(), ("vad " + side_).substr(0, 15).c_str());
}

VadRunner::~VadRunner() {
  cont_.close();
  if (thread_.joinable()) thread_.join();
}

void VadRunner::waitDone() {
  if (waited_) return;
  done_.acquire();
  waited_ = true;
}

void VadRunner::run() {
  std::unique_ptr<sonveil::VoiceActivityStream> stream;
  try {
    if (auto model = model_.get()) stream = model->openStream();
  } catch (...) {
    // The recording reports a failed load; this side just writes no pieces.
  }

  int64_t base = 0;
  bool isOpen = false;
  double open = 0;  // start of the piece under way, while isOpen
  auto split = [&](double now) {
    if (isOpen && now - open >= kMaxPiece) {
      if (now - open >= kMinPiece) emitPiece(side_, open, now);
      open = now;
    }
  };

  for (;;) {
    std::optional<Msg> msg;
    try {
      msg = cont_.receive();
    } catch (...) {
      break;
    }
    if (!msg) break;
    if (!stream) continue;

    if (msg->kind == Msg::Kind::chunk) {
      std::optional<sonveil::SpeechBoundary> event;
      bool scored = true;
      try {
        event = stream->process(msg->samples);
      } catch (...) {
        scored = false;
      }
      double now = static_cast<double>(base + stream->processedSamples()) / kSamplesPerSecond;
      if (!scored || !event) {
        split(now);
        continue;
      }
      double at = static_cast<double>(base + event->sampleIndex) / kSamplesPerSecond;
      if (event->kind == sonveil::SpeechBoundary::Kind::speechEnd) {
        if (isOpen && at - open >= kMinPiece) emitPiece(side_, open, at);
        isOpen = false;
      } else {
        isOpen = true;
        open = at;
        split(now);
      }
    } else {
      double end = static_cast<double>(msg->frames) / kSamplesPerSecond;
      if (isOpen && end - open >= kMinPiece) emitPiece(side_, open, end);
      stream->reset();
      base = msg->frames;
      isOpen = false;
    }
  }
  done_.release();
}

}  // namespace orvik::meet
