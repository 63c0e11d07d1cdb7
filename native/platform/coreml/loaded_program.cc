#include "platform/coreml/loaded_program.h"

#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include "platform/coreml/weight_reader.h"

namespace coreml::rt {
namespace {

[[noreturn]] void invalid(const std::string& message) {
  throw MLModelError(MLModelError::Code::invalidModel, message);
}

void flatten(const mil::Literal& l, std::vector<const mil::Literal*>& out) {
  if (l.kind == mil::Literal::Kind::List) {
    for (const auto& item : l.items) flatten(item, out);
  } else {
    out.push_back(&l);
  }
}

bool isStateOp(const std::string& op) {
  return op == "read_state" || op == "write_state" || op == "coreml_update_state" || op.rfind("random_", 0) == 0;
}

}  // namespace

Tensor literalTensor(const mil::Value& value, WeightReader* weights) {
  const mil::Type& type = value.type;
  if (type.kind != mil::Type::Kind::Tensor) invalid("only tensor and scalar literals are supported");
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
  flatten(lit, items);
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

class Preparer {
 public:
  Preparer(const mil::Function& f, WeightReader* weights) : f_(f), weights_(weights) {}

  std::unique_ptr<PreparedFunction> prepare() {
    auto pf = std::make_unique<PreparedFunction>();
    pf->name = f_.name;
    pf->opset = f_.opset;
    for (const auto& [type, name] : f_.params) {
      Parameter p;
      p.name = name;
      p.type = type;
      p.isState = type.kind == mil::Type::Kind::State;
      p.slot = newSlot(name);
      pf->params.push_back(p);
    }
    for (const auto& st : f_.body.statements) prepareStatement(st, *pf);
    std::map<std::string, mil::Type> declared;
    for (const auto& st : f_.body.statements)
      for (const auto& [t, n] : st.outputs) declared[n] = t;
    for (const auto& p : f_.params) declared[p.second] = p.first;
    for (const auto& name : f_.body.outputs) {
      pf->outputNames.push_back(name);
      pf->outputs.push_back(item(name));
      auto it = declared.find(name);
      if (it == declared.end()) invalid("function output '" + name + "' is not defined");
      pf->outputTypes.push_back(it->second);
    }
    pf->slotCount = static_cast<int>(slots_.size());
    // Free each slot after its last use; outputs live to the end.
    std::vector<int> last(slots_.size(), -1);
    for (size_t s = 0; s < pf->statements.size(); ++s)
      for (const auto& a : pf->statements[s].args)
        for (const auto& it : a.items)
          if (it.slot >= 0) last[it.slot] = static_cast<int>(s);
    for (const auto& o : pf->outputs)
      if (o.slot >= 0) last[o.slot] = std::numeric_limits<int>::max();
    for (size_t slot = 0; slot < last.size(); ++slot)
      if (last[slot] >= 0 && last[slot] != std::numeric_limits<int>::max())
        pf->statements[last[slot]].freeAfter.push_back(static_cast<int>(slot));
    return pf;
  }

 private:
  int newSlot(const std::string& name) {
    if (slots_.count(name) || constants_.count(name)) invalid("variable '" + name + "' is defined twice");
    const int s = static_cast<int>(slots_.size());
    slots_[name] = s;
    return s;
  }

  PreparedItem item(const std::string& name) {
    PreparedItem it;
    it.name = name;
    auto c = constants_.find(name);
    if (c != constants_.end()) {
      it.constant = c->second;
      return it;
    }
    auto s = slots_.find(name);
    if (s == slots_.end()) invalid("unknown variable '" + name + "'");
    it.slot = s->second;
    return it;
  }

  void prepareStatement(const mil::Statement& st, PreparedFunction& pf) {
    const std::string where = st.op + " '" + st.name() + "'";
    if (st.op == "const") {
      auto it = st.attributes.find("val");
      if (it == st.attributes.end() || st.outputs.size() != 1) invalid(where + " needs one output and a val");
      Tensor t = literalTensor(it->second, weights_);
      checkDeclared(t, st.outputs[0].first, where);
      constants_[st.outputs[0].second] = std::make_shared<const Tensor>(std::move(t));
      return;
    }
    if (!st.blocks.empty()) {
      throw MLModelError(MLModelError::Code::unsupported, "Unsupported control-flow op " + where);
    }
    PreparedStatement ps;
    ps.st = &st;
    ps.fn = findOp(st.op);
    if (!ps.fn) throw MLModelError(MLModelError::Code::unsupported, "Unsupported op " + where);
    bool allConst = true;
    std::set<std::string> keys;
    for (const auto& [key, binding] : st.args) {
      PreparedArg a;
      a.key = key;
      a.isTuple = binding.isTuple;
      keys.insert(key);
      for (const auto& bi : binding.items) {
        PreparedItem it;
        if (bi.isName) {
          it = item(bi.name);
        } else {
          it.constant = std::make_shared<const Tensor>(literalTensor(*bi.value, weights_));
        }
        if (it.slot >= 0) allConst = false;
        a.items.push_back(std::move(it));
      }
      ps.args.push_back(std::move(a));
    }
    // Older constexpr ops carry their parameters as attributes.
    for (const auto& [key, value] : st.attributes) {
      if (key == "name" || keys.count(key)) continue;
      if (value.type.kind != mil::Type::Kind::Tensor) continue;
      PreparedArg a;
      a.key = key;
      PreparedItem it;
      it.constant = std::make_shared<const Tensor>(literalTensor(value, weights_));
      a.items.push_back(std::move(it));
      ps.args.push_back(std::move(a));
    }
    if (allConst && !isStateOp(st.op) && !st.outputs.empty()) {
      // Inputs all known at load: evaluate once (constexpr decompression, folded shapes).
      std::vector<TensorPtr> results;
      try {
        results = execute(ps, nullptr, {}, nullptr);
      } catch (const MLModelError& e) {
        invalid(e.description());
      }
      for (size_t k = 0; k < st.outputs.size(); ++k) constants_[st.outputs[k].second] = results[k];
      return;
    }
    for (const auto& [t, n] : st.outputs) ps.outSlots.push_back(newSlot(n));
    pf.statements.push_back(std::move(ps));
  }

 public:
  static void checkDeclared(const Tensor& t, const mil::Type& type, const std::string& where) {
    if (type.kind != mil::Type::Kind::Tensor) return;
    const auto& d = type.dims;
    bool open = false;
    for (int64_t v : d) open |= v < 0;
    if (!open) {
      if (d != t.shape)
        throw MLModelError(MLModelError::Code::execution,
                           where + " produced shape " + shapeText(t.shape) + ", declared " + shapeText(d));
    } else if (d.size() == t.shape.size()) {
      for (size_t k = 0; k < d.size(); ++k)
        if (d[k] >= 0 && d[k] != t.shape[k])
          throw MLModelError(MLModelError::Code::execution,
                             where + " produced shape " + shapeText(t.shape) + ", declared " + shapeText(d));
    }
  }

  static std::vector<TensorPtr> execute(const PreparedStatement& ps, const std::vector<TensorPtr>* env,
                                        const std::vector<std::string>&, StateAccess* states) {
    const mil::Statement& st = *ps.st;
    std::vector<ResolvedArg> args;
    args.reserve(ps.args.size());
    for (const auto& a : ps.args) {
      ResolvedArg r;
      r.key = a.key;
      r.isTuple = a.isTuple;
      for (const auto& it : a.items) {
        TensorPtr t = it.constant;
        if (!t) {
          t = (*env)[it.slot];
          if (!t) throw MLModelError(MLModelError::Code::execution, "variable '" + it.name + "' has no value");
        }
        r.values.push_back(std::move(t));
        r.names.push_back(it.name);
      }
      args.push_back(std::move(r));
    }
    OpContext ctx(st, std::move(args), states);
    std::vector<Tensor> out = ps.fn(ctx);
    if (out.size() != st.outputs.size())
      ctx.fail("produced " + std::to_string(out.size()) + " outputs, declared " + std::to_string(st.outputs.size()));
    std::vector<TensorPtr> results;
    for (size_t k = 0; k < out.size(); ++k) {
      const mil::Type& type = st.outputs[k].first;
      if (type.kind == mil::Type::Kind::Tensor && out[k].dtype != type.dtype) conformTo(out[k], type.dtype);
      checkDeclared(out[k], type, st.op + " '" + st.name() + "'");
      results.push_back(std::make_shared<const Tensor>(std::move(out[k])));
    }
    return results;
  }

 private:
  const mil::Function& f_;
  WeightReader* weights_;
  std::map<std::string, int> slots_;
  std::map<std::string, TensorPtr> constants_;
};

}  // namespace

std::vector<TensorPtr> PreparedFunction::run(const std::vector<TensorPtr>& inputs, StateAccess* states) const {
  std::vector<TensorPtr> env(static_cast<size_t>(slotCount));
  static const TensorPtr statePlaceholder = std::make_shared<const Tensor>();
  for (size_t k = 0; k < params.size(); ++k) env[params[k].slot] = params[k].isState ? statePlaceholder : inputs[k];
  for (const auto& ps : statements) {
    std::vector<TensorPtr> results = Preparer::execute(ps, &env, {}, states);
    for (size_t k = 0; k < results.size(); ++k) env[ps.outSlots[k]] = std::move(results[k]);
    for (int slot : ps.freeAfter) env[slot].reset();
  }
  std::vector<TensorPtr> out;
  for (const auto& o : outputs) out.push_back(o.constant ? o.constant : env[o.slot]);
  return out;
}

std::shared_ptr<LoadedProgram> LoadedProgram::load(const std::filesystem::path& folder) {
  std::ifstream in(folder / "model.mil", std::ios::binary);
  if (!in) throw MLModelError(MLModelError::Code::invalidModel, "Cannot read model.mil in " + folder.string());
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();
  auto lp = std::make_shared<LoadedProgram>();
  lp->program_ = mil::parseProgram(text);
  if (lp->program_.functions.empty()) invalid("model.mil has no function");
  WeightReader weights(folder);
  std::set<std::string> names;
  for (const auto& f : lp->program_.functions) {
    if (!names.insert(f.name).second) invalid("function '" + f.name + "' is defined twice");
    lp->functions_.push_back(Preparer(f, &weights).prepare());
  }
  return lp;
}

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
