// Component types by name, so scene files can create them: registered once, explicitly, at start-up.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace ff {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Get();

    template <class T>
    void Register() {
        Add(T::StaticTypeName(), [] { return std::make_unique<T>(); });
    }
    void Add(std::string name, Factory factory);
    std::unique_ptr<Component> Create(std::string_view name) const;
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;

private:
    std::map<std::string, Factory, std::less<>> _factories;
};

}  // namespace ff
