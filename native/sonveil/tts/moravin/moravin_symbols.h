#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sonveil::MoravinSymbols {

// The 178 scalars whose index is the token id: "_" (pad and blank), punctuation and space,
// A-Z, a-z, then the IPA letters and marks. Built once.
const std::vector<char32_t>& symbols();

// The id of each scalar of the text; scalars outside the table are dropped. The apostrophe
// occurs twice in the table and maps to its later id, 176.
std::vector<int32_t> sequence(std::string_view text);

// 0, id0, 0, id1, ..., 0: a blank before every id and one at the end.
std::vector<int32_t> intersperse(const std::vector<int32_t>& ids);

}  // namespace sonveil::MoravinSymbols
