#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk::testing {

// A tiny whisper model in whisper.cpp's own binary format whose output is known in advance:
// every layer is zero, so the decoder's last state is the normalised sum of the input token's
// embedding and a large one-hot positional embedding, and the token whose embedding points the
// same way as position p's one-hot wins greedy decoding at p. Without a prompt, the decoding
// prompt (sot, language, transcribe, no-timestamps) ends at position 3; a prompt of m tokens
// moves that end m + 1 positions further.
//
// Token emitted at each position:  3 " hello"   4 " wörld"   5 kQuoteToken   6 "\xE2\x82"
//                                  7 "\xAC"     8 end of text
// Language detection (position 0) favours "de"; every other language scores exactly the same.
inline constexpr const char* kQuoteToken = " say \"hi\"\t\\\x01\n";

// Text of a request without a prompt: the euro sign arrives split over two tokens.
inline constexpr const char* kFullText = " hello w\xC3\xB6rld say \"hi\"\t\\\x01\n\xE2\x82\xAC";
// With the one-token prompt " hello": decoding starts at position 5.
inline constexpr const char* kAfterOneTokenPrompt = " say \"hi\"\t\\\x01\n\xE2\x82\xAC";
// With the three-token prompt " hello hello hello": only the lone continuation byte is left.
inline constexpr const char* kAfterThreeTokenPrompt = "\xAC";

// The model's size. Every shape gives the same text; a larger one costs what a published model
// of that size costs to run (the zeros are multiplied like any weights).
struct TinyModelShape {
  int32_t audioCtx = 64;  // a short encoder window keeps each request cheap
  int32_t state = 64;     // at least 48: the positions' spikes need that many dimensions
  int32_t heads = 1;
  int32_t layers = 1;
  // Tokens after the six above (ids from 6), which decoding never emits: for prompts.
  std::vector<std::string> extraTokens = {};
};

// Writes the model file; throws std::runtime_error when the file cannot be written.
void writeTinyWhisperModel(const std::string& path, const TinyModelShape& shape = {});

}  // namespace pelk::testing
