// A named call a scene wires up: the target component, the method's name and its optional argument.
#pragma once

#include <string>

#include "engine/core/Component.h"

namespace ff {

enum class MethodArgKind { None, Int, Float, Bool, String };

struct MethodCall {
    Ref<Component> target;
    std::string method;
    MethodArgKind argKind = MethodArgKind::None;
    int intArg = 0;
    float floatArg = 0.0f;
    bool boolArg = false;
    std::string stringArg;

    template <class V>
    void Fields(V& v) {
        v("target", target);
        v("method", method);
        v("argKind", argKind);
        v("intArg", intArg);
        v("floatArg", floatArg);
        v("boolArg", boolArg);
        v("stringArg", stringArg);
    }

    MethodArg Arg() const;
    // Calls it; a missing target or an unknown method gives one error line.
    bool Invoke() const;
};

template <>
struct RefTargetOf<Component> {
    static const RefTarget& Get();
};

}  // namespace ff

FF_ENUM(ff::MethodArgKind, {"None", 0}, {"Int", 1}, {"Float", 2}, {"Bool", 3}, {"String", 4})
