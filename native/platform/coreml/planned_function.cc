#include "platform/coreml/planned_function.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/coreml/loaded_program.h"

namespace coreml::rt {
namespace {

std::atomic<bool> gPlanning{true};

// A plan's buffer (values and scratch) at most 4 MiB: beyond that a function's arithmetic
// outweighs what the plan saves, and a buffer held between predictions would cost memory.
constexpr int64_t kMaxPlanFloats = int64_t{1} << 20;
// Values start 64 bytes apart.
constexpr int64_t kAlignFloats = 16;
// Element numbers a float holds exactly (the labels that trace where a moved element comes from).
constexpr int64_t kMaxLabels = int64_t{1} << 24;
// Copies of one moving op at most; more (a transpose element by element) runs in the interpreter's kernel.
constexpr size_t kMaxRuns = size_t{1} << 14;

// Ops that only move elements (and may add constant ones: a constant pad), with the inputs
// whose elements they move; every other input must be a constant. Where each element of the
// result comes from is read off the op itself, run once at load on labelled inputs.
const std::vector<std::string_view>* movedInputs(const std::string& op) {
  static const std::map<std::string, std::vector<std::string_view>, std::less<>> table = {
      {"reshape", {"x"}},          {"flatten2d", {"x"}},      {"transpose", {"x"}},     {"concat", {"values"}},
      {"stack", {"values"}},       {"split", {"x"}},          {"slice_by_index", {"x"}}, {"slice_by_size", {"x"}},
      {"expand_dims", {"x"}},      {"squeeze", {"x"}},        {"pad", {"x"}},           {"tile", {"x"}},
      {"gather", {"x"}},           {"reverse", {"x"}},        {"identity", {"x"}},      {"depth_to_space", {"x"}},
      {"space_to_depth", {"x"}},   {"pixel_shuffle", {"x"}},  {"pixel_unshuffle", {"x"}}, {"sliding_windows", {"x"}}};
  const auto at = table.find(op);
  return at == table.end() ? nullptr : &at->second;
}

bool floatStorage(ScalarType t) { return mil::isFloatType(t); }

}  // namespace

// The parts of a plan.
namespace plan {

struct Buffer {
  int param = -1;   // a function input,
  int output = -1;  // or a result of the function, a tensor of its own each run,
  int64_t floats = 0, offset = 0;  // else a place in the plan's buffer
  int defined = -1, lastUse = -1;
};

struct Value {
  int buffer = -1;
  int64_t offset = 0, count = 0;
  Shape shape;
  ScalarType dtype = ScalarType::Fp32;
};

struct Step {
  std::shared_ptr<const PlannedStep> kernel;
  int inBegin = 0, inCount = 0, outBegin = 0, outCount = 0;  // into refs
  size_t scratch = 0;
  bool inPlace = false;
};

// A copy from input `input` (or, with input -1, `count` times `value`) into the result;
// `backward` reads the input from `from` down (a reflected edge), not up.
struct Run {
  int64_t to = 0, from = 0, count = 0;
  int input = -1;
  float value = 0;
  bool backward = false;
};

}  // namespace plan

struct PlannedFunction::Impl {
  using Buffer = plan::Buffer;
  using Value = plan::Value;
  using Step = plan::Step;
  std::vector<Buffer> buffers;
  std::vector<Value> values;
  std::vector<Step> steps;
  std::vector<int> refs;  // values the steps read, then write
  std::vector<Shape> paramShapes;
  std::vector<int> outputs;                 // a value per function output, or -1 for
  std::vector<TensorPtr> outputConstants;   // a constant
  std::vector<int> ownResults;              // values that are results as they stand, each its buffer whole
  int64_t valueFloats = 0, scratchFloats = 0;
  // Set when a result came out in another shape than planned: the interpreter runs from then on.
  mutable std::atomic<bool> broken{false};

  struct Frame {
    std::vector<float> floats;
    std::vector<float*> refs;
  };
  mutable std::mutex mutex;
  mutable std::vector<std::unique_ptr<Frame>> frames;

  std::unique_ptr<Frame> takeFrame() const {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!frames.empty()) {
        std::unique_ptr<Frame> f = std::move(frames.back());
        frames.pop_back();
        return f;
      }
    }
    auto f = std::make_unique<Frame>();
    f->floats.resize(static_cast<size_t>(valueFloats + scratchFloats));
    f->refs.resize(refs.size());
    return f;
  }
  void giveBack(std::unique_ptr<Frame> f) const {
    std::lock_guard<std::mutex> lock(mutex);
    frames.push_back(std::move(f));
  }
};

namespace {

using Impl = PlannedFunction::Impl;

// A result whose shape is not the planned one (it depends on the values): the plan is given up.
struct PlanMismatch {};
using plan::Buffer;
using plan::Run;
using plan::Step;
using plan::Value;

// The interpreter's kernel of one op inside a plan, for ops without a plan of their own: its
// inputs made tensors from their places, its results checked and copied to theirs.
class InterpretedStep : public PlannedStep {
 public:
  struct Input {
    TensorPtr constant;  // or the next of the step's inputs, of this shape and type
    Shape shape;
    ScalarType dtype = ScalarType::Fp32;
  };
  struct Arg {
    std::string_view key;
    bool isTuple = false, constant = false;
    const std::string* name = nullptr;
    std::vector<Input> items;
  };
  struct Output {
    Shape shape;
    ScalarType dtype;
  };

  InterpretedStep(const PreparedStatement& ps, std::vector<Arg> args, std::vector<Output> outputs)
      : ps_(ps), args_(std::move(args)), outputs_(std::move(outputs)) {}

  void run(const StepBuffers& b) const override {
    std::vector<ResolvedArg> args;
    args.reserve(args_.size());
    int next = 0;
    for (const Arg& a : args_) {
      ResolvedArg r;
      r.key = a.key;
      r.isTuple = a.isTuple;
      r.constant = a.constant;
      r.name = a.name;
      for (const Input& in : a.items) {
        if (in.constant) {
          r.values.push_back(in.constant);
          continue;
        }
        const float* from = b.in[next++];
        Tensor t = floatStorage(in.dtype) ? Tensor::floatsUnset(in.dtype, in.shape) : Tensor::ints(in.dtype, in.shape);
        if (floatStorage(in.dtype)) std::memcpy(t.f.data(), from, t.f.size() * sizeof(float));
        else std::memcpy(t.i.data(), from, t.i.size() * sizeof(int32_t));
        r.values.push_back(std::make_shared<const Tensor>(std::move(t)));
      }
      args.push_back(std::move(r));
    }
    OpContext ctx(*ps_.st, std::move(args), b.run, ps_.memo.get());
    std::vector<Tensor> out = ps_.fn(ctx);
    if (out.size() != outputs_.size())
      ctx.fail("produced " + std::to_string(out.size()) + " outputs, declared " + std::to_string(outputs_.size()));
    const auto& forwarded = ctx.forwarded();
    for (size_t k = 0; k < out.size(); ++k) {
      const Tensor& made = k < forwarded.size() && forwarded[k] ? *forwarded[k] : out[k];
      const Output& o = outputs_[k];
      if (!made.isArray() || made.isString() || made.shape != o.shape) throw PlanMismatch();
      // In the declared type, as the interpreter stores a result.
      Tensor conformed;
      const Tensor* stored = &made;
      if (made.dtype != o.dtype) {
        conformed = made;
        conformTo(conformed, o.dtype);
        stored = &conformed;
      }
      if (floatStorage(o.dtype)) std::memcpy(b.out[k], stored->f.data(), stored->f.size() * sizeof(float));
      else std::memcpy(b.out[k], stored->i.data(), stored->i.size() * sizeof(int32_t));
    }
  }

 private:
  const PreparedStatement& ps_;
  std::vector<Arg> args_;
  std::vector<Output> outputs_;
};

// Results that only move elements: copies in runs.
class MoveStep : public PlannedStep {
 public:
  explicit MoveStep(std::vector<std::vector<Run>> runs) : runs_(std::move(runs)) {}
  void run(const StepBuffers& b) const override {
    for (size_t k = 0; k < runs_.size(); ++k) {
      float* out = b.out[k];
      for (const Run& r : runs_[k]) {
        if (r.input < 0) {
          std::fill_n(out + r.to, r.count, r.value);
        } else if (r.backward) {
          const float* in = b.in[r.input] + r.from;
          for (int64_t e = 0; e < r.count; ++e) out[r.to + e] = in[-e];
        } else if (r.count == 1) {
          out[r.to] = b.in[r.input][r.from];
        } else {
          std::memcpy(out + r.to, b.in[r.input] + r.from, static_cast<size_t>(r.count) * sizeof(float));
        }
      }
    }
  }

 private:
  std::vector<std::vector<Run>> runs_;
};

class Builder {
 public:
  explicit Builder(Impl& impl) : p_(impl) {}

  bool build(const PreparedFunction& f) {
    slotValue_.assign(static_cast<size_t>(f.slotCount), -1);
    for (size_t k = 0; k < f.params.size(); ++k) {
      const Parameter& param = f.params[k];
      if (param.isState || param.type.kind != mil::Type::Kind::Tensor || param.type.dtype != ScalarType::Fp32) return false;
      if (std::any_of(param.type.dims.begin(), param.type.dims.end(), [](int64_t d) { return d < 0; })) return false;
      Buffer in;
      in.param = static_cast<int>(k);
      in.floats = shapeSize(param.type.dims);
      p_.buffers.push_back(in);
      slotValue_[static_cast<size_t>(param.slot)] =
          addValue(static_cast<int>(p_.buffers.size()) - 1, 0, param.type.dims, ScalarType::Fp32);
      p_.paramShapes.push_back(param.type.dims);
    }
    for (const auto& ps : f.body.statements)
      if (!planStatement(ps)) return false;
    for (const auto& o : f.body.outputs) {
      if (o.constant) {
        p_.outputs.push_back(-1);
        p_.outputConstants.push_back(o.constant);
        continue;
      }
      const int v = slotValue_[static_cast<size_t>(o.slot)];
      if (v < 0) return false;
      const Value& value = p_.values[static_cast<size_t>(v)];
      Buffer& buffer = p_.buffers[static_cast<size_t>(value.buffer)];
      buffer.lastUse = INT_MAX;
      // A result that is a whole buffer of the plan is made in a tensor of its own, handed out
      // as it is.
      if (buffer.param < 0 && buffer.output < 0 && buffer.defined >= 0 && value.offset == 0 && value.count == buffer.floats) {
        buffer.output = static_cast<int>(p_.ownResults.size());
        p_.ownResults.push_back(v);
      }
      p_.outputs.push_back(v);
      p_.outputConstants.push_back(nullptr);
    }
    return layOut();
  }

 private:
  int addValue(int buffer, int64_t offset, Shape shape, ScalarType dtype) {
    Value v;
    v.buffer = buffer;
    v.offset = offset;
    v.count = shapeSize(shape);
    v.shape = std::move(shape);
    v.dtype = dtype;
    p_.values.push_back(std::move(v));
    return static_cast<int>(p_.values.size()) - 1;
  }

  // A value made by the step about to be added, in a place of its own.
  int addResult(const Shape& shape, ScalarType dtype) {
    const int64_t n = shapeSize(shape);
    if (n > kMaxPlanFloats) return -1;
    Buffer b;
    b.floats = n;
    b.defined = n > 0 ? static_cast<int>(p_.steps.size()) : -1;  // nothing to place
    p_.buffers.push_back(b);
    return addValue(static_cast<int>(p_.buffers.size()) - 1, 0, shape, dtype);
  }

  void addStep(std::shared_ptr<const PlannedStep> kernel, const std::vector<int>& in, const std::vector<int>& out,
               size_t scratch, bool inPlace) {
    Step s;
    s.kernel = std::move(kernel);
    s.inBegin = static_cast<int>(p_.refs.size());
    s.inCount = static_cast<int>(in.size());
    p_.refs.insert(p_.refs.end(), in.begin(), in.end());
    s.outBegin = static_cast<int>(p_.refs.size());
    s.outCount = static_cast<int>(out.size());
    p_.refs.insert(p_.refs.end(), out.begin(), out.end());
    s.scratch = scratch;
    s.inPlace = inPlace;
    const int at = static_cast<int>(p_.steps.size());
    for (int v : in) {
      Buffer& b = p_.buffers[static_cast<size_t>(p_.values[static_cast<size_t>(v)].buffer)];
      b.lastUse = std::max(b.lastUse, at);
    }
    p_.steps.push_back(std::move(s));
  }

  // A stand-in for a runtime value while an op is planned: its shape and type, elements zero
  // or, with `label`, each its own number from `label` on (negated when label < 0).
  Tensor probe(int v, int64_t label = 0) const {
    const Value& value = p_.values[static_cast<size_t>(v)];
    Tensor t = floatStorage(value.dtype) ? Tensor::floats(value.dtype, value.shape) : Tensor::ints(value.dtype, value.shape);
    if (label != 0) {
      const float sign = label < 0 ? -1.0f : 1.0f;
      const int64_t first = label < 0 ? -label : label;
      for (int64_t k = 0; k < value.count; ++k) t.f[static_cast<size_t>(k)] = sign * static_cast<float>(first + k);
    }
    return t;
  }

  // The op's arguments with constants as they are and runtime values as probes; `values` gets
  // the value behind each runtime item, in order. False when a value is not planned.
  bool resolve(const PreparedStatement& ps, std::vector<ResolvedArg>& args, std::vector<int>& values) {
    for (const auto& a : ps.args) {
      ResolvedArg r;
      r.key = a.key;
      r.isTuple = a.isTuple;
      r.constant = true;
      for (const auto& it : a.items) {
        if (it.constant) {
          r.values.push_back(it.constant);
          continue;
        }
        const int v = it.slot >= 0 ? slotValue_[static_cast<size_t>(it.slot)] : -1;
        if (v < 0) return false;
        r.constant = false;
        values.push_back(v);
        r.values.push_back(std::make_shared<const Tensor>(probe(v)));
      }
      if (a.items.size() == 1 && !a.items[0].name.empty()) r.name = &a.items[0].name;
      args.push_back(std::move(r));
    }
    return true;
  }

  static bool declaredFloat(const mil::Type& t) { return t.kind == mil::Type::Kind::Tensor && t.dtype == ScalarType::Fp32; }
  // What the interpreter accepts of a result (checkDeclared): the declared shape, or with open
  // dimensions the known ones (any shape at all when the rank differs).
  static bool fits(const Shape& shape, const mil::Type& declared) {
    const auto& d = declared.dims;
    const bool open = std::any_of(d.begin(), d.end(), [](int64_t v) { return v < 0; });
    if (!open) return d == shape;
    if (d.size() != shape.size()) return true;
    for (size_t k = 0; k < shape.size(); ++k)
      if (d[k] >= 0 && d[k] != shape[k]) return false;
    return true;
  }

  bool planStatement(const PreparedStatement& ps) {
    if (ps.control != PreparedStatement::Control::none || !ps.fn || isStatefulOp(ps.st->op)) return false;
    std::vector<ResolvedArg> args;
    std::vector<int> values;
    if (!resolve(ps, args, values)) return false;
    if (const auto* moved = movedInputs(ps.st->op); moved && planMove(ps, args, *moved)) return true;
    if (PlanFn plan = findPlan(ps.st->op)) {
      std::optional<StepPlan> made;
      try {
        OpContext ctx(*ps.st, args, nullptr, ps.memo.get());
        made = plan(ctx);
      } catch (const MLModelError&) {
        made.reset();  // the interpreter's kernel runs it and reports what it reports
      }
      if (made && addPlanned(ps, args, *made)) return true;
    }
    return addInterpreted(ps, args);
  }

  bool addPlanned(const PreparedStatement& ps, const std::vector<ResolvedArg>& args, const StepPlan& plan) {
    const auto& declared = ps.st->outputs;
    if (plan.outShapes.size() != declared.size()) return false;
    auto typeOf = [&](size_t k) { return k < plan.outTypes.size() ? plan.outTypes[k] : ScalarType::Fp32; };
    for (size_t k = 0; k < declared.size(); ++k) {
      const mil::Type& d = declared[k].first;
      if (d.kind != mil::Type::Kind::Tensor || d.dtype != typeOf(k) || !fits(plan.outShapes[k], d)) return false;
    }
    std::vector<int> in;
    for (std::string_view key : plan.inputs) {
      const auto a = std::find_if(args.begin(), args.end(), [&](const ResolvedArg& r) { return r.key == key; });
      if (a == args.end() || a->constant || a->values.size() != 1) return false;
      // The value behind this argument: its slot.
      const auto& prepared = ps.args[static_cast<size_t>(a - args.begin())];
      const int v = slotValue_[static_cast<size_t>(prepared.items[0].slot)];
      if (p_.values[static_cast<size_t>(v)].dtype != ScalarType::Fp32) return false;
      in.push_back(v);
    }
    std::vector<int> out;
    for (size_t k = 0; k < plan.outShapes.size(); ++k) {
      const int v = addResult(plan.outShapes[k], typeOf(k));
      if (v < 0) return false;
      out.push_back(v);
    }
    addStep(plan.step, in, out, plan.scratchFloats, plan.inPlace && !in.empty());
    bindOutputs(ps, out);
    return true;
  }

  void bindOutputs(const PreparedStatement& ps, const std::vector<int>& out) {
    for (size_t k = 0; k < out.size(); ++k) slotValue_[static_cast<size_t>(ps.outSlots[k])] = out[k];
  }

  bool addInterpreted(const PreparedStatement& ps, const std::vector<ResolvedArg>& args) {
    std::vector<InterpretedStep::Arg> stepArgs;
    std::vector<int> in;
    for (size_t a = 0; a < args.size(); ++a) {
      InterpretedStep::Arg arg;
      arg.key = args[a].key;
      arg.isTuple = args[a].isTuple;
      arg.constant = args[a].constant;
      arg.name = args[a].name;
      for (const auto& it : ps.args[a].items) {
        InterpretedStep::Input input;
        if (it.constant) {
          input.constant = it.constant;
        } else {
          const int v = slotValue_[static_cast<size_t>(it.slot)];
          input.shape = p_.values[static_cast<size_t>(v)].shape;
          input.dtype = p_.values[static_cast<size_t>(v)].dtype;
          in.push_back(v);
        }
        arg.items.push_back(std::move(input));
      }
      stepArgs.push_back(std::move(arg));
    }
    // The results' shapes as declared, else as a run on zeros makes them: a shape that
    // depends on the values shows at run time, and the interpreter runs the function then.
    std::vector<Shape> shapes;
    for (const auto& [type, name] : ps.st->outputs) {
      if (type.kind != mil::Type::Kind::Tensor || type.dtype == ScalarType::String) return false;
      shapes.push_back(type.dims);
    }
    const bool open = std::any_of(shapes.begin(), shapes.end(), [](const Shape& s) {
      return std::any_of(s.begin(), s.end(), [](int64_t d) { return d < 0; });
    });
    if (open) {
      try {
        OpContext ctx(*ps.st, args, nullptr, ps.memo.get());
        std::vector<Tensor> made = ps.fn(ctx);
        const auto& forwarded = ctx.forwarded();
        if (made.size() != shapes.size()) return false;
        for (size_t k = 0; k < made.size(); ++k) {
          const Tensor& t = k < forwarded.size() && forwarded[k] ? *forwarded[k] : made[k];
          if (!t.isArray() || t.isString() || !fits(t.shape, ps.st->outputs[k].first)) return false;
          shapes[k] = t.shape;
        }
      } catch (const MLModelError&) {
        return false;
      }
    }
    std::vector<InterpretedStep::Output> outputs;
    std::vector<int> out;
    for (size_t k = 0; k < shapes.size(); ++k) {
      const ScalarType dtype = ps.st->outputs[k].first.dtype;
      const int v = addResult(shapes[k], dtype);
      if (v < 0) return false;
      out.push_back(v);
      outputs.push_back({shapes[k], dtype});
    }
    addStep(std::make_shared<const InterpretedStep>(ps, std::move(stepArgs), std::move(outputs)), in, out, 0, false);
    bindOutputs(ps, out);
    return true;
  }

  // An op that only moves elements: run at load on labelled inputs (element e of the j-th moved
  // value numbered first_j + e + 1, and again negated), its results say where each element comes
  // from. A result that is one stretch of one input is a view of it; others are copies in runs.
  bool planMove(const PreparedStatement& ps, const std::vector<ResolvedArg>& args, const std::vector<std::string_view>& moved) {
    std::vector<int> values;  // the moved runtime values, in order
    std::vector<int64_t> first;
    int64_t labels = 0;
    for (size_t a = 0; a < args.size(); ++a) {
      const bool isMoved = std::find(moved.begin(), moved.end(), args[a].key) != moved.end();
      if (!isMoved) {
        if (!args[a].constant) return false;
        continue;
      }
      for (const auto& it : ps.args[a].items) {
        if (it.constant) continue;
        const int v = slotValue_[static_cast<size_t>(it.slot)];
        if (p_.values[static_cast<size_t>(v)].dtype != ScalarType::Fp32) return false;
        values.push_back(v);
        first.push_back(labels + 1);
        labels += p_.values[static_cast<size_t>(v)].count;
      }
    }
    if (values.empty() || labels >= kMaxLabels) return false;
    std::vector<Tensor> made[2];
    for (int pass = 0; pass < 2; ++pass) {
      std::vector<ResolvedArg> labelled = args;
      size_t next = 0;
      for (size_t a = 0; a < labelled.size(); ++a) {
        const auto& items = ps.args[a].items;
        for (size_t i = 0; i < items.size(); ++i) {
          if (items[i].constant) continue;
          const auto v = static_cast<int64_t>(first[next]);
          labelled[a].values[i] = std::make_shared<const Tensor>(probe(values[next], pass == 0 ? v : -v));
          ++next;
        }
      }
      try {
        OpContext ctx(*ps.st, std::move(labelled), nullptr, ps.memo.get());
        std::vector<Tensor> out = ps.fn(ctx);
        const auto& forwarded = ctx.forwarded();
        for (size_t k = 0; k < out.size(); ++k)
          if (k < forwarded.size() && forwarded[k]) out[k] = *forwarded[k];
        made[pass] = std::move(out);
      } catch (const MLModelError&) {
        return false;
      }
    }
    const auto& declared = ps.st->outputs;
    if (made[0].size() != declared.size() || made[1].size() != declared.size()) return false;
    std::vector<std::vector<Run>> runs(declared.size());
    for (size_t k = 0; k < declared.size(); ++k) {
      const Tensor& a = made[0][k];
      const Tensor& b = made[1][k];
      if (!a.isArray() || !a.isFloat() || a.shape != b.shape || !declaredFloat(declared[k].first) || !fits(a.shape, declared[k].first))
        return false;
      for (int64_t e = 0; e < a.size(); ++e) {
        const float x = a.f[static_cast<size_t>(e)], y = b.f[static_cast<size_t>(e)];
        Run r;
        r.to = e;
        r.count = 1;
        if (x == y && !std::isnan(x)) {
          r.value = x;  // a constant element
        } else if (y == -x && x >= 1 && x <= static_cast<float>(labels) && x == std::floor(x)) {
          const auto label = static_cast<int64_t>(x);
          r.input = static_cast<int>(std::upper_bound(first.begin(), first.end(), label) - first.begin()) - 1;
          r.from = label - first[static_cast<size_t>(r.input)];
        } else {
          return false;
        }
        std::vector<Run>& list = runs[k];
        Run* last = list.empty() ? nullptr : &list.back();
        const bool next = last && last->input == r.input && last->to + last->count == e;
        // A run of one element may go on forward or backward; a longer one only its own way.
        const bool forward = next && r.input >= 0 && !last->backward && last->from + last->count == r.from;
        const bool backward = next && r.input >= 0 && (last->backward || last->count == 1) && last->from - last->count == r.from;
        if (next && (r.input < 0 ? (last->value == r.value && std::signbit(last->value) == std::signbit(r.value))
                                 : forward || backward)) {
          last->backward = r.input >= 0 && !forward;
          ++last->count;
        } else {
          if (list.size() >= kMaxRuns) return false;
          list.push_back(r);
        }
      }
    }
    std::vector<int> out;
    std::vector<std::vector<Run>> copied;
    std::vector<int> outValues(declared.size(), -1);
    for (size_t k = 0; k < declared.size(); ++k) {
      const Tensor& a = made[0][k];
      const std::vector<Run>& list = runs[k];
      if (list.size() == 1 && list[0].input >= 0 && !list[0].backward) {
        // One stretch of one input: a view of it.
        const Value& source = p_.values[static_cast<size_t>(values[static_cast<size_t>(list[0].input)])];
        outValues[k] = addValue(source.buffer, source.offset + list[0].from, a.shape, ScalarType::Fp32);
        continue;
      }
      if (a.size() == 0) {
        outValues[k] = addResult(a.shape, ScalarType::Fp32);
        continue;
      }
      const int v = addResult(a.shape, ScalarType::Fp32);
      if (v < 0) return false;
      outValues[k] = v;
      out.push_back(v);
      copied.push_back(list);
    }
    if (!out.empty()) addStep(std::make_shared<const MoveStep>(std::move(copied)), values, out, 0, false);
    // A view is read where its source is: the source lives as long as any view of it is read.
    bindOutputs(ps, outValues);
    return true;
  }

  // Places each buffer made by a step for as long as it is read: first fit among the places
  // free by then, a result written over its input when the step allows it and nothing reads
  // that input later.
  bool layOut() {
    const int stepCount = static_cast<int>(p_.steps.size());
    std::vector<std::vector<int>> ending(static_cast<size_t>(stepCount));
    std::vector<std::vector<int>> madeAt(static_cast<size_t>(stepCount));
    for (size_t b = 0; b < p_.buffers.size(); ++b) {
      Buffer& buffer = p_.buffers[b];
      if (buffer.param >= 0 || buffer.output >= 0 || buffer.defined < 0) continue;
      madeAt[static_cast<size_t>(buffer.defined)].push_back(static_cast<int>(b));
      buffer.lastUse = std::max(buffer.lastUse, buffer.defined);
      if (buffer.lastUse < stepCount) ending[static_cast<size_t>(buffer.lastUse)].push_back(static_cast<int>(b));
    }
    std::map<int64_t, int64_t> free;  // offset -> floats
    int64_t top = 0;
    std::set<int> handedOn;
    auto place = [&](int64_t floats) {
      const int64_t need = (floats + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
      for (auto it = free.begin(); it != free.end(); ++it) {
        if (it->second < need) continue;
        const int64_t at = it->first, left = it->second - need;
        free.erase(it);
        if (left > 0) free[at + need] = left;
        return at;
      }
      const int64_t at = top;
      top += need;
      return at;
    };
    auto release = [&](int64_t at, int64_t floats) {
      int64_t start = at, size = (floats + kAlignFloats - 1) / kAlignFloats * kAlignFloats;
      auto next = free.lower_bound(start);
      if (next != free.begin()) {
        auto prev = std::prev(next);
        if (prev->first + prev->second == start) {
          start = prev->first;
          size += prev->second;
          free.erase(prev);
        }
      }
      next = free.lower_bound(start);
      if (next != free.end() && next->first == start + size) {
        size += next->second;
        free.erase(next);
      }
      free[start] = size;
    };
    for (int s = 0; s < stepCount; ++s) {
      const Step& step = p_.steps[static_cast<size_t>(s)];
      for (int b : madeAt[static_cast<size_t>(s)]) {
        Buffer& buffer = p_.buffers[static_cast<size_t>(b)];
        if (step.inPlace && b == p_.values[static_cast<size_t>(p_.refs[static_cast<size_t>(step.outBegin)])].buffer) {
          const int inValue = p_.refs[static_cast<size_t>(step.inBegin)];
          const Value& in = p_.values[static_cast<size_t>(inValue)];
          Buffer& source = p_.buffers[static_cast<size_t>(in.buffer)];
          bool alone = true;
          for (int r = 1; r < step.inCount; ++r)
            alone = alone && p_.values[static_cast<size_t>(p_.refs[static_cast<size_t>(step.inBegin + r)])].buffer != in.buffer;
          if (alone && source.param < 0 && source.lastUse == s && in.offset == 0 && in.count == source.floats &&
              source.floats == buffer.floats && !handedOn.count(in.buffer)) {
            buffer.offset = source.offset;
            handedOn.insert(in.buffer);
            continue;
          }
        }
        buffer.offset = place(buffer.floats);
      }
      for (int b : ending[static_cast<size_t>(s)]) {
        if (handedOn.count(b)) continue;
        const Buffer& buffer = p_.buffers[static_cast<size_t>(b)];
        release(buffer.offset, buffer.floats);
      }
    }
    for (const Step& s : p_.steps) p_.scratchFloats = std::max(p_.scratchFloats, static_cast<int64_t>(s.scratch));
    p_.valueFloats = top;
    return top + p_.scratchFloats <= kMaxPlanFloats;
  }

  Impl& p_;
  std::vector<int> slotValue_;
};

}  // namespace

PlannedFunction::PlannedFunction(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PlannedFunction::~PlannedFunction() = default;

std::unique_ptr<PlannedFunction> PlannedFunction::make(const PreparedFunction& f) {
  if (!planningEnabled()) return nullptr;
  auto impl = std::make_unique<Impl>();
  try {
    if (!Builder(*impl).build(f)) return nullptr;
  } catch (const MLModelError&) {
    return nullptr;  // a shape the interpreter will refuse at run time, as it does
  }
  return std::unique_ptr<PlannedFunction>(new PlannedFunction(std::move(impl)));
}

std::optional<std::vector<TensorPtr>> PlannedFunction::run(const std::vector<TensorPtr>& inputs, RunContext& context) const {
  const Impl& p = *impl_;
  if (inputs.size() != p.paramShapes.size() || p.broken.load(std::memory_order_relaxed)) return std::nullopt;
  for (size_t k = 0; k < inputs.size(); ++k) {
    const Tensor& t = *inputs[k];
    if (!t.isArray() || t.dtype != ScalarType::Fp32 || t.shape != p.paramShapes[k] ||
        static_cast<int64_t>(t.f.size()) != shapeSize(t.shape))
      return std::nullopt;
  }
  std::unique_ptr<Impl::Frame> frame = p.takeFrame();
  struct GiveBack {
    const Impl& p;
    std::unique_ptr<Impl::Frame>& frame;
    ~GiveBack() { p.giveBack(std::move(frame)); }
  } giveBack{p, frame};
  float* floats = frame->floats.data();
  std::vector<std::shared_ptr<Tensor>> results(p.ownResults.size());
  for (size_t k = 0; k < results.size(); ++k) {
    const Value& v = p.values[static_cast<size_t>(p.ownResults[k])];
    results[k] = std::make_shared<Tensor>(floatStorage(v.dtype) ? Tensor::floatsUnset(v.dtype, v.shape) : Tensor::ints(v.dtype, v.shape));
  }
  auto base = [&](const Buffer& b) -> float* {
    if (b.param >= 0) return const_cast<float*>(inputs[static_cast<size_t>(b.param)]->f.data());
    if (b.output >= 0) {
      Tensor& t = *results[static_cast<size_t>(b.output)];
      return floatStorage(t.dtype) ? t.f.data() : reinterpret_cast<float*>(t.i.data());
    }
    return floats + b.offset;
  };
  for (size_t r = 0; r < p.refs.size(); ++r) {
    const Value& v = p.values[static_cast<size_t>(p.refs[r])];
    frame->refs[r] = base(p.buffers[static_cast<size_t>(v.buffer)]) + v.offset;
  }
  float* scratch = floats + p.valueFloats;
  try {
    for (const Step& s : p.steps) {
      context.checkCancelled();
      const StepBuffers buffers{frame->refs.data() + s.inBegin, frame->refs.data() + s.outBegin, scratch, &context};
      s.kernel->run(buffers);
    }
  } catch (const PlanMismatch&) {
    p.broken.store(true, std::memory_order_relaxed);
    return std::nullopt;
  }
  std::vector<TensorPtr> out;
  out.reserve(p.outputs.size());
  for (size_t k = 0; k < p.outputs.size(); ++k) {
    if (p.outputs[k] < 0) {
      out.push_back(p.outputConstants[k]);
      continue;
    }
    const Value& v = p.values[static_cast<size_t>(p.outputs[k])];
    const Buffer& b = p.buffers[static_cast<size_t>(v.buffer)];
    if (b.output >= 0 && v.offset == 0 && v.count == b.floats) {
      out.push_back(results[static_cast<size_t>(b.output)]);
      continue;
    }
    const float* from = base(b) + v.offset;
    if (floatStorage(v.dtype)) {
      Tensor t = Tensor::floatsUnset(v.dtype, v.shape);
      std::memcpy(t.f.data(), from, t.f.size() * sizeof(float));
      out.push_back(std::make_shared<Tensor>(std::move(t)));
    } else {
      Tensor t = Tensor::ints(v.dtype, v.shape);
      std::memcpy(t.i.data(), from, t.i.size() * sizeof(int32_t));
      out.push_back(std::make_shared<Tensor>(std::move(t)));
    }
  }
  return out;
}

int64_t PlannedFunction::bufferFloats() const { return impl_->valueFloats + impl_->scratchFloats; }
size_t PlannedFunction::stepCount() const { return impl_->steps.size(); }

PlanFn findPlan(const std::string& type) {
  static const std::map<std::string, PlanFn> table = [] {
    std::map<std::string, PlanFn> t;
    registerElementwisePlans(t);
    registerConvPlans(t);
    registerRecurrentPlans(t);
    registerLinearPlans(t);
    registerNormPlans(t);
    registerMiscPlans(t);
    return t;
  }();
  const auto at = table.find(type);
  return at == table.end() ? nullptr : at->second;
}

void setPlanning(bool enabled) { gPlanning.store(enabled, std::memory_order_relaxed); }
bool planningEnabled() { return gPlanning.load(std::memory_order_relaxed); }

}  // namespace coreml::rt
