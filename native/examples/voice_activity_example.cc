// Voice activity: an engine made by name, loaded from its model folder, finding the speech in a
// recording; prints one line a stretch of speech.
//   voice_activity_example <engine> <model folder> <recording>
#include <cstdio>
#include <exception>
#include <vector>

#include "sonveil/runtime/audio_converter.h"
#include "sonveil/vad/voice_activity_factory/voice_activity_detector_factory.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: voice_activity_example <engine> <model folder> <recording>\n");
    return 2;
  }
  try {
    auto detector = sonveil::VoiceActivityDetectorFactory::make(argv[1], {.modelDirectory = argv[2]});
    detector->initialize();
    const std::vector<float> samples = sonveil::AudioConverter().resampleAudioFile(argv[3]);
    for (const auto& segment : detector->detectSpeech(samples)) {
      std::printf("speech %.2f-%.2f s\n", segment.startTime, segment.endTime);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "voice activity failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
