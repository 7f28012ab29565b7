#include "game/ui/NumberFormat.h"

#include <cmath>
#include <cstdio>

namespace fortfall {

std::string FormatN0(double value) {
    if (!std::isfinite(value)) return "0";
    double rounded = std::round(value);  // halves away from zero
    bool negative = rounded < 0;
    // Printed as a double, not cast to an integer: a total past the integer range (a corrupted or
    // very large store value) must still show its digits, not wrap.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", std::fabs(rounded));
    std::string digits(buffer);
    std::string out;
    int count = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (count > 0 && count % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++count;
    }
    return negative && out != "0" ? "-" + out : out;
}

}  // namespace fortfall
