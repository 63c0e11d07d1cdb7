#include "normwright/grammar/core/transducer.h"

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
}

}  // namespace

Transducer::Transducer(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}

Transducer makeTransducer(fst::StdVectorFst&& f) {
  auto impl = std::make_shared<Transducer::Impl>();
  impl->fst = std::move(f);
  fst::ArcSort(&impl->fst, fst::ILabelCompare<fst::StdArc>());
  impl->fst.Properties(fst::kFstProperties, true);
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
  // Computed once here: composition asks for these bits on every call otherwise.
  impl->fst.Properties(fst::kFstProperties, true);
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
