#include "platform/coreml/ml_model.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/process_failure.h"
#include "platform/coreml/compiled_model_files.h"
#include "platform/coreml/loaded_program.h"
#include "platform/coreml/model_package.h"
#include "platform/coreml/proto/model_spec.pb.h"

namespace coreml {
namespace {

using rt::Tensor;
using rt::TensorPtr;
using mil::ScalarType;

[[noreturn]] void featureError(const std::string& message) {
  throw MLModelError(MLModelError::Code::featureType, message);
}

DataType arrayTypeFor(ScalarType t) {
  switch (t) {
    case ScalarType::Fp16: return DataType::Float16;
    case ScalarType::Fp32: case ScalarType::Bf16: return DataType::Float32;
    case ScalarType::Fp64: return DataType::Float64;
    default: return DataType::Int32;
  }
}

bool parseDataType(const std::string& s, DataType* out) {
  if (s == "Float16") *out = DataType::Float16;
  else if (s == "Float32") *out = DataType::Float32;
  else if (s == "Double" || s == "Float64") *out = DataType::Float64;
  else if (s == "Int32") *out = DataType::Int32;
  else return false;
  return true;
}

std::vector<int64_t> parseDims(const nlohmann::json& j) {
  std::vector<int64_t> out;
  if (!j.is_array()) throw MLModelError(MLModelError::Code::invalidModel, "metadata.json: shape is not a list");
  for (const auto& v : j) {
    if (!v.is_number_integer()) throw MLModelError(MLModelError::Code::invalidModel, "metadata.json: bad dimension");
    out.push_back(v.get<int64_t>());
  }
  return out;
}

std::string stringField(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

// Schema entries in metadata.json: every value is a string; shapes are JSON inside the string.
void applySchema(const nlohmann::json& schema, std::vector<MLFeatureDescription>& features) {
  if (!schema.is_array()) return;
  for (const auto& entry : schema) {
    if (!entry.is_object()) continue;
    const std::string name = stringField(entry, "name");
    for (auto& f : features) {
      if (f.name != name) continue;
      f.shortDescription = stringField(entry, "shortDescription");
      f.isOptional = stringField(entry, "isOptional") == "1";
      DataType dt;
      if (parseDataType(stringField(entry, "dataType"), &dt) && f.kind != "State") f.dataType = dt;
      const std::string shape = stringField(entry, "shape");
      if (!shape.empty()) {
        auto dims = parseDims(nlohmann::json::parse(shape));
        if (!dims.empty() || f.shape.empty()) f.shape = dims;
      }
      const std::string enumerated = stringField(entry, "enumeratedShapes");
      if (!enumerated.empty()) {
        for (const auto& s : nlohmann::json::parse(enumerated)) f.enumeratedShapes.push_back(parseDims(s));
      }
      const std::string range = stringField(entry, "shapeRange");
      if (!range.empty()) {
        for (const auto& r : nlohmann::json::parse(range)) {
          auto lu = parseDims(r);
          if (lu.size() != 2) throw MLModelError(MLModelError::Code::invalidModel, "metadata.json: bad shapeRange");
          f.shapeRange.push_back({lu[0], lu[1]});
        }
      }
    }
  }
}

MLFeatureDescription describeType(const std::string& name, const mil::Type& type) {
  MLFeatureDescription d;
  d.name = name;
  d.kind = type.kind == mil::Type::Kind::State ? "State" : "MultiArray";
  if (type.kind == mil::Type::Kind::Dict) d.kind = "Dictionary";
  if (type.kind == mil::Type::Kind::Tensor && type.dims.empty()) {
    if (type.dtype == ScalarType::String) d.kind = "String";
    if (type.dtype == ScalarType::Int64) d.kind = "Int64";
  }
  d.dataType = arrayTypeFor(type.dtype);
  d.shape = type.dims;
  return d;
}

std::string dimsText(const std::vector<int64_t>& dims) {
  std::string out;
  for (size_t k = 0; k < dims.size(); ++k) out += (k ? " × " : "") + (dims[k] < 0 ? std::string("?") : std::to_string(dims[k]));
  return out;
}

// Reads an array into a runtime tensor of the declared element type. With `owner`, a dense
// float32 array is read where it lies for this prediction (the tensor keeps the owner alive and
// copies the elements before anything could write to them).
Tensor tensorFromArray(const MLMultiArray& a, ScalarType dtype, const MLMultiArrayPtr& owner = nullptr) {
  Tensor t;
  t.shape = a.shape();
  if (mil::isFloatType(dtype)) {
    t.dtype = ScalarType::Fp32;
    if (owner && a.dataType() == DataType::Float32 && a.isContiguous()) {
      t.f = rt::FloatBuffer::borrow(a.data<float>(), static_cast<size_t>(a.count()), owner);
    } else if (a.dataType() == DataType::Int32 || a.dataType() == DataType::Float64) {
      t.f.resize(static_cast<size_t>(a.count()));
      float* out = t.f.data();
      for (int64_t k = 0; k < a.count(); ++k) out[k] = static_cast<float>(a.value(k));
    } else {
      t.f = a.toFloatVector();
    }
  } else {
    t.dtype = ScalarType::Int32;
    t.i.resize(static_cast<size_t>(a.count()));
    for (int64_t k = 0; k < a.count(); ++k) {
      double v = a.value(k);
      if (!(v == v)) v = 0;
      t.i[k] = static_cast<int32_t>(std::min(std::max(v, -2147483648.0), 2147483647.0));
    }
  }
  rt::conformTo(t, dtype);
  return t;
}

void writeTensorInto(const Tensor& t, MLMultiArray& a) {
  if (a.shape() != t.shape)
    featureError("Output backing has shape " + rt::shapeText(a.shape()) + ", output has " + rt::shapeText(t.shape));
  if (t.isFloat()) {
    a.fillFrom(t.f.data(), static_cast<int64_t>(t.f.size()));
  } else {
    for (int64_t k = 0; k < a.count(); ++k) a.setValue(k, t.i[k]);
  }
}

// Optional inputs take their default value from the description in coremldata.bin (only read
// when the model has optional inputs).
void applyDefaults(const std::filesystem::path& file, const std::string& function, std::vector<MLFeatureDescription>& inputs) {
  bool any = false;
  for (const auto& f : inputs) any |= f.isOptional;
  std::error_code ec;
  if (!any || !std::filesystem::exists(file, ec)) return;
  spec::ModelDescription description;
  rt::readCoremlData(file, &description);
  const auto* features = &description.input();
  for (const auto& fd : description.functions())
    if (fd.name() == function) features = &fd.input();
  for (const auto& fd : *features) {
    for (auto& f : inputs) {
      if (f.name != fd.name() || !f.isOptional) continue;
      const auto& a = fd.type().multiarraytype();
      switch (a.defaultOptionalValue_case()) {
        case spec::ArrayFeatureType::kIntDefaultValue: f.defaultValue = a.intdefaultvalue(); break;
        case spec::ArrayFeatureType::kFloatDefaultValue: f.defaultValue = a.floatdefaultvalue(); break;
        case spec::ArrayFeatureType::kDoubleDefaultValue: f.defaultValue = a.doubledefaultvalue(); break;
        default: break;
      }
    }
  }
}

// Float outputs from this size on are handed out in the runtime's own storage.
constexpr size_t kAdoptedOutputFloats = 4096;

uint64_t freshSeed() {
  static std::mutex mutex;
  static std::random_device device;
  std::lock_guard<std::mutex> lock(mutex);
  return (static_cast<uint64_t>(device()) << 32) ^ device();
}

ScalarType stateType(const MLMultiArray& a) { return a.dataType() == DataType::Float16 ? ScalarType::Fp16 : ScalarType::Fp32; }

// States pass between predictions as runtime values: a read hands out the value the last
// write left (the buffer is converted only when nothing was written since it was last seen).
// What a prediction changes stays only when it succeeds: each state's value from before its
// first change is kept, and caches changed in place keep their overwritten elements.
class StateBinding : public rt::StateAccess {
 public:
  explicit StateBinding(MLState* state) : state_(state) {}
  TensorPtr read(const std::string& name) override {
    if (!state_) rt::execFail("the model reads state '" + name + "' but the prediction has no state");
    TensorPtr value = state_->valueLocked(name);
    if (!value) {
      MLMultiArrayPtr a = state_->bufferLocked(name);
      value = std::make_shared<const Tensor>(tensorFromArray(*a, stateType(*a)));
      state_->setValueLocked(name, value);
    }
    handedOut_[value.get()] = name;
    return value;
  }
  void write(const std::string& name, const TensorPtr& value) override {
    if (!state_) rt::execFail("the model writes state '" + name + "' but the prediction has no state");
    MLMultiArrayPtr a = state_->bufferLocked(name);
    if (!value->isArray() || value->isString() || a->shape() != value->shape)
      rt::execFail("state '" + name + "' has shape " + rt::shapeText(a->shape()) + ", written " + rt::shapeText(value->shape));
    keepOriginal(name);
    const ScalarType type = stateType(*a);
    TensorPtr stored = value;
    // A caller's input read in place lives only as long as this prediction: the state gets a copy.
    if (value->dtype != type || value->f.borrowed()) {
      Tensor converted = *value;
      rt::conformTo(converted, type);
      converted.f.data();  // storage of its own
      stored = std::make_shared<const Tensor>(std::move(converted));
    }
    state_->setValueLocked(name, stored);
    written_[name] = stored.get();
    handedOut_[stored.get()] = name;
  }
  Tensor* borrowForUpdate(const TensorPtr& value, long references) override {
    if (!state_ || !value || !value->isArray() || value->isString()) return nullptr;
    auto handed = handedOut_.find(value.get());
    if (handed == handedOut_.end()) return nullptr;
    const std::string name = handed->second;
    if (state_->valueLocked(name) != value) return nullptr;
    // Holders: the caller's, the state's, and ours when it was borrowed or kept before.
    auto kept = original_.find(name);
    const long expected = references + 1 + (borrowed_.count(value.get()) ? 1 : 0) +
                          (kept != original_.end() && kept->second == value ? 1 : 0);
    if (value.use_count() != expected) return nullptr;
    keepOriginal(name);
    borrowed_.emplace(value.get(), Borrowed{value, name});
    return const_cast<Tensor*>(value.get());
  }
  void saveForUndo(const Tensor& value, const std::vector<int64_t>& indices) override {
    Undo u{&value, indices, {}, {}};
    for (int64_t at : indices) {
      if (value.isFloat()) u.f.push_back(value.f[static_cast<size_t>(at)]);
      else u.i.push_back(value.i[static_cast<size_t>(at)]);
    }
    undo_.push_back(std::move(u));
  }

  // The prediction succeeded: a cache changed in place but never written back leaves the state
  // as it was (the changed value may still be one of the outputs, so the state gets a copy).
  void commit() {
    for (auto& [raw, b] : borrowed_) {
      if (state_->valueLocked(b.name) != b.value) continue;
      auto w = written_.find(b.name);
      if (w != written_.end() && w->second == raw) continue;
      auto restored = std::make_shared<Tensor>(*b.value);
      undoInto(raw, *restored);
      state_->setValueLocked(b.name, restored);
    }
    clear();
  }

  // The prediction failed: every state is given back its value from before, as it was.
  void rollback() {
    for (auto& [raw, b] : borrowed_) undoInto(raw, const_cast<Tensor&>(*b.value));
    for (auto& [name, value] : original_) state_->setValueLocked(name, value);
    clear();
  }

 private:
  struct Borrowed {
    TensorPtr value;
    std::string name;
  };
  struct Undo {
    const Tensor* value;
    std::vector<int64_t> indices;
    std::vector<float> f;
    std::vector<int32_t> i;
  };

  void keepOriginal(const std::string& name) {
    if (!original_.count(name)) original_[name] = state_->valueLocked(name);
  }

  // The elements `value` had before this prediction changed them, newest change first.
  void undoInto(const Tensor* value, Tensor& target) {
    for (auto u = undo_.rbegin(); u != undo_.rend(); ++u) {
      if (u->value != value) continue;
      for (size_t k = 0; k < u->indices.size(); ++k) {
        const auto at = static_cast<size_t>(u->indices[k]);
        if (target.isFloat()) target.f[at] = u->f[k];
        else target.i[at] = u->i[k];
      }
    }
  }

  void clear() {
    undo_.clear();
    handedOut_.clear();
    borrowed_.clear();
    original_.clear();
    written_.clear();
  }

  MLState* state_;
  std::map<std::string, TensorPtr> original_;      // before this prediction's first change
  std::map<std::string, const Tensor*> written_;   // last value each state was given
  std::map<const Tensor*, Borrowed> borrowed_;     // caches changed in place
  std::map<const Tensor*, std::string> handedOut_; // state values read or written, by state
  std::vector<Undo> undo_;
};

}  // namespace

bool MLFeatureDescription::acceptsShape(const std::vector<int64_t>& s) const {
  if (!enumeratedShapes.empty()) {
    for (const auto& e : enumeratedShapes)
      if (e == s) return true;
    return false;
  }
  if (!shapeRange.empty()) {
    if (shapeRange.size() != s.size()) return false;
    for (size_t k = 0; k < s.size(); ++k) {
      if (s[k] < shapeRange[k].lower) return false;
      if (shapeRange[k].upper >= 0 && s[k] > shapeRange[k].upper) return false;
    }
    return true;
  }
  if (shape.empty()) return true;
  if (shape.size() != s.size()) return false;
  for (size_t k = 0; k < s.size(); ++k)
    if (shape[k] >= 0 && shape[k] != s[k]) return false;
  return true;
}

const MLFeatureDescription* MLModelDescription::input(const std::string& name) const {
  for (const auto& f : inputs)
    if (f.name == name) return &f;
  return nullptr;
}

const MLFeatureDescription* MLModelDescription::output(const std::string& name) const {
  for (const auto& f : outputs)
    if (f.name == name) return &f;
  return nullptr;
}

std::string MLModelDescription::describe() const {
  std::ostringstream out;
  out << "function: " << functionName << "\n";
  auto list = [&](const char* title, const std::vector<MLFeatureDescription>& fs) {
    for (const auto& f : fs) {
      out << title << " " << f.name << ": " << f.kind << " (" << dataTypeName(f.dataType);
      if (!f.shape.empty()) out << " " << dimsText(f.shape);
      out << ")" << (f.isOptional ? "?" : "");
      if (!f.enumeratedShapes.empty()) {
        out << " shapes:";
        for (const auto& s : f.enumeratedShapes) out << " [" << dimsText(s) << "]";
      }
      if (!f.shapeRange.empty()) {
        out << " range:";
        for (const auto& r : f.shapeRange)
          out << " " << r.lower << "..." << (r.upper < 0 ? std::string() : std::to_string(r.upper));
      }
      out << "\n";
    }
  };
  list("input", inputs);
  list("output", outputs);
  list("state", states);
  for (const auto& [k, v] : userDefinedMetadata) out << "metadata " << k << " = " << v << "\n";
  return out.str();
}

MLModel::~MLModel() = default;

std::shared_ptr<MLModel> MLModel::load(const std::filesystem::path& path, const MLModelConfiguration& configuration) {
  std::error_code ec;
  if (!std::filesystem::is_directory(path, ec))
    throw MLModelError(MLModelError::Code::io, "Model folder not found: " + path.string());
  if (std::filesystem::exists(path / "Manifest.json", ec)) {
    throw MLModelError(MLModelError::Code::unsupported,
                       "An uncompiled model package cannot be loaded; compile it first (MLModel::compileModel): " + path.string());
  }
  if (!std::filesystem::exists(path / "model.mil", ec)) {
    if (rt::looksLikePackage(path))
      throw MLModelError(MLModelError::Code::invalidModel, "Invalid model package: Manifest.json is missing: " + path.string());
    throw MLModelError(MLModelError::Code::unsupported,
                       "Not an ML Program (no model.mil); neural-network models are not supported: " + path.string());
  }
  std::shared_ptr<MLModel> model(new MLModel());
  model->configuration_ = configuration;
  const std::shared_ptr<rt::LoadedProgram> program = rt::LoadedProgram::load(path);
  model->program_ = program;
  std::vector<std::string> names = program->functionNames();
  nlohmann::json meta;
  std::ifstream metaIn(path / "metadata.json");
  // A model without the file loads; one whose file the process could not open does not.
  if (!metaIn) platform::throwIfProcessShortage(errno, "Cannot read " + (path / "metadata.json").string());
  if (metaIn) {
    try {
      nlohmann::json all = nlohmann::json::parse(metaIn);
      if (all.is_array() && !all.empty()) meta = all[0];
      else if (all.is_object()) meta = all;
    } catch (const nlohmann::json::exception& e) {
      throw MLModelError(MLModelError::Code::invalidModel, std::string("metadata.json is damaged: ") + e.what());
    }
  }
  std::string fn = configuration.functionName;
  if (fn.empty()) {
    if (meta.is_object() && meta.contains("defaultFunctionName") && meta["defaultFunctionName"].is_string())
      fn = meta["defaultFunctionName"].get<std::string>();
    else if (program->function("main"))
      fn = "main";
    else
      fn = names.front();
  }
  const rt::PreparedFunction* f = program->function(fn);
  if (!f) throw MLModelError(MLModelError::Code::featureType, "The model has no function '" + fn + "'");
  MLModelDescription& d = model->description_;
  d.functionName = fn;
  d.functionNames = names;
  for (const auto& p : f->params) (p.isState ? d.states : d.inputs).push_back(describeType(p.name, p.type));
  for (size_t k = 0; k < f->outputNames.size(); ++k) d.outputs.push_back(describeType(f->outputNames[k], f->outputTypes[k]));
  if (meta.is_object()) {
    try {
      // Per-function schemas when the compiler lists them; otherwise the top-level ones
      // describe the default function.
      const nlohmann::json* src = &meta;
      if (meta.contains("functions") && meta["functions"].is_array()) {
        for (const auto& fj : meta["functions"])
          if (fj.is_object() && stringField(fj, "name") == fn) src = &fj;
      }
      if (src != &meta || fn == names.front() || fn == "main" || configuration.functionName.empty()) {
        if (src->contains("inputSchema")) applySchema((*src)["inputSchema"], d.inputs);
        if (src->contains("outputSchema")) applySchema((*src)["outputSchema"], d.outputs);
        if (src->contains("stateSchema")) applySchema((*src)["stateSchema"], d.states);
      }
      if (meta.contains("userDefinedMetadata") && meta["userDefinedMetadata"].is_object()) {
        for (const auto& [k, v] : meta["userDefinedMetadata"].items())
          d.userDefinedMetadata[k] = v.is_string() ? v.get<std::string>() : v.dump();
      }
    } catch (const nlohmann::json::exception& e) {
      throw MLModelError(MLModelError::Code::invalidModel, std::string("metadata.json is damaged: ") + e.what());
    }
  }
  applyDefaults(path / "coremldata.bin", fn, d.inputs);
  // Predictions run this function only.
  program->keepOnly(fn);
  return model;
}

std::filesystem::path MLModel::compileModel(const std::filesystem::path& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) throw MLModelError(MLModelError::Code::io, "Model package not found: " + path.string());
  const fs::path tmp = fs::temp_directory_path(ec);
  if (ec) throw MLModelError(MLModelError::Code::io, "No temporary folder: " + ec.message());
  std::string stem = path.filename().string();
  if (stem.empty()) stem = path.parent_path().filename().string();
  stem = fs::path(stem).stem().string();
  fs::path folder;
  for (int attempt = 0;; ++attempt) {
    char suffix[17];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(freshSeed()));
    folder = tmp / (stem + "-" + suffix + ".mlmodelc");
    if (fs::create_directory(folder, ec)) break;
    if (attempt > 8) throw MLModelError(MLModelError::Code::io, "Cannot create a folder in " + tmp.string());
  }
  try {
    rt::compilePackage(path, folder);
  } catch (...) {
    fs::remove_all(folder, ec);
    throw;
  }
  return folder;
}

std::shared_ptr<MLModel> MLModel::loadPackage(const std::filesystem::path& path,
                                              const MLModelConfiguration& configuration) {
  const std::filesystem::path compiled = compileModel(path);
  struct Remove {
    const std::filesystem::path& folder;
    ~Remove() {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
  } remove{compiled};
  return load(compiled, configuration);
}

std::shared_ptr<MLState> MLModel::makeState() const {
  std::map<std::string, MLMultiArrayPtr> buffers;
  for (const auto& s : description_.states) {
    std::vector<int64_t> shape = s.shape;
    for (auto& v : shape)
      if (v < 0) throw MLModelError(MLModelError::Code::invalidModel, "State '" + s.name + "' has an open shape");
    buffers[s.name] = MLMultiArray::make(shape, s.dataType);
  }
  return std::make_shared<MLState>(std::move(buffers));
}

std::shared_ptr<MLDictionaryFeatureProvider> MLModel::prediction(const MLFeatureProvider& input,
                                                                 const MLPredictionOptions& options) const {
  return run(input, nullptr, options);
}

std::shared_ptr<MLDictionaryFeatureProvider> MLModel::prediction(const MLFeatureProvider& input, MLState& state,
                                                                 const MLPredictionOptions& options) const {
  std::lock_guard<std::mutex> lock(state.mutex());
  return run(input, &state, options);
}

std::future<std::shared_ptr<MLDictionaryFeatureProvider>> MLModel::predictionAsync(
    std::shared_ptr<const MLFeatureProvider> input, MLPredictionOptions options) const {
  auto self = shared_from_this();
  return std::async(std::launch::async, [self, input, options]() { return self->run(*input, nullptr, options); });
}

std::vector<std::shared_ptr<MLDictionaryFeatureProvider>> MLModel::predictions(
    const std::vector<std::shared_ptr<const MLFeatureProvider>>& inputs, const MLPredictionOptions& options) const {
  std::vector<std::shared_ptr<MLDictionaryFeatureProvider>> out;
  for (const auto& in : inputs) out.push_back(run(*in, nullptr, options));
  return out;
}

std::shared_ptr<MLDictionaryFeatureProvider> MLModel::run(const MLFeatureProvider& input, MLState* state,
                                                          const MLPredictionOptions& options) const {
  const rt::PreparedFunction* f = program_->function(description_.functionName);
  std::vector<TensorPtr> inputs(f->params.size());
  for (size_t k = 0; k < f->params.size(); ++k) {
    const rt::Parameter& p = f->params[k];
    if (p.isState) {
      if (!state) featureError("The model is stateful: predict with a state from makeState()");
      continue;
    }
    const MLFeatureDescription* desc = description_.input(p.name);
    std::optional<MLFeatureValue> v = input.featureValue(p.name);
    if (!v || v->type() == MLFeatureType::invalid) {
      if (desc && desc->isOptional) {
        // Optional inputs without a value: the model's default value (else zeros) at the
        // default shape.
        std::vector<int64_t> shape = desc->shape;
        for (auto& d : shape) d = std::max<int64_t>(d, 1);
        Tensor t = Tensor::floats(ScalarType::Fp32, shape);
        std::fill(t.f.begin(), t.f.end(), static_cast<float>(desc->defaultValue.value_or(0.0)));
        rt::conformTo(t, p.type.dtype);
        inputs[k] = std::make_shared<const Tensor>(std::move(t));
        continue;
      }
      featureError("Missing input feature '" + p.name + "'");
    }
    Tensor t;
    TensorPtr adopted;
    if (v->type() == MLFeatureType::multiArray) {
      MLMultiArrayPtr a = v->multiArrayValue();
      if (!a) featureError("Input feature '" + p.name + "' has no array");
      if (desc && !desc->acceptsShape(a->shape()))
        featureError("Input feature '" + p.name + "' has shape " + rt::shapeText(a->shape()) + " which the model does not accept");
      // An earlier result handed back (a cache fed to the next step): read it where it lies.
      const TensorPtr& result = a->adoptedResult();
      if (result && p.type.dtype == ScalarType::Fp32 && result->dtype == ScalarType::Fp32 && result->isArray() &&
          a->dataPointer() == result->f.data() && a->shape() == result->shape) {
        adopted = result;
      } else {
        // Read in place, unless results are to be written into caller arrays, which may be
        // this very one while a result still reads it.
        t = tensorFromArray(*a, p.type.dtype, options.outputBackings.empty() ? a : nullptr);
      }
    } else if (v->type() == MLFeatureType::int64 || v->type() == MLFeatureType::double_) {
      const double x = v->type() == MLFeatureType::int64 ? static_cast<double>(v->int64Value()) : v->doubleValue();
      t = mil::isFloatType(p.type.dtype) ? Tensor::scalarFloat(static_cast<float>(x)) : Tensor::scalarInt(static_cast<int64_t>(x));
      if (!p.type.dims.empty()) t.shape = std::vector<int64_t>(p.type.dims.size(), 1);
      rt::conformTo(t, p.type.dtype);
    } else {
      t = Tensor::string(v->stringValue());
    }
    const auto& shape = adopted ? adopted->shape : t.shape;
    const auto& dims = p.type.dims;
    bool ok = dims.size() == shape.size();
    for (size_t d = 0; ok && d < dims.size(); ++d) ok = dims[d] < 0 || dims[d] == shape[d];
    if (!ok) featureError("Input feature '" + p.name + "' has shape " + rt::shapeText(shape) + ", the model expects " + rt::shapeText(dims));
    inputs[k] = adopted ? adopted : std::make_shared<const Tensor>(std::move(t));
  }
  StateBinding states(state);
  rt::RunContext context;
  context.states = &states;
  context.scratch = &program_->scratch();
  if (options.cancellation) context.cancellation = &*options.cancellation;
  context.randomSeed = configuration_.randomSeed ? *configuration_.randomSeed : freshSeed();
  try {
    auto result = outputsOf(*f, f->run(inputs, context), options);
    states.commit();
    return result;
  } catch (...) {
    states.rollback();
    throw;
  }
}

std::shared_ptr<MLDictionaryFeatureProvider> MLModel::outputsOf(const rt::PreparedFunction& function,
                                                                std::vector<TensorPtr> outs,
                                                                const MLPredictionOptions& options) const {
  std::map<std::string, MLFeatureValue> features;
  for (size_t k = 0; k < outs.size(); ++k) {
    const std::string& name = function.outputNames[k];
    const Tensor& t = *outs[k];
    if (t.kind == Tensor::Kind::Dict) {
      std::map<std::string, double> dict;
      for (size_t e = 0; e < t.keys.size(); ++e) dict[t.keys[e]] = t.items[e]->floatAt(0);
      features[name] = MLFeatureValue::dictionary(std::move(dict));
      continue;
    }
    if (!t.isArray()) rt::execFail("output '" + name + "' is a list; lists cannot leave the model");
    if (t.isString()) {
      features[name] = MLFeatureValue::string(t.s);
      continue;
    }
    if (t.shape.empty() && function.outputTypes[k].dtype == ScalarType::Int64) {
      features[name] = MLFeatureValue::int64(t.intAt(0));  // e.g. a classifier's integer label
      continue;
    }
    auto backing = options.outputBackings.find(name);
    MLMultiArrayPtr array;
    const DataType type = arrayTypeFor(function.outputTypes[k].dtype);
    if (backing != options.outputBackings.end() && backing->second) {
      array = backing->second;
    } else if (type == DataType::Float32 && t.isFloat() && !t.f.borrowed() && t.f.size() >= kAdoptedOutputFloats &&
               outs[k].use_count() == 1) {
      // A large float result nothing else holds becomes the output array's storage as it is:
      // no fresh array to fault in, no copy.
      auto owned = std::const_pointer_cast<Tensor>(outs[k]);
      array = MLMultiArray::adoptResult(owned, owned->f.data(), t.shape);
      features[name] = MLFeatureValue(array);
      continue;
    } else {
      array = MLMultiArray::make(t.shape, type);
    }
    writeTensorInto(t, *array);
    features[name] = MLFeatureValue(array);
  }
  return std::make_shared<MLDictionaryFeatureProvider>(std::move(features));
}

}  // namespace coreml
