#pragma once

#include <string>

namespace sonveil {

// printf("%.Nf") text in the C locale, whatever the process locale is.
std::string formatFixed(double value, int precision);

}  // namespace sonveil
