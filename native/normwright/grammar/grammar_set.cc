#include "normwright/grammar/grammar_set.h"

#include <cstdio>
#include <cstdlib>

#include "normwright/grammar/core/gzip.h"
#include "normwright/grammar/driver.h"

namespace normwright::grammar {
namespace {

std::atomic<GrammarBuildObserver> buildObserver{nullptr};

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace

Transducer load_gz(std::string_view archive) { return Transducer::parse(gunzip(archive)); }

Transducer loadOrDie(const bundled::Archive& archive) {
  std::string inflated;
  try {
    inflated = gunzip(std::string_view(archive.data, archive.size));
  } catch (const GzipError& e) {
    die(std::string("bundled grammar is valid gzip: ") + e.what());
  }
  try {
    return Transducer::parse(inflated);
  } catch (const TransducerFormatError& e) {
    die(std::string("bundled grammar is valid OpenFST binary: ") + e.what());
  }
}

void setGrammarBuildObserver(GrammarBuildObserver observer) { buildObserver.store(observer); }

const Transducer& LazyGrammar::get() const {
  std::call_once(once_, [this] {
    value_.emplace(loadOrDie(archive_));
    if (const auto observer = buildObserver.load()) observer(archive_.name);
    built_.store(true, std::memory_order_release);
  });
  return *value_;
}

LanguageGrammars::LanguageGrammars(const bundled::Archive& classify,
                                   const bundled::Archive& verbalize,
                                   const bundled::Archive* post, std::string_view joiner)
    : classify_(classify), verbalize_(verbalize), joiner_(joiner) {
  if (post != nullptr) post_.emplace(*post);
}

std::string LanguageGrammars::normalize(std::string_view text) const {
  const Transducer& classifier = classify_.get();
  const Transducer& verbalizer = verbalize_.get();
  const Transducer* post = post_ ? &post_->get() : nullptr;
  return driver::normalize(classifier, verbalizer, post, text, joiner_);
}

const std::vector<const bundled::Archive*>& bundled::all() {
  static const std::vector<const Archive*> archives = {&en_classify, &en_verbalize, &en_postprocess};
  return archives;
}

namespace en {
const LanguageGrammars& grammars() {
  static const LanguageGrammars set(bundled::en_classify, bundled::en_verbalize,
                                    &bundled::en_postprocess, " ");
  return set;
}
std::string normalize(std::string_view text) { return grammars().normalize(text); }
}  // namespace en

const LanguageGrammars* grammarsFor(std::string_view code) {
  if (code == "en") return &en::grammars();
  return nullptr;
}

}  // namespace normwright::grammar
