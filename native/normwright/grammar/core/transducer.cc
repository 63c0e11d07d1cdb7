#include "normwright/grammar/core/transducer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "normwright/grammar/core/transducer_impl.h"

namespace normwright::grammar {
namespace {

constexpr int32_t kMagic = 2125659606;

// Checks the header before handing the bytes to OpenFst, whose own reader only logs its reason.
void checkHeader(std::string_view bytes) {
  size_t at = 0;
  const auto need = [&](size_t n, const char* what) {
    if (bytes.size() - at < n) throw TransducerFormatError(std::string("truncated ") + what);
  };
  const auto readI32 = [&](const char* what) {
    need(4, what);
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    at += 4;
    return v;
  };
  const auto readString = [&](const char* what) {
    const int32_t n = readI32(what);
    if (n < 0) throw TransducerFormatError(std::string("bad length of ") + what);
    need(static_cast<size_t>(n), what);
    std::string s(bytes.substr(at, static_cast<size_t>(n)));
    at += static_cast<size_t>(n);
    return s;
  };
  if (readI32("magic number") != kMagic) throw TransducerFormatError("bad magic number");
  if (const auto type = readString("transducer type"); type != "vector") {
    throw TransducerFormatError("transducer type \"" + type + "\" is not \"vector\"");
  }
  if (const auto arc = readString("arc type"); arc != "standard") {
    throw TransducerFormatError("arc type \"" + arc + "\" is not \"standard\"");
  }
  if (const int32_t version = readI32("version"); version != 2) {
    throw TransducerFormatError("unsupported version " + std::to_string(version));
  }
  // OpenFst trusts the counts and state numbers it reads: a count reserves memory before the
  // bytes behind it are seen, and a next state is used as an index later. So the body is walked
  // here first; the grammar compiler writes no symbol tables, which would come before it.
  if (readI32("flags") & 3) throw TransducerFormatError("symbol tables are not read");
  const auto readI64 = [&](const char* what) {
    need(8, what);
    int64_t v;
    std::memcpy(&v, bytes.data() + at, 8);
    at += 8;
    return v;
  };
  readI64("properties");
  const int64_t start = readI64("start state");
  const int64_t numStates = readI64("state count");
  readI64("arc count");
  if (numStates < -1) throw TransducerFormatError("bad state count");
  constexpr size_t kStateBytes = 12, kArcBytes = 16;  // final weight and arc count; labels, weight, next
  int64_t states = 0, lastNext = -1;
  for (; numStates == -1 ? bytes.size() - at >= 4 : states < numStates; ++states) {
    if (bytes.size() - at < kStateBytes) throw TransducerFormatError("malformed or truncated transducer body");
    at += 4;
    const int64_t arcs = readI64("arc count");
    if (arcs < 0 || static_cast<uint64_t>(arcs) > (bytes.size() - at) / kArcBytes) {
      throw TransducerFormatError("malformed or truncated transducer body");
    }
    for (int64_t i = 0; i < arcs; ++i, at += kArcBytes) {
      int32_t next;
      std::memcpy(&next, bytes.data() + at + 12, 4);
      if (next < 0) throw TransducerFormatError("arc to a missing state");
      lastNext = std::max<int64_t>(lastNext, next);
    }
  }
  if (lastNext >= states) throw TransducerFormatError("arc to a missing state");
  if (start < -1 || start >= states) throw TransducerFormatError("start state out of range");
}

// What a run of pass-on states from one state writes, where it ends and how many states it has;
// runs of whole texts (the tags the classifiers write) are entered by many arcs, so each is walked
// once. A run whose weights are not all zero, or longer than `longest`, is walked arc by arc.
class PassOnRuns {
 public:
  struct Run {
    int32_t end = -1;
    uint32_t steps = 0;
    uint32_t text = 0;  // its output bytes are text_[text, text + length)
    uint32_t length = 0;
    bool memo = false;   // walked once for all arcs (else arc by arc)
    bool known = false;
  };

  PassOnRuns(const std::vector<int32_t>& next, const std::vector<int32_t>& label, const std::vector<float>& weight,
             size_t longest)
      : next_(next), label_(label), weight_(weight), longest_(longest), runs_(next.size()) {}

  const Run& of(size_t state) {
    if (!runs_[state].known) walk(state);
    return runs_[state];
  }
  const char* text(const Run& run) const { return text_.data() + run.text; }

 private:
  void walk(size_t state) {
    std::vector<size_t> path;
    size_t at = state;
    while (next_[at] >= 0 && !runs_[at].known && path.size() <= longest_) {
      path.push_back(at);
      at = static_cast<size_t>(next_[at]);
    }
    if (next_[at] >= 0 && !runs_[at].known) {  // a cycle or a run longer than any walked whole
      for (const size_t s : path) runs_[s].known = true;
      return;
    }
    Run base;  // after the path: a state that passes nothing on, or a run already walked
    if (next_[at] < 0) {
      base.end = static_cast<int32_t>(at);
      base.memo = true;
    } else {
      base = runs_[at];
    }
    // The path's bytes, then the base's: every state of the path writes a suffix of them.
    std::string bytes;
    for (const size_t s : path) {
      if (label_[s] != 0) bytes.push_back(static_cast<char>(label_[s]));
    }
    if (base.memo) bytes.append(text_, base.text, base.length);
    const auto start = static_cast<uint32_t>(text_.size());
    text_ += bytes;
    bool zero = base.memo;
    uint32_t written = 0;
    for (size_t i = path.size(); i-- > 0;) {
      const size_t s = path[i];
      zero = zero && weight_[s] == 0.0f && !std::signbit(weight_[s]);
      if (label_[s] != 0) ++written;
      Run& run = runs_[s];
      run.known = true;
      run.steps = static_cast<uint32_t>(path.size() - i) + base.steps;
      run.memo = zero && run.steps <= longest_;
      if (!run.memo) continue;
      run.end = base.end;
      run.length = written + base.length;
      run.text = start + static_cast<uint32_t>(bytes.size()) - run.length;
    }
  }

  const std::vector<int32_t>& next_;
  const std::vector<int32_t>& label_;
  const std::vector<float>& weight_;
  const size_t longest_;
  std::vector<Run> runs_;
  std::string text_;
};

// Arcs of each state in input-label order (stable, so equal labels keep their stored order),
// each continued through the pass-on states behind it.
SearchIndex indexOf(const fst::StdVectorFst& f) {
  constexpr size_t kLongestRun = 512;
  const auto n = static_cast<size_t>(f.NumStates());
  std::vector<float> finals(n);
  std::vector<int32_t> passOn(n, -1);  // the one arc of a pass-on state, as (olabel, next)
  std::vector<int32_t> passOnLabel(n, 0);
  std::vector<float> passOnWeight(n, 0);
  for (size_t s = 0; s < n; ++s) {
    const auto state = static_cast<fst::StdArc::StateId>(s);
    finals[s] = f.Final(state).Value();
    if (finals[s] != std::numeric_limits<float>::infinity() || f.NumArcs(state) != 1) continue;
    const auto& a = fst::ArcIterator<fst::StdVectorFst>(f, state).Value();
    if (a.ilabel != 0) continue;
    passOn[s] = a.nextstate;
    passOnLabel[s] = a.olabel;
    passOnWeight[s] = a.weight.Value();
  }
  PassOnRuns runs(passOn, passOnLabel, passOnWeight, kLongestRun);

  SearchIndex index;
  index.start = static_cast<int32_t>(f.Start());
  index.finals = std::move(finals);
  index.first.reserve(n + 1);
  for (size_t s = 0; s < n; ++s) {
    index.first.push_back(static_cast<uint32_t>(index.arcs.size()));
    const size_t from = index.arcs.size();
    for (fst::ArcIterator<fst::StdVectorFst> it(f, static_cast<fst::StdArc::StateId>(s)); !it.Done(); it.Next()) {
      const auto& a = it.Value();
      SearchIndex::Arc arc{a.ilabel, a.weight.Value(), a.nextstate,
                           static_cast<uint32_t>(index.outputs.size()), 0};
      if (a.olabel != 0) index.outputs.push_back(static_cast<char>(a.olabel));
      if (passOn[static_cast<size_t>(arc.next)] >= 0) {
        const auto& run = runs.of(static_cast<size_t>(arc.next));
        if (run.memo) {  // weights of zero: the sum is the arc's own, but that -0 becomes +0
          index.outputs.append(runs.text(run), run.length);
          arc.weight += 0.0f;
          arc.next = run.end;
        }
      }
      // A bounded run, so that a cycle of pass-on states cannot hold it.
      for (size_t steps = 0; steps < kLongestRun && passOn[static_cast<size_t>(arc.next)] >= 0; ++steps) {
        const auto t = static_cast<size_t>(arc.next);
        if (passOnLabel[t] != 0) index.outputs.push_back(static_cast<char>(passOnLabel[t]));
        arc.weight += passOnWeight[t];
        arc.next = passOn[t];
      }
      arc.outputLength = static_cast<uint32_t>(index.outputs.size()) - arc.output;
      index.arcs.push_back(arc);
    }
    std::stable_sort(index.arcs.begin() + static_cast<std::ptrdiff_t>(from), index.arcs.end(),
                     [](const SearchIndex::Arc& a, const SearchIndex::Arc& b) { return a.ilabel < b.ilabel; });
  }
  index.first.push_back(static_cast<uint32_t>(index.arcs.size()));
  return index;
}

// The packed search form of the finished transducer.
void prepareSearch(Transducer::Impl& impl) {
  try {
    const std::string block = SearchGrammar::encode(indexOf(impl.fst));
    impl.block.assign((block.size() + 7) / 8, 0);
    std::memcpy(impl.block.data(), block.data(), block.size());
    impl.search = SearchGrammar::view(impl.block.data(), block.size());
  } catch (const SearchGrammarError& e) {
    throw TransducerFormatError(e.what());
  }
}

}  // namespace

Transducer::Transducer(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

Transducer makeTransducer(fst::StdVectorFst&& f) {
  auto impl = std::make_shared<Transducer::Impl>();
  impl->fst = std::move(f);
  fst::ArcSort(&impl->fst, fst::ILabelCompare<fst::StdArc>());
  impl->fst.Properties(fst::kFstProperties, true);
  prepareSearch(*impl);
  return Transducer(std::move(impl));
}

Transducer Transducer::parse(std::string_view bytes) {
  checkHeader(bytes);
  std::istringstream in(std::string(bytes), std::ios::in | std::ios::binary);
  std::unique_ptr<fst::StdVectorFst> read(fst::StdVectorFst::Read(in, fst::FstReadOptions("grammar")));
  if (!read) throw TransducerFormatError("malformed or truncated transducer body");
  if (read->Properties(fst::kError, false)) throw TransducerFormatError("transducer marked as failed");
  if (read->Start() == fst::kNoStateId) throw TransducerFormatError("no start state");
  auto impl = std::make_shared<Impl>();
  impl->fst = std::move(*read);
  // Computed once here: composition asks for these bits on every call otherwise. The bits the
  // file states are dropped first: OpenFst would take a false one as true.
  impl->fst.SetProperties(0, fst::kTrinaryProperties);
  impl->fst.Properties(fst::kFstProperties, true);
  prepareSearch(*impl);
  return Transducer(std::move(impl));
}

std::string Transducer::serialize() const {
  std::ostringstream out(std::ios::out | std::ios::binary);
  impl_->fst.Write(out, fst::FstWriteOptions("grammar"));
  return std::move(out).str();
}

int64_t Transducer::start() const { return impl_->fst.Start(); }
int64_t Transducer::numStates() const { return impl_->fst.NumStates(); }
float Transducer::finalWeight(int64_t state) const { return impl_->fst.Final(state).Value(); }

const SearchGrammar& Transducer::search() const { return impl_->search; }

std::string Transducer::searchBlock() const {
  return std::string(reinterpret_cast<const char*>(impl_->block.data()), impl_->search.sizeBytes());
}

std::vector<TransducerArc> Transducer::arcs(int64_t state) const {
  std::vector<TransducerArc> out;
  for (fst::ArcIterator<fst::StdVectorFst> it(impl_->fst, state); !it.Done(); it.Next()) {
    const auto& a = it.Value();
    out.push_back({a.ilabel, a.olabel, a.weight.Value(), a.nextstate});
  }
  return out;
}

std::optional<Lattice> composeText(const Transducer& grammar, std::string_view text) {
  using fst::StdArc;
  fst::StdVectorFst acceptor;
  acceptor.ReserveStates(static_cast<fst::StdArc::StateId>(text.size() + 1));
  auto state = acceptor.AddState();
  acceptor.SetStart(state);
  for (const char ch : text) {
    const auto next = acceptor.AddState();
    const int label = static_cast<unsigned char>(ch);
    acceptor.AddArc(state, StdArc(label, label, StdArc::Weight::One(), next));
    state = next;
  }
  acceptor.SetFinal(state, StdArc::Weight::One());

  fst::StdVectorFst composed;
  fst::Compose(acceptor, grammar.impl().fst, &composed,
               fst::ComposeOptions(/*connect=*/false, fst::SEQUENCE_FILTER));
  if (composed.Properties(fst::kError, false)) return std::nullopt;
  fst::Connect(&composed);
  if (composed.NumStates() == 0 || composed.Start() == fst::kNoStateId) return std::nullopt;
  fst::RmEpsilon(&composed);
  if (composed.Properties(fst::kError, false) || composed.Start() == fst::kNoStateId) {
    return std::nullopt;
  }

  Lattice lattice;
  const auto n = composed.NumStates();
  lattice.start = composed.Start();
  lattice.finals.resize(static_cast<size_t>(n));
  lattice.arcs.resize(static_cast<size_t>(n));
  for (fst::StdArc::StateId s = 0; s < n; ++s) {
    lattice.finals[static_cast<size_t>(s)] = composed.Final(s).Value();
    auto& arcs = lattice.arcs[static_cast<size_t>(s)];
    arcs.reserve(composed.NumArcs(s));
    for (fst::ArcIterator<fst::StdVectorFst> it(composed, s); !it.Done(); it.Next()) {
      const auto& a = it.Value();
      arcs.push_back({a.olabel, a.weight.Value(), a.nextstate});
    }
  }
  return lattice;
}

}  // namespace normwright::grammar
