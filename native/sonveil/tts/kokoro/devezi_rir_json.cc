#include "sonveil/tts/kokoro/devezi_rir_json.h"

#include <cmath>
#include <limits>

namespace sonveil::devezi_rir_json {

namespace {

[[noreturn]] void mismatch(const Json& value, const std::string& expected) {
  throw Json::type_error::create(302, "type must be " + expected + ", but is " + value.type_name(), &value);
}

}  // namespace

Json parse(std::string_view text) { return Json::parse(text.begin(), text.end()); }

void requireObject(const Json& value) {
  if (!value.is_object()) mismatch(value, "object");
}

void requireArray(const Json& value) {
  if (!value.is_array()) mismatch(value, "array");
}

const Json& member(const Json& object, const std::string& key) {
  requireObject(object);
  return object.at(key);
}

std::string string(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  if (!value.is_string()) mismatch(value, "string");
  return value.get<std::string>();
}

std::int64_t integer(const Json& object, const std::string& key) {
  const Json& value = member(object, key);
  if (value.is_number_unsigned()) {
    if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      mismatch(value, "a 64-bit integer");
    }
    return static_cast<std::int64_t>(value.get<std::uint64_t>());
  }
  if (!value.is_number_integer()) mismatch(value, "integer");
  return value.get<std::int64_t>();
}

float number(const Json& value) {
  if (!value.is_number()) mismatch(value, "number");
  const double d = value.get<double>();
  if (std::abs(d) > std::numeric_limits<float>::max()) {
    throw Json::out_of_range::create(406, "number " + value.dump() + " does not fit in a float", &value);
  }
  return static_cast<float>(d);
}

std::vector<float> numbers(const Json& array) {
  requireArray(array);
  std::vector<float> out;
  out.reserve(array.size());
  for (const Json& value : array) out.push_back(number(value));
  return out;
}

std::vector<std::string> strings(const Json& array) {
  requireArray(array);
  std::vector<std::string> out;
  out.reserve(array.size());
  for (const Json& value : array) {
    if (!value.is_string()) mismatch(value, "string");
    out.push_back(value.get<std::string>());
  }
  return out;
}

const Json* optionalMember(const Json& object, const std::string& key) {
  requireObject(object);
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

std::optional<std::string> optionalString(const Json& object, const std::string& key) {
  if (!optionalMember(object, key)) return std::nullopt;
  return string(object, key);
}

std::optional<std::int64_t> optionalInteger(const Json& object, const std::string& key) {
  if (!optionalMember(object, key)) return std::nullopt;
  return integer(object, key);
}

}  // namespace sonveil::devezi_rir_json
