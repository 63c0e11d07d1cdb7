#include "normwright/grammar/core/builder.h"

#include <algorithm>

#include "normwright/grammar/core/transducer_impl.h"

namespace normwright::grammar::builder {

using fst::StdArc;
using fst::StdVectorFst;
using Weight = StdArc::Weight;

struct Rule::Impl {
  StdVectorFst fst;
};

namespace {

Rule make(StdVectorFst&& f) {
  auto impl = std::make_shared<Rule::Impl>();
  impl->fst = std::move(f);
  return Rule(std::move(impl));
}

StdVectorFst copyOf(const Rule& r) { return r.impl().fst; }

// The transducer of a rule about to be changed: taken over when nothing else holds the rule.
StdVectorFst take(Rule&& r) {
  if (Rule::Impl* own = r.sole()) return std::move(own->fst);
  return copyOf(r);
}

int label(char c) { return static_cast<unsigned char>(c); }

// Room for `more` states and half as many again: a rule grown by a chain of unions or
// concatenations then moves its table of states a few times, not once per step.
void makeRoom(StdVectorFst& f, StdArc::StateId more) {
  const auto need = f.NumStates() + more;
  f.ReserveStates(need + need / 2);
}

// One path reading `in` and writing `out`, labels paired position by position.
StdVectorFst path(std::string_view in, std::string_view out) {
  StdVectorFst f;
  auto s = f.AddState();
  f.SetStart(s);
  const size_t n = std::max(in.size(), out.size());
  for (size_t i = 0; i < n; ++i) {
    const auto next = f.AddState();
    const int il = i < in.size() ? label(in[i]) : 0;
    const int ol = i < out.size() ? label(out[i]) : 0;
    f.AddArc(s, StdArc(il, ol, Weight::One(), next));
    s = next;
  }
  f.SetFinal(s, Weight::One());
  return f;
}

// A chain of byte ranges: one UTF-8 sequence shape.
void addSequence(StdVectorFst& f, const std::vector<std::pair<int, int>>& ranges) {
  auto s = f.Start();
  for (size_t i = 0; i < ranges.size(); ++i) {
    const auto next = i + 1 == ranges.size() ? 1 : f.AddState();
    for (int b = ranges[i].first; b <= ranges[i].second; ++b) {
      f.AddArc(s, StdArc(b, b, Weight::One(), next));
    }
    s = next;
  }
}

}  // namespace

Rule::Rule() : impl_(std::make_shared<Impl>()) {}
Rule::Rule(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
size_t Rule::numStates() const { return static_cast<size_t>(impl_->fst.NumStates()); }

Rule epsilon() { return make(path("", "")); }
Rule accept(std::string_view text) { return make(path(text, text)); }
Rule cross(std::string_view in, std::string_view out) { return make(path(in, out)); }
Rule insert(std::string_view text) { return make(path("", text)); }

Rule erase(Rule rule) {
  StdVectorFst f = take(std::move(rule));
  fst::Project(&f, fst::ProjectType::INPUT);
  for (StdArc::StateId s = 0; s < f.NumStates(); ++s) {
    for (fst::MutableArcIterator<StdVectorFst> it(&f, s); !it.Done(); it.Next()) {
      StdArc a = it.Value();
      a.olabel = 0;
      it.SetValue(a);
    }
  }
  return make(std::move(f));
}

Rule erase(std::string_view text) { return make(path(text, "")); }

Rule stringMap(const std::vector<std::pair<std::string, std::string>>& pairs) {
  // A trie over the inputs. Each node writes, right after its input byte, the part of the output
  // that every entry below it shares, so that optimize() can share the rest of the rule.
  struct Node {
    std::vector<std::pair<unsigned char, size_t>> children;
    std::vector<size_t> ends;  // indices of the pairs whose input ends here
    std::string common;        // longest common prefix of the outputs below
    bool hasCommon = false;
  };
  std::vector<Node> nodes(1);
  for (size_t i = 0; i < pairs.size(); ++i) {
    size_t at = 0;
    for (const char c : pairs[i].first) {
      const auto b = static_cast<unsigned char>(c);
      auto& kids = nodes[at].children;
      const auto found = std::find_if(kids.begin(), kids.end(), [&](const auto& k) { return k.first == b; });
      if (found != kids.end()) {
        at = found->second;
      } else {
        nodes.emplace_back();
        nodes[at].children.push_back({b, nodes.size() - 1});
        at = nodes.size() - 1;
      }
    }
    nodes[at].ends.push_back(i);
  }
  const auto merge = [](Node& n, std::string_view out) {
    if (!n.hasCommon) {
      n.common = std::string(out);
      n.hasCommon = true;
      return;
    }
    size_t k = 0;
    while (k < n.common.size() && k < out.size() && n.common[k] == out[k]) ++k;
    n.common.resize(k);
  };
  // Children always come after their parent, so a backward pass sees every subtree first.
  for (size_t i = nodes.size(); i-- > 0;) {
    for (const size_t e : nodes[i].ends) merge(nodes[i], pairs[e].second);
    for (const auto& [b, child] : nodes[i].children) merge(nodes[i], nodes[child].common);
  }

  StdVectorFst f;
  const auto emit = [&](StdArc::StateId from, int input, std::string_view out) {
    auto s = from;
    int in = input;
    if (out.empty()) {
      const auto next = f.AddState();
      f.AddArc(s, StdArc(in, 0, Weight::One(), next));
      return next;
    }
    for (const char c : out) {
      const auto next = f.AddState();
      f.AddArc(s, StdArc(in, label(c), Weight::One(), next));
      in = 0;
      s = next;
    }
    return s;
  };
  f.SetStart(f.AddState());
  const auto root = emit(f.Start(), 0, nodes[0].common);
  std::vector<std::pair<size_t, StdArc::StateId>> stack{{0, root}};
  while (!stack.empty()) {
    const auto [node, state] = stack.back();
    stack.pop_back();
    const Node& n = nodes[node];
    for (const size_t e : n.ends) {
      const auto end = emit(state, 0, std::string_view(pairs[e].second).substr(n.common.size()));
      f.SetFinal(end, Weight::One());
    }
    for (const auto& [b, child] : n.children) {
      const auto next = emit(state, b, std::string_view(nodes[child].common).substr(n.common.size()));
      stack.push_back({child, next});
    }
  }
  return make(std::move(f));
}

Rule byteRange(unsigned char lo, unsigned char hi) {
  StdVectorFst f;
  const auto s = f.AddState();
  const auto e = f.AddState();
  f.SetStart(s);
  f.SetFinal(e, Weight::One());
  for (int b = lo; b <= hi; ++b) f.AddArc(s, StdArc(b, b, Weight::One(), e));
  return make(std::move(f));
}

Rule anyOf(std::string_view chars) {
  StdVectorFst f;
  const auto s = f.AddState();
  const auto e = f.AddState();
  f.SetStart(s);
  f.SetFinal(e, Weight::One());
  for (const char c : chars) f.AddArc(s, StdArc(label(c), label(c), Weight::One(), e));
  return make(std::move(f));
}

Rule utf8Char() {
  StdVectorFst f;
  f.SetStart(f.AddState());
  f.SetFinal(f.AddState(), Weight::One());  // state 1: the end of every sequence
  addSequence(f, {{0x01, 0x7F}});
  addSequence(f, {{0xC2, 0xDF}, {0x80, 0xBF}});
  addSequence(f, {{0xE0, 0xE0}, {0xA0, 0xBF}, {0x80, 0xBF}});
  addSequence(f, {{0xE1, 0xEC}, {0x80, 0xBF}, {0x80, 0xBF}});
  addSequence(f, {{0xED, 0xED}, {0x80, 0x9F}, {0x80, 0xBF}});
  addSequence(f, {{0xEE, 0xEF}, {0x80, 0xBF}, {0x80, 0xBF}});
  addSequence(f, {{0xF0, 0xF0}, {0x90, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}});
  addSequence(f, {{0xF1, 0xF3}, {0x80, 0xBF}, {0x80, 0xBF}, {0x80, 0xBF}});
  addSequence(f, {{0xF4, 0xF4}, {0x80, 0x8F}, {0x80, 0xBF}, {0x80, 0xBF}});
  return optimize(make(std::move(f)));
}

Rule operator|(Rule a, const Rule& b) {
  StdVectorFst f = take(std::move(a));
  makeRoom(f, b.impl().fst.NumStates() + 1);
  fst::Union(&f, b.impl().fst);
  return make(std::move(f));
}

Rule operator+(Rule a, const Rule& b) {
  StdVectorFst f = take(std::move(a));
  makeRoom(f, b.impl().fst.NumStates());
  fst::Concat(&f, b.impl().fst);
  return make(std::move(f));
}

Rule unionOf(std::vector<Rule> rules) {
  if (rules.empty()) return Rule();
  StdVectorFst f = take(std::move(rules.front()));
  StdArc::StateId total = f.NumStates();
  for (size_t i = 1; i < rules.size(); ++i) total += rules[i].impl().fst.NumStates() + 1;
  f.ReserveStates(total);
  for (size_t i = 1; i < rules.size(); ++i) fst::Union(&f, rules[i].impl().fst);
  return make(std::move(f));
}

Rule star(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::Closure(&f, fst::CLOSURE_STAR);
  return make(std::move(f));
}

Rule plus(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::Closure(&f, fst::CLOSURE_PLUS);
  return make(std::move(f));
}

Rule optional(Rule r) { return std::move(r) | epsilon(); }

Rule repeat(const Rule& r, int min, int max) {
  Rule out = epsilon();
  for (int i = 0; i < min; ++i) out = std::move(out) + r;
  Rule tail = epsilon();
  for (int i = min; i < max; ++i) tail = optional(r + tail);
  return std::move(out) + tail;
}

Rule weighted(Rule r, float weight) {
  StdVectorFst f = take(std::move(r));
  for (StdArc::StateId s = 0; s < f.NumStates(); ++s) {
    if (f.Final(s) != Weight::Zero()) f.SetFinal(s, fst::Times(f.Final(s), Weight(weight)));
  }
  return make(std::move(f));
}

Rule compose(Rule a, Rule b) {
  StdVectorFst left = take(std::move(a));
  StdVectorFst right = take(std::move(b));
  fst::ArcSort(&left, fst::OLabelCompare<StdArc>());
  fst::ArcSort(&right, fst::ILabelCompare<StdArc>());
  StdVectorFst out;
  fst::Compose(left, right, &out);
  return make(std::move(out));
}

Rule difference(Rule a, Rule b) {
  StdVectorFst left = take(std::move(a));
  StdVectorFst right = take(std::move(b));
  fst::RmEpsilon(&right);
  StdVectorFst det;
  fst::Determinize(right, &det);
  fst::Minimize(&det);
  fst::ArcSort(&det, fst::ILabelCompare<StdArc>());
  StdVectorFst out;
  fst::Difference(left, det, &out);
  return make(std::move(out));
}

Rule inputSide(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::Project(&f, fst::ProjectType::INPUT);
  return make(std::move(f));
}

Rule removeEpsilons(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::RmEpsilon(&f);
  return make(std::move(f));
}

Rule optimize(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::RmEpsilon(&f);
  fst::EncodeMapper<StdArc> encoder(fst::kEncodeLabels | fst::kEncodeWeights, fst::ENCODE);
  fst::Encode(&f, &encoder);
  StdVectorFst det;
  fst::Determinize(f, &det);
  fst::Minimize(&det);
  fst::Decode(&det, encoder);
  return make(std::move(det));
}

Rule detachedCopy(const Rule& r) {
  // From the Fst interface: a state by state copy, with the same known properties.
  return make(StdVectorFst(static_cast<const fst::Fst<StdArc>&>(r.impl().fst)));
}

Transducer finish(Rule r) {
  StdVectorFst f = take(std::move(r));
  fst::Connect(&f);
  if (f.Start() == fst::kNoStateId) {
    f.DeleteStates();
    f.SetStart(f.AddState());  // accepts nothing
  }
  // Final weights become arcs into one weightless final state.
  StdArc::StateId sink = fst::kNoStateId;
  const auto n = f.NumStates();
  for (StdArc::StateId s = 0; s < n; ++s) {
    const Weight w = f.Final(s);
    if (w == Weight::Zero() || w == Weight::One()) continue;
    if (sink == fst::kNoStateId) {
      sink = f.AddState();
      f.SetFinal(sink, Weight::One());
    }
    f.AddArc(s, StdArc(0, 0, w, sink));
    f.SetFinal(s, Weight::Zero());
  }
  return makeTransducer(std::move(f));
}

}  // namespace normwright::grammar::builder
