// Implemented by components that take presses: the first one from the hit object upward gets
// the press, and the release goes to that same component.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace knead {

class IPointerPressHandler {
  public:
    virtual ~IPointerPressHandler() = default;
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
    virtual void OnPointerUp(PointerEventData& eventData) { (void)eventData; }
};

}  // namespace knead
