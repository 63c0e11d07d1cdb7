#include "platform/coreml/testing/model_builder.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <stdexcept>

#include "platform/coreml/compiled_model_files.h"
#include "platform/coreml/mil_writer.h"
#include "platform/coreml/proto/model_spec.pb.h"
#include "platform/coreml/testing/package_writer.h"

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

std::string floatText(double v) { return mil::formatFloat(v); }

std::string dimsJson(const Shape& s) {
  std::string out = "[";
  for (size_t k = 0; k < s.size(); ++k) out += (k ? ", " : "") + std::to_string(s[k]);
  return out + "]";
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
  if (dtype.rfind("list<", 0) == 0 || dtype.rfind("dict<", 0) == 0) return dtype;  // a full type (listType())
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
  lines().push_back(typeText(dtype, shape) + " " + name + " = const()[name = " + scalarText("string", mil::quoteString(name)) +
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
  lines().push_back(t + " " + name + " = const()[name = " + scalarText("string", mil::quoteString(name)) + ", val = " + t +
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
  lines().push_back(t + " " + name + " = const()[name = " + scalarText("string", mil::quoteString(name)) + ", val = " + t +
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
    payload = mil::quoteString(*s);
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
  lines().push_back(type + " " + name + " = const()[name = " + scalarText("string", mil::quoteString(name)) + ", val = " +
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
                     scalarText("string", mil::quoteString(opName)) + "];";
  lines().push_back(text);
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

void ModelBuilder::rawStatement(const std::string& text) { lines().push_back(text); }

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

std::string ModelBuilder::listType(const std::string& elementDtype, const Shape& elementShape, int64_t length) {
  std::string out = "list<tensor<" + elementDtype + ", [";
  for (size_t k = 0; k < elementShape.size(); ++k)
    out += (k ? ", " : "") + (elementShape[k] < 0 ? std::string("?") : std::to_string(elementShape[k]));
  return out + "]>, " + (length < 0 ? std::string("?") : std::to_string(length)) + ">";
}

Var ModelBuilder::optionalInput(const std::string& name, DataType type, const Shape& shape, double defaultValue) {
  Var v = input(name, type, shape);
  current().params.back().defaultValue = defaultValue;
  return v;
}

std::vector<std::string> ModelBuilder::buildBlock(const std::function<void()>& fill) {
  blocks_.emplace_back();
  try {
    fill();
  } catch (...) {
    blocks_.pop_back();
    throw;
  }
  std::vector<std::string> out = std::move(blocks_.back());
  blocks_.pop_back();
  return out;
}

std::vector<Var> ModelBuilder::cond(const Var& pred, const std::function<std::vector<Var>()>& thenBranch,
                                    const std::function<std::vector<Var>()>& elseBranch) {
  const std::string opName = newName("cond");
  const std::string indent(8 + 4 * blocks_.size(), ' ');
  std::vector<Var> thenOut, elseOut;
  auto thenLines = buildBlock([&] { thenOut = thenBranch(); });
  auto elseLines = buildBlock([&] { elseOut = elseBranch(); });
  if (thenOut.size() != elseOut.size()) throw std::invalid_argument("cond branches return different counts");
  std::vector<Var> outs;
  std::string lhs;
  std::vector<std::string> thenNames, elseNames;
  for (size_t k = 0; k < thenOut.size(); ++k) {
    Var v{opName + "_out" + std::to_string(k), thenOut[k].dtype,
          thenOut[k].shape == elseOut[k].shape ? thenOut[k].shape : std::nullopt};
    lhs += (k ? ", " : "") + typeText(v.dtype, v.shape) + " " + v.name;
    outs.push_back(v);
    thenNames.push_back(thenOut[k].name);
    elseNames.push_back(elseOut[k].name);
  }
  lines().push_back(lhs + " = cond(pred = " + pred.name + ")[name = " + scalarText("string", mil::quoteString(opName)) +
                    "] " + mil::nestedBlockText(opName + "_then", {}, thenLines, thenNames, indent) + " " +
                    mil::nestedBlockText(opName + "_else", {}, elseLines, elseNames, indent) + ";");
  return outs;
}

std::vector<Var> ModelBuilder::whileLoop(const std::vector<Var>& loopVars,
                                         const std::function<Var(const std::vector<Var>&)>& condition,
                                         const std::function<std::vector<Var>(const std::vector<Var>&)>& body) {
  const std::string opName = newName("while_loop");
  const std::string indent(8 + 4 * blocks_.size(), ' ');
  // Both blocks take the loop variables under the same names.
  std::vector<Var> inner;
  for (size_t k = 0; k < loopVars.size(); ++k)
    inner.push_back(Var{opName + "_v" + std::to_string(k), loopVars[k].dtype, loopVars[k].shape});
  Var test;
  std::vector<Var> next;
  auto condLines = buildBlock([&] { test = condition(inner); });
  auto bodyLines = buildBlock([&] { next = body(inner); });
  if (next.size() != loopVars.size()) throw std::invalid_argument("while_loop body returns a wrong count");
  std::vector<std::string> typedInputs, nextNames, initial;
  std::vector<Var> outs;
  std::string lhs;
  for (size_t k = 0; k < loopVars.size(); ++k) {
    // A shape the body keeps is declared; one it changes is left open.
    const std::optional<Shape> shape = next[k].shape == loopVars[k].shape ? loopVars[k].shape : std::nullopt;
    typedInputs.push_back(typeText(loopVars[k].dtype, shape) + " " + inner[k].name);
    nextNames.push_back(next[k].name);
    initial.push_back(loopVars[k].name);
    Var v{opName + "_out" + std::to_string(k), loopVars[k].dtype, shape};
    lhs += (k ? ", " : "") + typeText(v.dtype, v.shape) + " " + v.name;
    outs.push_back(v);
  }
  std::string vars;
  for (size_t k = 0; k < initial.size(); ++k) vars += (k ? ", " : "") + initial[k];
  lines().push_back(lhs + " = while_loop(loop_vars = (" + vars + "))[name = " +
                    scalarText("string", mil::quoteString(opName)) + "] " +
                    mil::nestedBlockText(opName + "_cond", typedInputs, condLines, {test.name}, indent) + " " +
                    mil::nestedBlockText(opName + "_body", typedInputs, bodyLines, nextNames, indent) + ";");
  return outs;
}

namespace {

spec::ArrayFeatureType::ArrayDataType arrayDataType(const std::string& dtype) {
  if (dtype == "fp16") return spec::ArrayFeatureType::FLOAT16;
  if (dtype == "fp64") return spec::ArrayFeatureType::DOUBLE;
  if (dtype == "int32") return spec::ArrayFeatureType::INT32;
  return spec::ArrayFeatureType::FLOAT32;
}

int specVersionFor(const std::string& opset) {
  if (opset == "ios15") return 6;
  if (opset == "ios16") return 7;
  if (opset == "ios17") return 8;
  if (opset == "ios26") return 10;
  return 9;
}

}  // namespace

std::string ModelBuilder::description(int* specVersion) const {
  spec::ModelDescription d;
  *specVersion = functions_.size() > 1 ? 9 : 6;
  auto fill = [&](const Function& f, auto* inputs, auto* outputs, auto* states) {
    *specVersion = std::max(*specVersion, specVersionFor(f.opset));
    for (const auto& p : f.params) {
      spec::FeatureDescription* fd = p.isState ? states->Add() : inputs->Add();
      fd->set_name(p.name);
      spec::ArrayFeatureType* a = p.isState ? fd->mutable_type()->mutable_statetype()->mutable_arraytype()
                                            : fd->mutable_type()->mutable_multiarraytype();
      a->set_datatype(arrayDataType(p.dtype));
      Shape shape = p.shape;
      for (auto& v : shape) v = std::max<int64_t>(v, 1);
      if (!p.flex.enumeratedShapes.empty()) {
        shape = p.flex.enumeratedShapes[0];
        for (const auto& e : p.flex.enumeratedShapes) {
          auto* es = a->mutable_enumeratedshapes()->add_shapes();
          for (int64_t v : e) es->add_shape(v);
        }
      }
      if (!p.flex.ranges.empty()) {
        shape.clear();
        for (const auto& r : p.flex.ranges) {
          shape.push_back(r.first);
          auto* sr = a->mutable_shaperange()->add_sizeranges();
          sr->set_lowerbound(static_cast<uint64_t>(r.first));
          sr->set_upperbound(r.second);
        }
      }
      for (int64_t v : shape) a->add_shape(v);
      if (p.defaultValue) {
        fd->mutable_type()->set_isoptional(true);
        a->set_doubledefaultvalue(*p.defaultValue);
      }
    }
    for (const auto& o : f.outputs) {
      spec::FeatureDescription* fd = outputs->Add();
      fd->set_name(o.name);
      if (o.dtype == "string") {
        fd->mutable_type()->mutable_stringtype();
        continue;
      }
      if (o.dtype.rfind("dict<", 0) == 0) {
        fd->mutable_type()->mutable_dictionarytype()->mutable_stringkeytype();
        continue;
      }
      auto* a = fd->mutable_type()->mutable_multiarraytype();
      a->set_datatype(arrayDataType(o.dtype));
      bool known = o.shape.has_value();
      if (known)
        for (int64_t v : *o.shape) known &= v >= 0;
      if (known)
        for (int64_t v : *o.shape) a->add_shape(v);
    }
  };
  if (functions_.size() == 1) {
    fill(functions_[0], d.mutable_input(), d.mutable_output(), d.mutable_state());
  } else {
    for (const auto& f : functions_) {
      auto* fd = d.add_functions();
      fd->set_name(f.name);
      fill(f, fd->mutable_input(), fd->mutable_output(), fd->mutable_state());
    }
  }
  d.set_defaultfunctionname(functions_[0].name);
  for (const auto& [k, v] : metadata_) (*d.mutable_metadata()->mutable_userdefined())[k] = v;
  return d.SerializeAsString();
}

namespace {

std::vector<uint8_t> finishedWeights(std::vector<uint8_t> w, uint32_t count) {
  put<uint32_t>(w, 0, count);
  put<uint32_t>(w, 4, 2);
  return w;
}

}  // namespace

void ModelBuilder::write(const std::filesystem::path& folder) const {
  namespace fs = std::filesystem;
  fs::create_directories(folder / "weights");
  const std::string text = milText();
  writeBytes(folder / "model.mil", text.data(), text.size());
  const std::vector<uint8_t> w = finishedWeights(weights_, blobCount_);
  writeBytes(folder / "weights" / "weight.bin", w.data(), w.size());
  int specVersion = 0;
  spec::ModelDescription d;
  d.ParseFromString(description(&specVersion));
  const std::string meta = rt::metadataJsonText(d, specVersion, {});
  writeBytes(folder / "metadata.json", meta.data(), meta.size());
  const std::string data = rt::coremlDataBytes(d);
  writeBytes(folder / "coremldata.bin", data.data(), data.size());
  fs::create_directories(folder / "analytics");
  const std::string analytics = rt::analyticsDataBytes();
  writeBytes(folder / "analytics" / "coremldata.bin", analytics.data(), analytics.size());
}

void ModelBuilder::writePackage(const std::filesystem::path& folder) const {
  int specVersion = 0;
  const std::string d = description(&specVersion);
  writeModelPackage(folder, milText(), d, specVersion, finishedWeights(weights_, blobCount_));
}

}  // namespace coreml::testing
