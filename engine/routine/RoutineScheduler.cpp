// Routine bookkeeping: slots with generations, two waiting lists swapped into work buffers.
#include "engine/routine/RoutineScheduler.h"

#include <exception>
#include <string>

#include "engine/base/Contract.h"
#include "engine/base/Log.h"

namespace knead {

namespace {
// Drives coroutines from the frame loop. Start takes over a coroutine frame, gives it a slot and
// runs it to its first wait; the awaitables then park an entry in the frame or physics list, and
// the matching resume pass picks it up. A slot follows a whole chain of nested routines: top owns
// the chain and leaf is the one to resume. Slot generations let handles and parked entries outlive
// a routine without reaching its successor. This pointer is how a RoutineHandle finds the
// scheduler, so handles read as ended while none is current.
RoutineScheduler* g_current = nullptr;
}

RoutineScheduler* RoutineScheduler::Current() { return g_current; }
void RoutineScheduler::SetCurrent(RoutineScheduler* s) { g_current = s; }

RoutineScheduler::RoutineScheduler() {
    frameList_.reserve(256);
    frameWork_.reserve(256);
    physicsList_.reserve(256);
    physicsWork_.reserve(256);
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    if (g_current == this) g_current = nullptr;
}

RoutineHandle RoutineScheduler::Start(RoutineHost* host, Routine routine) {
    // Ownership of the coroutine frame moves to the slot here, and Finish destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        // Promises and callers keep pointers to slots while more are added, which works because a
        // deque does not move its elements when it grows at the end.
        slots_.emplace_back();
    }
    RoutineState& s = slots_[index];
    s.scheduler = this;
    s.top = h;
    s.leaf = h;
    s.host = host;
    s.index = index;
    s.inUse = true;
    s.alive = true;
    s.running = false;
    s.wait = RoutineWait::None;
    s.until = nullptr;
    h.promise().state = &s;
    ++running_;
    if (host) ++host->hostedRoutines_;
    // Built before the first resume, because a routine that never waits finishes inside it and
    // raises the generation. The caller then simply holds an ended handle.
    RoutineHandle handle(index + 1, s.generation);
    Resume(&s);
    return handle;
}

void RoutineScheduler::Resume(RoutineState* s) {
    s->wait = RoutineWait::None;
    s->running = true;
    // Returns once the chain parks or ends. Control may pass between nested routines meanwhile, so
    // the check below looks at top, not at the leaf that was resumed.
    s->leaf.resume();
    s->running = false;
    if (!s->alive || s->top.done()) Finish(s);
}

void RoutineScheduler::Finish(RoutineState* s) {
    if (!s->inUse) return;
    if (s->running) {  // stopped from inside itself: finish once it suspends
        s->alive = false;
        return;
    }
    // The slot is fully released before the frame is destroyed, since destructors of the routine's
    // locals may call back into the scheduler.
    Routine::Handle top = s->top;
    s->top = {};
    s->leaf = {};
    s->inUse = false;
    s->alive = false;
    s->wait = RoutineWait::None;
    s->until = nullptr;
    // Invalidates the handles and list entries that still name this slot, so the lists need no
    // searching when a routine stops.
    ++s->generation;
    // Writes to the host, so a host must stop its routines before it goes away.
    if (s->host && s->host->hostedRoutines_ > 0) --s->host->hostedRoutines_;
    s->host = nullptr;
    --running_;
    free_.push_back(s->index);
    if (top) top.destroy();  // destroys nested routines held by its frame too
}

// Entries of stopped routines stay in the waiting lists until a pass reaches them; they get null
// here and are dropped.
RoutineState* RoutineScheduler::Lookup(const Entry& e) {
    if (e.index >= slots_.size()) return nullptr;
    RoutineState& s = slots_[e.index];
    return (s.inUse && s.alive && s.generation == e.generation) ? &s : nullptr;
}

bool RoutineScheduler::IsRunning(const RoutineHandle& h) const {
    // Handles store slot + 1, so zero means an empty handle.
    if (h.index_ == 0 || h.index_ > slots_.size()) return false;
    const RoutineState& s = slots_[h.index_ - 1];
    return s.inUse && s.alive && s.generation == h.generation_;
}

void RoutineScheduler::Stop(const RoutineHandle& h) {
    if (!IsRunning(h)) return;
    RoutineState& s = slots_[h.index_ - 1];
    s.alive = false;
    Finish(&s);
}

void RoutineScheduler::StopAllOf(RoutineHost* host) {
    if (!host || host->hostedRoutines_ == 0) return;
    for (RoutineState& s : slots_) {
        if (s.inUse && s.host == host) {
            s.alive = false;
            Finish(&s);
        }
    }
}

void RoutineScheduler::StopAll() {
    for (RoutineState& s : slots_) {
        if (s.inUse) {
            s.alive = false;
            s.running = false;
            Finish(&s);
        }
    }
}

void RoutineScheduler::Park(RoutineState* s, RoutineWait wait) {
    s->wait = wait;
    Entry e{s->index, s->generation};
    if (wait == RoutineWait::PhysicsStep) physicsList_.push_back(e);
    else frameList_.push_back(e);
}

void RoutineScheduler::ResumeFrameWaiters(int64_t frame, double now) {
    frameWork_.clear();
    // Routines that wait again during the pass are added to the other vector, so the one being
    // iterated never changes. Swapping also keeps both capacities for reuse.
    frameWork_.swap(frameList_);
    for (const Entry& e : frameWork_) {
        RoutineState* s = Lookup(e);
        if (!s) continue;
        bool ready = false;
        // A wait begun in frame 10 is not considered until frame 11, even with zero seconds or a
        // condition that already holds.
        if (s->waitFrame < frame) {
            switch (s->wait) {
                case RoutineWait::Frame: ready = true; break;
                // The small tolerance absorbs rounding in the summed clock: a wait due at 0.5
                // resumes at 0.4999995 instead of a frame late.
                case RoutineWait::Seconds: ready = now + 1e-6 >= s->resumeAt; break;
                case RoutineWait::Until: ready = !s->until || !*s->until || (*s->until)(); break;
                default: ready = false; break;
            }
        }
        if (ready) Resume(s);
        else frameList_.push_back(e);  // keeps its place ahead of routines parked during this pass
    }
    frameWork_.clear();
}

// There is no frame check here: whatever was parked before this call resumes, and a routine that
// waits for physics again lands in the fresh list for the next step.
void RoutineScheduler::ResumePhysicsWaiters() {
    physicsWork_.clear();
    physicsWork_.swap(physicsList_);
    for (const Entry& e : physicsWork_) {
        if (RoutineState* s = Lookup(e)) Resume(s);
    }
    physicsWork_.clear();
}

// ---- routine and awaitable glue ----

static RoutineState* StateOf(Routine::Handle h) { return h ? h.promise().state : nullptr; }

coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A finished nested routine hands control straight to the one awaiting it. A stopped chain, or
    // the outermost routine, returns to Resume instead, which ends it.
    if (p.parent && p.state && p.state->alive) {
        p.state->leaf = p.parent;
        return p.parent;
    }
    return coro::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        // Rethrows the exception in flight to learn its type and message.
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Log::Error("Routine ended by an exception: " + what);
    // The slot is shared by the chain, so an exception in a nested routine ends its callers too;
    // they are not resumed and cannot catch it.
    if (state) state->alive = false;
}

coro::coroutine_handle<> Routine::await_suspend(Handle awaiting) noexcept {
    RoutineState* s = StateOf(awaiting);
    handle_.promise().state = s;
    handle_.promise().parent = awaiting;
    // Later resumes must enter the nested routine, not the caller suspended on it. Returning its
    // handle starts it at once.
    if (s) s->leaf = handle_;
    return handle_;
}

static void ParkHandle(Routine::Handle h, RoutineWait wait, double delay,
                       const std::function<bool()>* until) {
    RoutineState* s = StateOf(h);
    if (!s) {
        // The wait can never end: nothing will resume a routine that no scheduler holds.
        KNEAD_CONTRACT(false, "a routine waited without being started on a component");
        Log::Error("A routine waited without being started on a component");
        return;
    }
    if (!s->alive) return;  // stopped while running: the scheduler ends it after this resume
    s->waitFrame = s->scheduler->FrameCount();
    // The deadline is fixed when the wait begins: half a second awaited at game time 2.0 is due at
    // 2.5.
    s->resumeAt = s->scheduler->GameTime() + delay;
    s->until = until;
    s->scheduler->Park(s, wait);
}

void WaitSeconds::await_suspend(Routine::Handle h) {
    ParkHandle(h, RoutineWait::Seconds, seconds, nullptr);
}
void WaitFrame::await_suspend(Routine::Handle h) { ParkHandle(h, RoutineWait::Frame, 0, nullptr); }
void WaitPhysicsStep::await_suspend(Routine::Handle h) {
    ParkHandle(h, RoutineWait::PhysicsStep, 0, nullptr);
}
// Passes a pointer, not a copy: the awaitable lives in the suspended coroutine's frame, so the
// condition lasts as long as the wait.
void WaitUntil::await_suspend(Routine::Handle h) { ParkHandle(h, RoutineWait::Until, 0, &condition); }

bool RoutineHandle::IsRunning() const {
    RoutineScheduler* s = RoutineScheduler::Current();
    return s && s->IsRunning(*this);
}

void RoutineHandle::Stop() {
    if (RoutineScheduler* s = RoutineScheduler::Current()) s->Stop(*this);
}

}  // namespace knead
