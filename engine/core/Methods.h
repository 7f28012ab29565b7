// Per-class tables of methods that scenes call by name: buttons, animation events, delayed calls.
//   static void Methods(ff::MethodTable<UiManager>& m) { m("PlayGame", &UiManager::PlayGame); }
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ff {

// The one optional argument a scene can pass with a named call.
struct MethodArg {
    enum class Kind { None, Int, Float, Bool, String };
    Kind kind = Kind::None;
    int i = 0;
    float f = 0.0f;
    bool b = false;
    std::string s;

    // The value is also written to the other number fields, since a table entry reads the field
    // its method takes, whatever the kind: Int(3) gives f = 3.0 and b = true, so a float method
    // still gets 3.
    static MethodArg Int(int v) { MethodArg a; a.kind = Kind::Int; a.i = v; a.f = static_cast<float>(v); a.b = v != 0; return a; }
    // The cast drops the fraction, so 2.7 reaches an int method as 2; b stays false.
    static MethodArg Float(float v) { MethodArg a; a.kind = Kind::Float; a.f = v; a.i = static_cast<int>(v); return a; }
    static MethodArg Bool(bool v) { MethodArg a; a.kind = Kind::Bool; a.b = v; a.i = v ? 1 : 0; return a; }
    static MethodArg String(std::string v) { MethodArg a; a.kind = Kind::String; a.s = std::move(v); return a; }
};

// Maps names to calls on a T. Each overload wraps a method pointer in one common signature,
// picking the argument field by parameter type; an argument that was not supplied arrives as 0,
// false or an empty string.
template <class T>
class MethodTable {
public:
    using Fn = std::function<void(T&, const MethodArg&)>;

    void operator()(std::string name, void (T::*m)()) {
        _entries.emplace_back(std::move(name), [m](T& t, const MethodArg&) { (t.*m)(); });
    }
    void operator()(std::string name, void (T::*m)(int)) {
        _entries.emplace_back(std::move(name), [m](T& t, const MethodArg& a) { (t.*m)(a.i); });
    }
    void operator()(std::string name, void (T::*m)(float)) {
        _entries.emplace_back(std::move(name), [m](T& t, const MethodArg& a) { (t.*m)(a.f); });
    }
    void operator()(std::string name, void (T::*m)(bool)) {
        _entries.emplace_back(std::move(name), [m](T& t, const MethodArg& a) { (t.*m)(a.b); });
    }
    void operator()(std::string name, void (T::*m)(const std::string&)) {
        _entries.emplace_back(std::move(name), [m](T& t, const MethodArg& a) { (t.*m)(a.s); });
    }
    // Any other callable, e.g. a method returning a routine that must be started on the host.
    void Add(std::string name, Fn fn) { _entries.emplace_back(std::move(name), std::move(fn)); }

    bool Call(T& target, std::string_view name, const MethodArg& arg) const {
        // Searched in the order added, so of two entries with one name the first is called.
        for (auto& [n, fn] : _entries) {
            if (n == name) {
                fn(target, arg);
                return true;
            }
        }
        return false;
    }
    bool Has(std::string_view name) const {
        for (auto& e : _entries) {
            if (e.first == name) return true;
        }
        return false;
    }

    static const MethodTable& Get() {
        static const MethodTable table = [] {
            MethodTable t;
            // A class without a fitting Methods gets an empty table. One inherited from a base
            // that takes the base's own table does not fit, as the two MethodTable types are
            // unrelated.
            if constexpr (requires(MethodTable<T>& m) { T::Methods(m); }) T::Methods(t);
            return t;
        }();
        return table;
    }

private:
    std::vector<std::pair<std::string, Fn>> _entries;
};

}  // namespace ff
