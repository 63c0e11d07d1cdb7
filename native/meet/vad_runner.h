#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>

#include "meet/speech_model.h"
#include "platform/concurrency/channel.h"

namespace orvik::meet {

// Detects speech on one side as its samples arrive and writes each stretch as a "piece" line:
// at least 0.4 s, cut every 25 s, closed at the side's end by a flush.
class VadRunner {
 public:
  struct Msg {
    enum class Kind { chunk, flush };
    Kind kind = Kind::chunk;
    std::vector<float> samples;  // chunk: 4096 samples at 16 kHz
    int64_t frames = 0;          // flush: the side's frame count at the flush

    static Msg chunk(std::vector<float> samples) { return {Kind::chunk, std::move(samples), 0}; }
    static Msg flush(int64_t frames) { return {Kind::flush, {}, frames}; }
  };

  static constexpr double kMinPiece = 0.4;
  static constexpr double kMaxPiece = 25.0;

  // Starts the runner's thread at once; it awaits `model` itself.
  VadRunner(std::string side, SpeechModelLoad model);
  // Ends the stream and waits for the thread.
  ~VadRunner();
  VadRunner(const VadRunner&) = delete;
  VadRunner& operator=(const VadRunner&) = delete;

  // Never blocks; messages after finish() are dropped.
  void send(Msg msg) { cont_.send(std::move(msg)); }
  // Ends the stream after the messages already sent.
  void finish() { cont_.close(); }
  // Blocks until every message is handled (call after finish()).
  void waitDone();

 private:
  void run();

  std::string side_;
  SpeechModelLoad model_;
  platform::Channel<Msg> cont_;
  std::counting_semaphore<> done_{0};
  bool waited_ = false;
  std::thread thread_;
};

// {"piece": {"side", "start", "end"}} with both times rounded to 0.01 s, halves away from zero.
void emitPiece(const std::string& side, double start, double end);

}  // namespace orvik::meet
