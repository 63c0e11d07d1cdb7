#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The process-wide user rules of spoken-to-written normalization: fixed rewrites of a whole
// expression or sentence span, matched without regard to letter case on the spoken side.
// Nothing is saved; every process starts without rules.
namespace normwright::custom_rules {

// Adds a rule, or replaces the written form of the rule with the same spoken form.
void add_rule(std::string_view spoken, std::string_view written);

// Removes the rule for the spoken form; true when a rule was removed.
bool remove_rule(std::string_view spoken);

void clear_rules();

std::size_t rule_count();

// The written form for a text (lower-cased, then trimmed), or nothing.
std::optional<std::string> parse(std::string_view text);

}  // namespace normwright::custom_rules
