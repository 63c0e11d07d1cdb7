#include "normwright/itn/en/custom_rules.h"

#include <algorithm>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "normwright/text/unicode_text.h"

namespace normwright::custom_rules {
namespace {

struct RuleList {
  std::shared_mutex lock;
  std::vector<std::pair<std::string, std::string>> rules;  // (lower-cased spoken, written)
};

RuleList& CUSTOM_RULES() {
  static RuleList list;
  return list;
}

}  // namespace

void add_rule(std::string_view spoken, std::string_view written) {
  std::string key = text::to_lower_full(spoken);
  RuleList& list = CUSTOM_RULES();
  std::unique_lock guard(list.lock);
  for (auto& rule : list.rules) {
    if (rule.first == key) {
      rule.second = written;
      return;
    }
  }
  list.rules.emplace_back(std::move(key), std::string(written));
}

bool remove_rule(std::string_view spoken) {
  const std::string key = text::to_lower_full(spoken);
  RuleList& list = CUSTOM_RULES();
  std::unique_lock guard(list.lock);
  return std::erase_if(list.rules, [&](const auto& rule) { return rule.first == key; }) > 0;
}

void clear_rules() {
  RuleList& list = CUSTOM_RULES();
  std::unique_lock guard(list.lock);
  list.rules.clear();
}

std::size_t rule_count() {
  RuleList& list = CUSTOM_RULES();
  std::shared_lock guard(list.lock);
  return list.rules.size();
}

std::optional<std::string> parse(std::string_view text) {
  const std::string lower = text::to_lower_full(text);
  const std::string_view key = text::trim_white_space(lower);
  RuleList& list = CUSTOM_RULES();
  std::shared_lock guard(list.lock);
  for (const auto& rule : list.rules) {
    if (rule.first == key) return rule.second;
  }
  return std::nullopt;
}

}  // namespace normwright::custom_rules
