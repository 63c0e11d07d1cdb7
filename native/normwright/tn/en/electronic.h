#pragma once

#include <optional>
#include <string>
#include <string_view>

// E-mail, web and file addresses, bare domains, IPv4 addresses and slash-joined words read
// aloud: "dot", "at", "slash" and "colon" between digit words and letter words, the letter
// words in lower case (said as words) or upper case (spelled).
namespace normwright::tn::en::electronic {

std::optional<std::string> parse(std::string_view text);
std::optional<std::string> parse_email(std::string_view text);

// `address`: inside an e-mail address or an address that starts with a protocol or "www.".
// `top_level`: the last label of a host name.
std::string render_domain_path(std::string_view text, bool address);
std::string render_remainder(std::string_view text, bool address);
std::string render_label(std::string_view label, bool address, bool top_level);
std::string case_word(std::string_view word, bool address, bool top_level);
bool is_bare_domain(std::string_view text);

}  // namespace normwright::tn::en::electronic
