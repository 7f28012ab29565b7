/*
 * Holds the one InputState that every caller shares, built on first call.
 */
#include "engine/input/GlobalInput.h"

namespace ff {

InputState& GlobalInput() {
    static InputState input;
    return input;
}

}  // namespace ff
