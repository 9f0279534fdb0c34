// The one receiver of the stage animations' events in the gameplay scene: it forwards each
// arrival to the level or plays a landing sound.
#pragma once

#include "engine/scene/Component.h"

namespace knead {

// Stateless: repeated events are made harmless by the level's stage flags. Put one on every
// animator's object whose clips fire stage events, since events reach only that object.
class StagesAnimationEventsManager : public Component {
public:
    void OnDoughFall();
    void OnBreadFall();
    void OnEndFlyFlourBoxToBowl();
    void OnEndFlyFlourBoxToBack();
    void OnRiseFlourReady();
    void OnEndFlyJugToBowl();
    void OnRiseWaterReady();
    void OnMixerEndFlyToBowl();

    void Reflect(Fields& f) override;
};

}  // namespace knead
