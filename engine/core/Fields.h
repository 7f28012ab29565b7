// Declaring fields once: a component lists its scene-data fields in one template function,
//
//     template <class V> void Fields(V& v) { v("multiplierValue", multiplierValue); v("index", index); }
//
// and every visitor (the scene loader, deep copy with reference remapping, the debug dump) walks that list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Name.h"
#include "engine/core/Ref.h"

namespace ff {

class Object;

// Names of an enumeration's values, for scene files that write them as strings.
struct EnumInfo {
    const char* typeName;
    std::vector<std::pair<std::string, int>> values;
    const char* NameOf(int value) const;
    bool ValueOf(std::string_view name, int& value) const;
};

template <class E>
struct EnumTraits;  // specialise with `static const EnumInfo& Info();`

// What a reference field may point at.
struct RefTarget {
    enum class Kind { GameObject, Transform, Component };
    Kind kind;
    const char* typeName;                  // for messages and "#Type" suffixes
    bool (*accepts)(Object*) = nullptr;    // for components: is this object of the right type
    // Finds the component of the field's type on an object (first match), or null.
    Object* (*findOn)(class GameObject&) = nullptr;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // A null name means "the current list element".
    virtual void Visit(const char* name, int& value) = 0;
    virtual void Visit(const char* name, float& value) = 0;
    virtual void Visit(const char* name, bool& value) = 0;
    virtual void Visit(const char* name, std::string& value) = 0;
    virtual void Visit(const char* name, Vec3& value) = 0;
    virtual void Visit(const char* name, Quat& value) = 0;
    virtual void Visit(const char* name, Color& value) = 0;
    // A shared name reads and writes as the string it is (a deep copy shares it instead).
    virtual void Visit(const char* name, Name& value) {
        std::string text = value;
        Visit(name, text);
        value = text;
    }
    virtual void VisitEnum(const char* name, int& value, const EnumInfo& info) = 0;
    virtual void VisitRef(const char* name, RefBase& ref, const RefTarget& target) = 0;
    // Lists: `size` comes in as the current size; the visitor may change it (the caller resizes) and
    // returns false to skip the list.
    virtual bool BeginList(const char* name, size_t& size) = 0;
    virtual void BeginElement(size_t index) { (void)index; }
    virtual void EndList() = 0;
    virtual bool BeginStruct(const char* name) = 0;
    virtual void EndStruct() = 0;

    template <class T>
    void operator()(const char* name, T& value);
};

template <class T>
struct RefTargetOf;

namespace detail {
template <class T>
concept HasFields = requires(T& t, FieldVisitor& v) { t.Fields(v); };
template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};
}  // namespace detail

template <class T>
void FieldVisitor::operator()(const char* name, T& value) {
    if constexpr (std::is_same_v<T, int> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
                  std::is_same_v<T, std::string> || std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> ||
                  std::is_same_v<T, Color> || std::is_same_v<T, Name>) {
        Visit(name, value);
    } else if constexpr (std::is_enum_v<T>) {
        int v = static_cast<int>(value);
        VisitEnum(name, v, EnumTraits<T>::Info());
        value = static_cast<T>(v);
    } else if constexpr (detail::IsRef<T>::value) {
        VisitRef(name, value, RefTargetOf<typename detail::IsRef<T>::Target>::Get());
    } else if constexpr (detail::IsVector<T>::value) {
        size_t size = value.size();
        if (!BeginList(name, size)) return;
        if (size != value.size()) value.resize(size);
        for (size_t i = 0; i < value.size(); ++i) {
            BeginElement(i);
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = value[i];
                (*this)(nullptr, b);
                value[i] = b;
            } else {
                (*this)(nullptr, value[i]);
            }
        }
        EndList();
    } else if constexpr (detail::HasFields<T>) {
        if (!BeginStruct(name)) return;
        value.Fields(*this);
        EndStruct();
    } else {
        static_assert(sizeof(T) == 0, "this field type cannot be declared in Fields()");
    }
}

// Declares the names of an enumeration's values: FF_ENUM(GameState, {"IDLE", 0}, {"PLAYING", 1})
#define FF_ENUM(Type, ...)                                                 \
    template <>                                                            \
    struct ff::EnumTraits<Type> {                                          \
        static const ff::EnumInfo& Info() {                                \
            static const ff::EnumInfo info{#Type, {__VA_ARGS__}};          \
            return info;                                                   \
        }                                                                  \
    };

}  // namespace ff
