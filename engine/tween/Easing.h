// Easing curves for tweens: the usual in/out/in-out families mapping progress t in [0,1] to an eased
// progress, plus the names scene data and tween settings use for them.
#pragma once

#include <optional>
#include <string_view>

namespace ff {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr int EaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// Curve constants (the classic easing-equation values):
// - Back overshoot s = 1.70158 (about 10% past the target); in-out uses s * 1.525.
// - Elastic amplitude 1 and period 0.3 of the whole tween; in-out uses period 0.45 (0.3 * 1.5).
// - Expo is 2^(10(t-1)) (and mirrors), pinned to exactly 0 and 1 at the ends.
// - Bounce uses the four-parabola curve with 7.5625 and 2.75.
inline constexpr double EaseBackOvershoot = 1.70158;
inline constexpr double EaseElasticAmplitude = 1.0;
inline constexpr double EaseElasticPeriod = 0.3;

// Eased progress for t in [0,1]. Every curve returns exactly 0 at t = 0 and exactly 1 at t = 1, so a
// finished tween lands on its end value. Back and elastic curves leave [0,1] in between, as intended.
// t outside [0,1] is clamped (a late or early frame never extrapolates a curve); NaN counts as 0.
float Evaluate(Ease ease, float t);

// Exact enum names: "Linear", "OutQuad", "InOutBack", ... Unknown names give nullopt.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view EaseName(Ease ease);

}  // namespace ff
