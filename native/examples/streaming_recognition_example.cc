// Streaming recognition: a live recognizer made by name, loaded from its model folder, one stream
// fed a recording 100 ms at a time as a capture callback would; prints the transcript as it grows,
// then the final one with its ends of utterance.
//   streaming_recognition_example <engine> <model folder> <recording>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "sonveil/asr/streaming_recognition_factory/streaming_recognizer_factory.h"
#include "sonveil/runtime/audio_converter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: streaming_recognition_example <engine> <model folder> <recording>\n");
    return 2;
  }
  try {
    auto recognizer = sonveil::StreamingRecognizerFactory::make(argv[1], {.modelDirectory = argv[2]});
    recognizer->initialize();
    // One stream per source; several may share the loaded models.
    auto stream = recognizer->openStream();
    stream->setPartialTranscriptCallback([](const std::string& text) { std::printf("partial: %s\n", text.c_str()); });

    const std::vector<float> samples = sonveil::AudioConverter().resampleAudioFile(argv[3]);
    for (std::size_t at = 0; at < samples.size(); at += 1600) {
      const std::vector<float> piece(samples.begin() + at, samples.begin() + std::min(at + 1600, samples.size()));
      stream->appendAudio(sonveil::AudioPCMBuffer::fromChannels({piece}, 16000));
      stream->processBufferedAudio();
    }
    const sonveil::StreamingRecognitionResult result = stream->finish();
    std::printf("final: %s\n", result.text.c_str());
    for (const double end : result.endOfUtteranceTimes) std::printf("end of utterance at %.2f s\n", end);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "streaming recognition failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
