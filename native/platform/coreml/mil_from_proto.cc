#include "platform/coreml/mil_from_proto.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "platform/coreml/data_type.h"
#include "platform/coreml/mil_writer.h"
#include "platform/coreml/ml_model_error.h"
#include "platform/coreml/proto/mil_spec.pb.h"
#include "platform/coreml/weight_reader.h"

namespace coreml::rt {

void invalidPackage(const std::string& message) {
  throw MLModelError(MLModelError::Code::invalidModel, "Invalid model package: " + message);
}

namespace {

namespace pb = coreml::spec::mil;
using mil::Literal;
using mil::ScalarType;
using mil::Type;

// Dimensions above this are refused before any size arithmetic.
constexpr uint64_t kMaxDimension = uint64_t{1} << 40;

const struct {
  const char* opset;
  const char* tag;
  int spec;
} kOpsets[] = {{"CoreML5", "ios15", 6}, {"CoreML6", "ios16", 7}, {"CoreML7", "ios17", 8},
               {"CoreML8", "ios18", 9}, {"CoreML9", "ios26", 10}};

// Parameters that take a tuple even when it holds one value.
bool isTupleParameter(const std::string& op, const std::string& key) {
  static const std::set<std::pair<std::string, std::string>> tuples = {
      {"concat", "values"},       {"stack", "values"},         {"einsum", "values"},
      {"while_loop", "loop_vars"}, {"make_list", "elem_shape"}, {"reshape_like", "ref_tensors"},
      {"reshape_like", "begins"}, {"reshape_like", "ends"},    {"reshape_like", "end_masks"}};
  return tuples.count({op, key}) > 0;
}

bool scalarType(int dataType, ScalarType* out) {
  switch (dataType) {
    case pb::BOOL: *out = ScalarType::Bool; return true;
    case pb::STRING: *out = ScalarType::String; return true;
    case pb::FLOAT16: *out = ScalarType::Fp16; return true;
    case pb::FLOAT32: *out = ScalarType::Fp32; return true;
    case pb::FLOAT64: *out = ScalarType::Fp64; return true;
    case pb::BFLOAT16: *out = ScalarType::Bf16; return true;
    case pb::INT8: *out = ScalarType::Int8; return true;
    case pb::INT16: *out = ScalarType::Int16; return true;
    case pb::INT32: *out = ScalarType::Int32; return true;
    case pb::INT64: *out = ScalarType::Int64; return true;
    case pb::INT4: *out = ScalarType::Int4; return true;
    case pb::UINT8: *out = ScalarType::UInt8; return true;
    case pb::UINT16: *out = ScalarType::UInt16; return true;
    case pb::UINT32: *out = ScalarType::UInt32; return true;
    case pb::UINT64: *out = ScalarType::UInt64; return true;
    case pb::UINT4: *out = ScalarType::UInt4; return true;
    case pb::UINT2: *out = ScalarType::UInt2; return true;
    case pb::UINT1: *out = ScalarType::UInt1; return true;
    case pb::UINT6: *out = ScalarType::UInt6; return true;
    case pb::UINT3: *out = ScalarType::UInt3; return true;
    default: return false;  // unused, float8 (no text spelling) and unknown values
  }
}

Literal number(double v) {
  Literal l;
  l.kind = Literal::Kind::Number;
  l.number = v;
  return l;
}

// Floating data given for an integer type: saturated (a hostile value must not overflow).
int64_t saturate(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  return static_cast<int64_t>(v);
}

Literal integer(int64_t v) {
  Literal l;
  l.kind = Literal::Kind::Number;
  l.isInteger = true;
  l.integer = v;
  l.number = static_cast<double>(v);
  return l;
}

class Converter {
 public:
  Converter(int spec, const std::filesystem::path& modelFolder, std::set<std::string>* blobFiles)
      : spec_(spec), modelFolder_(modelFolder), weights_(modelFolder), blobFiles_(blobFiles) {}

  mil::Program program(const pb::Program& p) {
    if (p.version() != 1) invalidPackage("program version " + std::to_string(p.version()) + " is not supported");
    if (p.functions().empty()) invalidPackage("the program has no function");
    mil::Program out;
    out.version = "1";
    std::vector<std::string> names;
    for (const auto& [name, f] : p.functions()) names.push_back(name);
    std::sort(names.begin(), names.end());
    for (const auto& name : names) out.functions.push_back(function(name, p.functions().at(name)));
    // Program attributes (buildInfo) are informative: keep those that convert, drop the rest.
    for (const auto& [key, v] : p.attributes()) {
      if (!mil::isPrintableIdentifier(key)) continue;
      try {
        mil::Value converted = value(v);
        mil::valueText(converted, mil::TextDialect::current);
        out.attributes[key] = std::move(converted);
      } catch (const MLModelError&) {
        typeDepth_ = valueDepth_ = 0;
      }
    }
    return out;
  }

 private:
  std::string identifier(const std::string& name, const char* what) {
    if (!mil::isPrintableIdentifier(name)) invalidPackage(std::string(what) + " '" + name + "' is not a valid name");
    return name;
  }

  mil::Function function(const std::string& name, const pb::Function& f) {
    mil::Function out;
    out.name = identifier(name, "function");
    out.opset = opsetTag(f.opset());
    if (out.opset.empty()) invalidPackage("function '" + name + "' uses unknown opset '" + f.opset() + "'");
    if (specVersionForOpset(f.opset()) > spec_)
      invalidPackage("opset " + f.opset() + " needs model format version " + std::to_string(specVersionForOpset(f.opset())) +
          ", the model declares " + std::to_string(spec_));
    auto body = f.block_specializations().find(f.opset());
    if (body == f.block_specializations().end()) invalidPackage("function '" + name + "' has no block for its opset " + f.opset());
    // Function attributes (e.g. flexible shape information) are not needed: ignored.
    scopes_.clear();
    scopes_.emplace_back();
    for (const auto& in : f.inputs()) {
      out.params.emplace_back(type(in.type()), identifier(in.name(), "input"));
      define(in.name());
    }
    out.body.inputs = out.params;
    blockContents(body->second, &out.body);
    if (!body->second.inputs().empty()) invalidPackage("function '" + name + "' body takes block inputs");
    return out;
  }

  void define(const std::string& name) {
    if (!scopes_.back().insert(name).second) invalidPackage("'" + name + "' is defined twice");
  }

  void use(const std::string& name) {
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
      if (s->count(name)) return;
    invalidPackage("'" + name + "' is used before it is defined");
  }

  void blockContents(const pb::Block& b, mil::Block* out) {
    for (const auto& op : b.operations()) out->statements.push_back(statement(op));
    for (const auto& name : b.outputs()) {
      use(identifier(name, "block output"));
      out->outputs.push_back(name);
    }
  }

  std::shared_ptr<mil::Block> nested(const pb::Block& b) {
    if (++depth_ > mil::kMaxBlockNesting) invalidPackage(mil::blockNestingError());
    auto out = std::make_shared<mil::Block>();
    scopes_.emplace_back();
    for (const auto& in : b.inputs()) {
      out->inputs.emplace_back(type(in.type()), identifier(in.name(), "block input"));
      define(in.name());
    }
    blockContents(b, out.get());
    scopes_.pop_back();
    --depth_;
    return out;
  }

  mil::Statement statement(const pb::Operation& op) {
    mil::Statement st;
    st.op = identifier(op.type(), "op type");
    std::vector<std::string> keys;
    for (const auto& [key, arg] : op.inputs()) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys) {
      const pb::Argument& arg = op.inputs().at(key);
      if (arg.arguments().empty()) invalidPackage("input '" + key + "' of " + op.type() + " has no value");
      mil::Binding b;
      b.isTuple = arg.arguments_size() > 1 || isTupleParameter(op.type(), key);
      for (const auto& binding : arg.arguments()) {
        mil::BindingItem item;
        if (binding.binding_case() == pb::Argument::Binding::kName) {
          item.isName = true;
          item.name = identifier(binding.name(), "argument");
          use(item.name);
        } else if (binding.binding_case() == pb::Argument::Binding::kValue) {
          item.value = std::make_shared<mil::Value>(value(binding.value()));
        } else {
          invalidPackage("input '" + key + "' of " + op.type() + " is empty");
        }
        b.items.push_back(std::move(item));
      }
      st.args.emplace_back(identifier(key, "input"), std::move(b));
    }
    for (const auto& [key, v] : op.attributes()) st.attributes[identifier(key, "attribute")] = value(v);
    for (const auto& block : op.blocks()) st.blocks.push_back(nested(block));
    for (const auto& o : op.outputs()) {
      st.outputs.emplace_back(type(o.type()), identifier(o.name(), "output"));
      define(o.name());
    }
    return st;
  }

  Type type(const pb::ValueType& t) {
    if (++typeDepth_ > mil::kMaxTypeNesting) invalidPackage(mil::typeNestingError());
    Type out;
    switch (t.type_case()) {
      case pb::ValueType::kTensorType: {
        const pb::TensorType& tt = t.tensortype();
        if (!scalarType(tt.datatype(), &out.dtype)) invalidPackage("unsupported element type " + std::to_string(tt.datatype()));
        if (tt.rank() < 0) invalidPackage("a tensor of unknown rank");
        if (tt.rank() != tt.dimensions_size())
          invalidPackage("rank " + std::to_string(tt.rank()) + " with " + std::to_string(tt.dimensions_size()) + " dimensions");
        for (const auto& d : tt.dimensions()) out.dims.push_back(dimension(d));
        break;
      }
      case pb::ValueType::kListType:
        out.kind = Type::Kind::List;
        out.inner.push_back(type(t.listtype().type()));
        out.dims = {t.listtype().has_length() ? dimension(t.listtype().length()) : -1};
        break;
      case pb::ValueType::kTupleType:
        out.kind = Type::Kind::Tuple;
        for (const auto& inner : t.tupletype().types()) out.inner.push_back(type(inner));
        break;
      case pb::ValueType::kDictionaryType:
        out.kind = Type::Kind::Dict;
        out.inner.push_back(type(t.dictionarytype().keytype()));
        out.inner.push_back(type(t.dictionarytype().valuetype()));
        break;
      case pb::ValueType::kStateType: {
        out.kind = Type::Kind::State;
        Type inner = type(t.statetype().wrappedtype());
        if (inner.kind != Type::Kind::Tensor) invalidPackage("a state must wrap a tensor");
        out.dtype = inner.dtype;
        out.dims = inner.dims;
        out.inner.push_back(std::move(inner));
        break;
      }
      default: invalidPackage("a value without a type");
    }
    --typeDepth_;
    return out;
  }

  int64_t dimension(const pb::Dimension& d) {
    if (d.dimension_case() == pb::Dimension::kConstant) {
      if (d.constant().size() > kMaxDimension) invalidPackage("dimension " + std::to_string(d.constant().size()) + " too large");
      return static_cast<int64_t>(d.constant().size());
    }
    if (d.dimension_case() == pb::Dimension::kUnknown) {
      if (d.unknown().variadic()) invalidPackage("variadic dimensions are not supported");
      return -1;
    }
    invalidPackage("a dimension without a size");
  }

  mil::Value value(const pb::Value& v) {
    mil::Value out;
    if (!v.has_type()) invalidPackage("a value without a type");
    out.type = type(v.type());
    if (v.value_case() == pb::Value::kBlobFileValue) {
      out.literal = blob(v.blobfilevalue(), out.type);
      return out;
    }
    if (v.value_case() != pb::Value::kImmediateValue) invalidPackage("a value without data");
    const auto& im = v.immediatevalue();
    switch (im.value_case()) {
      case pb::Value::ImmediateValue::kTensor:
        if (out.type.kind != Type::Kind::Tensor) invalidPackage("tensor data for a value that is not a tensor");
        out.literal = tensor(im.tensor(), out.type);
        break;
      case pb::Value::ImmediateValue::kList: {
        if (out.type.kind != Type::Kind::List) invalidPackage("list data for a value that is not a list");
        out.literal.kind = Literal::Kind::List;
        for (const auto& item : im.list().values()) out.literal.items.push_back(element(item));
        break;
      }
      case pb::Value::ImmediateValue::kDictionary: {
        if (out.type.kind != Type::Kind::Dict) invalidPackage("dictionary data for a value that is not a dictionary");
        out.literal.kind = Literal::Kind::List;
        for (const auto& kv : im.dictionary().values()) {
          Literal pair;
          pair.kind = Literal::Kind::List;
          pair.items.push_back(element(kv.key()));
          pair.items.push_back(element(kv.value()));
          out.literal.items.push_back(std::move(pair));
        }
        break;
      }
      case pb::Value::ImmediateValue::kTuple: invalidPackage("tuple values are not supported");
      default: invalidPackage("a value without data");
    }
    return out;
  }

  // A member of a list or dictionary: a scalar or small tensor written as a bare literal.
  Literal element(const pb::Value& v) {
    if (++valueDepth_ > 8) invalidPackage("values nested too deeply");
    mil::Value inner = value(v);
    if (inner.type.kind != Type::Kind::Tensor || inner.literal.kind == Literal::Kind::Blob)
      invalidPackage("list and dictionary members must be immediate tensors");
    --valueDepth_;
    return inner.literal;
  }

  Literal blob(const pb::Value::BlobFileValue& b, const Type& t) {
    if (t.kind != Type::Kind::Tensor) invalidPackage("blob data for a value that is not a tensor");
    // Only files of the package's own weights folder.
    const std::string prefix = "@model_path/weights/";
    const std::string& path = b.filename();
    const std::string file = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : std::string();
    if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos || file.find('\\') != std::string::npos ||
        file.find('\0') != std::string::npos)
      invalidPackage("weight reference points outside the package: " + path);
    for (int64_t d : t.dims)
      if (d < 0) invalidPackage("blob value with an open dimension");
    if (!blobFiles_->count(file)) {
      // Never follow a link (or read a device) while checking the blob.
      std::error_code ec;
      const auto dir = std::filesystem::symlink_status(modelFolder_ / "weights", ec);
      const auto st = std::filesystem::symlink_status(modelFolder_ / "weights" / file, ec);
      if (!std::filesystem::is_directory(dir) || !std::filesystem::is_regular_file(st))
        invalidPackage("weight file " + file + " is missing or not a regular file");
    }
    weights_.check(path, b.offset(), t.dtype, t.dims);
    blobFiles_->insert(file);
    Literal l;
    l.kind = Literal::Kind::Blob;
    l.text = path;
    l.blobOffset = b.offset();
    return l;
  }

  Literal tensor(const pb::TensorValue& tv, const Type& t) {
    uint64_t count = 1;
    for (int64_t d : t.dims) {
      if (d < 0) invalidPackage("immediate value with an open dimension");
      if (d != 0 && count > (uint64_t{1} << 32) / static_cast<uint64_t>(d)) invalidPackage("immediate value too large");
      count *= static_cast<uint64_t>(d);
    }
    std::vector<Literal> items;
    auto expect = [&](uint64_t n) {
      if (n != count) invalidPackage("immediate value has " + std::to_string(n) + " elements, its shape needs " + std::to_string(count));
    };
    const bool fl = mil::isFloatType(t.dtype);
    switch (tv.value_case()) {
      case pb::TensorValue::kFloats:
        expect(tv.floats().values_size());
        for (float v : tv.floats().values()) items.push_back(fl ? number(v) : integer(saturate(v)));
        break;
      case pb::TensorValue::kDoubles:
        expect(tv.doubles().values_size());
        for (double v : tv.doubles().values()) items.push_back(fl ? number(v) : integer(saturate(v)));
        break;
      case pb::TensorValue::kInts:
        expect(tv.ints().values_size());
        for (int32_t v : tv.ints().values()) items.push_back(integer(v));
        break;
      case pb::TensorValue::kLongInts:
        expect(tv.longints().values_size());
        for (int64_t v : tv.longints().values()) items.push_back(integer(v));
        break;
      case pb::TensorValue::kBools:
        expect(tv.bools().values_size());
        for (bool v : tv.bools().values()) items.push_back(integer(v ? 1 : 0));
        break;
      case pb::TensorValue::kStrings: {
        if (t.dtype != ScalarType::String) invalidPackage("text data for a numeric value");
        expect(tv.strings().values_size());
        for (const auto& s : tv.strings().values()) {
          Literal l;
          l.kind = Literal::Kind::String;
          l.text = s;
          items.push_back(std::move(l));
        }
        break;
      }
      case pb::TensorValue::kBytes: items = fromBytes(tv.bytes().values(), t.dtype, count); break;
      default: invalidPackage("an immediate value without data");
    }
    if (t.dtype == ScalarType::String && tv.value_case() != pb::TensorValue::kStrings) invalidPackage("numeric data for a text value");
    if (t.dtype == ScalarType::Bool)
      for (auto& l : items) l = integer(l.number != 0 ? 1 : 0), l.kind = Literal::Kind::Bool;
    if (t.dims.empty()) return items[0];
    Literal list;
    list.kind = Literal::Kind::List;
    list.items = std::move(items);
    return list;
  }

  // Raw little-endian elements; sub-byte types packed LSB first.
  std::vector<Literal> fromBytes(const std::string& bytes, ScalarType dtype, uint64_t count) {
    const int bits = mil::bitWidth(dtype);
    if (bits == 0 || dtype == ScalarType::Bool) invalidPackage("byte data for a " + mil::scalarTypeName(dtype) + " value");
    const uint64_t need = (count * bits + 7) / 8;
    if (bytes.size() != need)
      invalidPackage("immediate value has " + std::to_string(bytes.size()) + " bytes, its shape needs " + std::to_string(need));
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    std::vector<Literal> out;
    out.reserve(count);
    for (uint64_t k = 0; k < count; ++k) {
      switch (dtype) {
        case ScalarType::Fp16: {
          uint16_t h;
          std::memcpy(&h, p + 2 * k, 2);
          out.push_back(number(halfToFloat(h)));
          break;
        }
        case ScalarType::Bf16: {
          uint16_t h;
          std::memcpy(&h, p + 2 * k, 2);
          const uint32_t w = static_cast<uint32_t>(h) << 16;
          float f;
          std::memcpy(&f, &w, 4);
          out.push_back(number(f));
          break;
        }
        case ScalarType::Fp32: {
          float f;
          std::memcpy(&f, p + 4 * k, 4);
          out.push_back(number(f));
          break;
        }
        case ScalarType::Fp64: {
          double d;
          std::memcpy(&d, p + 8 * k, 8);
          out.push_back(number(d));
          break;
        }
        case ScalarType::Int8: out.push_back(integer(static_cast<int8_t>(p[k]))); break;
        case ScalarType::UInt8: out.push_back(integer(p[k])); break;
        case ScalarType::Int16:
        case ScalarType::UInt16: {
          uint16_t h;
          std::memcpy(&h, p + 2 * k, 2);
          out.push_back(integer(dtype == ScalarType::Int16 ? static_cast<int16_t>(h) : h));
          break;
        }
        case ScalarType::Int32:
        case ScalarType::UInt32: {
          uint32_t w;
          std::memcpy(&w, p + 4 * k, 4);
          out.push_back(integer(dtype == ScalarType::Int32 ? static_cast<int32_t>(w) : static_cast<int64_t>(w)));
          break;
        }
        case ScalarType::Int64:
        case ScalarType::UInt64: {
          int64_t w;
          std::memcpy(&w, p + 8 * k, 8);
          out.push_back(integer(w));
          break;
        }
        default: {
          uint32_t v = 0;
          for (int b = 0; b < bits; ++b) {
            const uint64_t pos = k * bits + b;
            v |= static_cast<uint32_t>((p[pos / 8] >> (pos % 8)) & 1u) << b;
          }
          out.push_back(integer(dtype == ScalarType::Int4 && (v & 8u) ? static_cast<int64_t>(v) - 16 : v));
        }
      }
    }
    return out;
  }

  int spec_;
  std::filesystem::path modelFolder_;
  WeightReader weights_;
  std::set<std::string>* blobFiles_;
  std::vector<std::set<std::string>> scopes_;
  int depth_ = 0, typeDepth_ = 0, valueDepth_ = 0;
};

}  // namespace

std::string opsetTag(const std::string& opset) {
  for (const auto& o : kOpsets)
    if (opset == o.opset) return o.tag;
  return {};
}

std::string opsetForTag(const std::string& tag) {
  for (const auto& o : kOpsets)
    if (tag == o.tag) return o.opset;
  return {};
}

int specVersionForOpset(const std::string& opset) {
  for (const auto& o : kOpsets)
    if (opset == o.opset) return o.spec;
  return 0;
}

mil::Program programFromSpec(const spec::mil::Program& program, int specificationVersion,
                             const std::filesystem::path& modelFolder, std::set<std::string>* blobFiles) {
  return Converter(specificationVersion, modelFolder, blobFiles).program(program);
}

}  // namespace coreml::rt
