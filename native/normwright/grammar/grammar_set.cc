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

SearchGrammar loadOrDie(const bundled_grammars::Grammar& stored) {
  try {
    return SearchGrammar::viewBuilt(stored.data, stored.size);
  } catch (const SearchGrammarError& e) {
    die(std::string("bundled grammar is a valid search grammar: ") + e.what());
  }
}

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

const SearchGrammar& LazyGrammar::get() const {
  std::call_once(once_, [this] {
    if (stored_ != nullptr) {
      value_ = loadOrDie(*stored_);
    } else {
      parsed_.emplace(loadOrDie(*archive_));
      value_ = parsed_->search();
    }
    if (const auto observer = buildObserver.load()) observer(stored_ != nullptr ? stored_->name : archive_->name);
    built_.store(true, std::memory_order_release);
  });
  return value_;
}

LanguageGrammars::LanguageGrammars(const bundled_grammars::Grammar& classify,
                                   const bundled_grammars::Grammar& verbalize,
                                   const bundled_grammars::Grammar* post, std::string_view joiner)
    : classify_(classify), verbalize_(verbalize), joiner_(joiner) {
  if (post != nullptr) post_.emplace(*post);
}

LanguageGrammars::LanguageGrammars(const bundled::Archive& classify,
                                   const bundled::Archive& verbalize,
                                   const bundled::Archive* post, std::string_view joiner)
    : classify_(classify), verbalize_(verbalize), joiner_(joiner) {
  if (post != nullptr) post_.emplace(*post);
}

std::string LanguageGrammars::normalize(std::string_view text) const {
  const SearchGrammar& classifier = classify_.get();
  const SearchGrammar& verbalizer = verbalize_.get();
  const SearchGrammar* post = post_ ? &post_->get() : nullptr;
  return driver::normalize(classifier, verbalizer, post, text, joiner_);
}

const std::vector<const bundled_grammars::Grammar*>& bundled_grammars::all() {
  static const std::vector<const Grammar*> grammars = {
      &en_classify, &en_verbalize, &en_postprocess, &zh_classify, &zh_verbalize,
      &ja_classify, &ja_verbalize, &fr_classify,    &fr_verbalize, &es_classify,
      &es_verbalize, &de_classify, &de_verbalize,   &hi_classify,  &hi_verbalize,
      &hi_postprocess};
  return grammars;
}

#define NORMWRIGHT_GRAMMAR_LANGUAGE(code, post, joiner)                                    \
  namespace code {                                                                        \
  const LanguageGrammars& grammars() {                                                    \
    static const LanguageGrammars set(bundled_grammars::code##_classify,                   \
                                      bundled_grammars::code##_verbalize,                  \
                                      post, joiner);                                      \
    return set;                                                                           \
  }                                                                                       \
  std::string normalize(std::string_view text) { return grammars().normalize(text); }    \
  }
NORMWRIGHT_GRAMMAR_LANGUAGE(en, &bundled_grammars::en_postprocess, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(zh, nullptr, "")
NORMWRIGHT_GRAMMAR_LANGUAGE(ja, nullptr, "")
NORMWRIGHT_GRAMMAR_LANGUAGE(fr, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(es, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(de, nullptr, " ")
NORMWRIGHT_GRAMMAR_LANGUAGE(hi, &bundled_grammars::hi_postprocess, " ")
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
