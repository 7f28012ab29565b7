/*
 * Carries out calls wired up in a scene: the target is resolved at the moment of the call, the
 * stored argument is built, and the component is asked to run the method by name. Either failure
 * is logged as an error and returns false.
 */
#include "engine/core/MethodCall.h"

#include "engine/core/Log.h"

namespace ff {

const RefTarget& RefTargetOf<Component>::Get() {
    // An object without components yields null; otherwise its first component stands for it.
    static const RefTarget target{
        RefTarget::Kind::Component, "Component", [](Object* o) { return dynamic_cast<Component*>(o) != nullptr; },
        [](GameObject& go) -> Object* { return go.components().empty() ? nullptr : go.components().front().get(); }};
    return target;
}

MethodArg MethodCall::Arg() const {
    switch (argKind) {
        case MethodArgKind::Int: return MethodArg::Int(intArg);
        case MethodArgKind::Float: return MethodArg::Float(floatArg);
        case MethodArgKind::Bool: return MethodArg::Bool(boolArg);
        case MethodArgKind::String: return MethodArg::String(stringArg);
        case MethodArgKind::None: break;
    }
    return MethodArg{};
}

bool MethodCall::Invoke() const {
    Component* c = target.Get();
    if (!c) {
        Log::Error("call of \"" + method + "\": its target is gone");
        return false;
    }
    if (!c->CallMethod(method, Arg())) {
        Log::Error(std::string("call of \"") + method + "\": " + c->TypeName() + " has no such method");
        return false;
    }
    return true;
}

}  // namespace ff
