#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sonveil {

// The English words a synthesizer reads for the content of a say-as element: numbers,
// ordinals, years, dates, clock times and durations, telephone numbers, digits, fractions and
// letter-by-letter reading. Tens and units come back hyphenated ("twenty-one"), as the CLDR
// English spell-out writes them. Never fails: unreadable content comes back as text.
struct SayAsInterpreter {
  static std::string interpret(std::string_view content, std::string_view interpretAs,
                               const std::optional<std::string>& format = std::nullopt);

  // The shared spell-out of a signed 64-bit integer ("minus forty-two"); from 10^18 on the
  // formatter writes grouped digits.
  static std::string spellOut(std::int64_t value);
};

}  // namespace sonveil
