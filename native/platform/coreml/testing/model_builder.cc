#include "platform/coreml/testing/model_builder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace coreml::testing {
namespace {

std::string milType(DataType t) {
  switch (t) {
    case DataType::Float16: return "fp16";
    case DataType::Float32: return "fp32";
    case DataType::Float64: return "fp64";
    case DataType::Int32: return "int32";
  }
  return "fp32";
}

std::string floatText(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%a", v);
  return buf;
}

std::string dimsJson(const Shape& s) {
  std::string out = "[";
  for (size_t k = 0; k < s.size(); ++k) out += (k ? ", " : "") + std::to_string(s[k]);
  return out + "]";
}

std::string dimsPretty(const Shape& s) {
  std::string out;
  for (size_t k = 0; k < s.size(); ++k) out += (k ? " × " : "") + std::to_string(s[k]);
  return out;
}

std::string metaDataType(const std::string& dtype) {
  if (dtype == "fp16") return "Float16";
  if (dtype == "fp64") return "Double";
  if (dtype == "int32") return "Int32";
  return "Float32";
}

int blobCode(const std::string& d) {
  static const std::map<std::string, int> codes = {
      {"fp16", 1}, {"fp32", 2}, {"uint8", 3}, {"int8", 4}, {"bf16", 5}, {"int16", 6}, {"uint16", 7}, {"int4", 8},
      {"uint1", 9}, {"uint2", 10}, {"uint4", 11}, {"uint3", 12}, {"uint6", 13}, {"int32", 14}, {"uint32", 15}};
  auto it = codes.find(d);
  if (it == codes.end()) throw std::invalid_argument("no blob encoding for " + d);
  return it->second;
}

int bitsOf(const std::string& d) {
  static const std::map<std::string, int> bits = {
      {"fp16", 16}, {"fp32", 32}, {"uint8", 8}, {"int8", 8}, {"bf16", 16}, {"int16", 16}, {"uint16", 16}, {"int4", 4},
      {"uint1", 1}, {"uint2", 2}, {"uint4", 4}, {"uint3", 3}, {"uint6", 6}, {"int32", 32}, {"uint32", 32}};
  return bits.at(d);
}

template <typename T>
void put(std::vector<uint8_t>& out, size_t at, T v) {
  std::memcpy(out.data() + at, &v, sizeof v);
}

}  // namespace

ModelBuilder::ModelBuilder(std::string opset, Dialect dialect) : defaultOpset_(std::move(opset)), dialect_(dialect) {
  functions_.push_back({"main", defaultOpset_, {}, {}, {}});
  weights_.assign(64, 0);
}

void ModelBuilder::function(const std::string& name, const std::string& opset) {
  if (functions_.size() == 1 && functions_[0].params.empty() && functions_[0].body.empty() && functions_[0].outputs.empty()) {
    functions_[0].name = name;
    functions_[0].opset = opset.empty() ? defaultOpset_ : opset;
    return;
  }
  functions_.push_back({name, opset.empty() ? defaultOpset_ : opset, {}, {}, {}});
}

std::string ModelBuilder::scalarText(const std::string& dtype, const std::string& payload) const {
  if (dialect_ == Dialect::legacy) return "tensor<" + dtype + ", []>(" + payload + ")";
  return dtype + "(" + payload + ")";
}

std::string ModelBuilder::typeText(const std::string& dtype, const std::optional<Shape>& shape) const {
  if (!shape) return "tensor<" + dtype + ", [?]>";
  if (shape->empty() && dialect_ == Dialect::current) return dtype;
  std::string out = "tensor<" + dtype + ", [";
  for (size_t k = 0; k < shape->size(); ++k) out += (k ? ", " : "") + ((*shape)[k] < 0 ? std::string("?") : std::to_string((*shape)[k]));
  return out + "]>";
}

std::string ModelBuilder::newName(const std::string& base) { return base + "_" + std::to_string(counter_++); }

Var ModelBuilder::input(const std::string& name, DataType type, const Shape& shape, const Flexibility& flex) {
  Feature f{name, milType(type), shape, flex, false};
  if (!flex.enumeratedShapes.empty()) {
    f.shape = flex.enumeratedShapes[0];
    for (const auto& s : flex.enumeratedShapes)
      for (size_t k = 0; k < s.size() && k < f.shape.size(); ++k)
        if (s[k] != flex.enumeratedShapes[0][k]) f.shape[k] = -1;
  }
  for (size_t k = 0; k < flex.ranges.size() && k < f.shape.size(); ++k)
    if (flex.ranges[k].first != flex.ranges[k].second) f.shape[k] = -1;
  current().params.push_back(f);
  return Var{name, f.dtype, f.shape};
}

Var ModelBuilder::state(const std::string& name, const Shape& shape) {
  current().params.push_back(Feature{name, "fp16", shape, {}, true});
  return Var{name, "fp16", shape};
}

uint64_t ModelBuilder::addBlob(const std::string& dtype, const std::vector<double>& values) {
  const int code = blobCode(dtype), bits = bitsOf(dtype);
  const uint64_t meta = weights_.size();
  const uint64_t size = (values.size() * bits + 7) / 8;
  const uint64_t data = meta + 64;
  weights_.resize(data + size, 0);
  put<uint32_t>(weights_, meta, 0xDEADBEEFu);
  put<uint32_t>(weights_, meta + 4, static_cast<uint32_t>(code));
  put<uint64_t>(weights_, meta + 8, size);
  put<uint64_t>(weights_, meta + 16, data);
  put<uint64_t>(weights_, meta + 24, size * 8 - values.size() * bits);
  uint8_t* p = weights_.data() + data;
  for (size_t k = 0; k < values.size(); ++k) {
    const double v = values[k];
    if (dtype == "fp16") {
      uint16_t h = floatToHalf(static_cast<float>(v));
      std::memcpy(p + 2 * k, &h, 2);
    } else if (dtype == "fp32") {
      float f = static_cast<float>(v);
      std::memcpy(p + 4 * k, &f, 4);
    } else if (dtype == "bf16") {
      float f = static_cast<float>(v);
      uint32_t b;
      std::memcpy(&b, &f, 4);
      uint16_t h = static_cast<uint16_t>(b >> 16);
      std::memcpy(p + 2 * k, &h, 2);
    } else {
      const int64_t iv = static_cast<int64_t>(std::llround(v));
      const uint64_t u = static_cast<uint64_t>(iv);
      for (int b = 0; b < bits; ++b) {
        const uint64_t pos = k * bits + b;
        if ((u >> b) & 1u) p[pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
      }
    }
  }
  weights_.resize((weights_.size() + 63) / 64 * 64, 0);
  ++blobCount_;
  return meta;
}

Var ModelBuilder::blob(const std::string& name, const std::string& dtype, const Shape& shape,
                       const std::vector<double>& values) {
  const uint64_t offset = addBlob(dtype, values);
  Var v{name, dtype, shape};
  const std::string path = scalarText("string", "\"@model_path/weights/weight.bin\"");
  const std::string off = scalarText("uint64", std::to_string(offset));
  current().body.push_back(typeText(dtype, shape) + " " + name + " = const()[name = " + scalarText("string", "\"" + name + "\"") +
                           ", val = " + typeText(dtype, shape) + "(BLOBFILE(path = " + path + ", offset = " + off + "))];");
  return v;
}

Var ModelBuilder::constant(const std::string& name, const std::vector<float>& values, const Shape& shape,
                           DataType storage) {
  const std::string dtype = milType(storage);
  if (values.size() >= 10) return blob(name, dtype, shape, std::vector<double>(values.begin(), values.end()));
  std::string payload;
  if (shape.empty()) {
    payload = floatText(values.empty() ? 0.0 : values[0]);
  } else {
    payload = "[";
    for (size_t k = 0; k < values.size(); ++k) payload += (k ? ", " : "") + floatText(values[k]);
    payload += "]";
  }
  const std::string t = typeText(dtype, shape);
  current().body.push_back(t + " " + name + " = const()[name = " + scalarText("string", "\"" + name + "\"") + ", val = " + t +
                           "(" + payload + ")];");
  return Var{name, dtype, shape};
}

Var ModelBuilder::constantInt(const std::string& name, const std::vector<int32_t>& values, const Shape& shape) {
  std::string payload;
  if (shape.empty()) {
    payload = std::to_string(values.empty() ? 0 : values[0]);
  } else {
    payload = "[";
    for (size_t k = 0; k < values.size(); ++k) payload += (k ? ", " : "") + std::to_string(values[k]);
    payload += "]";
  }
  const std::string t = typeText("int32", shape);
  current().body.push_back(t + " " + name + " = const()[name = " + scalarText("string", "\"" + name + "\"") + ", val = " + t +
                           "(" + payload + ")];");
  return Var{name, "int32", shape};
}

std::string ModelBuilder::argText(const std::string& opName, const std::string& key, const Arg& arg) {
  const auto& v = arg.value();
  if (auto* var = std::get_if<Var>(&v)) return var->name;
  if (auto* vars = std::get_if<std::vector<Var>>(&v)) {
    std::string out = "(";
    for (size_t k = 0; k < vars->size(); ++k) out += (k ? ", " : "") + (*vars)[k].name;
    return out + ")";
  }
  // Parameters become const statements, as converters emit them.
  const std::string name = opName + "_" + key;
  std::string type, payload;
  if (auto* s = std::get_if<std::string>(&v)) {
    type = typeText("string", Shape{});
    payload = "\"" + *s + "\"";
  } else if (auto* i = std::get_if<int64_t>(&v)) {
    type = typeText("int32", Shape{});
    payload = std::to_string(*i);
  } else if (auto* d = std::get_if<double>(&v)) {
    type = typeText("fp32", Shape{});
    payload = floatText(*d);
  } else if (auto* b = std::get_if<bool>(&v)) {
    type = typeText("bool", Shape{});
    payload = *b ? "true" : "false";
  } else if (auto* iv = std::get_if<std::vector<int64_t>>(&v)) {
    type = typeText("int32", Shape{static_cast<int64_t>(iv->size())});
    payload = "[";
    for (size_t k = 0; k < iv->size(); ++k) payload += (k ? ", " : "") + std::to_string((*iv)[k]);
    payload += "]";
  } else if (auto* fv = std::get_if<std::vector<float>>(&v)) {
    type = typeText("fp32", Shape{static_cast<int64_t>(fv->size())});
    payload = "[";
    for (size_t k = 0; k < fv->size(); ++k) payload += (k ? ", " : "") + floatText((*fv)[k]);
    payload += "]";
  } else if (auto* bv = std::get_if<std::vector<bool>>(&v)) {
    type = typeText("bool", Shape{static_cast<int64_t>(bv->size())});
    payload = "[";
    for (size_t k = 0; k < bv->size(); ++k) payload += std::string(k ? ", " : "") + ((*bv)[k] ? "true" : "false");
    payload += "]";
  }
  current().body.push_back(type + " " + name + " = const()[name = " + scalarText("string", "\"" + name + "\"") + ", val = " +
                           type + "(" + payload + ")];");
  return name;
}

std::vector<Var> ModelBuilder::ops(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args,
                                   size_t outputs, const std::vector<OutSpec>& specs) {
  // Default output type: the first non-bool tensor input's, except for ops whose result type
  // is fixed.
  static const std::set<std::string> boolOps = {"equal", "not_equal", "less", "less_equal", "greater",
                                                "greater_equal", "logical_and", "logical_or", "logical_xor",
                                                "logical_not"};
  static const std::set<std::string> intOps = {"shape", "reduce_argmax", "reduce_argmin", "argsort"};
  std::string firstDtype;
  for (const auto& [k, a] : args) {
    std::vector<Var> vars;
    if (auto* var = std::get_if<Var>(&a.value())) vars.push_back(*var);
    if (auto* vs = std::get_if<std::vector<Var>>(&a.value())) vars = *vs;
    for (const auto& v : vars) {
      if (firstDtype.empty() || (firstDtype == "bool" && v.dtype != "bool")) firstDtype = v.dtype;
    }
    if (!firstDtype.empty() && firstDtype != "bool") break;
  }
  if (firstDtype.empty()) firstDtype = "fp32";
  if (boolOps.count(type)) firstDtype = "bool";
  if (intOps.count(type)) firstDtype = "int32";
  const std::string opName = newName(type);
  std::string argList;
  for (size_t k = 0; k < args.size(); ++k) {
    argList += (k ? ", " : "") + args[k].first + " = " + argText(opName, args[k].first, args[k].second);
  }
  std::vector<Var> outs;
  std::string lhs;
  for (size_t k = 0; k < outputs; ++k) {
    OutSpec s = k < specs.size() ? specs[k] : OutSpec{};
    Var v{s.name.empty() ? opName + (outputs > 1 ? "_out" + std::to_string(k) : std::string("_out")) : s.name,
          s.dtype.empty() ? firstDtype : s.dtype, s.shape};
    lhs += (k ? ", " : "") + typeText(v.dtype, v.shape) + " " + v.name;
    outs.push_back(v);
  }
  std::string text = (outputs ? lhs + " = " : std::string()) + type + "(" + argList + ")[name = " +
                     scalarText("string", "\"" + opName + "\"") + "];";
  current().body.push_back(text);
  return outs;
}

Var ModelBuilder::op(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args, const OutSpec& out) {
  return ops(type, args, 1, {out})[0];
}

void ModelBuilder::statement(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args) {
  ops(type, args, 0);
}

void ModelBuilder::output(const std::string& name, const Var& var) {
  if (var.name == name) {
    current().outputs.push_back(var);
    return;
  }
  Var v = op("identity", {{"x", var}}, OutSpec{var.dtype, var.shape, name});
  current().outputs.push_back(v);
}

void ModelBuilder::metadata(const std::string& key, const std::string& value) { metadata_[key] = value; }

void ModelBuilder::rawStatement(const std::string& text) { current().body.push_back(text); }

std::string ModelBuilder::milText() const {
  std::string out = dialect_ == Dialect::legacy ? "program(1.0)\n" : "program(1.3)\n";
  out += dialect_ == Dialect::legacy
             ? "[buildInfo = dict<tensor<string, []>, tensor<string, []>>({{\"coremltools-version\", \"test\"}})]\n"
             : "[buildInfo = dict<string, string>({{\"coremltools-version\", \"test\"}})]\n";
  out += "{\n";
  for (const auto& f : functions_) {
    out += "    func " + f.name + "<" + f.opset + ">(";
    for (size_t k = 0; k < f.params.size(); ++k) {
      const auto& p = f.params[k];
      std::string t = typeText(p.dtype, p.shape);
      if (p.isState) t = "state<" + ("tensor<" + p.dtype + ", " + dimsJson(p.shape) + ">") + ">";
      out += (k ? ", " : "") + t + " " + p.name;
    }
    out += ") {\n";
    for (const auto& line : f.body) out += "        " + line + "\n";
    out += "    } -> (";
    for (size_t k = 0; k < f.outputs.size(); ++k) out += (k ? ", " : "") + f.outputs[k].name;
    out += ");\n";
  }
  out += "}\n";
  return out;
}

void ModelBuilder::write(const std::filesystem::path& folder) const {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "weights");
  {
    std::ofstream mil(folder / "model.mil", std::ios::binary | std::ios::trunc);
    mil << milText();
  }
  {
    std::vector<uint8_t> w = weights_;
    put<uint32_t>(w, 0, blobCount_);
    put<uint32_t>(w, 4, 2);
    std::ofstream out(folder / "weights" / "weight.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size()));
  }
  auto schemaOf = [](const Function& f, bool states) {
    nlohmann::json arr = nlohmann::json::array();
    for (const auto& p : f.params) {
      if (p.isState != states) continue;
      nlohmann::json e;
      e["name"] = p.name;
      e["type"] = states ? "State" : "MultiArray";
      e["dataType"] = metaDataType(p.dtype);
      e["isOptional"] = "0";
      e["shortDescription"] = "";
      Shape shape = p.shape;
      for (auto& d : shape) d = std::max<int64_t>(d, 1);
      if (!p.flex.enumeratedShapes.empty()) shape = p.flex.enumeratedShapes[0];
      if (!p.flex.ranges.empty()) {
        shape.clear();
        for (const auto& r : p.flex.ranges) shape.push_back(r.first);
      }
      e["shape"] = dimsJson(shape);
      e["formattedType"] = std::string(states ? "State" : "MultiArray") + " (" + metaDataType(p.dtype) + " " + dimsPretty(shape) + ")";
      if (!states) e["hasShapeFlexibility"] = p.flex.enumeratedShapes.empty() && p.flex.ranges.empty() ? "0" : "1";
      if (!p.flex.enumeratedShapes.empty()) {
        std::string s = "[";
        for (size_t k = 0; k < p.flex.enumeratedShapes.size(); ++k) s += (k ? ", " : "") + dimsJson(p.flex.enumeratedShapes[k]);
        e["enumeratedShapes"] = s + "]";
      }
      if (!p.flex.ranges.empty()) {
        std::string s = "[";
        for (size_t k = 0; k < p.flex.ranges.size(); ++k)
          s += (k ? ", " : "") + dimsJson({p.flex.ranges[k].first, p.flex.ranges[k].second});
        e["shapeRange"] = s + "]";
      }
      arr.push_back(e);
    }
    return arr;
  };
  auto outputsOf = [](const Function& f) {
    nlohmann::json arr = nlohmann::json::array();
    for (const auto& o : f.outputs) {
      nlohmann::json e;
      e["name"] = o.name;
      e["type"] = "MultiArray";
      e["dataType"] = metaDataType(o.dtype);
      e["isOptional"] = "0";
      e["shortDescription"] = "";
      bool known = o.shape.has_value();
      if (known)
        for (int64_t d : *o.shape) known &= d >= 0;
      e["shape"] = known ? dimsJson(*o.shape) : "[]";
      e["formattedType"] = "MultiArray (" + metaDataType(o.dtype) + (known ? " " + dimsPretty(*o.shape) : std::string()) + ")";
      arr.push_back(e);
    }
    return arr;
  };
  nlohmann::json m;
  m["metadataOutputVersion"] = "3.0";
  m["specificationVersion"] = 9;
  m["modelType"] = {{"name", "MLModelType_mlProgram"}};
  m["isUpdatable"] = "0";
  m["modelParameters"] = nlohmann::json::array();
  m["userDefinedMetadata"] = metadata_;
  m["inputSchema"] = schemaOf(functions_[0], false);
  m["outputSchema"] = outputsOf(functions_[0]);
  m["stateSchema"] = schemaOf(functions_[0], true);
  m["defaultFunctionName"] = functions_[0].name;
  if (functions_.size() > 1) {
    nlohmann::json fs = nlohmann::json::array();
    for (const auto& f : functions_) {
      fs.push_back({{"name", f.name}, {"inputSchema", schemaOf(f, false)}, {"outputSchema", outputsOf(f)},
                    {"stateSchema", schemaOf(f, true)}});
    }
    m["functions"] = fs;
  }
  {
    std::ofstream out(folder / "metadata.json", std::ios::trunc);
    out << nlohmann::json::array({m}).dump(2);
  }
  {
    // Opaque header as the compiler writes it; the runtime does not need its contents.
    std::vector<uint8_t> header(0x53 + 16, 0);
    put<uint32_t>(header, 0, 0x1F6);
    put<uint32_t>(header, 4, 5);
    put<uint64_t>(header, 0x1C, 7);
    std::memcpy(header.data() + 0x24, "generic", 7);
    put<uint32_t>(header, 0x53, 0x1F6);
    std::ofstream out(folder / "coremldata.bin", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
  }
}

}  // namespace coreml::testing
