// Type checks of the control-flow ops that the loader cannot make per op: the truth value of
// `cond` and of a `while_loop` condition must be declared a bool scalar.
#include <map>
#include <string>
#include <vector>

#include "platform/coreml/mil_program.h"
#include "platform/coreml/ml_model_error.h"

namespace coreml::mil {
namespace {

std::string typeText(const Type& t) {
  if (t.kind != Type::Kind::Tensor) return "a list, tuple, dictionary or state";
  std::string dims;
  for (int64_t d : t.dims) dims += (dims.empty() ? "" : ", ") + (d < 0 ? std::string("?") : std::to_string(d));
  return scalarTypeName(t.dtype) + (t.dims.empty() ? std::string() : " [" + dims + "]");
}

// Unknown dimensions may still turn out to be 1; the run-time check covers them.
bool isBoolScalar(const Type& t) {
  if (t.kind != Type::Kind::Tensor || t.dtype != ScalarType::Bool) return false;
  for (int64_t d : t.dims)
    if (d >= 0 && d != 1) return false;
  return true;
}

class Checker {
 public:
  void function(const Function& f) {
    scopes_.emplace_back();
    for (const auto& [type, name] : f.params) scopes_.back()[name] = &type;
    block(f.body, nullptr);
    scopes_.pop_back();
  }

 private:
  // `loop` is the while_loop whose condition block this is.
  void block(const Block& b, const Statement* loop) {
    scopes_.emplace_back();
    for (const auto& [type, name] : b.inputs) scopes_.back()[name] = &type;
    for (const auto& st : b.statements) statement(st);
    if (loop && b.outputs.size() == 1) {
      const Type* t = find(b.outputs[0]);
      if (t && !isBoolScalar(*t))
        refuse(*loop, "the condition block must return a bool scalar, not " + typeText(*t));
    }
    scopes_.pop_back();
  }

  void statement(const Statement& st) {
    if (st.op == "cond") {
      for (const auto& [key, binding] : st.args) {
        if (key != "pred" || binding.items.size() != 1) continue;
        const BindingItem& item = binding.items[0];
        const Type* t = item.isName ? find(item.name) : item.value ? &item.value->type : nullptr;
        if (t && !isBoolScalar(*t)) refuse(st, "pred must be a bool scalar, not " + typeText(*t));
      }
    }
    for (size_t k = 0; k < st.blocks.size(); ++k) block(*st.blocks[k], st.op == "while_loop" && k == 0 ? &st : nullptr);
    for (const auto& [type, name] : st.outputs) scopes_.back()[name] = &type;
  }

  const Type* find(const std::string& name) const {
    for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s) {
      auto it = s->find(name);
      if (it != s->end()) return it->second;
    }
    return nullptr;
  }

  [[noreturn]] static void refuse(const Statement& st, const std::string& problem) {
    throw MLModelError(MLModelError::Code::invalidModel, st.op + " '" + st.name() + "': " + problem);
  }

  std::vector<std::map<std::string, const Type*>> scopes_;
};

}  // namespace

void checkControlFlowTypes(const Function& function) { Checker().function(function); }

}  // namespace coreml::mil
