// Gestures as timed pointer events.
#include "game/bot/BotInput.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/World.h"
#include "engine/ui/UiEventSystem.h"

namespace knead {

// Gestures become a queue of pointer events, each delayed relative to the one before it, and
// Update sends the due ones to UiEventSystem as game time passes. Tap, Hold, Drag and Pause only
// append to pending_, so gestures queued together play one after another. Update also keeps down_
// and lastPosition_ in step with what was fed, which is how Cancel knows whether and where to lift
// the finger.
void BotInput::Push(float delay, Vec2 position, PointerPhase phase) {
    pending_.push_back(Timed{delay, PointerEvent{0, position, phase}});
}

void BotInput::Tap(Vec2 position) {
    Push(0, position, PointerPhase::Down);
    Push(kTapSeconds, position, PointerPhase::Up);
}

void BotInput::Hold(Vec2 position, float seconds) {
    Push(0, position, PointerPhase::Down);
    Push(std::max(seconds, kTapSeconds), position, PointerPhase::Up);
}

void BotInput::Press(Vec2 position) {
    Push(0, position, PointerPhase::Down);
}

void BotInput::Release() {
    const Vec2 at = pending_.empty() ? lastPosition_ : pending_.back().event.position;
    Push(0, at, PointerPhase::Up);
}

bool BotInput::FingerDown() const {
    bool down = down_;
    for (const Timed& t : pending_) {
        if (t.event.phase == PointerPhase::Down) down = true;
        if (t.event.phase == PointerPhase::Up || t.event.phase == PointerPhase::Cancel) down = false;
    }
    return down;
}

void BotInput::Drag(const std::vector<Vec2>& path, float seconds) {
    if (path.empty()) return;
    Push(0, path.front(), PointerPhase::Down);
    if (path.size() > 1) {
        // Even speed along the whole polyline.
        float total = 0;
        for (size_t i = 1; i < path.size(); ++i) total += (path[i] - path[i - 1]).Length();
        // At least one move, so a zero duration cannot divide by zero below. A 0.35 s drag gives
        // ceil(10.5) = 11 moves about 0.032 s apart.
        int moves = std::max(1, static_cast<int>(std::ceil(seconds * kMovesPerSecond)));
        float step = seconds / static_cast<float>(moves);
        size_t segment = 1;
        float segmentStart = 0;
        for (int m = 1; m <= moves; ++m) {
            float target = total * static_cast<float>(m) / static_cast<float>(moves);
            float length = (path[segment] - path[segment - 1]).Length();
            // Skips the segments that end before the target distance; the last one is never left,
            // so rounding cannot run past the path.
            while (segment + 1 < path.size() && segmentStart + length < target) {
                segmentStart += length;
                ++segment;
                length = (path[segment] - path[segment - 1]).Length();
            }
            // A zero-length segment has no direction to interpolate along, so its end point is
            // used.
            float t = length > 0 ? std::clamp((target - segmentStart) / length, 0.0f, 1.0f) : 1.0f;
            Push(step, path[segment - 1] + (path[segment] - path[segment - 1]) * t, PointerPhase::Move);
        }
    }
    Push(kTapSeconds, path.back(), PointerPhase::Up);
}

void BotInput::Pause(float seconds) {
    // A pause is a move to where the finger already is, so it carries no new information.
    pending_.push_back(Timed{seconds, PointerEvent{0, lastPosition_, PointerPhase::Move}});
}

void BotInput::Update(World& world, double now) {
    // The negative start value means no clock yet; the first call anchors it to the current time.
    if (lastFed_ < 0) lastFed_ = now;
    UiEventSystem& ui = world.System<UiEventSystem>();
    // One long frame may feed several events. The clock advances by each delay rather than jumping
    // to now, so uneven frames do not stretch a gesture; the tiny tolerance absorbs rounding.
    while (!pending_.empty() && now + 1e-9 >= lastFed_ + pending_.front().delay) {
        Timed next = pending_.front();
        pending_.pop_front();
        lastFed_ += next.delay;
        // With the finger up, a Move only uses up its delay and is not sent to the interface.
        bool pauseOnly = next.event.phase == PointerPhase::Move && !down_;
        if (!pauseOnly) ui.Feed(next.event);
        if (next.event.phase == PointerPhase::Down) down_ = true;
        if (next.event.phase == PointerPhase::Up || next.event.phase == PointerPhase::Cancel) down_ = false;
        lastPosition_ = next.event.position;
    }
    // Time that passed with nothing to feed does not pile up as credit for the next gesture.
    if (pending_.empty()) lastFed_ = now;
}

void BotInput::Cancel(World& world) {
    pending_.clear();
    if (down_) world.System<UiEventSystem>().Feed(PointerEvent{0, lastPosition_, PointerPhase::Up});
    down_ = false;
}

}  // namespace knead
