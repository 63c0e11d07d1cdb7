#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "meet/command_line.h"
#include "meet/commands.h"
#include "meet/event_writer.h"
#include "meet/memory.h"
#include "meet/speech_engines.h"
#include "meet/speech_model_loader.h"
#include "meet/stop_signals.h"
#include "meet/track.h"
#include "meet/vad_runner.h"
#include "platform/base/error.h"

namespace orvik::meet {
namespace {

std::string jsonArray(const std::vector<Object>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ",";
    out += json(items[i]);
  }
  return out + "]";
}

}  // namespace

void runAnalysis(const std::string& command, const std::string& path) {
  // The time includes fetching and loading the models.
  const auto started = std::chrono::steady_clock::now();
  std::vector<Object> items;
  try {
    if (command == "vad") {
      auto segmenter = speechEngines().loadSegmenter();
      // Read after the model is loaded, so a wrong format is reported only then.
      auto audio = samples(path);
      for (const auto& s : segmenter->detectSpeech(audio)) {
        items.push_back(Object{{"start", s.startTime}, {"end", s.endTime}});
      }
    } else {
      auto diarizer = speechEngines().prepareDiarizer();
      // The application stops a diarization with SIGTERM or SIGINT: it is cancelled, its
      // temporary sample file removed, and the process then ends by that signal.
      platform::CancellationToken cancel;
      auto stopSignal = std::make_shared<std::atomic<int>>(0);
      watchStopSignals([cancel, stopSignal](int sig) {
        int none = 0;
        stopSignal->compare_exchange_strong(none, sig);
        cancel.cancel();
      });
      std::vector<sonveil::SpeakerSegment> segments;
      try {
        segments = diarizer->diarize(std::filesystem::path(path), cancel);
      } catch (const std::exception&) {
        if (*stopSignal) endBySignal(*stopSignal);
        throw;
      }
      if (*stopSignal) endBySignal(*stopSignal);
      for (const auto& s : segments) {
        items.push_back(Object{{"start", s.startTime}, {"end", s.endTime}, {"speaker", s.speaker}});
      }
    }
  } catch (const std::exception& e) {
    fail(command + " failed: " + platform::describe(e), 1);
  }
  std::cout << jsonArray(items) << std::flush;
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "%s in %.1fs, %d segments\n", command.c_str(), secs, static_cast<int>(items.size()));
  std::fflush(stderr);
}

void runVadStream(const std::string& path) {
  // Its failures are event lines, memory running out too.
  reportOutOfMemoryAsEvent();
  std::vector<float> audio;
  try {
    audio = samples(path);
  } catch (const std::exception& e) {
    emit(Object{{"error", platform::describe(e)}});
    std::_Exit(1);
  }
  // A model that fails to load is the runner's to handle: it writes no pieces.
  auto model = SpeechModelLoader::start([] { return speechEngines().loadSpeechModel(); });
  VadRunner runner("me", model->load());
  const size_t n = audio.size();
  // Fed as a recording's track feeds it: whole chunks only, then a flush at the full length.
  for (size_t at = 0; at + Track::kChunk <= n; at += Track::kChunk)
    runner.send(VadRunner::Msg::chunk(std::vector<float>(audio.begin() + at, audio.begin() + at + Track::kChunk)));
  runner.send(VadRunner::Msg::flush(static_cast<int64_t>(n)));
  runner.finish();
  runner.waitDone();
}

}  // namespace orvik::meet
