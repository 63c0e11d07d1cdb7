#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sonveil/tts/luxtts/luxtts_g2p.h"

namespace sonveil::testing {

// The bytes as one raw DEFLATE stream (no zlib header), the lexicon resource's format.
std::string rawDeflate(std::string_view bytes);

// A smallest valid auxiliary file: the four required members, empty.
inline constexpr std::string_view kEmptyAux = R"({"phrases":{},"homographs":{},"flag_set":{},"letters":{}})";

// Writes "luxtts_en_us_lexicon.tsv.zz" (the TSV compressed) and "luxtts_en_us_g2p_aux.json" into
// `folder`, which then serves as a resource folder.
void writeG2pResources(const std::filesystem::path& folder, std::string_view tsv, std::string_view auxJson);

// The value built from those two files in `folder`.
LuxTtsG2p makeG2p(const std::filesystem::path& folder, std::string_view tsv, std::string_view auxJson);

}  // namespace sonveil::testing
