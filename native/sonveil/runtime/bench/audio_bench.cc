// Real-time factors of the audio front end: one hour of 48 kHz stereo to 16 kHz mono, and the
// log-mel features of one hour of 16 kHz audio. Run: sonveil_audio_bench [seconds]
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sonveil/runtime/audio_mel_spectrogram.h"
#include "sonveil/runtime/pcm_converter.h"

using namespace sonveil;

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 3600.0;
  using Clock = std::chrono::steady_clock;

  // Conversion, streamed in one-second blocks as the file paths do.
  {
    const AudioFormat in = AudioFormat::standard(48000, 2);
    auto converter = PCMConverter::create(in, AudioFormat::standard(16000));
    AudioPCMBuffer block(in, 48000);
    for (int c = 0; c < 2; ++c) {
      float* d = block.floatChannelData(c);
      for (int i = 0; i < 48000; ++i) d[i] = static_cast<float>(0.3 * std::sin(0.05 * i * (c + 1)));
    }
    block.setFrameLength(48000);
    AudioPCMBuffer out(AudioFormat::standard(16000), 16384);
    long blocksLeft = static_cast<long>(seconds);
    long produced = 0;
    const auto start = Clock::now();
    for (;;) {
      const auto status = converter->convert(out, [&](std::uint32_t, PCMConverter::InputStatus& st) -> const AudioPCMBuffer* {
        if (blocksLeft-- > 0) {
          st = PCMConverter::InputStatus::haveData;
          return &block;
        }
        st = PCMConverter::InputStatus::endOfStream;
        return nullptr;
      });
      produced += out.frameLength();
      if (status != PCMConverter::OutputStatus::haveData) break;
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("convert 48 kHz stereo -> 16 kHz mono: %.0f s of audio in %.2f s, RTF %.1fx (%ld samples)\n",
                seconds, elapsed, seconds / elapsed, produced);
  }

  // Mel spectrogram in the common configuration, 60-second chunks with carried pre-emphasis.
  {
    AudioMelSpectrogram mel(16000, 128, 512, 160, 400, 0.97f, 0, 5.9604645e-8f,
                            AudioMelSpectrogram::LogFloorMode::additive, false);
    std::vector<float> chunk(16000 * 60);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<float>(0.2 * std::sin(0.031 * i));
    const long chunks = static_cast<long>(seconds / 60.0);
    long frames = 0;
    float last = 0;
    const auto start = Clock::now();
    for (long c = 0; c < chunks; ++c) {
      frames += mel.computeFlatTransposed(chunk, last).melLength;
      last = chunk.back();
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("mel spectrogram 16 kHz, 128 bands: %.0f s of audio in %.2f s, RTF %.1fx (%ld frames)\n",
                chunks * 60.0, elapsed, chunks * 60.0 / elapsed, frames);
  }
  return 0;
}
