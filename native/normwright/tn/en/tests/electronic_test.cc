#include "normwright/tn/en/electronic.h"

#include <gtest/gtest.h>

#include "normwright/text/testing/class_table.h"

namespace normwright::tn::en {
namespace {
namespace electronic_test {

using testing::expect_class_table;

TEST(ElectronicClass, SlashWordsAndAddresses) {
  expect_class_table(electronic::parse, {
      {"he/she", "he slash she"},
      {"TCP/IP", "tcp slash ip"},
      {"he / she", "he slash she"},
      {"and/or", nullptr},
      {"a//b", nullptr},
      {"a b", nullptr},
      {"3.14", nullptr},
      {"1.2.3.4", "one dot two dot three dot four"},
      {"192.168.0.10", "one nine two dot one six eight dot zero dot one zero"},
      {"example.com", "example dot com"},
      {"example.uk", "example dot UK"},
      {"example.xyz", "example dot xyz"},
      {"abc123.com", "abc one two three dot com"},
      {"nvidia.com", "nvidia dot com"},
      {"ftp.example.com", "FTP dot example dot com"},
      {"john@example.xyz", "john at example dot XYZ"},
      {"first.last@example.co.uk", "first dot last at example dot co dot UK"},
      {"info@nvidia.com", "info at NVIDIA dot com"},
      {"earlyaccess@nvidia.com", "early access at NVIDIA dot com"},
      {"cuda-downloads@x.io", "CUDA dash downloads at x dot io"},
      {"https://nvidia.com", "HTTPS colon slash slash NVIDIA dot com"},
      {"http://example.com/photo.jpg", "HTTP colon slash slash example dot com slash photo dot jpeg"},
      {"www.example.com/index.html", "WWW dot example dot com slash index dot HTML"},
      {"a@b@c.com", nullptr},
      {"a@", nullptr},
      {".com", nullptr},
      {"1.2.3.com", nullptr},
  });
  EXPECT_FALSE(electronic::parse_email("@x.com"));
  EXPECT_FALSE(electronic::parse_email("a@"));
  EXPECT_FALSE(electronic::parse_email("a@b@c"));
}

}  // namespace electronic_test
}  // namespace
}  // namespace normwright::tn::en
