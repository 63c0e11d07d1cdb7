#include "sonveil/diarization/offline/testing/synthetic_models.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

#include "platform/coreml/testing/model_builder.h"
#include "sonveil/hub/repo.h"

namespace sonveil::testing {
namespace {

using coreml::DataType;
using coreml::testing::Flexibility;
using coreml::testing::ModelBuilder;
using coreml::testing::ints;

std::vector<float> randomValues(size_t count, unsigned seed, float scale) {
  std::mt19937 engine(seed);
  std::normal_distribution<float> normal(0.0f, scale);
  std::vector<float> values(count);
  for (auto& v : values) v = normal(engine);
  return values;
}

std::string base64(const std::vector<unsigned char>& bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int k = 3; k >= 0; --k) out += alphabet[(v >> (6 * k)) & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t v = bytes[i] << 16;
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t v = (bytes[i] << 16) | (bytes[i + 1] << 8);
    out += alphabet[(v >> 18) & 63];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

}  // namespace

double bandFrequency(int64_t band) { return 250.0 + 450.0 * static_cast<double>(band); }

void writeSegmentationModel(const std::filesystem::path& folder, const SegmentationModelSpec& s) {
  ModelBuilder b;
  auto x = b.input("audio", DataType::Float32, {1, 1, s.windowSamples},
                   Flexibility{.ranges = {{1, 32}, {1, 1}, {s.windowSamples, s.windowSamples}}});
  auto frames = b.op("reshape", {{"x", x}, {"shape", ints({-1, s.frames, s.windowSamples / s.frames})}});
  auto power = b.op("reduce_mean", {{"x", b.op("square", {{"x", frames}})},
                                    {"axes", ints({2})}, {"keep_dims", true}});
  // Class 0 (silence) scores 1; class 1 scores power / speechPower; the rest stay low.
  std::vector<float> weight(static_cast<size_t>(s.classes), 0.0f);
  std::vector<float> bias(static_cast<size_t>(s.classes), -5.0f);
  bias[0] = 1.0f;
  if (s.classes > 1) {
    weight[1] = 1.0f / s.speechPower;
    bias[1] = 0.0f;
  }
  auto scores = b.op("linear", {{"x", power},
                                {"weight", b.constant("class_w", weight, {s.classes, 1})},
                                {"bias", b.constant("class_b", bias, {s.classes})}});
  switch (s.layout) {
    case SegmentationModelSpec::Layout::batchFramesClasses:
      b.output(s.outputName, scores);
      break;
    case SegmentationModelSpec::Layout::framesClasses:
      b.output(s.outputName, b.op("gather", {{"x", scores}, {"indices", 0}, {"axis", 0}}));
      break;
    case SegmentationModelSpec::Layout::rank4:
      b.output(s.outputName,
               b.op("reshape", {{"x", scores}, {"shape", ints({1, -1, s.frames, s.classes})}}));
      break;
  }
  b.write(folder);
}

void writeFbankModel(const std::filesystem::path& folder, const FbankModelSpec& s) {
  ModelBuilder b;
  auto x = b.input("audio", DataType::Float32, {1, 1, s.windowSamples});
  // Hann-windowed cosine and sine filters per band: their squared sum is the band energy.
  std::vector<float> filters(static_cast<size_t>(2 * s.bands * 400));
  for (int64_t kind = 0; kind < 2; ++kind) {
    for (int64_t band = 0; band < s.bands; ++band) {
      const double w = 2 * M_PI * bandFrequency(band) / 16000.0;
      for (int64_t t = 0; t < 400; ++t) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * t / 399.0);
        const double v = kind == 0 ? std::cos(w * t) : std::sin(w * t);
        filters[(kind * s.bands + band) * 400 + t] = static_cast<float>(hann * v / 100.0);
      }
    }
  }
  auto y = b.op("conv", {{"x", x},
                         {"weight", b.constant("filters", filters, {2 * s.bands, 1, 400})},
                         {"pad_type", "valid"},
                         {"strides", ints({160})},
                         {"dilations", ints({1})},
                         {"groups", 1}});
  auto energy = b.op("reshape", {{"x", b.op("square", {{"x", y}})},
                                 {"shape", ints({1, 2, s.bands, -1})}});
  auto summed = b.op("reduce_sum", {{"x", energy}, {"axes", ints({1})}, {"keep_dims", true}});
  auto logged = b.op("log", {{"x", b.op("add", {{"x", summed}, {"y", 1e-4f}})}});
  b.output("fbank_features", logged);
  b.write(folder);
}

void writeEmbeddingModel(const std::filesystem::path& folder, int64_t bands, int64_t frames,
                         int64_t weightFrames) {
  ModelBuilder b;
  auto features = b.input("fbank_features", DataType::Float32, {1, 1, bands, frames});
  auto weights = b.input("weights", DataType::Float32, {1, weightFrames});
  auto flat = b.op("reshape", {{"x", features}, {"shape", ints({bands, frames})}});
  // Log energies sit far below zero on silent bands; shift so a voice's bands stand out.
  auto shifted = b.op("add", {{"x", flat}, {"y", 9.2f}});
  auto masked = b.op("mul", {{"x", b.op("relu", {{"x", shifted}})}, {"y", weights}});
  auto pooled = b.op("reduce_sum", {{"x", masked}, {"axes", ints({1})}, {"keep_dims", false}});
  auto row = b.op("reshape", {{"x", pooled}, {"shape", ints({1, bands})}});
  auto projection = randomValues(static_cast<size_t>(256 * bands), 17, 1.0f);
  auto embedding = b.op("linear", {{"x", row}, {"weight", b.constant("proj", projection, {256, bands})}});
  b.output("embedding", embedding);
  b.write(folder);
}

void writePldaRhoModel(const std::filesystem::path& folder) {
  ModelBuilder b;
  auto x = b.input("embedding", DataType::Float32, {1, 256},
                   Flexibility{.ranges = {{1, 32}, {256, 256}}});
  auto weight = randomValues(128 * 256, 29, 1.0f / 16.0f);
  b.output("rho", b.op("linear", {{"x", x}, {"weight", b.constant("w", weight, {128, 256})}}));
  b.write(folder);
}

void writePldaParameters(const std::filesystem::path& file, const std::vector<float>& psi) {
  std::vector<unsigned char> bytes(psi.size() * 4);
  for (size_t i = 0; i < psi.size(); ++i) {
    uint32_t word;
    std::memcpy(&word, &psi[i], 4);
    for (int k = 0; k < 4; ++k) bytes[4 * i + k] = static_cast<unsigned char>(word >> (8 * k));
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << R"({"tensors": {"psi": {"shape": [)" << psi.size() << R"(], "data_base64": ")"
      << base64(bytes) << "\"}}}";
}

std::filesystem::path writeOfflineDiarizerRepository(const std::filesystem::path& root,
                                                     int64_t windowSamples) {
  const std::filesystem::path folder = root / Repo(Repo::diarizer).folderName();
  std::filesystem::create_directories(folder);
  const int64_t frames = fbankFrames(windowSamples);
  int64_t segmentationFrames = 1;
  for (int64_t f : {589, 500, 250, 200, 100, 80, 50, 40, 25, 20, 10, 8, 5, 4, 2}) {
    if (windowSamples % f == 0) {
      segmentationFrames = f;
      break;
    }
  }
  writeSegmentationModel(folder / "Segmentation.mlmodelc",
                         {.windowSamples = windowSamples, .frames = segmentationFrames});
  writeFbankModel(folder / "FBank.mlmodelc", {.windowSamples = windowSamples});
  writeEmbeddingModel(folder / "Embedding.mlmodelc", 8, frames, frames);
  writePldaRhoModel(folder / "PldaRho.mlmodelc");
  std::vector<float> psi(128);
  for (size_t i = 0; i < psi.size(); ++i) psi[i] = 1.0f / static_cast<float>(i + 1);
  writePldaParameters(folder / "plda-parameters.json", psi);
  return folder;
}

std::vector<float> syntheticVoice(int voice, double seconds, float amplitude) {
  const size_t n = static_cast<size_t>(seconds * 16000.0);
  std::vector<float> out(n);
  const double f1 = bandFrequency(voice * 3 + 1);
  const double f2 = bandFrequency(voice * 3 + 2);
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / 16000.0;
    out[i] = static_cast<float>(amplitude * 0.5 *
                                (std::sin(2 * M_PI * f1 * t) + std::sin(2 * M_PI * f2 * t)));
  }
  return out;
}

}  // namespace sonveil::testing
