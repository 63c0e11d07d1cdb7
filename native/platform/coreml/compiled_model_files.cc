#include "platform/coreml/compiled_model_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>

#include <google/protobuf/stubs/logging.h>
#include <nlohmann/json.hpp>

#include "platform/base/process_failure.h"
#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/proto/model_spec.pb.h"

namespace coreml::rt {
namespace {

using spec::ArrayFeatureType;
using spec::FeatureDescription;
using spec::FeatureType;

std::string arrayTypeName(int t) {
  switch (t) {
    case ArrayFeatureType::FLOAT16: return "Float16";
    case ArrayFeatureType::FLOAT32: return "Float32";
    case ArrayFeatureType::DOUBLE: return "Double";
    case ArrayFeatureType::INT32: return "Int32";
    case ArrayFeatureType::INT8: return "Int8";
    default: return "Float32";
  }
}

template <typename Dims>
std::string dimsJson(const Dims& dims) {
  std::string out = "[";
  bool first = true;
  for (int64_t d : dims) {
    out += (first ? "" : ", ") + std::to_string(d);
    first = false;
  }
  return out + "]";
}

template <typename Dims>
std::string dimsPretty(const Dims& dims) {
  std::string out;
  bool first = true;
  for (int64_t d : dims) {
    if (!first) out += " × ";
    out += std::to_string(d);
    first = false;
  }
  return out;
}

// The default shape: the given one, else the first enumerated shape, else the lower bounds.
std::vector<int64_t> defaultShape(const ArrayFeatureType& a) {
  if (a.shape_size() > 0) return {a.shape().begin(), a.shape().end()};
  if (a.has_enumeratedshapes() && a.enumeratedshapes().shapes_size() > 0) {
    const auto& s = a.enumeratedshapes().shapes(0).shape();
    return {s.begin(), s.end()};
  }
  std::vector<int64_t> out;
  if (a.has_shaperange())
    for (const auto& r : a.shaperange().sizeranges()) out.push_back(static_cast<int64_t>(r.lowerbound()));
  return out;
}

nlohmann::json featureJson(const FeatureDescription& f) {
  nlohmann::json e;
  e["name"] = f.name();
  e["shortDescription"] = f.shortdescription();
  const FeatureType& t = f.type();
  const bool optional = t.isoptional();
  e["isOptional"] = optional ? "1" : "0";
  std::string formatted;
  if (t.has_multiarraytype() || t.has_statetype()) {
    const bool state = t.has_statetype();
    const ArrayFeatureType& a = state ? t.statetype().arraytype() : t.multiarraytype();
    const std::string word = state ? "State" : "MultiArray";
    const std::string dtype = arrayTypeName(a.datatype());
    const std::vector<int64_t> shape = defaultShape(a);
    e["type"] = word;
    e["dataType"] = dtype;
    e["shape"] = dimsJson(shape);
    formatted = word + " (" + dtype + (shape.empty() ? std::string() : " " + dimsPretty(shape)) + ")";
    if (!state) {
      const bool flexible = a.has_enumeratedshapes() || a.has_shaperange();
      e["hasShapeFlexibility"] = flexible ? "1" : "0";
      if (a.has_enumeratedshapes()) {
        std::string list = "[", pretty;
        for (int k = 0; k < a.enumeratedshapes().shapes_size(); ++k) {
          const auto& s = a.enumeratedshapes().shapes(k).shape();
          list += (k ? ", " : "") + dimsJson(s);
          pretty += (k ? " | " : "") + dimsPretty(s);
        }
        e["enumeratedShapes"] = list + "]";
        e["shapeFlexibility"] = pretty;
      } else if (a.has_shaperange()) {
        std::string list = "[", pretty;
        for (int k = 0; k < a.shaperange().sizeranges_size(); ++k) {
          const auto& r = a.shaperange().sizeranges(k);
          const int64_t lo = static_cast<int64_t>(r.lowerbound()), hi = r.upperbound();
          list += (k ? ", " : "") + dimsJson(std::vector<int64_t>{lo, hi < 0 ? -1 : hi});
          if (k) pretty += " × ";
          pretty += hi < 0 ? std::to_string(lo) + "..." : lo == hi ? std::to_string(lo) : std::to_string(lo) + "..." + std::to_string(hi);
        }
        e["shapeRange"] = list + "]";
        e["shapeFlexibility"] = pretty;
      }
    }
  } else if (t.has_int64type()) {
    e["type"] = "Int64";
    formatted = "Int64";
  } else if (t.has_doubletype()) {
    e["type"] = "Double";
    formatted = "Double";
  } else if (t.has_stringtype()) {
    e["type"] = "String";
    formatted = "String";
  } else if (t.has_dictionarytype()) {
    e["type"] = "Dictionary";
    formatted = t.dictionarytype().has_int64keytype() ? "Dictionary (Int64 → Double)" : "Dictionary (String → Double)";
  } else if (t.has_imagetype()) {
    e["type"] = "Image";
    e["width"] = std::to_string(t.imagetype().width());
    e["height"] = std::to_string(t.imagetype().height());
    formatted = "Image";
  } else if (t.has_sequencetype()) {
    e["type"] = "Sequence";
    formatted = "Sequence";
  } else {
    e["type"] = "MultiArray";
    formatted = "MultiArray";
  }
  e["formattedType"] = formatted + (optional ? "?" : "");
  return e;
}

template <typename List>
nlohmann::json schema(const List& features) {
  nlohmann::json arr = nlohmann::json::array();
  for (const auto& f : features) arr.push_back(featureJson(f));
  return arr;
}

nlohmann::json availability(int spec) {
  static const char* const macos[] = {"12.0", "13.0", "14.0", "15.0", "26.0"};
  static const char* const ios[] = {"15.0", "16.0", "17.0", "18.0", "26.0"};
  const int k = std::clamp(spec, 6, 10) - 6;
  return {{"macOS", macos[k]}, {"iOS", ios[k]}};
}

constexpr size_t kHeaderSize = 0x53, kTrailerSize = 16, kLengthAt = 0x4B;

template <typename T>
void put(std::string& out, size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof v);
}

uint64_t u64At(const std::string& b, size_t at) {
  uint64_t v;
  std::memcpy(&v, b.data() + at, 8);
  return v;
}

}  // namespace

std::string metadataJsonText(const spec::ModelDescription& d, int specificationVersion,
                             const std::map<std::string, int>& opHistogram) {
  nlohmann::json m;
  m["metadataOutputVersion"] = "3.0";
  m["specificationVersion"] = specificationVersion;
  m["modelType"] = {{"name", "MLModelType_mlProgram"}};
  m["isUpdatable"] = "0";
  m["modelParameters"] = nlohmann::json::array();
  m["availability"] = availability(specificationVersion);
  m["method"] = "predict";
  m["mlProgramOperationTypeHistogram"] = opHistogram;
  nlohmann::json user = nlohmann::json::object();
  for (const auto& [k, v] : d.metadata().userdefined()) user[k] = v;
  m["userDefinedMetadata"] = user;
  if (!d.metadata().shortdescription().empty()) m["shortDescription"] = d.metadata().shortdescription();
  if (!d.metadata().author().empty()) m["author"] = d.metadata().author();
  if (!d.metadata().license().empty()) m["license"] = d.metadata().license();
  if (!d.metadata().versionstring().empty()) m["version"] = d.metadata().versionstring();
  if (d.functions_size() == 0) {
    m["inputSchema"] = schema(d.input());
    m["outputSchema"] = schema(d.output());
    m["stateSchema"] = schema(d.state());
  } else {
    const std::string def = d.defaultfunctionname().empty() ? d.functions(0).name() : d.defaultfunctionname();
    nlohmann::json fs = nlohmann::json::array();
    for (const auto& f : d.functions()) {
      nlohmann::json fj = {{"name", f.name()}, {"inputSchema", schema(f.input())}, {"outputSchema", schema(f.output())},
                           {"stateSchema", schema(f.state())}};
      if (f.name() == def) {
        m["inputSchema"] = fj["inputSchema"];
        m["outputSchema"] = fj["outputSchema"];
        m["stateSchema"] = fj["stateSchema"];
      }
      fs.push_back(fj);
    }
    m["functions"] = fs;
    m["defaultFunctionName"] = def;
  }
  return nlohmann::json::array({m}).dump(2);
}

std::string coremlDataBytes(const spec::ModelDescription& description) {
  const std::string body = description.SerializeAsString();
  std::string out(kHeaderSize, '\0');
  put<uint32_t>(out, 0, 0x1F6);
  put<uint32_t>(out, 4, 5);
  put<uint64_t>(out, 0x1C, 7);
  std::memcpy(out.data() + 0x24, "generic", 7);
  put<uint64_t>(out, 0x2B, 7);
  put<uint64_t>(out, kLengthAt, body.size());
  out += body;
  std::string trailer(kTrailerSize, '\0');
  put<uint32_t>(trailer, 0, 0x1F6);
  return out + trailer;
}

std::string analyticsDataBytes() { return coremlDataBytes(spec::ModelDescription()); }

void readCoremlData(const std::filesystem::path& file, spec::ModelDescription* description) {
  std::ifstream in(file, std::ios::binary);
  if (!in) platform::throwIfProcessShortage(errno, "Cannot read " + file.string());
  if (!in) throw MLModelError(MLModelError::Code::invalidModel, "Cannot read " + file.string());
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header is undocumented: take the known place of the length first, else any u64 that
  // names exactly the bytes between it and the trailer.
  auto tryAt = [&](size_t at) {
    if (at + 8 > b.size()) return false;
    const uint64_t len = u64At(b, at);
    if (len > INT_MAX || b.size() - at - 8 < len || b.size() - at - 8 - len != kTrailerSize) return false;
    google::protobuf::LogSilencer quiet;
    return description->ParseFromArray(b.data() + at + 8, static_cast<int>(len));
  };
  if (tryAt(kLengthAt)) return;
  for (size_t at = 0; at + 8 + kTrailerSize <= b.size(); ++at)
    if (tryAt(at)) return;
  throw MLModelError(MLModelError::Code::invalidModel, "coremldata.bin is damaged: no model description found");
}

}  // namespace coreml::rt
