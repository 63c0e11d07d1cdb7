#include "sonveil/diarization/online/speaker.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "sonveil/runtime/json_integer.h"

namespace sonveil {

using nlohmann::json;
using nlohmann::ordered_json;

float embeddingSumOfSquares(std::span<const float> values) {
  float sum = 0;
  for (float v : values) sum += v * v;
  return sum;
}

float embeddingDot(std::span<const float> a, std::span<const float> b) {
  float sum = 0;
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

std::vector<float> guardedL2Normalized(std::span<const float> values) {
  std::vector<float> out(values.begin(), values.end());
  if (out.empty()) return out;
  const float norm = std::sqrt(embeddingSumOfSquares(values));
  const float scale = norm <= 1e-12f ? 1e12f : 1.0f / norm;
  for (float& v : out) v *= scale;
  return out;
}

std::optional<std::vector<float>> normalizedMeanEmbedding(std::span<const std::span<const float>> embeddings) {
  if (embeddings.empty() || embeddings.front().empty()) return std::nullopt;
  const std::size_t length = embeddings.front().size();
  std::vector<float> sum(length, 0.0f);
  int used = 0;
  for (const auto embedding : embeddings) {
    if (embedding.size() != length) continue;
    for (std::size_t i = 0; i < length; ++i) sum[i] += embedding[i];
    ++used;
  }
  for (float& v : sum) v /= static_cast<float>(used);
  return guardedL2Normalized(sum);
}

std::optional<int64_t> numericSpeakerId(std::string_view id) {
  std::size_t i = 0;
  bool negative = false;
  if (i < id.size() && (id[i] == '+' || id[i] == '-')) negative = id[i++] == '-';
  if (i == id.size()) return std::nullopt;
  // Accumulated as a negative number so that the smallest int64 fits.
  int64_t value = 0;
  for (; i < id.size(); ++i) {
    if (id[i] < '0' || id[i] > '9') return std::nullopt;
    const int digit = id[i] - '0';
    if (value < (std::numeric_limits<int64_t>::min() + digit) / 10) return std::nullopt;
    value = value * 10 - digit;
  }
  if (negative) return value;
  if (value == std::numeric_limits<int64_t>::min()) return std::nullopt;
  return -value;
}

// MARK: - JSON reading, strict about types as a keyed decoder is

namespace {

[[noreturn]] void wrongType(const json& value, const char* expected) {
  throw json::type_error::create(302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

float readFloat(const json& value) {
  if (!value.is_number()) wrongType(value, "number");
  if (const std::optional<float> f = finiteJsonFloat(value)) return *f;
  throw json::out_of_range::create(406, "number " + value.dump() + " does not fit in a float", &value);
}

double readDouble(const json& value) {
  if (!value.is_number()) wrongType(value, "number");
  return value.get<double>();
}

int64_t readInt64(const json& value) {
  if (value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    wrongType(value, "a 64-bit integer");
  }
  if (!value.is_number_integer()) wrongType(value, "integer");
  return value.get<int64_t>();
}

std::vector<float> readFloats(const json& value) {
  if (!value.is_array()) wrongType(value, "array");
  std::vector<float> out;
  out.reserve(value.size());
  for (const json& element : value) out.push_back(readFloat(element));
  return out;
}

const json& member(const json& object, const char* key) {
  if (!object.is_object()) wrongType(object, "object");
  return object.at(key);
}

}  // namespace

// MARK: - RawEmbedding

RawEmbedding::RawEmbedding(Uuid segmentId, std::span<const float> embedding, WallClockTime timestamp)
    : segmentId_(std::move(segmentId)), embedding_(guardedL2Normalized(embedding)), timestamp_(timestamp) {}

RawEmbedding::RawEmbedding(AsStored, Uuid segmentId, std::vector<float> embedding, WallClockTime timestamp)
    : segmentId_(std::move(segmentId)), embedding_(std::move(embedding)), timestamp_(timestamp) {}

ordered_json RawEmbedding::toJson() const {
  ordered_json out = ordered_json::object();
  out["segmentId"] = segmentId_.uuidString();
  out["embedding"] = embedding_;
  out["timestamp"] = timestamp_.secondsSince1970;
  return out;
}

RawEmbedding RawEmbedding::fromJson(const json& object) {
  const json& idText = member(object, "segmentId");
  if (!idText.is_string()) wrongType(idText, "string");
  const auto segmentId = Uuid::fromString(idText.get<std::string>());
  if (!segmentId) wrongType(idText, "a UUID string");
  std::vector<float> embedding = readFloats(member(object, "embedding"));
  const WallClockTime timestamp{readDouble(member(object, "timestamp"))};
  return RawEmbedding(AsStored{}, *segmentId, std::move(embedding), timestamp);
}

// MARK: - Speaker

Speaker::Speaker(std::optional<std::string> id, std::optional<std::string> name, std::span<const float> embedding,
                 float duration, std::optional<WallClockTime> createdAt, std::optional<WallClockTime> updatedAt,
                 bool isPermanent)
    : currentEmbedding(guardedL2Normalized(embedding)), duration(duration), isPermanent(isPermanent) {
  const WallClockTime now = WallClockTime::now();
  id_ = id ? std::move(*id) : Uuid::random().uuidString();
  this->name = name ? std::move(*name) : id_;
  this->createdAt = createdAt.value_or(now);
  this->updatedAt = updatedAt.value_or(now);
}

void Speaker::addRawEmbedding(const RawEmbedding& rawEmbedding) {
  if (!(embeddingSumOfSquares(rawEmbedding.embedding()) > 0.01f)) return;
  if (rawEmbeddings.size() >= maxRawEmbeddings) rawEmbeddings.erase(rawEmbeddings.begin());
  rawEmbeddings.push_back(rawEmbedding);
  recalculateMainEmbedding();
}

std::optional<RawEmbedding> Speaker::removeRawEmbedding(const Uuid& segmentId) {
  const auto it = std::find_if(rawEmbeddings.begin(), rawEmbeddings.end(),
                               [&](const RawEmbedding& raw) { return raw.segmentId() == segmentId; });
  if (it == rawEmbeddings.end()) return std::nullopt;
  RawEmbedding removed = *it;
  rawEmbeddings.erase(it);
  recalculateMainEmbedding();
  return removed;
}

void Speaker::recalculateMainEmbedding() {
  std::vector<std::span<const float>> history;
  history.reserve(rawEmbeddings.size());
  for (const RawEmbedding& raw : rawEmbeddings) history.emplace_back(raw.embedding());
  std::optional<std::vector<float>> mean = normalizedMeanEmbedding(history);
  if (!mean) return;
  currentEmbedding = std::move(*mean);
  updatedAt = WallClockTime::now();
}

void Speaker::updateMainEmbedding(float segmentDuration, std::span<const float> embedding, const Uuid& segmentId,
                                  float alpha) {
  if (!(embeddingSumOfSquares(embedding) > 0.01f)) return;
  const std::vector<float> normalized = guardedL2Normalized(embedding);
  addRawEmbedding(RawEmbedding(segmentId, normalized, WallClockTime::now()));
  if (currentEmbedding.size() == normalized.size()) {
    for (std::size_t i = 0; i < normalized.size(); ++i) {
      currentEmbedding[i] = currentEmbedding[i] * alpha + normalized[i] * (1 - alpha);
    }
    currentEmbedding = guardedL2Normalized(currentEmbedding);
  }
  duration += segmentDuration;
  updatedAt = WallClockTime::now();
  updateCount += 1;
}

void Speaker::mergeWith(const Speaker& other, const std::optional<std::string>& keepName) {
  std::vector<RawEmbedding> combined = rawEmbeddings;
  combined.insert(combined.end(), other.rawEmbeddings.begin(), other.rawEmbeddings.end());
  if (combined.size() > maxRawEmbeddings) {
    std::stable_sort(combined.begin(), combined.end(), [](const RawEmbedding& a, const RawEmbedding& b) {
      return a.timestamp() > b.timestamp();
    });
    combined.erase(combined.begin() + maxRawEmbeddings, combined.end());
  }
  rawEmbeddings = std::move(combined);
  duration += other.duration;
  if (keepName) name = *keepName;
  recalculateMainEmbedding();
  updatedAt = WallClockTime::now();
  updateCount += other.updateCount;
}

SendableSpeaker Speaker::toSendable() const { return SendableSpeaker(*this); }

ordered_json Speaker::toJson() const {
  ordered_json out = ordered_json::object();
  out["id"] = id_;
  out["name"] = name;
  out["currentEmbedding"] = currentEmbedding;
  out["duration"] = duration;
  out["createdAt"] = createdAt.secondsSince1970;
  out["updatedAt"] = updatedAt.secondsSince1970;
  out["updateCount"] = updateCount;
  ordered_json history = ordered_json::array();
  for (const RawEmbedding& raw : rawEmbeddings) history.push_back(raw.toJson());
  out["rawEmbeddings"] = std::move(history);
  out["isPermanent"] = isPermanent;
  return out;
}

Speaker Speaker::fromJson(const json& object) {
  const json& id = member(object, "id");
  const json& name = member(object, "name");
  if (!id.is_string()) wrongType(id, "string");
  if (!name.is_string()) wrongType(name, "string");
  std::vector<float> embedding = readFloats(member(object, "currentEmbedding"));
  const float duration = readFloat(member(object, "duration"));
  const WallClockTime createdAt{readDouble(member(object, "createdAt"))};
  const WallClockTime updatedAt{readDouble(member(object, "updatedAt"))};
  const int64_t updateCount = readInt64(member(object, "updateCount"));
  const json& history = member(object, "rawEmbeddings");
  if (!history.is_array()) wrongType(history, "array");
  std::vector<RawEmbedding> rawEmbeddings;
  for (const json& entry : history) rawEmbeddings.push_back(RawEmbedding::fromJson(entry));
  const json& permanent = member(object, "isPermanent");
  if (!permanent.is_boolean()) wrongType(permanent, "boolean");

  Speaker speaker(id.get<std::string>(), name.get<std::string>(), {}, duration, createdAt, updatedAt,
                  permanent.get<bool>());
  speaker.currentEmbedding = std::move(embedding);  // as found, not normalized
  speaker.updateCount = updateCount;
  speaker.rawEmbeddings = std::move(rawEmbeddings);
  return speaker;
}

// MARK: - SendableSpeaker

namespace {

int64_t sendableId(const std::string& id) {
  if (const auto value = numericSpeakerId(id)) return *value;
  // Sign bit cleared: the absolute value of the smallest int64 would overflow.
  return static_cast<int64_t>(std::hash<std::string>{}(id) & static_cast<uint64_t>(std::numeric_limits<int64_t>::max()));
}

}  // namespace

SendableSpeaker::SendableSpeaker(const Speaker& speaker)
    : id(sendableId(speaker.id())),
      name(speaker.name),
      duration(speaker.duration),
      mainEmbedding(speaker.currentEmbedding),
      createdAt(speaker.createdAt),
      updatedAt(speaker.updatedAt) {}

SendableSpeaker::SendableSpeaker(int64_t id, std::string name, float duration, std::vector<float> mainEmbedding,
                                 WallClockTime createdAt, WallClockTime updatedAt)
    : id(id),
      name(std::move(name)),
      duration(duration),
      mainEmbedding(std::move(mainEmbedding)),
      createdAt(createdAt),
      updatedAt(updatedAt) {}

std::string SendableSpeaker::label() const { return name.empty() ? "Speaker #" + std::to_string(id) : name; }

}  // namespace sonveil
