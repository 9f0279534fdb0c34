// Component factories by registered name.
#include "engine/scene/TypeRegistry.h"

#include <map>
#include <typeindex>

namespace knead {

namespace {
// Maps component names to factories and types back to names. Both maps live in a function-local
// static built on first use, so registrars that run during static initialization of other source
// files find them ready whatever their order.
struct Registry {
    std::map<std::string, ComponentFactory> factories;
    std::map<std::type_index, std::string> names;
};
Registry& Get() {
    static Registry r;
    return r;
}
}  // namespace

void TypeRegistry::Register(const char* name, const std::type_info& type, ComponentFactory factory) {
    // Registering a name again replaces its factory.
    Get().factories[name] = factory;
    Get().names[std::type_index(type)] = name;
}

Component* TypeRegistry::Create(const std::string& name) {
    auto it = Get().factories.find(name);
    return it == Get().factories.end() ? nullptr : it->second();
}

bool TypeRegistry::Has(const std::string& name) { return Get().factories.count(name) > 0; }

const char* TypeRegistry::NameOf(const std::type_info& type) {
    auto it = Get().names.find(std::type_index(type));
    // The pointer refers to the map's own string, so callers must not free it.
    return it == Get().names.end() ? type.name() : it->second.c_str();
}

std::vector<std::string> TypeRegistry::Names() {
    std::vector<std::string> out;
    for (const auto& [name, f] : Get().factories) out.push_back(name);
    return out;
}

}  // namespace knead
