#pragma once

// Writes complete compiled model folders (NAME.mlmodelc: model.mil, weights/weight.bin,
// metadata.json, coremldata.bin, analytics/coremldata.bin) for tests and tools.
//
//   coreml::testing::ModelBuilder b;
//   auto x = b.input("audio_input", coreml::DataType::Float32, {1, 16});
//   auto w = b.constant("w", std::vector<float>(2 * 16, 0.1f), {2, 16});          // blob (>= 10 values)
//   auto bias = b.constant("b", {0.5f, -0.5f}, {2});                             // inline literal
//   auto y = b.op("linear", {{"x", x}, {"weight", w}, {"bias", bias}});
//   auto p = b.op("sigmoid", {{"x", y}});
//   b.output("vad_output", p);
//   b.write(dir / "Model.mlmodelc");
//
// Non-tensor parameters become `const` statements named "<op>_<param>", like converter output:
//   b.op("conv", {{"x", x}, {"weight", w}, {"pad_type", "same"}, {"strides", ints({1})},
//                 {"groups", 1}});
//   b.op("concat", {{"values", tuple({a, c})}, {"axis", -1}});
//   auto outs = b.ops("lstm", {...}, 3);  // several outputs
//   b.statement("write_state", {{"data", v}, {"input", s}});  // no outputs
// Op output shapes need not be declared: the runtime derives them while running. The output
// type defaults to the first non-bool tensor input's (bool for comparisons, int32 for shape and
// arg-reductions); give `OutSpec{.dtype = "fp16"}` etc. otherwise (e.g. for cast).
// Quantized weights: b.blob("q", "int4", {64, 32}, values) feeds constexpr_* ops.
// Several functions: b.function("decode", "ios18") switches to a new function; inputs,
// states, ops and outputs then go there. The first function is the default one.
// Control flow: cond() and whileLoop() take callbacks that add a nested block's ops:
//   auto outs = b.whileLoop({i, h},
//       [&](const std::vector<Var>& v) { return b.op("less", {{"x", v[0]}, {"y", n}}); },
//       [&](const std::vector<Var>& v) { return std::vector<Var>{b.op("add", ...), ...}; });
// Lists: make_list and the list ops take list types, written with listType().
// b.writePackage(dir / "Model.mlpackage") writes the same model as an uncompiled package.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/coreml/data_type.h"

namespace coreml::testing {

using Shape = std::vector<int64_t>;

struct Var {
  std::string name;
  std::string dtype;              // MIL element type word: fp32, fp16, int32, bool, string ...,
                                  // or a whole list / dict type (listType())
  std::optional<Shape> shape;     // known when declared
};

class Arg {
 public:
  Arg(Var v) : value_(std::move(v)) {}
  Arg(const char* s) : value_(std::string(s)) {}
  Arg(std::string s) : value_(std::move(s)) {}
  Arg(int v) : value_(static_cast<int64_t>(v)) {}
  Arg(int64_t v) : value_(v) {}
  Arg(double v) : value_(v) {}
  Arg(float v) : value_(static_cast<double>(v)) {}
  Arg(bool v) : value_(v) {}
  Arg(std::vector<int64_t> v) : value_(std::move(v)) {}
  Arg(std::vector<float> v) : value_(std::move(v)) {}
  Arg(std::vector<bool> v) : value_(std::move(v)) {}
  Arg(std::vector<Var> v) : value_(std::move(v)) {}

  using Value = std::variant<Var, std::string, int64_t, double, bool, std::vector<int64_t>, std::vector<float>,
                             std::vector<bool>, std::vector<Var>>;
  const Value& value() const { return value_; }

 private:
  Value value_;
};

inline Arg ints(std::vector<int64_t> v) { return Arg(std::move(v)); }
inline Arg floats(std::vector<float> v) { return Arg(std::move(v)); }
inline Arg bools(std::vector<bool> v) { return Arg(std::move(v)); }
inline Arg tuple(std::vector<Var> v) { return Arg(std::move(v)); }

struct OutSpec {
  std::string dtype = {};                  // default: dtype of the first tensor input
  std::optional<Shape> shape = std::nullopt;  // default: undeclared
  std::string name = {};                   // default: generated
};

struct Flexibility {
  std::vector<Shape> enumeratedShapes = {};              // first one is the default shape
  std::vector<std::pair<int64_t, int64_t>> ranges = {};  // per dim [lower, upper], upper -1 = unbounded
};

enum class Dialect {
  current,  // scalars as `string("x")`, `int32(1)` (program 1.3 style)
  legacy,   // scalars as `tensor<string, []>("x")` (program 1.0 style)
};

class ModelBuilder {
 public:
  explicit ModelBuilder(std::string opset = "ios18", Dialect dialect = Dialect::current);

  // Starts another function; the first one (created implicitly as "main") is the default.
  void function(const std::string& name, const std::string& opset = "");

  Var input(const std::string& name, DataType type, const Shape& shape, const Flexibility& flex = {});
  // An input the caller may leave out; it then takes `defaultValue` in every element.
  Var optionalInput(const std::string& name, DataType type, const Shape& shape, double defaultValue);
  Var state(const std::string& name, const Shape& shape);  // fp16 state buffer

  // Float constants: stored in the blob file when they have 10 or more values, else inline.
  Var constant(const std::string& name, const std::vector<float>& values, const Shape& shape,
               DataType storage = DataType::Float32);
  Var constantInt(const std::string& name, const std::vector<int32_t>& values, const Shape& shape);
  // A constant of any blob element type (int8, uint8, int4, uint4, uint1..uint6, int16, fp16 ...),
  // always written to the blob file.
  Var blob(const std::string& name, const std::string& dtype, const Shape& shape,
           const std::vector<double>& values);

  Var op(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args, const OutSpec& out = {});
  std::vector<Var> ops(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args,
                       size_t outputs, const std::vector<OutSpec>& specs = {});
  void statement(const std::string& type, const std::vector<std::pair<std::string, Arg>>& args);

  // cond(pred): runs one of two blocks; both return values of the same types.
  std::vector<Var> cond(const Var& pred, const std::function<std::vector<Var>()>& thenBranch,
                        const std::function<std::vector<Var>()>& elseBranch);
  // while_loop(loop_vars): `condition` gets the loop variables and returns a bool; `body` gets
  // them and returns their next values. Returns the final values.
  std::vector<Var> whileLoop(const std::vector<Var>& loopVars,
                             const std::function<Var(const std::vector<Var>&)>& condition,
                             const std::function<std::vector<Var>(const std::vector<Var>&)>& body);
  // The type of a list of tensors (for OutSpec::dtype of make_list and list ops).
  static std::string listType(const std::string& elementDtype, const Shape& elementShape, int64_t length = -1);

  // Declares a function output under `name` (adds an identity op when the var is named otherwise).
  void output(const std::string& name, const Var& var);

  void metadata(const std::string& key, const std::string& value);
  // Raw text appended to the current function body (for malformed-model tests).
  void rawStatement(const std::string& text);

  std::string milText() const;
  void write(const std::filesystem::path& folder) const;
  // The same model as an ML Program package (Manifest.json, Data/com.apple.CoreML/model.mlmodel
  // holding the protobuf model spec, weights/weight.bin).
  void writePackage(const std::filesystem::path& folder) const;

 private:
  struct Feature {
    std::string name;
    std::string dtype;
    Shape shape;
    Flexibility flex;
    bool isState = false;
    std::optional<double> defaultValue = std::nullopt;  // optional inputs
  };
  struct Function {
    std::string name;
    std::string opset;
    std::vector<Feature> params;
    std::vector<std::string> body;
    std::vector<Var> outputs;
  };

  Function& current() { return functions_.back(); }
  // Where statements go: the innermost nested block being built, else the function body.
  std::vector<std::string>& lines() { return blocks_.empty() ? current().body : blocks_.back(); }
  std::vector<std::string> buildBlock(const std::function<void()>& fill);
  std::string description(int* specVersion) const;  // serialized model description
  std::string scalarText(const std::string& dtype, const std::string& payload) const;
  std::string typeText(const std::string& dtype, const std::optional<Shape>& shape) const;
  std::string argText(const std::string& opName, const std::string& key, const Arg& arg);
  std::string newName(const std::string& base);
  uint64_t addBlob(const std::string& dtype, const std::vector<double>& values);

  std::string defaultOpset_;
  Dialect dialect_;
  std::vector<Function> functions_;
  std::vector<uint8_t> weights_;
  uint32_t blobCount_ = 0;
  std::map<std::string, std::string> metadata_;
  int counter_ = 0;
  std::vector<std::vector<std::string>> blocks_;
};

}  // namespace coreml::testing
