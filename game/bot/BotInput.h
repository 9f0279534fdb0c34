// The bot's fingers: gestures turned into timed pointer events and fed to the interface's event
// system, the same path the mouse and touch screen take, so a recording of a bot run replays.
#pragma once

#include <deque>
#include <vector>

#include "engine/base/Math.h"
#include "engine/ui/PointerEvent.h"

namespace knead {

class World;

class BotInput {
public:
    // Press and release at one point (held for a few frames, as a finger would).
    void Tap(Vec2 position);
    // Press at a point and keep the finger there for `seconds`.
    void Hold(Vec2 position, float seconds);
    // Press at the path's first point, move evenly along it over `seconds`, release at its end.
    void Drag(const std::vector<Vec2>& path, float seconds);
    // Waits this long before the next gesture's first event.
    void Pause(float seconds);
    // Puts a finger down and leaves it there: the steps are called again while it stays down
    // (the input is not busy), and Release lifts it where it is, as a player watching the
    // screen lets go at the moment they see.
    void Press(Vec2 position);
    void Release();
    // A finger is down (pressed and not yet lifted, counting what is still to be fed).
    bool FingerDown() const;

    // A gesture is still being fed.
    bool Busy() const { return !pending_.empty(); }
    // Feeds every event that is due at game time `now` (seconds); called once a frame.
    void Update(World& world, double now);
    // Drops what is not yet fed; a finger still down is lifted.
    void Cancel(World& world);

    // Seconds between a tap's press and release.
    static constexpr float kTapSeconds = 0.05f;
    // Moves fed per second along a drag.
    static constexpr float kMovesPerSecond = 30.0f;

private:
    struct Timed {
        float delay;  // seconds after the previous event
        PointerEvent event;
    };
    void Push(float delay, Vec2 position, PointerPhase phase);

    std::deque<Timed> pending_;
    double lastFed_ = -1;
    bool down_ = false;
    Vec2 lastPosition_;
};

}  // namespace knead
