#pragma once

// Parsed form of model.mil (internal to the runtime).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace coreml::mil {

enum class ScalarType {
  Bool, String, Fp16, Fp32, Fp64, Bf16, Int4, Int8, Int16, Int32, Int64,
  UInt1, UInt2, UInt3, UInt4, UInt6, UInt8, UInt16, UInt32, UInt64,
};

bool parseScalarType(const std::string& word, ScalarType* out);
std::string scalarTypeName(ScalarType type);
inline bool isFloatType(ScalarType t) {
  return t == ScalarType::Fp16 || t == ScalarType::Fp32 || t == ScalarType::Fp64 || t == ScalarType::Bf16;
}
int bitWidth(ScalarType type);  // 0 for string

struct Type {
  enum class Kind { Tensor, State, List, Tuple, Dict };
  Kind kind = Kind::Tensor;
  ScalarType dtype = ScalarType::Fp32;
  std::vector<int64_t> dims;  // -1 = "?"; for a list its one length
  std::vector<Type> inner;    // state / list / tuple / dict members
};

// A literal as written: numbers, strings, nested lists, or a blob reference.
struct Literal {
  enum class Kind { Number, String, Bool, Ident, List, Blob };
  Kind kind = Kind::Number;
  double number = 0;
  bool isInteger = false;
  int64_t integer = 0;
  std::string text;              // string / ident / blob path
  std::vector<Literal> items;    // list, tuple, dict
  uint64_t blobOffset = 0;
};

// The leaves of a literal in order, nested lists opened.
void flattenLiteral(const Literal& l, std::vector<const Literal*>& out);

struct Value {
  Type type;
  Literal literal;
};

struct BindingItem {
  bool isName = false;
  std::string name;
  std::shared_ptr<Value> value;
};

struct Binding {
  bool isTuple = false;
  std::vector<BindingItem> items;
};

struct Block;

struct Statement {
  std::vector<std::pair<Type, std::string>> outputs;
  std::string op;
  std::vector<std::pair<std::string, Binding>> args;
  std::map<std::string, Value> attributes;
  std::vector<std::shared_ptr<Block>> blocks;
  std::string name() const;  // the `name` attribute, or the first output
};

struct Block {
  std::vector<std::pair<Type, std::string>> inputs;
  std::vector<Statement> statements;
  std::vector<std::string> outputs;
};

struct Function {
  std::string name;
  std::string opset;
  std::vector<std::pair<Type, std::string>> params;
  Block body;  // body.inputs == params
};

struct Program {
  std::string version;
  std::vector<Function> functions;
  // Program attributes (buildInfo ...): written by the printer; the parser skips them.
  std::map<std::string, Value> attributes;
};

// Throws MLModelError(invalidModel) with the line number on malformed text.
Program parseProgram(const std::string& text);

// Both forms of a program (model.mil and a package's protobuf) refuse control flow and types
// nested deeper than these, with the same message: a hostile file could nest without end.
constexpr int kMaxBlockNesting = 16;
constexpr int kMaxTypeNesting = 16;
inline std::string blockNestingError() {
  return "control flow nested deeper than " + std::to_string(kMaxBlockNesting);
}
inline std::string typeNestingError() { return "types nested deeper than " + std::to_string(kMaxTypeNesting); }

// `cond` needs a bool scalar `pred`, and a `while_loop` condition block must return one: the
// op is named in the MLModelError(invalidModel) otherwise. Names not found are left to the
// loader, which reports them.
void checkControlFlowTypes(const Function& function);

}  // namespace coreml::mil
