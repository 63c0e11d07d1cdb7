#include "platform/coreml/testing/package_writer.h"

#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/coreml/data_type.h"
#include "platform/coreml/mil_from_proto.h"
#include "platform/coreml/mil_program.h"
#include "platform/coreml/proto/model_spec.pb.h"

namespace coreml::testing {
namespace {

namespace pb = coreml::spec::mil;
using mil::Literal;
using mil::ScalarType;

pb::DataType dataType(ScalarType t) {
  switch (t) {
    case ScalarType::Bool: return pb::BOOL;
    case ScalarType::String: return pb::STRING;
    case ScalarType::Fp16: return pb::FLOAT16;
    case ScalarType::Fp32: return pb::FLOAT32;
    case ScalarType::Fp64: return pb::FLOAT64;
    case ScalarType::Bf16: return pb::BFLOAT16;
    case ScalarType::Int4: return pb::INT4;
    case ScalarType::Int8: return pb::INT8;
    case ScalarType::Int16: return pb::INT16;
    case ScalarType::Int32: return pb::INT32;
    case ScalarType::Int64: return pb::INT64;
    case ScalarType::UInt1: return pb::UINT1;
    case ScalarType::UInt2: return pb::UINT2;
    case ScalarType::UInt3: return pb::UINT3;
    case ScalarType::UInt4: return pb::UINT4;
    case ScalarType::UInt6: return pb::UINT6;
    case ScalarType::UInt8: return pb::UINT8;
    case ScalarType::UInt16: return pb::UINT16;
    case ScalarType::UInt32: return pb::UINT32;
    case ScalarType::UInt64: return pb::UINT64;
  }
  return pb::UNUSED_TYPE;
}

void setDimension(int64_t d, pb::Dimension* out) {
  if (d < 0) out->mutable_unknown()->set_variadic(false);
  else out->mutable_constant()->set_size(static_cast<uint64_t>(d));
}

void setType(const mil::Type& t, pb::ValueType* out) {
  switch (t.kind) {
    case mil::Type::Kind::Tensor: {
      auto* tt = out->mutable_tensortype();
      tt->set_datatype(dataType(t.dtype));
      tt->set_rank(static_cast<int64_t>(t.dims.size()));
      for (int64_t d : t.dims) setDimension(d, tt->add_dimensions());
      break;
    }
    case mil::Type::Kind::State: setType(t.inner.at(0), out->mutable_statetype()->mutable_wrappedtype()); break;
    case mil::Type::Kind::List:
      setType(t.inner.at(0), out->mutable_listtype()->mutable_type());
      setDimension(t.dims.empty() ? -1 : t.dims[0], out->mutable_listtype()->mutable_length());
      break;
    case mil::Type::Kind::Tuple:
      for (const auto& inner : t.inner) setType(inner, out->mutable_tupletype()->add_types());
      break;
    case mil::Type::Kind::Dict:
      setType(t.inner.at(0), out->mutable_dictionarytype()->mutable_keytype());
      setType(t.inner.at(1), out->mutable_dictionarytype()->mutable_valuetype());
      break;
  }
}

void flatten(const Literal& l, std::vector<const Literal*>& out) {
  if (l.kind == Literal::Kind::List) {
    for (const auto& item : l.items) flatten(item, out);
  } else {
    out.push_back(&l);
  }
}

double numberOf(const Literal& l) { return l.isInteger ? static_cast<double>(l.integer) : l.number; }
int64_t integerOf(const Literal& l) { return l.isInteger ? l.integer : static_cast<int64_t>(l.number); }

template <typename T>
void append(std::string& bytes, T v) {
  char b[sizeof v];
  std::memcpy(b, &v, sizeof v);
  bytes.append(b, sizeof v);
}

// Each element type in the member a converter uses for it.
void setTensor(const Literal& lit, ScalarType dtype, pb::TensorValue* out) {
  std::vector<const Literal*> items;
  flatten(lit, items);
  switch (dtype) {
    case ScalarType::Fp32: {
      auto* v = out->mutable_floats();
      for (const auto* l : items) v->add_values(static_cast<float>(numberOf(*l)));
      break;
    }
    case ScalarType::Fp64: {
      auto* v = out->mutable_doubles();
      for (const auto* l : items) v->add_values(numberOf(*l));
      break;
    }
    case ScalarType::Int32:
    case ScalarType::Int16:
    case ScalarType::UInt16: {
      auto* v = out->mutable_ints();
      for (const auto* l : items) v->add_values(static_cast<int32_t>(integerOf(*l)));
      break;
    }
    case ScalarType::Int64:
    case ScalarType::UInt64: {
      auto* v = out->mutable_longints();
      for (const auto* l : items) v->add_values(integerOf(*l));
      break;
    }
    case ScalarType::Bool: {
      auto* v = out->mutable_bools();
      for (const auto* l : items) v->add_values(numberOf(*l) != 0);
      break;
    }
    case ScalarType::String: {
      auto* v = out->mutable_strings();
      for (const auto* l : items) v->add_values(l->text);
      break;
    }
    default: {
      std::string bytes;
      const int bits = mil::bitWidth(dtype);
      if (bits < 8) bytes.assign((items.size() * bits + 7) / 8, '\0');
      for (size_t k = 0; k < items.size(); ++k) {
        const Literal& l = *items[k];
        if (dtype == ScalarType::Fp16) {
          append<uint16_t>(bytes, floatToHalf(static_cast<float>(numberOf(l))));
        } else if (dtype == ScalarType::Bf16) {
          const float f = static_cast<float>(numberOf(l));
          uint32_t w;
          std::memcpy(&w, &f, 4);
          append<uint16_t>(bytes, static_cast<uint16_t>(w >> 16));
        } else if (dtype == ScalarType::Int8 || dtype == ScalarType::UInt8) {
          bytes.push_back(static_cast<char>(integerOf(l)));
        } else if (dtype == ScalarType::UInt32) {
          append<uint32_t>(bytes, static_cast<uint32_t>(integerOf(l)));
        } else {
          const uint64_t u = static_cast<uint64_t>(integerOf(l));
          for (int b = 0; b < bits; ++b)
            if ((u >> b) & 1u) bytes[(k * bits + b) / 8] |= static_cast<char>(1u << ((k * bits + b) % 8));
        }
      }
      out->mutable_bytes()->set_values(bytes);
    }
  }
}

void setValue(const mil::Value& v, pb::Value* out);

// A bare literal inside a list or dictionary, as a full value of `type`.
void setElement(const Literal& l, const mil::Type& type, pb::Value* out) {
  setType(type, out->mutable_type());
  setTensor(l, type.dtype, out->mutable_immediatevalue()->mutable_tensor());
}

void setValue(const mil::Value& v, pb::Value* out) {
  setType(v.type, out->mutable_type());
  const Literal& l = v.literal;
  switch (v.type.kind) {
    case mil::Type::Kind::Tensor:
      if (l.kind == Literal::Kind::Blob) {
        out->mutable_blobfilevalue()->set_filename(l.text);
        out->mutable_blobfilevalue()->set_offset(l.blobOffset);
      } else {
        setTensor(l, v.type.dtype, out->mutable_immediatevalue()->mutable_tensor());
      }
      break;
    case mil::Type::Kind::List:
      for (const auto& item : l.items) setElement(item, v.type.inner.at(0), out->mutable_immediatevalue()->mutable_list()->add_values());
      break;
    case mil::Type::Kind::Dict:
      for (const auto& pair : l.items) {
        auto* kv = out->mutable_immediatevalue()->mutable_dictionary()->add_values();
        setElement(pair.items.at(0), v.type.inner.at(0), kv->mutable_key());
        setElement(pair.items.at(1), v.type.inner.at(1), kv->mutable_value());
      }
      break;
    default: throw std::invalid_argument("no protobuf form for this value");
  }
}

void setBlock(const mil::Block& b, pb::Block* out);

void setOperation(const mil::Statement& st, pb::Operation* out) {
  out->set_type(st.op);
  for (const auto& [key, binding] : st.args) {
    pb::Argument& arg = (*out->mutable_inputs())[key];
    for (const auto& item : binding.items) {
      auto* b = arg.add_arguments();
      if (item.isName) b->set_name(item.name);
      else setValue(*item.value, b->mutable_value());
    }
  }
  for (const auto& [type, name] : st.outputs) {
    auto* o = out->add_outputs();
    o->set_name(name);
    setType(type, o->mutable_type());
  }
  for (const auto& [key, value] : st.attributes) setValue(value, &(*out->mutable_attributes())[key]);
  for (const auto& block : st.blocks) setBlock(*block, out->add_blocks());
}

void setBlock(const mil::Block& b, pb::Block* out) {
  for (const auto& [type, name] : b.inputs) {
    auto* in = out->add_inputs();
    in->set_name(name);
    setType(type, in->mutable_type());
  }
  for (const auto& st : b.statements) setOperation(st, out->add_operations());
  for (const auto& name : b.outputs) out->add_outputs(name);
}

pb::Value stringScalar(const std::string& text) {
  pb::Value v;
  v.mutable_type()->mutable_tensortype()->set_datatype(pb::STRING);
  v.mutable_immediatevalue()->mutable_tensor()->mutable_strings()->add_values(text);
  return v;
}

std::string uuid(std::mt19937_64& gen) {
  const uint64_t a = gen(), b = gen();
  char out[37];
  std::snprintf(out, sizeof out, "%08X-%04X-4%03X-%04X-%012llX", static_cast<unsigned>(a >> 32),
                static_cast<unsigned>((a >> 16) & 0xFFFF), static_cast<unsigned>(a & 0xFFF),
                static_cast<unsigned>(0x8000 | ((b >> 48) & 0x3FFF)), static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
  return out;
}

}  // namespace

void writeBytes(const std::filesystem::path& file, const void* data, size_t size) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void writeModelPackage(const std::filesystem::path& folder, const std::string& milText, const std::string& description,
                       int specificationVersion, const std::vector<uint8_t>& weights) {
  namespace fs = std::filesystem;
  const mil::Program program = mil::parseProgram(milText);
  spec::Model model;
  model.set_specificationversion(specificationVersion);
  if (!model.mutable_description()->ParseFromString(description)) throw std::invalid_argument("bad description");
  pb::Program* p = model.mutable_mlprogram();
  p->set_version(1);
  pb::Value& info = (*p->mutable_attributes())["buildInfo"];
  auto* dict = info.mutable_type()->mutable_dictionarytype();
  dict->mutable_keytype()->mutable_tensortype()->set_datatype(pb::STRING);
  dict->mutable_valuetype()->mutable_tensortype()->set_datatype(pb::STRING);
  auto* entry = info.mutable_immediatevalue()->mutable_dictionary()->add_values();
  *entry->mutable_key() = stringScalar("coremltools-version");
  *entry->mutable_value() = stringScalar("test");
  for (const auto& f : program.functions) {
    const std::string opset = rt::opsetForTag(f.opset);
    if (opset.empty()) throw std::invalid_argument("no protobuf opset for " + f.opset);
    pb::Function& pf = (*p->mutable_functions())[f.name];
    pf.set_opset(opset);
    for (const auto& [type, name] : f.params) {
      auto* in = pf.add_inputs();
      in->set_name(name);
      setType(type, in->mutable_type());
    }
    mil::Block body = f.body;
    body.inputs.clear();
    setBlock(body, &(*pf.mutable_block_specializations())[opset]);
  }
  const fs::path data = folder / "Data" / "com.apple.CoreML";
  fs::create_directories(data / "weights");
  const std::string spec = model.SerializeAsString();
  writeBytes(data / "model.mlmodel", spec.data(), spec.size());
  writeBytes(data / "weights" / "weight.bin", weights.data(), weights.size());
  std::mt19937_64 gen(std::random_device{}());
  const std::string modelId = uuid(gen), weightsId = uuid(gen);
  nlohmann::json manifest = {
      {"fileFormatVersion", "1.0.0"},
      {"itemInfoEntries",
       {{modelId, {{"author", "com.apple.CoreML"}, {"description", "CoreML Model Specification"}, {"name", "model.mlmodel"},
                   {"path", "com.apple.CoreML/model.mlmodel"}}},
        {weightsId, {{"author", "com.apple.CoreML"}, {"description", "CoreML Model Weights"}, {"name", "weights"},
                     {"path", "com.apple.CoreML/weights"}}}}},
      {"rootModelIdentifier", modelId}};
  const std::string text = manifest.dump(4);
  writeBytes(folder / "Manifest.json", text.data(), text.size());
}

}  // namespace coreml::testing
