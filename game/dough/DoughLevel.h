// What a dough body asks of the level that runs it: whether mixing and shaping are over, and
// the container a loose filling piece sits in. The level implements it and provides itself
// (RoomLink); the dough never includes the level.
#pragma once

#include "game/core/RoomLink.h"

namespace knead {

class Transform;

class DoughLevel : public RoomLink<DoughLevel> {
public:
    virtual bool IsMixingReady() const = 0;
    virtual bool IsModelingDoughReady() const = 0;
    virtual Transform* GetFillingContainer() const = 0;

protected:
    ~DoughLevel() = default;
};

}  // namespace knead
