// Names of the tween enumerations as scene files write them: "OutQuad", "Yoyo", "FastBeyond360".
#pragma once

#include "engine/core/Fields.h"
#include "engine/tween/Easing.h"
#include "engine/tween/Tween.h"

// Spelled from the enumerators themselves, so the names cannot drift from Easing.h.
// clang-format off
#define FF_EASE_ENTRY(name) {#name, static_cast<int>(ff::Ease::name)}
// clang-format on
FF_ENUM(ff::Ease, FF_EASE_ENTRY(Linear), FF_EASE_ENTRY(InSine), FF_EASE_ENTRY(OutSine),
        FF_EASE_ENTRY(InOutSine), FF_EASE_ENTRY(InQuad), FF_EASE_ENTRY(OutQuad), FF_EASE_ENTRY(InOutQuad),
        FF_EASE_ENTRY(InCubic), FF_EASE_ENTRY(OutCubic), FF_EASE_ENTRY(InOutCubic), FF_EASE_ENTRY(InQuart),
        FF_EASE_ENTRY(OutQuart), FF_EASE_ENTRY(InOutQuart), FF_EASE_ENTRY(InQuint), FF_EASE_ENTRY(OutQuint),
        FF_EASE_ENTRY(InOutQuint), FF_EASE_ENTRY(InExpo), FF_EASE_ENTRY(OutExpo), FF_EASE_ENTRY(InOutExpo),
        FF_EASE_ENTRY(InCirc), FF_EASE_ENTRY(OutCirc), FF_EASE_ENTRY(InOutCirc), FF_EASE_ENTRY(InBack),
        FF_EASE_ENTRY(OutBack), FF_EASE_ENTRY(InOutBack), FF_EASE_ENTRY(InElastic), FF_EASE_ENTRY(OutElastic),
        FF_EASE_ENTRY(InOutElastic), FF_EASE_ENTRY(InBounce), FF_EASE_ENTRY(OutBounce),
        FF_EASE_ENTRY(InOutBounce))
#undef FF_EASE_ENTRY

FF_ENUM(ff::LoopType, {"Restart", 0}, {"Yoyo", 1}, {"Incremental", 2})
FF_ENUM(ff::RotateMode, {"Fast", 0}, {"FastBeyond360", 1})
