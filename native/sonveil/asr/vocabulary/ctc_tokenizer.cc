#include "sonveil/asr/vocabulary/ctc_tokenizer.h"

#include "platform/base/paths.h"
#include "sonveil/asr/common/parakeet_vocabulary.h"
#include "sonveil/hub/repo.h"

namespace sonveil {

CtcTokenizer::Error CtcTokenizer::Error::tokenizerNotFound(const std::filesystem::path& directory) {
  Error error = withText(Case::tokenizerNotFound, Kind::modelNotFound, "tokenizerNotFound",
                         "tokenizer.json not found at ", directory.string());
  error.directory_ = directory;
  return error;
}

CtcTokenizer::Error CtcTokenizer::Error::missingFile(const std::string& name, const std::filesystem::path& directory) {
  Error error = withTexts(Case::missingFile, Kind::modelNotFound, "missingFile",
                          "Missing required file '" + name + "' in " + directory.string(), name, directory.string());
  error.directory_ = directory;
  return error;
}

CtcTokenizer::Error CtcTokenizer::Error::initializationFailed(const std::exception_ptr& underlying) {
  return wrapping(Case::initializationFailed, Kind::modelLoadFailed, "initializationFailed",
                  "Failed to initialize HuggingFace tokenizer: ", underlying);
}

CtcTokenizer::Error CtcTokenizer::Error::applicationSupportNotFound() {
  return bare(Case::applicationSupportNotFound, Kind::modelNotFound, "applicationSupportNotFound",
              "Application Support directory not found");
}

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load(const std::filesystem::path& directory) {
  if (!pathExists(directory / "tokenizer.json")) throw Error::tokenizerNotFound(directory);
  try {
    return std::make_shared<const CtcTokenizer>(BpeTokenizer::load(directory));
  } catch (const std::exception&) {
    throw Error::initializationFailed(std::current_exception());
  }
}

std::shared_ptr<const CtcTokenizer> CtcTokenizer::load() { return load(getCtcModelDirectory()); }

std::filesystem::path CtcTokenizer::getCtcModelDirectory() {
  const std::filesystem::path support = platform::applicationSupportDirectory();
  if (support.empty()) throw Error::applicationSupportNotFound();
  return support / "Sonveil" / "Models" / Repo(Repo::parakeetCtc110m).folderName();
}

std::vector<int64_t> CtcTokenizer::encode(const std::string& text) const {
  return bpeTokenizer_->encode(text, true, true);
}

std::vector<int64_t> CtcTokenizer::encodeWithoutBoundary(const std::string& text) const {
  return bpeTokenizer_->encode(text, true, false);
}

std::vector<std::vector<int64_t>> CtcTokenizer::encodeVariants(const std::string& text) const {
  auto marked = encode(text);
  auto plain = encodeWithoutBoundary(text);
  if (marked == plain) return {std::move(marked)};
  return {std::move(marked), std::move(plain)};
}

}  // namespace sonveil
