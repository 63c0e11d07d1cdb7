#include "platform/coreml/loaded_program.h"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <sstream>

#include "platform/base/process_failure.h"
#include "platform/coreml/planned_function.h"
#include "platform/coreml/weight_reader.h"

namespace coreml::rt {

bool isStatefulOp(const std::string& op) {
  return op == "read_state" || op == "write_state" || op == "coreml_update_state" || op.rfind("random_", 0) == 0;
}

namespace {

[[noreturn]] void invalid(const std::string& message) {
  throw MLModelError(MLModelError::Code::invalidModel, message);
}

// A value of the model known at load. Made writable: until the program is settled
// (LoadedProgram::keepOnly), nothing reads it but the loader, which may let its elements go.
TensorPtr constantOf(Tensor t) { return std::make_shared<Tensor>(std::move(t)); }

Tensor listLiteral(const mil::Value& value, WeightReader* weights) {
  const mil::Type& type = value.type;
  if (type.inner.empty() || type.inner[0].kind != mil::Type::Kind::Tensor) invalid("a list literal needs a tensor element type");
  if (value.literal.kind != mil::Literal::Kind::List) invalid("a list literal needs a bracketed payload");
  Tensor list;
  list.kind = Tensor::Kind::List;
  list.elemType = type.inner[0].dtype;
  list.elemShape = type.inner[0].dims;
  list.dynamicLength = false;
  for (const auto& item : value.literal.items) {
    mil::Value element{type.inner[0], item};
    list.items.push_back(constantOf(literalTensor(element, weights)));
  }
  return list;
}

}  // namespace

Tensor literalTensor(const mil::Value& value, WeightReader* weights) {
  const mil::Type& type = value.type;
  if (type.kind == mil::Type::Kind::List) return listLiteral(value, weights);
  if (type.kind != mil::Type::Kind::Tensor) invalid("only tensor, scalar and list literals are supported");
  const mil::Literal& lit = value.literal;
  for (int64_t d : type.dims)
    if (d < 0) invalid("a literal value has an open dimension");
  if (lit.kind == mil::Literal::Kind::Blob) {
    if (!weights) invalid("BLOBFILE value outside a model folder");
    return weights->read(lit.text, lit.blobOffset, type.dtype, type.dims);
  }
  if (type.dtype == ScalarType::String) {
    if (lit.kind != mil::Literal::Kind::String) invalid("string literal expected");
    return Tensor::string(lit.text);
  }
  std::vector<const mil::Literal*> items;
  mil::flattenLiteral(lit, items);
  int64_t count = 1;
  for (int64_t d : type.dims) {
    if (d != 0 && count > (int64_t{1} << 32) / d) invalid("literal too large");
    count *= d;
  }
  if (static_cast<int64_t>(items.size()) != count)
    invalid("literal has " + std::to_string(items.size()) + " values, its type " + shapeText(type.dims) + " needs " +
            std::to_string(count));
  const bool fl = mil::isFloatType(type.dtype);
  Tensor t = Tensor::like(fl ? ScalarType::Fp32 : ScalarType::Int32, type.dims);
  for (size_t k = 0; k < items.size(); ++k) {
    const mil::Literal& it = *items[k];
    if (it.kind != mil::Literal::Kind::Number && it.kind != mil::Literal::Kind::Bool)
      invalid("numeric literal expected");
    if (fl) {
      t.f[k] = static_cast<float>(it.number);
    } else {
      const double v = it.isInteger ? static_cast<double>(it.integer) : it.number;
      t.i[k] = static_cast<int32_t>(std::min(std::max(v, -2147483648.0), 2147483647.0));
    }
  }
  conformTo(t, type.dtype);
  return t;
}

namespace {

void checkDeclared(const Tensor& t, const mil::Type& type, const std::string& where) {
  auto fail = [&](const std::string& what) { throw MLModelError(MLModelError::Code::execution, where + " " + what); };
  if (type.kind == mil::Type::Kind::List) {
    if (t.kind != Tensor::Kind::List) fail("produced a tensor where a list is declared");
    return;
  }
  if (type.kind != mil::Type::Kind::Tensor) return;
  if (!t.isArray()) fail("produced a list where a tensor is declared");
  const auto& d = type.dims;
  bool open = false;
  for (int64_t v : d) open |= v < 0;
  if (!open) {
    if (d != t.shape) fail("produced shape " + shapeText(t.shape) + ", declared " + shapeText(d));
  } else if (d.size() == t.shape.size()) {
    for (size_t k = 0; k < d.size(); ++k)
      if (d[k] >= 0 && d[k] != t.shape[k]) fail("produced shape " + shapeText(t.shape) + ", declared " + shapeText(d));
  }
}

TensorPtr valueOf(const PreparedItem& it, const std::vector<TensorPtr>* env) {
  if (it.constant) return it.constant;
  const TensorPtr& t = (*env)[it.slot];
  if (!t) throw MLModelError(MLModelError::Code::execution, "variable '" + it.name + "' has no value");
  return t;
}

// Stores `out` (declared `type`) as a shared value, in the declared element type. Not made
// const: a later op holding the only reference may take its storage over.
TensorPtr finish(Tensor out, const mil::Type& type, const std::string& where) {
  if (type.kind == mil::Type::Kind::Tensor && out.isArray() && out.dtype != type.dtype) conformTo(out, type.dtype);
  checkDeclared(out, type, where);
  return std::make_shared<Tensor>(std::move(out));
}

// An existing value passed on as a result: shared when it already has the declared type.
TensorPtr share(const TensorPtr& value, const mil::Type& type, const std::string& where) {
  if (type.kind == mil::Type::Kind::Tensor && value->isArray() && value->dtype != type.dtype) return finish(*value, type, where);
  checkDeclared(*value, type, where);
  return value;
}

// Whether `slot` is read once by `ps` and never after it: its value can move into the op.
bool lastSingleUse(const PreparedStatement& ps, int slot) {
  if (std::find(ps.freeAfter.begin(), ps.freeAfter.end(), slot) == ps.freeAfter.end()) return false;
  int uses = 0;
  for (const auto& a : ps.args)
    for (const auto& it : a.items) uses += it.slot == slot;
  return uses == 1;
}

std::string describe(const mil::Statement& st) { return st.op + " '" + st.name() + "'"; }

std::vector<TensorPtr> executeOp(const PreparedStatement& ps, std::vector<TensorPtr>* env, RunContext* run) {
  const mil::Statement& st = *ps.st;
  std::vector<ResolvedArg> args;
  args.reserve(ps.args.size());
  for (const auto& a : ps.args) {
    ResolvedArg r;
    r.key = a.key;
    r.isTuple = a.isTuple;
    r.constant = true;
    r.values.reserve(a.items.size());
    for (const auto& it : a.items) {
      r.constant = r.constant && it.constant != nullptr;
      r.values.push_back(valueOf(it, env));
      // A value read for the last time goes to the op alone, which may reuse its storage.
      if (it.slot >= 0 && lastSingleUse(ps, it.slot)) (*env)[it.slot].reset();
    }
    if (a.items.size() == 1 && !a.items[0].name.empty()) r.name = &a.items[0].name;
    args.push_back(std::move(r));
  }
  OpContext ctx(st, std::move(args), run, ps.memo.get());
  std::vector<Tensor> out = ps.fn(ctx);
  if (out.size() != st.outputs.size())
    ctx.fail("produced " + std::to_string(out.size()) + " outputs, declared " + std::to_string(st.outputs.size()));
  std::vector<TensorPtr> results;
  const auto& forwarded = ctx.forwarded();
  for (size_t k = 0; k < out.size(); ++k) {
    if (k < forwarded.size() && forwarded[k]) results.push_back(share(forwarded[k], st.outputs[k].first, describe(st)));
    else results.push_back(finish(std::move(out[k]), st.outputs[k].first, describe(st)));
  }
  return results;
}

void runBlock(const PreparedBlock& block, std::vector<TensorPtr>& env, RunContext& run);

std::vector<TensorPtr> runNested(const PreparedBlock& block, const std::vector<TensorPtr>& inputs,
                                 std::vector<TensorPtr>& env, RunContext& run) {
  for (size_t k = 0; k < inputs.size(); ++k) env[block.inputSlots[k]] = inputs[k];
  runBlock(block, env, run);
  std::vector<TensorPtr> out;
  out.reserve(block.outputs.size());
  for (const auto& o : block.outputs) out.push_back(valueOf(o, &env));
  for (int slot : block.ownedSlots) env[slot].reset();
  return out;
}

bool scalarTruth(const TensorPtr& t, const mil::Statement& st, const char* what) {
  if (!t->isArray() || t->isString() || t->size() != 1)
    throw MLModelError(MLModelError::Code::execution, describe(st) + ": " + what + " must be a single boolean");
  return t->floatAt(0) != 0.0f;
}

std::vector<TensorPtr> runControl(const PreparedStatement& ps, std::vector<TensorPtr>& env, RunContext& run) {
  const mil::Statement& st = *ps.st;
  std::vector<TensorPtr> values;
  if (ps.control == PreparedStatement::Control::cond) {
    const bool pred = scalarTruth(valueOf(ps.args[0].items[0], &env), st, "pred");
    values = runNested(*ps.blocks[pred ? 0 : 1], {}, env, run);
  } else {
    for (const auto& it : ps.args[0].items) values.push_back(valueOf(it, &env));
    // Bounded only by the caller's cancellation: a loop may legitimately run for long.
    while (true) {
      run.checkCancelled();
      std::vector<TensorPtr> c = runNested(*ps.blocks[0], values, env, run);
      if (!scalarTruth(c[0], st, "the loop condition")) break;
      values = runNested(*ps.blocks[1], values, env, run);
    }
  }
  for (size_t k = 0; k < values.size(); ++k) checkDeclared(*values[k], st.outputs[k].first, describe(st));
  return values;
}

void runBlock(const PreparedBlock& block, std::vector<TensorPtr>& env, RunContext& run) {
  for (const auto& ps : block.statements) {
    run.checkCancelled();
    std::vector<TensorPtr> results =
        ps.control == PreparedStatement::Control::none ? executeOp(ps, &env, &run) : runControl(ps, env, run);
    for (size_t k = 0; k < results.size(); ++k) env[ps.outSlots[k]] = std::move(results[k]);
    for (int slot : ps.freeAfter) env[slot].reset();
  }
}

// Every slot a statement reads, including reads from inside its nested blocks.
void collectUses(const PreparedStatement& ps, std::vector<int>& out) {
  for (const auto& a : ps.args)
    for (const auto& it : a.items)
      if (it.slot >= 0) out.push_back(it.slot);
  for (const auto& b : ps.blocks) {
    for (const auto& inner : b->statements) collectUses(inner, out);
    for (const auto& o : b->outputs)
      if (o.slot >= 0) out.push_back(o.slot);
  }
}

class Preparer {
 public:
  Preparer(const mil::Function& f, WeightReader* weights) : f_(f), weights_(weights) {}

  std::unique_ptr<PreparedFunction> prepare() {
    auto pf = std::make_unique<PreparedFunction>();
    pf->name = f_.name;
    pf->opset = f_.opset;
    prepareBlock(f_.body, pf->body, [&](const std::vector<int>& inputSlots) {
      for (size_t k = 0; k < f_.params.size(); ++k) {
        Parameter p;
        p.name = f_.params[k].second;
        p.type = f_.params[k].first;
        p.isState = p.type.kind == mil::Type::Kind::State;
        p.slot = inputSlots[k];
        pf->params.push_back(p);
      }
    });
    std::map<std::string, mil::Type> declared;
    for (const auto& st : f_.body.statements)
      for (const auto& [t, n] : st.outputs) declared[n] = t;
    for (const auto& p : f_.params) declared[p.second] = p.first;
    for (const auto& name : f_.body.outputs) {
      auto it = declared.find(name);
      if (it == declared.end()) invalid("function output '" + name + "' is not defined");
      pf->outputNames.push_back(name);
      pf->outputTypes.push_back(it->second);
    }
    pf->slotCount = slotCount_;
    return pf;
  }

 private:
  struct Scope {
    std::map<std::string, int> slots;
    std::map<std::string, TensorPtr> constants;
    std::vector<int> owned;
  };

  void checkFree(const std::string& name) {
    const Scope& s = scopes_.back();
    if (s.slots.count(name) || s.constants.count(name)) invalid("variable '" + name + "' is defined twice");
  }

  int newSlot(const std::string& name) {
    checkFree(name);
    const int s = slotCount_++;
    scopes_.back().slots[name] = s;
    scopes_.back().owned.push_back(s);
    return s;
  }

  void defineConstant(const std::string& name, TensorPtr value) {
    checkFree(name);
    scopes_.back().constants[name] = std::move(value);
  }

  // Looks a name up from the innermost scope outwards.
  PreparedItem item(const std::string& name) {
    PreparedItem it;
    it.name = name;
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
      auto c = s->constants.find(name);
      if (c != s->constants.end()) {
        it.constant = c->second;
        return it;
      }
      auto v = s->slots.find(name);
      if (v != s->slots.end()) {
        it.slot = v->second;
        return it;
      }
    }
    invalid("unknown variable '" + name + "'");
  }

  template <typename OnInputs>
  void prepareBlock(const mil::Block& src, PreparedBlock& out, OnInputs onInputs) {
    scopes_.emplace_back();
    for (const auto& [type, name] : src.inputs) out.inputSlots.push_back(newSlot(name));
    onInputs(out.inputSlots);
    for (const auto& st : src.statements) prepareStatement(st, out);
    for (const auto& name : src.outputs) out.outputs.push_back(item(name));
    Scope& scope = scopes_.back();
    out.ownedSlots = scope.owned;
    // Free each slot this block owns after its last use (or right after it is made when
    // nothing reads it); the block's outputs stay until the block is left.
    const std::set<int> owned(scope.owned.begin(), scope.owned.end());
    std::map<int, int> last;
    std::vector<int> uses;
    for (size_t s = 0; s < out.statements.size(); ++s) {
      uses = out.statements[s].outSlots;
      collectUses(out.statements[s], uses);
      for (int slot : uses)
        if (owned.count(slot)) last[slot] = static_cast<int>(s);
    }
    for (const auto& o : out.outputs)
      if (o.slot >= 0) last.erase(o.slot);
    for (const auto& [slot, at] : last) out.statements[at].freeAfter.push_back(slot);
    scopes_.pop_back();
  }

  // Load-time failures name the statement they come from.
  void prepareStatement(const mil::Statement& st, PreparedBlock& block) {
    try {
      prepareStatementBody(st, block);
    } catch (const MLModelError& e) {
      if (e.code() != MLModelError::Code::execution) throw;
      invalid(naming(st, e.description()));
    }
  }

  static std::string naming(const mil::Statement& st, const std::string& message) {
    return message.rfind(st.op + " '", 0) == 0 ? message : describe(st) + ": " + message;
  }

  void prepareStatementBody(const mil::Statement& st, PreparedBlock& block) {
    const std::string where = describe(st);
    if (st.op == "const") {
      auto it = st.attributes.find("val");
      if (it == st.attributes.end() || st.outputs.size() != 1) invalid(where + " needs one output and a val");
      Tensor t = literalTensor(it->second, weights_);
      try {
        checkDeclared(t, st.outputs[0].first, where);
      } catch (const MLModelError& e) {
        invalid(e.description());
      }
      defineConstant(st.outputs[0].second, constantOf(std::move(t)));
      return;
    }
    PreparedStatement ps;
    ps.st = &st;
    if (st.op == "cond" || st.op == "while_loop") {
      prepareControl(st, ps);
      for (const auto& [t, n] : st.outputs) ps.outSlots.push_back(newSlot(n));
      block.statements.push_back(std::move(ps));
      return;
    }
    if (!st.blocks.empty()) throw MLModelError(MLModelError::Code::unsupported, "Unsupported op with nested blocks " + where);
    ps.fn = findOp(st.op);
    if (!ps.fn) throw MLModelError(MLModelError::Code::unsupported, "Unsupported op " + where);
    const bool allConst = prepareArgs(st, ps);
    if (allConst && !isStatefulOp(st.op) && !st.outputs.empty()) {
      // Inputs all known at load: evaluate once (constexpr decompression, folded shapes).
      // Inside a nested block a failure waits for run time: the branch may never be taken.
      std::vector<TensorPtr> results;
      bool folded = true;
      try {
        results = executeOp(ps, nullptr, nullptr);
      } catch (const MLModelError& e) {
        if (scopes_.size() <= 1) invalid(naming(st, e.description()));
        folded = false;
      }
      if (folded) {
        for (size_t k = 0; k < st.outputs.size(); ++k) defineConstant(st.outputs[k].second, results[k]);
        return;
      }
    }
    for (const auto& [t, n] : st.outputs) ps.outSlots.push_back(newSlot(n));
    block.statements.push_back(std::move(ps));
  }

  // Returns whether every argument is known at load.
  bool prepareArgs(const mil::Statement& st, PreparedStatement& ps) {
    bool allConst = true;
    std::set<std::string> keys;
    for (const auto& [key, binding] : st.args) {
      if (!keys.insert(key).second) invalid(describe(st) + " has input '" + key + "' twice");
      PreparedArg a;
      a.key = key;
      a.isTuple = binding.isTuple;
      for (const auto& bi : binding.items) {
        PreparedItem it;
        if (bi.isName) {
          it = item(bi.name);
        } else {
          it.constant = constantOf(literalTensor(*bi.value, weights_));
        }
        if (it.slot >= 0) allConst = false;
        a.items.push_back(std::move(it));
      }
      ps.args.push_back(std::move(a));
    }
    // Older constexpr ops carry their parameters as attributes.
    for (const auto& [key, value] : st.attributes) {
      if (key == "name" || keys.count(key)) continue;
      if (value.type.kind != mil::Type::Kind::Tensor && value.type.kind != mil::Type::Kind::List) continue;
      PreparedArg a;
      a.key = key;
      PreparedItem it;
      it.constant = constantOf(literalTensor(value, weights_));
      a.items.push_back(std::move(it));
      ps.args.push_back(std::move(a));
    }
    return allConst;
  }

  void prepareControl(const mil::Statement& st, PreparedStatement& ps) {
    const std::string where = describe(st);
    prepareArgs(st, ps);
    const bool isCond = st.op == "cond";
    ps.control = isCond ? PreparedStatement::Control::cond : PreparedStatement::Control::whileLoop;
    const char* key = isCond ? "pred" : "loop_vars";
    if (ps.args.size() != 1 || ps.args[0].key != key) invalid(where + " needs exactly the input '" + key + "'");
    if (st.blocks.size() != 2) invalid(where + " needs two nested blocks, has " + std::to_string(st.blocks.size()));
    const size_t n = st.outputs.size();
    const mil::Block& first = *st.blocks[0];
    const mil::Block& second = *st.blocks[1];
    if (isCond) {
      if (ps.args[0].items.size() != 1) invalid(where + ": pred must be one value");
      if (!first.inputs.empty() || !second.inputs.empty()) invalid(where + ": branches take no inputs");
      if (first.outputs.size() != n || second.outputs.size() != n)
        invalid(where + ": both branches must return " + std::to_string(n) + " values");
    } else {
      if (ps.args[0].items.size() != n || first.inputs.size() != n || second.inputs.size() != n)
        invalid(where + ": loop variables, block inputs and outputs must agree in number");
      if (first.outputs.size() != 1) invalid(where + ": the condition block must return one value");
      if (second.outputs.size() != n) invalid(where + ": the body must return " + std::to_string(n) + " values");
    }
    for (const auto& src : st.blocks) {
      auto pb = std::make_shared<PreparedBlock>();
      prepareBlock(*src, *pb, [](const std::vector<int>&) {});
      ps.blocks.push_back(std::move(pb));
    }
  }

  const mil::Function& f_;
  WeightReader* weights_;
  std::vector<Scope> scopes_;
  int slotCount_ = 0;
};

}  // namespace

std::vector<TensorPtr> PreparedFunction::run(const std::vector<TensorPtr>& inputs, RunContext& context) const {
  if (plan) {
    if (std::optional<std::vector<TensorPtr>> out = plan->run(inputs, context)) return std::move(*out);
  }
  std::vector<TensorPtr> env(static_cast<size_t>(slotCount));
  static const TensorPtr statePlaceholder = std::make_shared<const Tensor>();
  for (size_t k = 0; k < params.size(); ++k) env[params[k].slot] = params[k].isState ? statePlaceholder : inputs[k];
  runBlock(body, env, context);
  std::vector<TensorPtr> out;
  for (const auto& o : body.outputs) out.push_back(valueOf(o, &env));
  return out;
}

namespace {

// What statement `ps`'s op makes at load from its constant inputs (findPrepare), and the inputs
// its calls then read only through that.
std::vector<std::string_view> prepareAtLoad(const PreparedStatement& ps) {
  const PrepareFn prepare = ps.control == PreparedStatement::Control::none ? findPrepare(ps.st->op) : nullptr;
  if (!prepare) return {};
  std::vector<ResolvedArg> args;
  for (const auto& a : ps.args) {
    ResolvedArg r;
    r.key = a.key;
    r.isTuple = a.isTuple;
    r.constant = std::all_of(a.items.begin(), a.items.end(), [](const PreparedItem& it) { return it.constant != nullptr; });
    if (r.constant)
      for (const auto& it : a.items) r.values.push_back(it.constant);
    if (a.items.size() == 1 && !a.items[0].name.empty()) r.name = &a.items[0].name;
    args.push_back(std::move(r));
  }
  OpContext ctx(*ps.st, std::move(args), nullptr, ps.memo.get());
  try {
    return prepare(ctx);
  } catch (const MLModelError&) {
    // Inputs the op cannot use: nothing made, and its calls report the fault as before.
    return {};
  }
}

// Calls visit(constant, readAsIs) for every constant a block holds (nested blocks and the values
// inside constant lists included): readAsIs unless the op it is bound to reads it only through
// what it made at load (`served`, by statement).
template <typename Visit>
void visitConstants(const PreparedBlock& block, const std::map<const PreparedStatement*, std::vector<std::string_view>>& served,
                    const Visit& visit) {
  std::function<void(const TensorPtr&, bool)> note = [&](const TensorPtr& t, bool readAsIs) {
    visit(t, readAsIs);
    for (const auto& item : t->items)
      if (item) note(item, true);
  };
  for (const auto& ps : block.statements) {
    const auto keys = served.find(&ps);
    for (const auto& a : ps.args) {
      const bool throughForm = keys != served.end() && a.items.size() == 1 &&
                               std::find(keys->second.begin(), keys->second.end(), a.key) != keys->second.end();
      for (const auto& it : a.items)
        if (it.constant) note(it.constant, !throughForm);
    }
    for (const auto& b : ps.blocks) visitConstants(*b, served, visit);
  }
  for (const auto& o : block.outputs)
    if (o.constant) note(o.constant, true);
}

void prepareBlockAtLoad(const PreparedBlock& block, std::map<const PreparedStatement*, std::vector<std::string_view>>& served) {
  for (const auto& ps : block.statements) {
    std::vector<std::string_view> keys = prepareAtLoad(ps);
    if (!keys.empty()) served[&ps] = std::move(keys);
    for (const auto& b : ps.blocks) prepareBlockAtLoad(*b, served);
  }
}

// Moves what the statements of `block` that run show of themselves (op, name, outputs) into
// `kept`: the parsed program's literals, inputs and constant statements are read only at load.
void keepRunningStatements(PreparedBlock& block, std::deque<mil::Statement>& kept) {
  for (auto& ps : block.statements) {
    mil::Statement& slim = kept.emplace_back();
    slim.op = ps.st->op;
    slim.outputs = ps.st->outputs;
    if (const auto name = ps.st->attributes.find("name"); name != ps.st->attributes.end()) slim.attributes.insert(*name);
    ps.st = &slim;
    for (auto& b : ps.blocks) keepRunningStatements(*b, kept);
  }
}

// Frees a constant's elements outright (not into the kept buffers: nothing of its size follows).
void dropElements(Tensor& t) {
  t.f = std::vector<float>();
  std::vector<int32_t>().swap(t.i);
}

}  // namespace

void LoadedProgram::keepOnly(const std::string& name) {
  std::erase_if(functions_, [&](const std::unique_ptr<PreparedFunction>& f) { return f->name != name; });
  std::map<const PreparedStatement*, std::vector<std::string_view>> served;
  for (const auto& f : functions_) prepareBlockAtLoad(f->body, served);
  // Every constant once, and whether anything reads its elements as they are.
  std::map<const Tensor*, bool> readAsIs;
  std::vector<Tensor*> constants;
  for (const auto& f : functions_) {
    visitConstants(f->body, served, [&](const TensorPtr& t, bool asIs) {
      const auto [at, first] = readAsIs.try_emplace(t.get(), asIs);
      at->second = at->second || asIs;
      // Constants are made writable (constantOf) and nothing but this program holds them yet.
      if (first) constants.push_back(const_cast<Tensor*>(t.get()));
    });
  }
  for (Tensor* t : constants)
    if (!readAsIs[t] && t->isArray()) dropElements(*t);
  // What each weight file still lends, in bytes; then storage of their own for the constants
  // in a file that is at least half dead.
  std::map<const void*, uint64_t> lent;
  for (const Tensor* t : constants)
    if (t->f.borrowed()) lent[t->f.owner().get()] += t->f.size() * sizeof(float);
  for (const auto& file : weightFiles_) {
    const std::shared_ptr<const void> bytes = file.bytes.lock();
    const auto at = bytes ? lent.find(bytes.get()) : lent.end();
    if (at == lent.end() || at->second > file.size / 2) continue;
    for (Tensor* t : constants)
      if (t->f.borrowed() && t->f.owner() == bytes) {
        const FloatBuffer& lying = t->f;
        t->f = std::vector<float>(lying.begin(), lying.end());
      }
  }
  for (const auto& f : functions_) keepRunningStatements(f->body, statements_);
  program_ = mil::Program();
  // Planned last: the plan reads constants where they lie now. What planning makes and drops
  // is not kept for later tensors.
  const LoadLimitScope planning;
  for (const auto& f : functions_) f->plan = PlannedFunction::make(*f);
}

LoadedProgram::ConstantMemory LoadedProgram::constantMemory() const {
  ConstantMemory m;
  std::set<const Tensor*> seen;
  for (const auto& f : functions_) {
    visitConstants(f->body, {}, [&](const TensorPtr& t, bool) {
      if (seen.insert(t.get()).second) m.elementBytes += static_cast<int64_t>((t->f.size() + t->i.size()) * 4);
    });
  }
  for (const auto& file : weightFiles_) m.weightFiles += !file.bytes.expired();
  return m;
}

std::shared_ptr<LoadedProgram> LoadedProgram::load(const std::filesystem::path& folder) {
  std::ifstream in(folder / "model.mil", std::ios::binary);
  if (!in) platform::throwIfProcessShortage(errno, "Cannot read model.mil in " + folder.string());
  if (!in) throw MLModelError(MLModelError::Code::invalidModel, "Cannot read model.mil in " + folder.string());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  auto lp = std::make_shared<LoadedProgram>();
  lp->program_ = mil::parseProgram(text);
  const LoadLimitScope limit;
  if (lp->program_.functions.empty()) invalid("model.mil has no function");
  WeightReader weights(folder);
  std::set<std::string> names;
  for (const auto& f : lp->program_.functions) {
    if (!names.insert(f.name).second) invalid("function '" + f.name + "' is defined twice");
    mil::checkControlFlowTypes(f);
    lp->functions_.push_back(Preparer(f, &weights).prepare());
  }
  lp->weightFiles_ = weights.filesRead();
  return lp;
}

LoadedProgram::~LoadedProgram() { releaseKeptBuffers(); }

const PreparedFunction* LoadedProgram::function(const std::string& name) const {
  for (const auto& f : functions_)
    if (f->name == name) return f.get();
  return nullptr;
}

std::vector<std::string> LoadedProgram::functionNames() const {
  std::vector<std::string> out;
  for (const auto& f : functions_) out.push_back(f->name);
  return out;
}

}  // namespace coreml::rt
