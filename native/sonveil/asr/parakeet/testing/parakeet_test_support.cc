#include "sonveil/asr/parakeet/testing/parakeet_test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/coreml/testing/model_builder.h"

namespace sonveil::testing {
namespace fs = std::filesystem;

LogCapture::LogCapture() : sink_(std::make_shared<platform::CaptureLogSink>()) {
  previous_ = platform::setLogSink(sink_);
}

LogCapture::~LogCapture() { platform::setLogSink(previous_); }

std::vector<std::string> LogCapture::lines(const std::string& category,
                                           std::optional<platform::LogType> type) const {
  std::vector<std::string> out;
  for (const auto& e : sink_->entries()) {
    if (e.category == category && (!type || e.type == *type)) out.push_back(e.message);
  }
  return out;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void writeTinyModel(const fs::path& bundle) {
  coreml::testing::ModelBuilder b;
  auto x = b.input("x", coreml::DataType::Float32, {1});
  b.output("y", b.op("identity", {{"x", x}}));
  b.write(bundle);
}

void writeDamagedModel(const fs::path& bundle) {
  writeTinyModel(bundle);
  std::ofstream(bundle / "model.mil", std::ios::trunc) << "this is not a program";
}

void writeVocabularyFile(const fs::path& path, int64_t count) {
  nlohmann::json pieces = nlohmann::json::array();
  for (int64_t i = 0; i < count; ++i) pieces.push_back("\u2581t" + std::to_string(i));
  fs::create_directories(path.parent_path());
  std::ofstream(path) << pieces.dump();
}

void writeVocabularyFile(const fs::path& path, const ParakeetVocabulary& vocabulary) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [id, piece] : vocabulary) object[std::to_string(id)] = piece;
  fs::create_directories(path.parent_path());
  std::ofstream(path) << object.dump();
}

void writeTinyModelSet(const fs::path& folder, AsrModelVersion version, ParakeetEncoderPrecision precision,
                       const TinyModelSetOptions& options) {
  fs::create_directories(folder);
  std::vector<std::string> names{version.preprocessorFile(), version.decoderFile(), version.jointFile()};
  if (options.allPrecisions && version == AsrModelVersion::v3) {
    for (auto p : ParakeetEncoderPrecision::allCases()) names.push_back(*version.encoderFile(p));
  } else if (auto encoder = version.encoderFile(precision)) {
    names.push_back(*encoder);
  }
  if (options.ctcHead) names.push_back("CtcHead.mlmodelc");
  for (const auto& name : names) writeTinyModel(folder / name);
  if (options.vocabulary) {
    writeVocabularyFile(folder / version.vocabularyFile(),
                        options.vocabularySize > 0 ? options.vocabularySize : version.blankId() + 1);
  }
}

}  // namespace sonveil::testing
