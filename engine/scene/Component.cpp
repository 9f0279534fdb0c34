// Component basics: enabling, routines, event dispatch.
#include "engine/scene/Component.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/TypeRegistry.h"
#include "engine/scene/World.h"

namespace knead {

// Links a component to its owner and the owner's world. Enable changes are reported to the world,
// which holds the routine scheduler, and animation events are delivered by running the component's
// own Reflect.
Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Name() const { return owner_->name; }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already updated when the world is told. Without a world, only the flag changes.
    if (owner_ && owner_->world_) owner_->world_->OnComponentEnabledChanged(this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && owner_ && owner_->ActiveInHierarchy(); }

// Uses the dynamic type, so a derived component reports its own name.
const char* Component::TypeName() const { return TypeRegistry::NameOf(typeid(*this)); }

RoutineHandle Component::StartRoutine(Routine routine) {
    // The refused routine is destroyed unrun when the parameter goes out of scope.
    if (!owner_ || !owner_->ActiveInHierarchy() || destroyPending_) return {};  // inactive hosts run none
    return owner_->GetWorld().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    if (owner_ && owner_->world_) owner_->world_->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (owner_ && owner_->world_) owner_->world_->Routines().StopAllOf(this);
}

bool Component::DispatchEvent(const char* handler, const EventArgs& args) {
    FieldContext ctx;
    Fields f = Fields::EventDispatcher(handler, args, ctx);
    // Reflect here looks up the handler by name instead of reading or writing fields, so an
    // undeclared handler yields false.
    Reflect(f);
    return f.Handled();
}

}  // namespace knead
