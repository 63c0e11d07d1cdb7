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
  static const std::vector<const Archive*> archives = {
      &en_classify, &en_verbalize, &en_postprocess, &zh_classify, &zh_verbalize,
      &ja_classify, &ja_verbalize, &fr_classify,    &fr_verbalize, &es_classify,
      &es_verbalize, &de_classify, &de_verbalize,   &hi_classify,  &hi_verbalize,
      &hi_postprocess};
  return archives;
}

#define NORMWRIGHT_GRAMMAR_LANGUAGE(code, post, joiner)                                    \
  namespace code {                                                                        \
  const LanguageGrammars& grammars() {                                                    \
    static const LanguageGrammars set(bundled::code##_classify, bundled::code##_verbalize, \
                                      post, joiner);                                      \
    return set;                                                                           \
  }                                                                                       \
  std::string normalize(std::string_view text) { return grammars().normalize(text); }    \
  }
NORMWRIGHT_GRAMMAR_LANGUAGE(en, &bundled::en_postprocess, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(zh, nullptr, "")
NORMWRIGHT_GRAMMAR_LANGUAGE(ja, nullptr, "")
NORMWRIGHT_GRAMMAR_LANGUAGE(fr, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(es, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(de, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(hi, &bundled::hi_postprocess, " ")
#undef NORMWRIGHT_GRAMMAR_LANGUAGE

const LanguageGrammars* grammarsFor(std::string_view code) {
  // Byte-exact: "EN", "en " or "en-US" are no language here.
  if (code == "en") return &en::grammars();
  if (code == "zh") return &zh::grammars();
  if (code == "ja") return &ja::grammars();
  if (code == "fr") return &fr::grammars();
  if (code == "es") return &es::grammars();
  if (code == "de") return &de::grammars();
  if (code == "hi") return &hi::grammars();
  return nullptr;
}

}  // namespace normwright::grammar
