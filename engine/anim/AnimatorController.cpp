// Reading controller files: parameters, states, transitions and bindings, checked as a whole.
#include "engine/anim/AnimatorController.h"

#include "engine/anim/AnimJsonReader.h"
#include "engine/base/Log.h"

namespace knead {

namespace {
using R = AnimJsonReader;
// Serves two checks that depend on each other: ReadState refuses it as a state name, so
// ReadTransition can take it in "from" as the wildcard without hiding a real state.
constexpr const char* kAnyStateName = "Any State";


// Takes the default from the field that matches the declared type, so the other two default fields
// keep their initial values. The type spelling must match exactly; "Float" is refused. As in the
// readers below, the code after a check relies on R::Fail not returning.
AnimatorParameter ReadParameter(const Json& j, const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"name", "type", "default"}, where);
    AnimatorParameter p;
    p.name = R::RequiredString(j, "name", where);
    std::string type = R::RequiredString(j, "type", where);
    if (type == "float") {
        p.type = ParameterType::Float;
        p.defaultFloat = R::Number(j, "default", 0, where);
    } else if (type == "int") {
        p.type = ParameterType::Int;
        p.defaultInt = R::Integer(j, "default", 0, where);
    } else if (type == "bool") {
        p.type = ParameterType::Bool;
        p.defaultBool = R::Bool(j, "default", false, where);
    } else if (type == "trigger") {
        p.type = ParameterType::Trigger;
        if (R::Has(j, "default"))
            R::Fail(R::Key(where, "default"), "a trigger starts unset and has no default");
    } else {
        R::Fail(R::Key(where, "type"), "expected \"float\", \"int\", \"bool\" or \"trigger\"");
    }
    return p;
}

// Turns one condition into a parameter index, a mode and a threshold. The parameter's declared
// type decides which comparators are legal, so the controller's parameter list has to be complete
// before this runs.
TransitionCondition ReadCondition(const Json& j, const AnimatorController& c,
                                  const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"parameter", "equals", "notEquals", "greater", "less"}, where);
    TransitionCondition cond;
    std::string name = R::RequiredString(j, "parameter", where);
    cond.parameter = c.ParameterIndex(name);
    // Must stop here on an unknown name, because the next statement uses the index to look up the
    // type and -1 would read outside the list.
    if (cond.parameter < 0)
        R::Fail(R::Key(where, "parameter"), "no parameter named \"" + name + "\"");
    const ParameterType type = c.parameters[cond.parameter].type;

    const char* comparator = nullptr;
    // Remembers which comparator key is present and refuses a second one. The pointer refers to a
    // string literal, so it stays valid after the loop.
    for (const char* k : {"equals", "notEquals", "greater", "less"}) {
        if (!R::Has(j, k)) continue;
        if (comparator) R::Fail(where, "give only one of equals, notEquals, greater, less");
        comparator = k;
    }
    // Points the message at the offending comparator if there is one, otherwise at the condition
    // as a whole.
    const std::string cw = comparator ? R::Key(where, comparator) : where;
    const std::string typeText = std::string(ParameterTypeName(type)) + " parameter \"" + name + "\"";
    switch (type) {
        case ParameterType::Trigger:
            if (comparator) R::Fail(cw, "a trigger condition takes no comparison");
            cond.mode = ConditionMode::If;
            break;
        case ParameterType::Bool:
            if (comparator && std::string(comparator) != "equals")
                R::Fail(cw, "a bool condition takes only \"equals\"");
            // A bool condition without a comparator means "is true". With "equals": false the mode
            // becomes IfNot, so no threshold is needed for either case.
            cond.mode =
                R::Bool(j, "equals", true, where) ? ConditionMode::If : ConditionMode::IfNot;
            break;
        case ParameterType::Float: {
            // An absent comparator becomes an empty string, which fails the check below together
            // with equals and notEquals. Past that check the comparator is known to be non-null
            // and can be used as the key for the threshold.
            std::string cmp = comparator ? comparator : "";
            if (cmp != "greater" && cmp != "less")
                R::Fail(cw, "a condition on the " + typeText + " needs \"greater\" or \"less\"");
            cond.mode = cmp == "greater" ? ConditionMode::Greater : ConditionMode::Less;
            cond.threshold = R::RequiredNumber(j, comparator, where);
            break;
        }
        case ParameterType::Int: {
            if (!comparator)
                R::Fail(where, "a condition on the " + typeText +
                                   " needs equals, notEquals, greater or less");
            std::string cmp = comparator;
            cond.mode = cmp == "equals"      ? ConditionMode::Equals
                        : cmp == "notEquals" ? ConditionMode::NotEquals
                        : cmp == "greater"   ? ConditionMode::Greater
                                             : ConditionMode::Less;
            // Int conditions share the float threshold field with float ones: "greater": 3 is kept
            // as mode Greater with threshold 3.0.
            cond.threshold = static_cast<float>(R::Integer(j, comparator, 0, where));
            break;
        }
    }
    return cond;
}

// Reads what a state can say on its own. "speedParameter" is accepted as a key here but resolved
// in FromJson, because that needs the controller's parameters and this function doesn't receive
// them.
AnimatorState ReadState(const Json& j, const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"name", "clip", "speed", "speedParameter", "loop"}, where);
    AnimatorState s;
    s.name = R::RequiredString(j, "name", where);
    if (s.name == kAnyStateName)
        R::Fail(R::Key(where, "name"), "\"Any State\" is reserved for transitions");
    s.clipPath = R::String(j, "clip", "", where);
    s.speed = R::Number(j, "speed", 1, where);
    // Three outcomes: a missing key leaves loop at -1 and Loops() asks the clip, while true stores
    // 1 and false stores 0, both of which override the clip.
    if (R::Has(j, "loop")) s.loop = R::Bool(j, "loop", false, where) ? 1 : 0;
    return s;
}

// Resolves a state name held under the given key to its index, failing with that key's location.
// It never returns -1, which ReadTransition relies on, and it can only find states already added
// to the controller.
int StateByName(const AnimatorController& c, const Json& j, const char* key,
                const std::string& where) {
    std::string name = R::RequiredString(j, key, where);
    int index = c.StateIndex(name);
    if (index < 0) R::Fail(R::Key(where, key), "no state named \"" + name + "\"");
    return index;
}

AnimatorTransition ReadTransition(const Json& j, const AnimatorController& c,
                                  const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"},
                 where);
    AnimatorTransition t;
    std::string from = R::RequiredString(j, "from", where);
    // kAnyState is -1, the same value a failed search gives. The two can't be confused, since
    // StateByName fails on an unknown name instead of returning it.
    t.from =
        from == kAnyStateName ? AnimatorTransition::kAnyState : StateByName(c, j, "from", where);
    t.to = StateByName(c, j, "to", where);
    const Json& conds = R::Array(j, "conditions", where);
    for (size_t i = 0; i < conds.size(); ++i)
        t.conditions.push_back(
            ReadCondition(conds[i], c, R::Index(R::Key(where, "conditions"), i)));
    // Presence is recorded separately because exitTime reads as 1 when the key is missing. An
    // explicit "exitTime": 0 therefore still counts as having an exit time.
    t.hasExitTime = R::Has(j, "exitTime");
    t.exitTime = R::Number(j, "exitTime", 1, where);
    if (t.exitTime < 0) R::Fail(R::Key(where, "exitTime"), "must not be negative");
    t.duration = R::Number(j, "duration", 0, where);
    if (t.duration < 0) R::Fail(R::Key(where, "duration"), "must not be negative");
    t.canTransitionToSelf = R::Bool(j, "canTransitionToSelf", false, where);
    // With no conditions, only an exit time can hold the transition back. A bare from and to is
    // refused, while adding "exitTime": 0 is enough to pass.
    if (t.conditions.empty() && !t.hasExitTime)
        R::Fail(where, "a transition needs conditions or an exitTime (it would fire every frame)");
    return t;
}

// Reads one binding of a float parameter to a blend shape, material float or material colour. It
// needs only the parameter list, and the path and property are kept as text without being looked
// up here.
ParameterBinding ReadBinding(const Json& j, const AnimatorController& c, const std::string& where) {
    R::RequireObject(j, where);
    R::AllowKeys(j,
                 {"parameter", "path", "blendShape", "material", "materialColor", "slot", "scale",
                  "offset", "from", "to"},
                 where);
    ParameterBinding b;
    std::string name = R::RequiredString(j, "parameter", where);
    b.parameter = c.ParameterIndex(name);
    if (b.parameter < 0) R::Fail(R::Key(where, "parameter"), "no parameter named \"" + name + "\"");
    if (c.parameters[b.parameter].type != ParameterType::Float)
        R::Fail(R::Key(where, "parameter"), "\"" + name + "\" is not a float parameter");
    // Trailing slashes are stripped so that different spellings give one path: "body/arm//"
    // becomes "body/arm", and "/" becomes the empty path.
    b.path = R::String(j, "path", "", where);
    while (!b.path.empty() && b.path.back() == '/') b.path.pop_back();

    // Each kind found overwrites target and property, so with two kinds the later would win. The
    // count catches that, and also catches a binding that names no kind at all.
    int kinds = 0;
    if (R::Has(j, "blendShape")) {
        ++kinds;
        b.target = BindingTarget::BlendShape;
        b.property = R::RequiredString(j, "blendShape", where);
    }
    if (R::Has(j, "material")) {
        ++kinds;
        b.target = BindingTarget::MaterialFloat;
        b.property = R::RequiredString(j, "material", where);
    }
    if (R::Has(j, "materialColor")) {
        ++kinds;
        b.target = BindingTarget::MaterialColor;
        b.property = R::RequiredString(j, "materialColor", where);
    }
    if (kinds != 1) R::Fail(where, "give exactly one of blendShape, material, materialColor");
    b.materialSlot = R::Integer(j, "slot", 0, where);
    if (b.materialSlot < 0) R::Fail(R::Key(where, "slot"), "must not be negative");
    b.scale = R::Number(j, "scale", 1, where);
    b.offset = R::Number(j, "offset", 0, where);
    // Scale and offset were already read with their defaults, so it is the presence of the keys
    // that is tested, not their values. Without from or to, a colour binding keeps the struct's
    // black to white range.
    if (b.target == BindingTarget::MaterialColor) {
        if (R::Has(j, "scale") || R::Has(j, "offset"))
            R::Fail(where, "a colour binding takes from and to, not scale and offset");
        if (R::Has(j, "from")) b.from = R::ColorValue(j["from"], R::Key(where, "from"));
        if (R::Has(j, "to")) b.to = R::ColorValue(j["to"], R::Key(where, "to"));
    } else if (R::Has(j, "from") || R::Has(j, "to")) {
        R::Fail(where, "from and to belong to colour bindings");
    }
    return b;
}
}  // namespace

// Linear, case-sensitive search, returning -1 when nothing matches. FromJson refuses duplicate
// names, so in a controller it built there is at most one match.
int AnimatorController::ParameterIndex(std::string_view name) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::StateIndex(std::string_view name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

// Builds the controller in dependency order: parameters, then states, then transitions, then
// bindings, each resolving names to indexes in the lists filled before it. Reordering these
// sections would make valid names fail. A reader error drops the partly built controller and
// returns null; a clip that fails to load does not.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(const Json& doc,
                                                                 const std::string& source,
                                                                 std::string* error) {
    std::shared_ptr<AnimatorController> c;
    try {
        R::RequireObject(doc, "");
        R::AllowKeys(
            doc, {"name", "parameters", "states", "defaultState", "transitions", "bindings"}, "");
        c = std::make_shared<AnimatorController>();

        const Json& params = R::Array(doc, "parameters", "");
        for (size_t i = 0; i < params.size(); ++i) {
            const std::string w = R::Index("parameters", i);
            AnimatorParameter p = ReadParameter(params[i], w);
            // Checked before the push, otherwise every parameter would find itself and count as a
            // duplicate.
            if (c->ParameterIndex(p.name) >= 0)
                R::Fail(R::Key(w, "name"), "\"" + p.name + "\" is given twice");
            c->parameters.push_back(std::move(p));
        }

        const Json& states = R::Array(doc, "states", "");
        // At least one state guarantees that the fallback defaultState of 0 is a valid index.
        if (states.empty()) R::Fail("states", "a controller needs at least one state");
        for (size_t i = 0; i < states.size(); ++i) {
            const std::string w = R::Index("states", i);
            AnimatorState s = ReadState(states[i], w);
            if (c->StateIndex(s.name) >= 0)
                R::Fail(R::Key(w, "name"), "\"" + s.name + "\" is given twice");
            if (R::Has(states[i], "speedParameter")) {
                std::string pn = R::RequiredString(states[i], "speedParameter", w);
                s.speedParameter = c->ParameterIndex(pn);
                if (s.speedParameter < 0)
                    R::Fail(R::Key(w, "speedParameter"), "no parameter named \"" + pn + "\"");
                if (c->parameters[s.speedParameter].type != ParameterType::Float)
                    R::Fail(R::Key(w, "speedParameter"), "\"" + pn + "\" is not a float parameter");
            }
            c->states.push_back(std::move(s));
        }
        c->defaultState =
            R::Has(doc, "defaultState") ? StateByName(*c, doc, "defaultState", "") : 0;

        const Json& transitions = R::Array(doc, "transitions", "");
        for (size_t i = 0; i < transitions.size(); ++i) {
            AnimatorTransition t = ReadTransition(transitions[i], *c, R::Index("transitions", i));
            // Taken before the push, so it is the position the transition is about to occupy: 0
            // for the first. Every transition lands in one list, either anyStateTransitions or its
            // source state's, and both keep file order. The kAnyState test must come first, since
            // -1 can't index states.
            const int index = static_cast<int>(c->transitions.size());
            if (t.from == AnimatorTransition::kAnyState)
                c->anyStateTransitions.push_back(index);
            else
                c->states[t.from].transitions.push_back(index);
            c->transitions.push_back(std::move(t));
        }

        const Json& bindings = R::Array(doc, "bindings", "");
        for (size_t i = 0; i < bindings.size(); ++i)
            c->bindings.push_back(ReadBinding(bindings[i], *c, R::Index("bindings", i)));
    } catch (const AnimJsonReader::Error& e) {
        // The caller may pass null for error when it only needs to know whether the read
        // succeeded.
        if (error) *error = e.Text();
        return nullptr;
    }

    // Clips last, once the controller itself is known to be sound; a clip that fails has been
    // reported by the store, and its state plays nothing.
    for (AnimatorState& s : c->states) {
        // A state without a clip path is deliberately empty, so it gets no warning. Its clip stays
        // null and Length() gives 0, just as for a clip that failed to load.
        if (s.clipPath.empty()) continue;
        s.clip = AssetStore::Load<AnimationClip>(s.clipPath);
        if (!s.clip)
            Log::Warning(source + ": state \"" + s.name + "\" plays nothing: its clip " +
                         s.clipPath + " did not load");
    }
    return c;
}

std::shared_ptr<AnimatorController> AssetTraits<AnimatorController>::Load(
    const std::string& fullPath, const std::string& path) {
    Json doc;
    if (!ReadJsonFile(fullPath, doc)) return nullptr;  // the reader has named the file
    std::string error;
    auto controller = AnimatorController::FromJson(doc, path, &error);
    // Null comes back only through the catch in FromJson, which has filled in the error text by
    // then.
    if (!controller) Log::Error("Animator controller " + path + ": " + error);
    return controller;
}

const char* ParameterTypeName(ParameterType t) {
    switch (t) {
        case ParameterType::Float:
            return "float";
        case ParameterType::Int:
            return "int";
        case ParameterType::Bool:
            return "bool";
        case ParameterType::Trigger:
            return "trigger";
    }
    // Reached only by a value outside the four enumerators, such as one cast from a raw number.
    return "?";
}

}  // namespace knead
