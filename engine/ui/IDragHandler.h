// Implemented by components that follow a drag: it begins once the pressed pointer has moved
// 10 pixels from where it went down, and goes to the first handler upward from the press target.
#pragma once

#include "engine/ui/PointerEventData.h"

namespace knead {

class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& eventData) { (void)eventData; }
    virtual void OnDrag(PointerEventData& eventData) = 0;
    virtual void OnEndDrag(PointerEventData& eventData) { (void)eventData; }
};

}  // namespace knead
