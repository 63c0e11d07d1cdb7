#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace sonveil {

// Records the rank of each entry of a tokenizer.json "merges" array under "left right". An entry
// is a "left right" string or a ["left", "right"] pair; any other entry is skipped but still
// takes its rank.
template <class JsonArray>
void readMergeRanks(const JsonArray& merges, std::unordered_map<std::string, int64_t>& ranks) {
  int64_t rank = 0;
  for (const auto& m : merges) {
    if (m.is_string()) {
      ranks[m.template get<std::string>()] = rank;
    } else if (m.is_array() && m.size() == 2 && m[0].is_string() && m[1].is_string()) {
      ranks[m[0].template get<std::string>() + " " + m[1].template get<std::string>()] = rank;
    }
    ++rank;
  }
}

}  // namespace sonveil
