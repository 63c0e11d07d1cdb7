#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// Strict readers of decoded JSON records: a missing member throws nlohmann's out_of_range, a
// value of another type (a fraction where an integer is due, a string where a number is due)
// its type_error. Optional members may be absent or null.
namespace sonveil::devezi_rir_json {

using Json = nlohmann::json;

// Parses the text; syntax errors throw nlohmann's parse_error.
Json parse(std::string_view text);

void requireObject(const Json& value);
void requireArray(const Json& value);
const Json& member(const Json& object, const std::string& key);
std::string string(const Json& object, const std::string& key);
std::int64_t integer(const Json& object, const std::string& key);
float number(const Json& value);  // any JSON number, as single precision
std::vector<float> numbers(const Json& array);
std::vector<std::string> strings(const Json& array);
std::optional<std::string> optionalString(const Json& object, const std::string& key);
std::optional<std::int64_t> optionalInteger(const Json& object, const std::string& key);
const Json* optionalMember(const Json& object, const std::string& key);

}  // namespace sonveil::devezi_rir_json
