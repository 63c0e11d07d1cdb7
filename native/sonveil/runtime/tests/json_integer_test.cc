#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "sonveil/runtime/json_integer.h"

namespace sonveil {
namespace {
namespace json_integer_test {

using nlohmann::json;

TEST(FiniteJsonFloat, NumbersAFloatHoldsAndNothingElse) {
  constexpr double kFloatMax = std::numeric_limits<float>::max();
  struct Case {
    const char* name;
    json value;
    std::optional<float> expected;
  };
  const Case cases[] = {
      {"fraction", json::parse("1.5"), 1.5f},
      {"negative", json::parse("-0.25"), -0.25f},
      {"signed integer", json::parse("-3"), -3.0f},
      {"largest unsigned integer", json::parse("18446744073709551615"), 18446744073709551615.0f},
      {"float max", json(kFloatMax), std::numeric_limits<float>::max()},
      {"minus float max", json(-kFloatMax), -std::numeric_limits<float>::max()},
      // Would round to float max, but lies past it.
      {"next double past float max", json(std::nextafter(kFloatMax, INFINITY)), std::nullopt},
      {"past float range", json::parse("1e39"), std::nullopt},
      {"past float range, negative", json::parse("-1e39"), std::nullopt},
      {"infinity", json(INFINITY), std::nullopt},
      {"NaN", json(NAN), std::nullopt},
      {"numeric text", json("1.5"), std::nullopt},
      {"boolean", json(true), std::nullopt},
      {"null", json(nullptr), std::nullopt},
      {"array", json::parse("[1]"), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(finiteJsonFloat(c.value), c.expected) << c.name;
}

}  // namespace json_integer_test
}  // namespace
}  // namespace sonveil
