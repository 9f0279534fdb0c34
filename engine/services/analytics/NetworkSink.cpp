// The network sender: hand-off, disk queue, batching, acknowledgement and back-off.
#include "engine/services/analytics/NetworkSink.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace knead {

namespace {

bool IsRefusal(long status) {
    return status == 400 || status == 413 || status == 422;
}

template <class J>
std::string Dump(const J& j) {
    return j.dump(-1, ' ', false, J::error_handler_t::replace);
}

}  // namespace

NetworkSink::NetworkSink(Config config)
    : config_(std::move(config)),
      logName_("Analytics (" + config_.client + ")"),
      queue_(config_.queuePath, config_.tuning.maxQueueEvents),
      http_(config_.tuning.connectTimeout, config_.tuning.requestTimeout),
      batchLimit_(std::max<std::size_t>(1, config_.tuning.maxBatchEvents)),
      mainLoop_(config_.tuning.mainLoop) {
    incoming_.reserve(256);
    if (!mainLoop_) {
        worker_ = std::thread([this] { Run(); });
        return;
    }
    pumped_.reserve(256);
    queue_.Open();
    // Events left by an earlier run go at the first pump.
    waiting_ = !queue_.Empty();
    waitingSince_ = Clock::now() - config_.tuning.batchDelay;
    nextAttempt_ = Clock::now();
}

NetworkSink::~NetworkSink() {
    if (!stopped_) Shutdown(Clock::now() + config_.tuning.quitBudget);
}

void NetworkSink::Post(AnalyticsEvent&& event) {
    if (stopped_) {
        // Only after quit: the worker is gone, so the event goes straight to the disk queue.
        std::vector<AnalyticsEvent> one;
        one.push_back(std::move(event));
        MoveIncomingToQueue(one);
        return;
    }
    bool wake;
    bool warn = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Far above the disk bound: only a worker stuck far behind ever reaches it, so normal
        // overflow is trimmed (and reported once) by the disk queue alone.
        if (incoming_.size() >= std::max<std::size_t>(config_.tuning.maxQueueEvents, 4096)) {
            // The worker is stuck far behind; keep the newest, as the disk queue would.
            std::size_t drop = incoming_.size() / 4 + 1;
            incoming_.erase(incoming_.begin(), incoming_.begin() + static_cast<long>(drop));
            handoffDropped_ += drop;
            warn = !warnedHandoffFull_;
            warnedHandoffFull_ = true;
        }
        incoming_.push_back(std::move(event));
        // Only the first event of a burst pays for waking the worker.
        wake = workerWaiting_ && incoming_.size() == 1;
    }
    if (wake) wake_.notify_one();
    if (warn)
        Log::Warning(logName_ +
                     ": events arrive faster than they can be stored; dropping the oldest");
}

void NetworkSink::Flush() {
    if (stopped_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        flushRequested_ = true;
    }
    wake_.notify_one();
}

void NetworkSink::BeginShutdown() {
    if (stopped_) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
}

bool NetworkSink::Shutdown(Clock::time_point deadline) {
    if (stopped_) return queue_.Empty();
    if (mainLoop_) {
        // Nothing may wait here: a request in flight is left unseen, its records still queued
        // (sent again with the same ids next time).
        http_.Cancel();
        sending_ = 0;
    } else {
        BeginShutdown();
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (!finished_.wait_until(lock, deadline, [&] { return workerDone_; })) abort_ = true;
        }
        // Cuts a request in flight short; what it carried stays queued for the next run.
        http_.Wake();
        wake_.notify_one();
        if (worker_.joinable()) worker_.join();
    }
    std::vector<AnalyticsEvent> late;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        late.swap(incoming_);
    }
    MoveIncomingToQueue(late);
    queue_.Sync();
    stopped_ = true;
    return queue_.Empty();
}

void NetworkSink::MoveIncomingToQueue(std::vector<AnalyticsEvent>& events) {
    if (events.empty()) return;
    std::vector<std::string> records;
    records.reserve(events.size());
    for (const AnalyticsEvent& e : events) {
        records.push_back(Dump(e.ToRecordJson(NewEventId())));
        if (e.echo) Log::Info(logName_ + ": " + e.Describe());
    }
    events.clear();
    queue_.Append(records);
}

// Caller holds mutex_. New events may go to disk during a request as long as the bound would
// not drop records from the head, which the request in flight is carrying.
bool NetworkSink::HandOffFits() const {
    return queue_.Size() + incoming_.size() <= queue_.MaxRecords();
}

void NetworkSink::DrainWhileSending() {
    // Keeps new events going to disk during a slow request.
    std::vector<AnalyticsEvent> batch;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (incoming_.empty() || !HandOffFits()) return;
        batch.swap(incoming_);
    }
    MoveIncomingToQueue(batch);
}

std::chrono::milliseconds NetworkSink::NextBackoff() {
    using std::chrono::milliseconds;
    const AnalyticsTuning& t = config_.tuning;
    long long delay = t.backoffBase.count();
    for (int i = 1; i < failures_ && delay < t.backoffCap.count(); ++i) delay *= 2;
    delay = std::min<long long>(delay, t.backoffCap.count());
    // A little jitter so that many devices coming back online do not retry in lock step.
    std::uniform_real_distribution<double> spread(0.75, 1.0);
    return milliseconds(static_cast<long long>(static_cast<double>(delay) * spread(jitter_)));
}

NetworkSink::SendOutcome NetworkSink::SendOneBatch() {
    Request request;
    SendOutcome prepared = PrepareBatch(request);
    if (prepared != SendOutcome::Ready) return prepared;
    HttpResult r = http_.Post(config_.server.url, request.headers, request.body, abort_,
                              [this] { DrainWhileSending(); });
    if (r.aborted) return SendOutcome::Aborted;
    return TakeAnswer(request.records, r);
}

NetworkSink::SendOutcome NetworkSink::PrepareBatch(Request& request) {
    std::vector<std::string> records = queue_.Peek(batchLimit_);
    if (records.empty()) return SendOutcome::Nothing;
    std::size_t valid = 0;
    while (valid < records.size() && nlohmann::json::accept(records[valid])) ++valid;
    if (valid == 0) {
        Log::Warning(logName_ + ": dropping an unreadable queued event");
        queue_.Remove(1);
        return SendOutcome::Rejected;
    }
    records.resize(valid);

    std::string& body = request.body;
    body.clear();
    body.reserve(128 + valid * 160);
    body += "{\"client\":";
    body += Dump(nlohmann::json(config_.client));
    body += ",\"app_version\":";
    body += Dump(nlohmann::json(config_.appVersion));
    body += ",\"sent_at\":";
    body += std::to_string(WallClockMs());
    body += ",\"events\":[";
    for (std::size_t i = 0; i < valid; ++i) {
        if (i) body += ',';
        body += records[i];
    }
    body += "]}";

    request.headers = {"Content-Type: application/json", "User-Agent: knead/" + config_.appVersion};
    if (!config_.apiKey.empty())
        request.headers.push_back("Authorization: Bearer " + config_.apiKey);
    request.records = valid;
    return SendOutcome::Ready;
}

NetworkSink::SendOutcome NetworkSink::TakeAnswer(std::size_t valid, const HttpResult& r) {
    if (r.status >= 200 && r.status < 300) {
        queue_.Remove(valid);
        if (failures_ > 0)
            Log::Info(logName_ + ": delivering to " + config_.server.ForLog() + " again");
        failures_ = 0;
        ++acknowledged_;
        if (queue_.Empty()) batchLimit_ = std::max<std::size_t>(1, config_.tuning.maxBatchEvents);
        return SendOutcome::Delivered;
    }
    if (IsRefusal(r.status)) {
        // A refused batch would be refused forever: narrow it down to the event at fault.
        if (valid > 1) {
            batchLimit_ = std::max<std::size_t>(1, valid / 2);
            return SendOutcome::Rejected;
        }
        Log::Warning(logName_ + ": the server refused an event (HTTP " + std::to_string(r.status) +
                     "); it is dropped");
        queue_.Remove(1);
        batchLimit_ = std::max<std::size_t>(1, config_.tuning.maxBatchEvents);
        return SendOutcome::Rejected;
    }
    ++failures_;
    std::string why = r.status != 0 ? "HTTP " + std::to_string(r.status) : r.error;
    std::string text = logName_ + ": cannot deliver to " + config_.server.ForLog() + " (" + why +
                       "); " + std::to_string(queue_.Size()) + " event(s) wait in the queue";
    // One warning per outage; the retries after it are only worth a debug line.
    if (failures_ == 1)
        Log::Warning(text);
    else
        Log::Debug(text);
    return SendOutcome::Failed;
}

void NetworkSink::Pump() {
    if (!mainLoop_ || stopped_) return;
    const AnalyticsTuning& t = config_.tuning;
    bool flush = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (sending_ == 0 || HandOffFits()) pumped_.swap(incoming_);
        flush = flushRequested_;
        flushRequested_ = false;
    }
    Clock::time_point now = Clock::now();
    if (!pumped_.empty()) {
        if (!waiting_) {
            waiting_ = true;
            waitingSince_ = now;
        }
        MoveIncomingToQueue(pumped_);
    }
    if (flush) {
        queue_.Sync();
        nextAttempt_ = now;  // a pause is worth one try even while backing off
        flushPending_ = true;
    }
    // A batch that got its answer is followed by the next one at once, as on the worker.
    bool goOn = false;
    if (sending_ > 0) {
        HttpResult answer;
        if (!http_.Poll(answer)) return;
        SendOutcome o = TakeAnswer(sending_, answer);
        sending_ = 0;
        if (o == SendOutcome::Failed) nextAttempt_ = Clock::now() + NextBackoff();
        goOn = o == SendOutcome::Delivered || o == SendOutcome::Rejected;
    }
    for (;;) {
        if (queue_.Empty()) {
            waiting_ = false;
            flushPending_ = false;
            return;
        }
        if (!waiting_) {
            waiting_ = true;
            waitingSince_ = now;
        }
        bool due = now >= nextAttempt_ &&
                   (goOn || flushPending_ || queue_.Size() >= batchLimit_ ||
                    now >= waitingSince_ + t.batchDelay);
        if (!due) return;
        Request request;
        SendOutcome prepared = PrepareBatch(request);
        if (prepared == SendOutcome::Rejected) {
            goOn = true;  // an unreadable record was dropped: try the next
            continue;
        }
        if (prepared != SendOutcome::Ready) return;
        flushPending_ = false;
        http_.Start(config_.server.url, request.headers, request.body);
        sending_ = request.records;
        return;
    }
}

void NetworkSink::Run() {
    queue_.Open();
    const AnalyticsTuning& t = config_.tuning;
    Clock::time_point nextAttempt = Clock::now();
    // When the oldest event not yet sent arrived; events left by an earlier run go at once.
    // (A plain pair rather than std::optional: GCC 12 warns falsely on the optional here.)
    bool waiting = !queue_.Empty();
    Clock::time_point waitingSince = Clock::now() - t.batchDelay;

    std::vector<AnalyticsEvent> batch;
    batch.reserve(256);
    for (;;) {
        if (queue_.Empty()) {
            waiting = false;
        } else if (!waiting) {
            waiting = true;
            waitingSince = Clock::now();
        }
        bool flush = false;
        bool stop = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            workerWaiting_ = true;
            while (incoming_.empty() && !flushRequested_ && !stopping_ && !abort_) {
                if (queue_.Empty()) {
                    wake_.wait(lock);
                    continue;
                }
                Clock::time_point due = nextAttempt;
                if (queue_.Size() < batchLimit_ && waiting)
                    due = std::max(due, waitingSince + t.batchDelay);
                if (Clock::now() >= due) break;
                wake_.wait_until(lock, due);
            }
            workerWaiting_ = false;
            batch.swap(incoming_);
            flush = flushRequested_;
            flushRequested_ = false;
            stop = stopping_ || abort_;
        }
        if (!batch.empty()) {
            if (!waiting) {
                waiting = true;
                waitingSince = Clock::now();
            }
            MoveIncomingToQueue(batch);
        }
        if (stop) break;
        if (flush) {
            queue_.Sync();
            nextAttempt = Clock::now();  // a pause is worth one try even while backing off
        }
        if (queue_.Empty()) {
            waiting = false;
            continue;
        }
        Clock::time_point now = Clock::now();
        bool due = now >= nextAttempt && (flush || queue_.Size() >= batchLimit_ ||
                                          (waiting && now >= waitingSince + t.batchDelay));
        if (!due) continue;
        while (!queue_.Empty() && !abort_) {
            SendOutcome o = SendOneBatch();
            if (o == SendOutcome::Failed) nextAttempt = Clock::now() + NextBackoff();
            if (o != SendOutcome::Delivered && o != SendOutcome::Rejected) break;
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;  // the quit path below takes over
        }
        if (queue_.Empty()) waiting = false;
    }

    // Quit: everything handed over goes to disk, then one round of sending within the deadline.
    while (!abort_) {
        SendOutcome o = SendOneBatch();
        if (o != SendOutcome::Delivered && o != SendOutcome::Rejected) break;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        batch.swap(incoming_);
    }
    MoveIncomingToQueue(batch);
    queue_.Sync();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        workerDone_ = true;
    }
    finished_.notify_all();
}

}  // namespace knead
