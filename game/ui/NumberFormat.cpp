#include "game/ui/NumberFormat.h"

#include <cmath>

namespace fortfall {

std::string FormatN0(double value) {
    if (!std::isfinite(value)) return "0";
    double rounded = std::round(value);  // halves away from zero
    bool negative = rounded < 0;
    std::string digits = std::to_string(static_cast<long long>(std::fabs(rounded)));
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
