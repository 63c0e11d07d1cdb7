#pragma once

// Small functions run from a plan made at load (internal to the runtime). When every value of a
// function has a shape known at load, its ops are laid out once: each value's place in one
// buffer, each op's kernel with its shapes and weights resolved, what it reads. A prediction
// then runs the kernels one after another, without the interpreter's allocations, look-ups
// and dispatch, which cost as much as the arithmetic in a model of a few hundred thousand
// multiply-adds. The kernels are the interpreter's own, so a plan gives the same bits.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/coreml/op_context.h"

namespace coreml::rt {

struct PreparedFunction;

// The elements one op reads and writes in a planned run.
struct StepBuffers {
  const float* const* in;  // the runtime inputs the plan named, in its order
  float* const* out;       // one per output
  float* scratch;          // the scratch floats the plan asked for
  RunContext* run;
};

class PlannedStep {
 public:
  virtual ~PlannedStep() = default;
  virtual void run(const StepBuffers& b) const = 0;
};

// How an op runs planned: its kernel, the runtime inputs it reads (keys of single values, in
// the order the kernel finds them in StepBuffers::in), the shapes it makes and the scratch it
// needs. `inPlace`: the kernel may write out[0] over in[0] (an elementwise op).
struct StepPlan {
  std::shared_ptr<const PlannedStep> step;
  std::vector<std::string_view> inputs;
  std::vector<Shape> outShapes;
  std::vector<ScalarType> outTypes;  // fp32 where not given; an int32 result's elements are written as int32
  size_t scratchFloats = 0;
  bool inPlace = false;
};

// Plans one call of an op from its constant inputs and the shapes of the others (bound as
// tensors of the right shape and type whose elements mean nothing). Returns nothing when the
// call cannot be planned; the op then runs through its interpreter kernel inside the plan.
using PlanFn = std::optional<StepPlan> (*)(OpContext& ctx);
PlanFn findPlan(const std::string& type);
void registerElementwisePlans(std::map<std::string, PlanFn>& table);
void registerConvPlans(std::map<std::string, PlanFn>& table);
void registerRecurrentPlans(std::map<std::string, PlanFn>& table);
void registerLinearPlans(std::map<std::string, PlanFn>& table);
void registerNormPlans(std::map<std::string, PlanFn>& table);
void registerMiscPlans(std::map<std::string, PlanFn>& table);

// A plan step from a callable `void(const StepBuffers&)`.
template <typename Fn>
std::shared_ptr<const PlannedStep> plannedStep(Fn fn) {
  struct Step : PlannedStep {
    explicit Step(Fn f) : fn(std::move(f)) {}
    void run(const StepBuffers& b) const override { fn(b); }
    Fn fn;
  };
  return std::make_shared<const Step>(std::move(fn));
}

class PlannedFunction {
 public:
  // The plan of `f`, or null when a value's shape or type is not known at load, the function
  // holds states, control flow or random draws, or its buffers would take more than 4 MiB
  // (for a larger function the interpreter's own costs do not matter).
  static std::unique_ptr<PlannedFunction> make(const PreparedFunction& f);
  ~PlannedFunction();
  PlannedFunction(const PlannedFunction&) = delete;
  PlannedFunction& operator=(const PlannedFunction&) = delete;

  // Runs the plan; nothing when the inputs do not have the planned shapes and types.
  std::optional<std::vector<TensorPtr>> run(const std::vector<TensorPtr>& inputs, RunContext& context) const;

  // Floats of the buffer a run uses, scratch included (for tests).
  int64_t bufferFloats() const;
  // Kernels a run calls, ops that became views of their input left out (for tests).
  size_t stepCount() const;

  struct Impl;

 private:
  explicit PlannedFunction(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Whether loads make plans (default on); tests turn it off to compare with the interpreter.
void setPlanning(bool enabled);
bool planningEnabled();

}  // namespace coreml::rt
