/*
 * Maps type names to factories in one process-wide table; adding a name again replaces its
 * factory, and creating an unknown name returns null.
 */
#include "engine/core/ComponentRegistry.h"

namespace ff {

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    return r;
}

void ComponentRegistry::Add(std::string name, Factory factory) { _factories[std::move(name)] = std::move(factory); }

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) const {
    auto it = _factories.find(name);
    return it == _factories.end() ? nullptr : it->second();
}

bool ComponentRegistry::Has(std::string_view name) const { return _factories.find(name) != _factories.end(); }

// The map is ordered, so the names come out sorted.
std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> out;
    for (auto& [n, f] : _factories) out.push_back(n);
    return out;
}

}  // namespace ff
