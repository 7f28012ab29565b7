// Number display: coin and diamond totals use group separators and no decimals ("1,000,000"), rounded
// to the nearest whole number with halves away from zero; counters show plain digits.
#pragma once

#include <string>

namespace fortfall {

std::string FormatN0(double value);

}  // namespace fortfall
