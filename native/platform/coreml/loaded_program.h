#pragma once

// A parsed and prepared ML Program ready to execute (internal to the runtime).

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/coreml/mil_program.h"
#include "platform/coreml/op_context.h"
#include "platform/coreml/tensor.h"
#include "platform/coreml/weight_reader.h"

namespace coreml::rt {

struct PreparedItem {
  int slot = -1;          // runtime variable, or
  TensorPtr constant;     // a value known at load
  std::string name;
};

struct PreparedArg {
  std::string key;
  bool isTuple = false;
  std::vector<PreparedItem> items;
};

struct PreparedBlock;

struct PreparedStatement {
  enum class Control { none, cond, whileLoop };

  const mil::Statement* st = nullptr;
  Control control = Control::none;
  OpFn fn = nullptr;
  std::vector<PreparedArg> args;
  std::vector<int> outSlots;
  std::vector<int> freeAfter;  // slots whose last use is this statement
  std::vector<std::shared_ptr<PreparedBlock>> blocks;  // cond: then, else; while_loop: condition, body
  std::shared_ptr<OpMemo> memo = std::make_shared<OpMemo>();
};

// A function body or a nested block of cond / while_loop. Slots are numbered per function;
// a nested block's own slots are cleared each time the block is left.
struct PreparedBlock {
  std::vector<int> inputSlots;
  std::vector<PreparedStatement> statements;
  std::vector<PreparedItem> outputs;
  std::vector<int> ownedSlots;
};

struct Parameter {
  std::string name;
  mil::Type type;
  int slot = -1;
  bool isState = false;
};

class PlannedFunction;

struct PreparedFunction {
  std::string name;
  std::string opset;
  std::vector<Parameter> params;
  PreparedBlock body;
  std::vector<std::string> outputNames;
  std::vector<mil::Type> outputTypes;
  int slotCount = 0;
  // The function laid out at load when its shapes allow (PlannedFunction); runs go through it.
  std::shared_ptr<const PlannedFunction> plan;

  // Runs the function. `inputs` are indexed like params (state params may be null).
  std::vector<TensorPtr> run(const std::vector<TensorPtr>& inputs, RunContext& context) const;
};

class LoadedProgram {
 public:
  // Unloading lets go of the tensor buffers kept for reuse (releaseKeptBuffers).
  ~LoadedProgram();

  // Parses model.mil in `folder` and prepares every function; weights are decoded once here.
  static std::shared_ptr<LoadedProgram> load(const std::filesystem::path& folder);

  // Keeps only function `name` (the one a model runs) and lets go of what its predictions never
  // read: the other functions, and the elements of each constant that every op reading it reads
  // through a form made now, at load (a packed weight, a recognised Fourier basis). Constants
  // still read as they are then get storage of their own when they are at most half of the
  // weight file they lie in, so that the file's bytes go. Before the program is shared.
  void keepOnly(const std::string& name);

  const PreparedFunction* function(const std::string& name) const;
  std::vector<std::string> functionNames() const;
  // Scratch buffers shared by this program's predictions.
  ScratchPool& scratch() const { return scratch_; }

  // What the constants hold (for tests): bytes of their elements, and the weight files still
  // held whole because a constant lies in one.
  struct ConstantMemory {
    int64_t elementBytes = 0;
    int weightFiles = 0;
  };
  ConstantMemory constantMemory() const;

 private:
  mil::Program program_;
  // What keepOnly leaves of the program's statements: those that run, as much as they show.
  std::deque<mil::Statement> statements_;
  std::vector<std::unique_ptr<PreparedFunction>> functions_;
  mutable ScratchPool scratch_;
  // The weight files read at load (not kept alive by this).
  std::vector<WeightReader::FileBytes> weightFiles_;
};

// Ops whose result differs between executions: never folded at load, never planned.
bool isStatefulOp(const std::string& op);

// Turns a literal value into a tensor (or a list, for list literals); blob values are read
// through `weights`.
Tensor literalTensor(const mil::Value& value, WeightReader* weights);

}  // namespace coreml::rt
