// Offline recognition: an engine made by name, loaded from its model folder, transcribing a
// recording; prints the text, the language and the timed words.
//   offline_recognition_example <engine> <model folder> <recording>
#include <cstdio>
#include <exception>
#include <vector>

#include "sonveil/asr/recognition_factory/speech_recognizer_factory.h"
#include "sonveil/runtime/audio_converter.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: offline_recognition_example <engine> <model folder> <recording>\n");
    return 2;
  }
  try {
    auto recognizer = sonveil::SpeechRecognizerFactory::make(argv[1], {.modelDirectory = argv[2]});
    recognizer->initialize();
    // Any audio file, as 16 kHz mono samples.
    const std::vector<float> samples = sonveil::AudioConverter().resampleAudioFile(argv[3]);
    const sonveil::RecognitionResult result = recognizer->recognize(samples);
    std::printf("text: %s\n", result.text.c_str());
    if (result.language) std::printf("language: %s\n", result.language->c_str());
    for (const auto& word : result.words) {
      std::printf("%.2f-%.2f s: %s\n", word.startTime, word.endTime, word.word.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "recognition failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
