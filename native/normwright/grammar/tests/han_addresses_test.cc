// Web and e-mail addresses in Chinese and Japanese text: the letters as written, the digits one by
// one, each mark by its name; Latin words with a dot that are no address stay as written.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "normwright/grammar/grammar_set.h"
#include "normwright/grammar/tests/spelled_numbers.h"
#include "normwright/grammar/tests/variant_cases.h"

namespace normwright::grammar {
namespace {
namespace han_addresses_test {

struct AddressLanguage {
  const char* code;
  std::string (*normalize)(std::string_view);
  std::vector<std::string> digits;
  std::map<char, std::string> marks;
  std::vector<std::pair<std::string, std::string>> around;  // words before and after an address
};

AddressLanguage chinese() {
  return {"zh",
          zh::normalize,
          {"零", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          {{'@', "艾特"},
           {'.', "点"},
           {'-', "杠"},
           {'_', "下划线"},
           {'/', "斜杠"},
           {':', "冒号"},
           {'?', "问号"},
           {'=', "等于"}},
          {{"邮箱：", ""}, {"请登录", "查询。"}, {"文件发到", "，注明姓名。"}, {"", " 可以下载"}, {"官网是", "。"}}};
}

AddressLanguage japanese() {
  return {"ja",
          ja::normalize,
          {"ゼロ", "一", "二", "三", "四", "五", "六", "七", "八", "九"},
          {{'@', "アットマーク"},
           {'.', "ドット"},
           {'-', "ハイフン"},
           {'_', "アンダーバー"},
           {'/', "スラッシュ"},
           {':', "コロン"},
           {'?', "クエスチョン"},
           {'=', "イコール"}},
          {{"メール：", ""},
           {"ご予約は", "から。"},
           {"お問い合わせは", "まで。"},
           {"", " をご覧ください"},
           {"詳しくは", "へ。"}}};
}

std::string said(const AddressLanguage& l, const std::string& address) {
  std::string out;
  for (const char c : address) {
    if (c >= '0' && c <= '9') out += l.digits[static_cast<size_t>(c - '0')];
    else if (l.marks.count(c)) out += l.marks.at(c);
    else out += c;
  }
  return out;
}

std::string label(testing::CasePicker& pick, bool digits) {
  static const std::vector<std::string> words = {"info",  "print",  "marina", "lib",  "shop",
                                                 "tokyo", "flower", "koshu",  "mail", "news"};
  std::string out = words[static_cast<size_t>(pick(0, static_cast<int>(words.size()) - 1))];
  if (digits && pick(0, 2) == 0) out += std::to_string(pick(1, 999));
  return out;
}

void checkAddresses(const AddressLanguage& l, int seed) {
  testing::CasePicker pick{static_cast<uint64_t>(seed)};
  const std::vector<std::string> domains = {"com", "cn", "jp", "net", "org", "co.jp", "gov.cn", "com.cn", "io"};
  const std::vector<std::string> joins = {".", "_", "-"};
  std::vector<testing::Variant> v;
  for (int i = 0; i < 30; ++i) {
    const std::string host = label(pick, true) + (pick(0, 1) ? "-" + label(pick, false) : "") + "." +
                             domains[static_cast<size_t>(pick(0, static_cast<int>(domains.size()) - 1))];
    const std::string user =
        label(pick, true) + (pick(0, 1) ? joins[static_cast<size_t>(pick(0, 2))] + label(pick, true) : "");
    const std::string path = "/" + label(pick, true) + (pick(0, 1) ? "?id=" + std::to_string(pick(1, 99)) : "");
    const auto& [before, after] = l.around[static_cast<size_t>(i) % l.around.size()];
    for (const auto& [kind, address] :
         std::vector<std::pair<std::string, std::string>>{{"e-mail", user + "@" + host},
                                                          {"url", (pick(0, 1) ? "https://" : "http://") + host + path},
                                                          {"www", "www." + host},
                                                          {"host", host + (pick(0, 1) ? path : "")}}) {
      v.push_back({kind, before + address + after, before + said(l, address) + after});
    }
  }
  // Latin words with a dot that no address is, and an address with no dot after its "@".
  const std::string& lead = l.around[1].first;
  for (const std::string stays : {"Node.js", "ASP.NET", "a@b", "e.g"})
    v.push_back({"stays", lead + stays, lead + stays});
  testing::expectVariants(l.code, v, l.normalize);
}

TEST(HanAddresses, ChineseAddressesSaidMarkByMark) { checkAddresses(chinese(), 163); }

TEST(HanAddresses, JapaneseAddressesSaidMarkByMark) { checkAddresses(japanese(), 165); }

}  // namespace han_addresses_test
}  // namespace
}  // namespace normwright::grammar
