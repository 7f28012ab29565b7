// Scene references that the scene data may leave empty: showing an object or writing a label through them
// does nothing when there is nothing there; and a bar's fill tweened.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace fortfall {

inline void Show(const ff::Ref<ff::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

inline void SetText(const ff::Ref<ff::Text>& label, const std::string& text) {
    if (label) label->SetText(text);
}

// An image's fill (a bar) moved to `to` over `duration` seconds; it stops with the image.
inline ff::TweenHandle TweenFill(const ff::Ref<ff::Image>& image, float to, float duration) {
    ff::Ref<ff::Image> img = image;
    return ff::Tweens::To(*image, [img] { return img ? img->fillAmount : 0.0f; },
                          [img](float v) {
                              if (img) img->SetFill(v);
                          },
                          to, duration);
}

}  // namespace fortfall
