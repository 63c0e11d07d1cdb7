#include "sonveil/tts/neutts/neutts_prompt.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "sonveil/runtime/json_integer.h"
#include "sonveil/tts/frontend/file_contents.h"
#include "sonveil/text/unicode_text.h"
#include "sonveil/tts/neutts/neutts_constants.h"

namespace sonveil {
namespace {

template <size_t N>
std::string joined(const std::array<std::string_view, N>& items) {
  std::string out;
  for (auto item : items) {
    if (!out.empty()) out += ", ";
    out += item;
  }
  return out;
}

}  // namespace

NeuTtsPrompt::PromptError NeuTtsPrompt::PromptError::unknownSpeaker(const std::string& name) {
  return PromptError(Case::unknownSpeaker, Kind::invalidInput,
                     "Unknown speaker '" + name + "'. Available: " + joined(NeuTtsConstants::speakers),
                     platform::caseForm("unknownSpeaker", name), name);
}

NeuTtsPrompt::PromptError NeuTtsPrompt::PromptError::unknownEmotion(const std::string& name) {
  return PromptError(Case::unknownEmotion, Kind::invalidInput,
                     "Unknown emotion '" + name + "'. Available: " + joined(NeuTtsConstants::emotions),
                     platform::caseForm("unknownEmotion", name), name);
}

NeuTtsPrompt::PromptError NeuTtsPrompt::PromptError::missingSpecialToken(const std::string& token) {
  return PromptError(Case::missingSpecialToken, Kind::modelLoadFailed,
                     "Special token " + token + " missing from tokenizer vocabulary",
                     platform::caseForm("missingSpecialToken", token), token);
}

NeuTtsPrompt::PromptError NeuTtsPrompt::PromptError::promptTooLong(int64_t count, int64_t limit) {
  return PromptError(Case::promptTooLong, Kind::invalidInput,
                     "Prompt is " + std::to_string(count) + " tokens; prefill window is " + std::to_string(limit) +
                         ". Use shorter text.",
                     "promptTooLong(" + std::to_string(count) + ", limit: " + std::to_string(limit) + ")");
}

NeuTtsPrompt::SpeakerReference NeuTtsPrompt::SpeakerReference::read(const std::filesystem::path& file) {
  const nlohmann::json j = nlohmann::json::parse(readFileContents(file));
  const nlohmann::json& codes = j.at("codes");
  SpeakerReference reference{{}, j.at("text").get<std::string>()};
  // Anything but an array of numbers is the decoder's own type error.
  if (!codes.is_array()) (void)codes.get<std::vector<int64_t>>();
  reference.codes.reserve(codes.size());
  const std::string name = file.filename().string();
  for (const nlohmann::json& value : codes) {
    if (!value.is_number()) (void)value.get<int64_t>();
    // Checked as a number before any conversion: 1e300 has no integer value. Such a code
    // would become a token outside the speech range.
    const std::optional<int64_t> code = exactJsonInteger(value);
    if (!code || *code < 0 || *code >= NeuTtsConstants::codebookSize) {
      throw platform::Error(name + ": code " + value.dump() + " outside 0...65535", platform::caseForm("dataCorrupted", name));
    }
    reference.codes.push_back(*code);
  }
  return reference;
}

int64_t NeuTtsPrompt::special(const NeuTtsBpeTokenizer& tokenizer, const std::string& name) {
  if (auto it = tokenizer.addedTokens().find(name); it != tokenizer.addedTokens().end()) return it->second;
  if (auto it = tokenizer.vocab().find(name); it != tokenizer.vocab().end()) return it->second;
  throw PromptError::missingSpecialToken(name);
}

std::string NeuTtsPrompt::normalize(std::string_view text) {
  std::string s(text);
  s = unicode::replacingAll(std::move(s), "\u2018", "'");
  s = unicode::replacingAll(std::move(s), "\u2019", "'");
  s = unicode::replacingAll(std::move(s), "\u201C", "\"");
  s = unicode::replacingAll(std::move(s), "\u201D", "\"");
  return unicode::nfkc(s);
}

std::vector<int64_t> NeuTtsPrompt::buildIds(const NeuTtsBpeTokenizer& tokenizer, std::string_view text,
                                            const SpeakerReference& reference, std::string_view emotion) {
  const auto& emotions = NeuTtsConstants::emotions;
  if (std::find(emotions.begin(), emotions.end(), emotion) == emotions.end()) {
    throw PromptError::unknownEmotion(std::string(emotion));
  }
  const std::string R = normalize(reference.text);
  const std::string T = normalize(text);
  std::vector<int64_t> body;
  if (emotion == "neutral") {
    body = tokenizer.encode(R + " " + T);
  } else {
    const int64_t tag = special(tokenizer, "<|" + unicode::uppercased(emotion) + "|>");
    body = tokenizer.encode(R);
    body.push_back(tag);
    const auto rest = tokenizer.encode(T);
    body.insert(body.end(), rest.begin(), rest.end());
  }
  const int64_t speech0 = special(tokenizer, "<|speech_0|>");
  const int64_t start = special(tokenizer, "<|TEXT_PROMPT_START|>");
  const int64_t end = special(tokenizer, "<|TEXT_PROMPT_END|>");
  const int64_t generation = special(tokenizer, "<|SPEECH_GENERATION_START|>");

  std::vector<int64_t> prompt{start};
  prompt.insert(prompt.end(), body.begin(), body.end());
  prompt.push_back(end);
  prompt.push_back(generation);
  for (int64_t c : reference.codes) prompt.push_back(speech0 + c);
  const auto count = static_cast<int64_t>(prompt.size());
  if (count > NeuTtsConstants::prefillLength) throw PromptError::promptTooLong(count, NeuTtsConstants::prefillLength);
  return prompt;
}

std::vector<int64_t> NeuTtsPrompt::extractCodes(const NeuTtsBpeTokenizer& tokenizer, const std::vector<int64_t>& ids) {
  const int64_t speech0 = special(tokenizer, "<|speech_0|>");
  std::vector<int64_t> codes;
  for (int64_t id : ids) {
    const int64_t c = id - speech0;
    if (c >= 0 && c < NeuTtsConstants::codebookSize) codes.push_back(c);
  }
  return codes;
}

}  // namespace sonveil
