// Diarization: an engine made by name, loaded from its model folder, telling who speaks when in a
// recording; prints one line a speaker's stretch.
//   diarization_example <engine> <model folder> <recording>
#include <cstdio>
#include <exception>
#include <filesystem>

#include "sonveil/diarization/speaker_diarization_factory/speaker_diarizer_factory.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: diarization_example <engine> <model folder> <recording>\n");
    return 2;
  }
  try {
    auto diarizer = sonveil::SpeakerDiarizerFactory::make(argv[1], {.modelDirectory = argv[2]});
    diarizer->initialize();
    for (const auto& segment : diarizer->diarize(std::filesystem::path(argv[3]))) {
      std::printf("%s %.2f-%.2f s\n", segment.speaker.c_str(), segment.startTime, segment.endTime);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "diarization failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
