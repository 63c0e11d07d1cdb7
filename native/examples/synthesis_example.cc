// Synthesis: an engine made by name with its models under a cache root, speaking a text; prints
// what came out and writes it as a WAV file when given one.
//   synthesis_example <engine> <cache root> <text> [out.wav]
#include <cstdio>
#include <exception>
#include <fstream>
#include <vector>

#include "sonveil/runtime/audio_wav.h"
#include "sonveil/tts/synthesis_factory/speech_synthesizer_factory.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: synthesis_example <engine> <cache root> <text> [out.wav]\n");
    return 2;
  }
  try {
    auto synthesizer = sonveil::SpeechSynthesizerFactory::make(argv[1], {.cacheDirectory = argv[2]});
    std::printf("%s speaks at %d Hz\n", argv[1], synthesizer->sampleRate());
    synthesizer->initialize();
    const sonveil::SynthesisOutput output = synthesizer->synthesize({.text = argv[3]});
    std::printf("%zu samples at %d Hz: %.2f s\n", output.samples.size(), output.sampleRate,
                static_cast<double>(output.samples.size()) / output.sampleRate);
    if (argc == 5) {
      const std::vector<uint8_t> wav = sonveil::AudioWAV::data(output.samples, output.sampleRate, /*normalize=*/true);
      std::ofstream file(argv[4], std::ios::binary);
      file.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
      if (!file.flush()) {
        std::fprintf(stderr, "synthesis failed: cannot write %s\n", argv[4]);
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "synthesis failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
