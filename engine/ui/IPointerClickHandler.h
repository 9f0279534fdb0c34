// Implemented by components that take clicks: a click is a release over the same handler that
// was under the press.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace knead {

class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace knead
