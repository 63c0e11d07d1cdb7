// Writes, for the worked examples, the tiny compiled models the tests use and a recording each
// model hears something in, one folder an engine:
//   <dir>/sensevoice   SenseVoice models and speech.wav ("hello world" in English)
//   <dir>/eou          the end-of-utterance streaming models (160 ms) and speech.wav ("two seven")
//   <dir>/silero       the speech-probability model and speech.wav (two stretches of tone)
//   <dir>/sortformer   the live Sortformer model and speech.wav (three speakers' tones)
//   <dir>/pocket       a cache root with a PocketTTS English language pack
//   write_example_models <dir>
#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sonveil/asr/common/testing/frame_test_models.h"
#include "sonveil/asr/sensevoice/testing/sense_voice_test_models.h"
#include "sonveil/asr/streaming/testing/eou_test_models.h"
#include "sonveil/diarization/e2e/sortformer_config.h"
#include "sonveil/diarization/e2e/sortformer_model_names.h"
#include "sonveil/diarization/e2e/testing/contract_models.h"
#include "sonveil/hub/model_names_recognition.h"
#include "sonveil/hub/repo.h"
#include "sonveil/runtime/audio_wav.h"
#include "sonveil/tts/pocket/testing/pocket_pack_writer.h"
#include "sonveil/vad/testing/energy_vad_model.h"

namespace fs = std::filesystem;
using namespace sonveil;

namespace {

void writeRecording(const fs::path& file, const std::vector<float>& samples) {
  const std::vector<uint8_t> wav = AudioWAV::data(samples, 16000, /*normalize=*/false);
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

// 60 frames of the frame models: a language tag, then two words.
void writeSenseVoice(const fs::path& folder) {
  testing::writeSenseVoiceModels(folder);
  std::vector<std::string> pieces{"<blank>", "PAD",     "<|zh|>",      "<|en|>",
                                  "<|ja|>",  "<|EMO|>", "\u2581hello", "\u2581world"};
  while (pieces.size() < 15) pieces.push_back(std::to_string(pieces.size()));
  pieces.push_back("<|withitn|>");
  while (pieces.size() < 20) pieces.push_back(std::to_string(pieces.size()));
  testing::writeVocabularyArray(folder, pieces);
  std::vector<float> audio = testing::silentFrames(60);
  for (int t = 0; t < 60; ++t) audio[testing::sampleOf(t, 0)] = 1.0f;
  for (const auto& [frame, id] : {std::pair{3, 3}, std::pair{10, 6}, std::pair{30, 7}}) {
    audio[testing::sampleOf(frame, 0)] = 0.0f;
    audio[testing::sampleOf(frame, id)] = 1.0f;
  }
  writeRecording(folder / "speech.wav", audio);
}

// Window 0 says "two", window 2 "seven", window 3 ends the utterance.
void writeEndOfUtterance(const fs::path& folder) {
  const auto size = StreamingChunkSize::ms160;
  const int frames = StreamingChunkSize(size).validOutputLen() + 1;
  testing::EncoderScript script;
  script.windows.assign(6, testing::scriptWindow({}, frames));
  script.windows[0] = testing::scriptWindow({testing::tokenFrame(2)}, frames);
  script.windows[2] = testing::scriptWindow({testing::tokenFrame(7)}, frames);
  script.windows[3] = testing::scriptWindow({testing::eouFrame()}, frames);
  testing::writeEouModelFolder(folder, size, script);
  std::vector<float> audio(2560 + 4 * 1280);
  for (std::size_t i = 0; i < audio.size(); ++i) audio[i] = 0.3f * std::sin(0.01f * static_cast<float>(i));
  writeRecording(folder / "speech.wav", audio);
}

// Tone from 1 to 3 s and from 4.5 to 5.5 s of 7 s.
void writeVoiceActivity(const fs::path& folder) {
  testing::writeEnergyVadModel(folder / std::string(ModelNames::VAD::sileroVadFile));
  std::vector<float> audio(7 * 16000, 0.0f);
  for (const auto& [from, to] : {std::pair{16000, 48000}, std::pair{72000, 88000}}) {
    for (int i = from; i < to; ++i) audio[static_cast<std::size_t>(i)] = 0.3f * std::sin(0.2f * static_cast<float>(i));
  }
  writeRecording(folder / "speech.wav", audio);
}

// Speaker 0 for 3 s, speaker 1 for 2.5 s, speaker 0 again for 2 s, speaker 2 for 3 s.
void writeDiarization(const fs::path& folder) {
  testing::writeSortformerModel(folder / ModelNames::Sortformer::bundle(SortformerConfig::defaults()).value(),
                                testing::sortformerToneSpec());
  std::vector<float> audio;
  unsigned seed = 1;
  for (const auto& [speaker, seconds] : {std::pair{0, 3.0}, std::pair{1, 2.5}, std::pair{0, 2.0}, std::pair{2, 3.0}}) {
    const auto tone = testing::nemotron3Tone(speaker, seconds, seed++);
    audio.insert(audio.end(), tone.begin(), tone.end());
  }
  writeRecording(folder / "speech.wav", audio);
}

void writeSynthesis(const fs::path& root) {
  testing::writePocketPack(root / "Models" / Repo(Repo::pocketTts).folderName() / "v2.1" / "english");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_example_models <dir>\n");
    return 2;
  }
  try {
    const fs::path dir = argv[1];
    fs::remove_all(dir);
    for (const char* folder : {"sensevoice", "eou", "silero", "sortformer", "pocket"})
      fs::create_directories(dir / folder);
    writeSenseVoice(dir / "sensevoice");
    writeEndOfUtterance(dir / "eou");
    writeVoiceActivity(dir / "silero");
    writeDiarization(dir / "sortformer");
    writeSynthesis(dir / "pocket");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "writing the example models failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
