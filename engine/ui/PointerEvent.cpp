// Names of pointer phases, as replay files write them.
#include "engine/ui/PointerEvent.h"

#include <cstring>

namespace knead {

// Turns pointer phases into names and back. Parsing compares against PointerPhaseName's own
// results, so both directions share one spelling; a value outside the enum is named "move".
const char* PointerPhaseName(PointerPhase phase) {
    switch (phase) {
        case PointerPhase::Down:
            return "down";
        case PointerPhase::Move:
            return "move";
        case PointerPhase::Up:
            return "up";
        case PointerPhase::Cancel:
            return "cancel";
    }
    return "move";
}

bool ParsePointerPhase(const char* name, PointerPhase& out) {
    // A new phase needs an entry here as well as a case above, or its name will not parse.
    static const PointerPhase all[] = {PointerPhase::Down, PointerPhase::Move, PointerPhase::Up,
                                       PointerPhase::Cancel};
    for (PointerPhase p : all)
        if (std::strcmp(name, PointerPhaseName(p)) == 0) {
            out = p;
            return true;
        }
    return false;
}

}  // namespace knead
