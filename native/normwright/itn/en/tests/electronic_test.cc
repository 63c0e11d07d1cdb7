#include "normwright/itn/en/electronic.h"

#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"

namespace normwright::itn::en {
namespace {
namespace electronic_test {

using normwright::testing::expect_class_table;

TEST(SpokenElectronic, MailAddresses) {
  expect_class_table(electronic::parse, {
      {"first dot last at example dot com", "first.last@example.com"},
      {"first underscore last at a b dot io", "first_last@ab.io"},
      {"x o y one at x box dot com", "x0y1@xbox.com"},
      {"John Dot Smith at Example DOT COM", "John.Smith@Example.COM"},
      {"email user at example dot com", "emailuser@example.com"},
      {"dot net at example dot com", "dot net@example.com"},
      {"e.g. one at example dot com", "e.g. 1@example.com"},
      // Lower-casing "İ" takes a byte more: the cut at " at " still lands before it.
      {"\u0130x at example dot com", "\u0130x@example.com"},
      {"user at home", nullptr},
  });
}

TEST(SpokenElectronic, WebAddressesAndBareDomains) {
  expect_class_table(electronic::parse, {
      {"w w w dot example dot com", "www.example.com"},
      {"W W W . Example dot org", "www.Example.org"},
      {"http colon slash slash example dot com slash docs", "http://example.com/docs"},
      {"h t t p s colon slash slash my dash site dot io", "https://my-site.io"},
      {"example dot com is down", "example.com is down"},
      {"one two three dot org", "123.org"},
      {"it is dot com", nullptr},
      {"dot", nullptr},
      {"hello world", nullptr},
  });
}

TEST(SpokenElectronic, DomainPartWords) {
  const struct {
    const char* spoken;
    const char* written;
  } cases[] = {
      {"x box", "xbox"},
      {"X Box", "xBox"},
      {"X", "X"},
      {"o", "o"},
      {"oh", "0"},
      {"a dot b", "a.b"},
      {"c dot com slash and more", "c.com/ and more"},
      {"site dot com 50% off", "site.com 50% off"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(electronic::parse_domain_part_with_case(c.spoken), c.written) << c.spoken;
}

}  // namespace electronic_test
}  // namespace
}  // namespace normwright::itn::en
