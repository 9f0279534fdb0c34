// When the next frame may start: a fixed period of deadlines that a late frame never doubles.
#pragma once

namespace knead {

// Times are seconds on any steady clock. After each frame the front end asks how long to wait.
// An early frame waits for its deadline, so frames come one period apart; a late frame waits
// for nothing, and the next deadline counts one period from the moment it ended, so work of
// 1.3 periods runs at 1.3 periods a frame, never at two.
class FramePacer {
public:
    // Seconds to sleep now, at `now`, with `period` seconds a frame (0 or less: never wait).
    double WaitAfterFrame(double now, double period) {
        if (!(period > 0)) {
            started_ = false;
            return 0;
        }
        if (!started_) {  // the first frame: the schedule starts now
            started_ = true;
            deadline_ = now;
            return 0;
        }
        deadline_ += period;
        if (deadline_ <= now) {
            // Late: start at once; the lost time is not made up by running later frames short.
            deadline_ = now;
            return 0;
        }
        return deadline_ - now;
    }
    // Forget the schedule (a pause, a scene change): the next frame is counted as the first.
    void Reset() { started_ = false; }

private:
    bool started_ = false;
    double deadline_ = 0;
};

}  // namespace knead
