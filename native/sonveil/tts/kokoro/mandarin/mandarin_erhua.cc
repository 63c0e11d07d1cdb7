#include "sonveil/tts/kokoro/mandarin/mandarin_erhua.h"

#include <algorithm>
#include <unordered_set>


namespace sonveil::MandarinErhua {
namespace {

const std::unordered_set<std::string>& mustErhua() {
  static const std::unordered_set<std::string> set = {"小院儿", "胡同儿", "范儿",     "老汉儿",
                                                      "撒欢儿", "寻老礼儿", "妥妥儿", "媳妇儿"};
  return set;
}

const std::unordered_set<std::string>& notErhua() {
  static const std::unordered_set<std::string> set = {
      "虐儿",   "为儿",   "护儿",   "瞒儿",   "救儿",   "替儿",   "有儿",   "一儿",   "我儿",
      "俺儿",   "妻儿",   "拐儿",   "聋儿",   "乞儿",   "患儿",   "幼儿",   "孤儿",   "婴儿",
      "婴幼儿", "连体儿", "脑瘫儿", "流浪儿", "体弱儿", "混血儿", "蜜雪儿", "舫儿",   "祖儿",
      "美儿",   "应采儿", "可儿",   "侄儿",   "孙儿",   "侄孙儿", "女儿",   "男儿",   "红孩儿",
      "花儿",   "虫儿",   "马儿",   "鸟儿",   "猪儿",   "猫儿",   "狗儿",   "少儿",
  };
  return set;
}

std::string joinedLast(const std::vector<std::string>& chars, std::size_t count) {
  std::string out;
  for (std::size_t i = chars.size() - std::min(count, chars.size()); i < chars.size(); ++i) out += chars[i];
  return out;
}

}  // namespace

bool isSuffix(const std::vector<std::string>& word, const std::vector<std::string>& preceding) {
  if (word.empty() || (word.back() != "儿" && word.back() != "兒")) return false;
  std::vector<std::string> candidate;
  if (word.size() > 1) {
    candidate = word;
  } else {
    if (preceding.empty()) return false;
    const std::size_t take = std::min<std::size_t>(2, preceding.size());
    candidate.assign(preceding.end() - static_cast<std::ptrdiff_t>(take), preceding.end());
    candidate.push_back(word.back());
  }
  for (auto& c : candidate) {
    if (c == "兒") c = "儿";
  }
  if (mustErhua().contains(joinedLast(candidate, candidate.size()))) return true;
  for (std::size_t n : {candidate.size(), std::size_t{2}, std::size_t{3}}) {
    if (notErhua().contains(joinedLast(candidate, n))) return false;
  }
  return true;
}

void merge(std::vector<MandarinPinyinNormalizer::Syllable>& s) {
  if (s.size() < 2) return;
  for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(s.size()) - 1; i >= 1;) {
    const auto& cur = s[static_cast<std::size_t>(i)];
    auto& prev = s[static_cast<std::size_t>(i - 1)];
    if (cur.isErhuaSuffix && cur.base == "er" && !prev.base.empty() && prev.base != "er") {
      prev.erhua = true;
      s.erase(s.begin() + i);
      i -= 2;
    } else {
      i -= 1;
    }
  }
}

}  // namespace sonveil::MandarinErhua
