#include "platform/coreml/model_package.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/stubs/logging.h>
#include <nlohmann/json.hpp>

#include "platform/coreml/compiled_model_files.h"
#include "platform/coreml/mil_from_proto.h"
#include "platform/coreml/mil_writer.h"
#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/proto/mil_spec.pb.h"
#include "platform/coreml/proto/model_spec.pb.h"

namespace coreml::rt {
namespace {

namespace fs = std::filesystem;

// Far above any real manifest or model spec; protobuf itself stops at 2 GB.
constexpr uintmax_t kMaxManifestBytes = 1 << 20;
constexpr uintmax_t kMaxSpecBytes = uintmax_t{2000} << 20;
// Messages inside messages. The deepest program the nesting limits allow needs about 100 levels
// (control flow 2 per level, types 2, list values 3); protobuf's parser, which recurses once per
// level, gets a little more so that only the scan below refuses depth.
constexpr size_t kMaxMessageDepth = 256;
constexpr int kParserRecursionLimit = static_cast<int>(kMaxMessageDepth) + 16;

// Walks the wire form of the model spec without recursion and names nesting past the limits
// before the parser meets it: control flow gets the message model.mil gets, whatever the
// depth. Anything malformed ends the walk quietly; the parser reports the damage.
std::optional<std::string> nestingProblem(const std::string& bytes) {
  using google::protobuf::Descriptor;
  using google::protobuf::FieldDescriptor;
  struct Frame {
    const Descriptor* type;
    size_t end;
  };
  const Descriptor* const blockType = spec::mil::Block::descriptor();
  const Descriptor* const valueType = spec::mil::ValueType::descriptor();
  std::vector<Frame> stack{{spec::Model::descriptor(), bytes.size()}};
  int blocks = 0;  // the function body's block and the control-flow blocks inside it
  int types = 0;   // value types inside value types
  size_t pos = 0;
  auto varint = [&](uint64_t& value) {
    value = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (pos >= stack.back().end) return false;
      const auto byte = static_cast<unsigned char>(bytes[pos++]);
      value |= uint64_t{byte & 0x7fu} << shift;
      if (!(byte & 0x80)) return true;
    }
    return false;
  };
  while (true) {
    while (pos == stack.back().end) {
      if (stack.back().type == blockType) --blocks;
      if (stack.back().type == valueType) --types;
      stack.pop_back();
      if (stack.empty()) return std::nullopt;
    }
    const size_t end = stack.back().end;
    uint64_t tag = 0, value = 0;
    if (!varint(tag)) return std::nullopt;
    switch (tag & 7) {
      case 0:
        if (!varint(value)) return std::nullopt;
        break;
      case 1:
      case 5: {
        const size_t width = (tag & 7) == 1 ? 8 : 4;
        if (end - pos < width) return std::nullopt;
        pos += width;
        break;
      }
      case 2: {
        if (!varint(value) || value > end - pos) return std::nullopt;
        const uint64_t number = tag >> 3;
        const FieldDescriptor* field =
            number <= static_cast<uint64_t>(FieldDescriptor::kMaxNumber)
                ? stack.back().type->FindFieldByNumber(static_cast<int>(number))
                : nullptr;
        if (!field || field->type() != FieldDescriptor::TYPE_MESSAGE) {
          pos += value;
          break;
        }
        if (field->message_type() == blockType && ++blocks > mil::kMaxBlockNesting + 1)
          return mil::blockNestingError();
        if (field->message_type() == valueType) ++types;
        stack.push_back({field->message_type(), pos + static_cast<size_t>(value)});
        // Types nested a little too deep are the converter's to refuse (it drops a program
        // attribute instead); this deep, they get its message here.
        if (stack.size() > kMaxMessageDepth)
          return types > mil::kMaxTypeNesting ? mil::typeNestingError()
                                              : "messages nested deeper than " + std::to_string(kMaxMessageDepth) + " levels";
        break;
      }
      default:
        return std::nullopt;  // groups and invalid wire types
    }
  }
}

std::string readFile(const fs::path& file, uintmax_t limit, const std::string& what) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(file, ec);
  if (ec || !fs::is_regular_file(st)) invalidPackage(what + " is missing or not a regular file");
  const uintmax_t size = fs::file_size(file, ec);
  if (ec || size > limit) invalidPackage(what + " is too large");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw MLModelError(MLModelError::Code::io, "Cannot read " + file.string());
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A manifest path: relative, forward slashes, no "." or ".." parts.
fs::path insideData(const fs::path& package, const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find('\\') != std::string::npos || path.find('\0') != std::string::npos)
    invalidPackage("manifest path '" + path + "' leaves the package");
  fs::path rel(path);
  for (const auto& part : rel)
    if (part == ".." || part == "." || part.empty()) invalidPackage("manifest path '" + path + "' leaves the package");
  return package / "Data" / rel;
}

bool versionAtMost100(const std::string& v) {
  int parts[3] = {0, 0, 0}, n = 0;
  size_t at = 0;
  while (n < 3) {
    size_t end = at;
    while (end < v.size() && std::isdigit(static_cast<unsigned char>(v[end]))) ++end;
    if (end == at || end - at > 6) return false;
    parts[n++] = std::stoi(v.substr(at, end - at));
    if (end == v.size()) break;
    if (v[end] != '.') return false;
    at = end + 1;
  }
  if (n != 3 || at > v.size()) return false;
  return parts[0] == 0 || (parts[0] == 1 && parts[1] == 0 && parts[2] == 0);
}

fs::path rootModelPath(const fs::path& package) {
  nlohmann::json manifest;
  try {
    manifest = nlohmann::json::parse(readFile(package / "Manifest.json", kMaxManifestBytes, "Manifest.json"));
  } catch (const nlohmann::json::exception& e) {
    invalidPackage(std::string("Manifest.json is damaged: ") + e.what());
  }
  if (!manifest.is_object()) invalidPackage("Manifest.json is not an object");
  auto version = manifest.find("fileFormatVersion");
  if (version == manifest.end() || !version->is_string() || !versionAtMost100(version->get<std::string>()))
    throw MLModelError(MLModelError::Code::unsupported, "Unsupported model package format version in " + package.string());
  auto root = manifest.find("rootModelIdentifier");
  if (root == manifest.end() || !root->is_string()) invalidPackage("Manifest.json names no root model");
  auto items = manifest.find("itemInfoEntries");
  if (items == manifest.end() || !items->is_object()) invalidPackage("Manifest.json lists no items");
  auto entry = items->find(root->get<std::string>());
  if (entry == items->end() || !entry->is_object()) invalidPackage("the root model is not among the manifest's items");
  for (const char* key : {"path", "name", "author", "description"})
    if (!entry->contains(key) || !(*entry)[key].is_string()) invalidPackage(std::string("the root model's manifest entry lacks '") + key + "'");
  return insideData(package, (*entry)["path"].get<std::string>());
}

std::string modelTypeName(const spec::Model& model) {
  const auto* oneof = spec::Model::descriptor()->FindOneofByName("Type");
  const auto* field = spec::Model::GetReflection()->GetOneofFieldDescriptor(model, oneof);
  return field ? field->name() : std::string();
}

std::set<std::string> namesOf(const google::protobuf::RepeatedPtrField<spec::FeatureDescription>& features) {
  std::set<std::string> out;
  for (const auto& f : features) out.insert(f.name());
  return out;
}

const mil::Function* findFunction(const mil::Program& p, const std::string& name) {
  for (const auto& f : p.functions)
    if (f.name == name) return &f;
  return nullptr;
}

int specArrayType(mil::ScalarType t) {
  switch (t) {
    case mil::ScalarType::Fp16: return spec::ArrayFeatureType::FLOAT16;
    case mil::ScalarType::Fp64: return spec::ArrayFeatureType::DOUBLE;
    case mil::ScalarType::Int32: return spec::ArrayFeatureType::INT32;
    case mil::ScalarType::Int8: return spec::ArrayFeatureType::INT8;
    default: return spec::ArrayFeatureType::FLOAT32;
  }
}

// The description must name exactly the function's inputs, states and outputs; outputs
// whose type it leaves out get the program's.
void matchDescription(const mil::Function& f, google::protobuf::RepeatedPtrField<spec::FeatureDescription>* inputs,
                      google::protobuf::RepeatedPtrField<spec::FeatureDescription>* outputs,
                      const google::protobuf::RepeatedPtrField<spec::FeatureDescription>& states) {
  std::set<std::string> in, st;
  for (const auto& [type, name] : f.params) (type.kind == mil::Type::Kind::State ? st : in).insert(name);
  const std::set<std::string> out(f.body.outputs.begin(), f.body.outputs.end());
  if (namesOf(*inputs) != in || namesOf(states) != st || namesOf(*outputs) != out)
    invalidPackage("the model description does not match the inputs and outputs of function '" + f.name + "'");
  std::map<std::string, mil::Type> declared;
  for (const auto& s : f.body.statements)
    for (const auto& [t, n] : s.outputs) declared[n] = t;
  for (const auto& p : f.params) declared[p.second] = p.first;
  for (auto& o : *outputs) {
    if (o.type().Type_case() != spec::FeatureType::TYPE_NOT_SET) continue;
    const mil::Type& t = declared[o.name()];
    auto* a = o.mutable_type()->mutable_multiarraytype();
    a->set_datatype(static_cast<spec::ArrayFeatureType::ArrayDataType>(specArrayType(t.dtype)));
    bool known = true;
    for (int64_t d : t.dims) known &= d >= 0;
    if (known)
      for (int64_t d : t.dims) a->add_shape(d);
  }
}

void countOps(const std::vector<mil::Statement>& statements, const std::string& prefix, std::map<std::string, int>& out) {
  for (const auto& st : statements) {
    ++out[prefix + st.op];
    for (const auto& b : st.blocks) countOps(b->statements, prefix, out);
  }
}

void writeFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw MLModelError(MLModelError::Code::io, "Cannot write " + file.string());
}

}  // namespace

bool looksLikePackage(const fs::path& folder) {
  std::error_code ec;
  fs::path name = folder.filename().empty() ? folder.parent_path().filename() : folder.filename();
  return name.extension() == ".mlpackage" || fs::is_directory(folder / "Data", ec);
}

void compilePackage(const fs::path& package, const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(package, ec)) throw MLModelError(MLModelError::Code::io, "Model package not found: " + package.string());
  const fs::path rootModel = rootModelPath(package);
  // Linked folders must not lead out of the package either.
  const fs::path realPackage = fs::canonical(package, ec);
  const fs::path realModel = fs::weakly_canonical(rootModel, ec);
  if (ec || std::mismatch(realPackage.begin(), realPackage.end(), realModel.begin(), realModel.end()).first != realPackage.end())
    invalidPackage("the root model lies outside the package");
  const std::string bytes = readFile(rootModel, kMaxSpecBytes, "the model spec");
  if (auto problem = nestingProblem(bytes)) invalidPackage(*problem);
  spec::Model model;
  {
    google::protobuf::LogSilencer quiet;  // a damaged file is our error to report, not a log line
    google::protobuf::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                 static_cast<int>(bytes.size()));
    input.SetRecursionLimit(kParserRecursionLimit);
    if (!model.ParseFromCodedStream(&input) || !input.ConsumedEntireMessage())
      invalidPackage("the model spec cannot be read (truncated or damaged)");
  }
  const std::string type = modelTypeName(model);
  if (type.empty()) invalidPackage("the model spec holds no model");
  if (type != "mlProgram")
    throw MLModelError(MLModelError::Code::unsupported,
                       "Only ML Program packages can be compiled; " + package.filename().string() + " holds a '" + type +
                           "' model (neural-network models are not supported)");
  const int specVersion = model.specificationversion();
  if (specVersion < 6 || specVersion > 10)
    throw MLModelError(MLModelError::Code::unsupported,
                       "Unsupported model format version " + std::to_string(specVersion) + " for an ML Program");

  // "@model_path" is the folder of the root model; its weights/ sub-folder holds the blobs.
  std::set<std::string> blobFiles;
  mil::Program program = programFromSpec(model.mlprogram(), specVersion, rootModel.parent_path(), &blobFiles);
  for (const auto& f : program.functions) {
    try {
      mil::checkControlFlowTypes(f);
    } catch (const MLModelError& e) {
      invalidPackage(e.description());
    }
  }

  spec::ModelDescription description = model.description();
  if (description.functions_size() > 0) {
    for (auto& fd : *description.mutable_functions()) {
      const mil::Function* f = findFunction(program, fd.name());
      if (!f) invalidPackage("the description names a function '" + fd.name() + "' the program lacks");
      matchDescription(*f, fd.mutable_input(), fd.mutable_output(), fd.state());
    }
    if (!description.defaultfunctionname().empty() && !findFunction(program, description.defaultfunctionname()))
      invalidPackage("the default function '" + description.defaultfunctionname() + "' is not in the program");
  } else {
    const mil::Function* f = program.functions.size() == 1 ? &program.functions[0] : findFunction(program, "main");
    if (!f) invalidPackage("the program has several functions but the description describes none of them");
    matchDescription(*f, description.mutable_input(), description.mutable_output(), description.state());
  }

  const std::string text = mil::printProgram(program);
  mil::parseProgram(text);  // what is written must read back

  std::map<std::string, int> histogram;
  for (const auto& f : program.functions) {
    std::string tag = f.opset;
    tag[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[0])));
    countOps(f.body.statements, tag + ".", histogram);
  }

  fs::create_directories(folder / "weights", ec);
  if (ec) throw MLModelError(MLModelError::Code::io, "Cannot create " + folder.string() + ": " + ec.message());
  writeFile(folder / "model.mil", text);
  for (const auto& file : blobFiles) {
    const fs::path src = rootModel.parent_path() / "weights" / file;
    if (!fs::is_regular_file(fs::symlink_status(src, ec))) invalidPackage("weight file " + file + " is not a regular file");
    fs::copy_file(src, folder / "weights" / file, fs::copy_options::overwrite_existing, ec);
    if (ec) throw MLModelError(MLModelError::Code::io, "Cannot copy weight file " + file + ": " + ec.message());
  }
  writeFile(folder / "metadata.json", metadataJsonText(description, specVersion, histogram));
  writeFile(folder / "coremldata.bin", coremlDataBytes(description));
  fs::create_directories(folder / "analytics", ec);
  writeFile(folder / "analytics" / "coremldata.bin", analyticsDataBytes());
}

}  // namespace coreml::rt
