// Component types by name, for scene files and cloning. Register in the type's .cpp:
//   KNEAD_REGISTER_COMPONENT(GameManager)
#pragma once

#include <string>
#include <typeinfo>
#include <vector>

namespace knead {

class Component;
using ComponentFactory = Component* (*)();

class TypeRegistry {
public:
    static void Register(const char* name, const std::type_info& type, ComponentFactory factory);
    // Null when the name is unknown.
    static Component* Create(const std::string& name);
    static bool Has(const std::string& name);
    // Registered name of a type, or its mangled name when unregistered.
    static const char* NameOf(const std::type_info& type);
    static std::vector<std::string> Names();
};

template <class T>
struct ComponentRegistrar {
    explicit ComponentRegistrar(const char* name) {
        TypeRegistry::Register(name, typeid(T), []() -> Component* {
            T* c = new T();
            c->hearsTriggerContacts_ = T::template DeclaresTriggerContact<T>();
            return c;
        });
    }
};

}  // namespace knead

#define KNEAD_REGISTER_COMPONENT(T) \
    static const ::knead::ComponentRegistrar<T> knead_component_registrar_##T(#T)
