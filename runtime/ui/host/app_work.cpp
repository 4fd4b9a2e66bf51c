// The host clock, timers, the completion queue through which worker threads report, background
// tasks, and the pump that keeps a windowless program alive while work is pending.
#include "ui/host/app.hpp"

#include "rt/dates.hpp"
#include "rt/startup.hpp"
#include "ui/view/context.hpp"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace ui {

namespace {

// ---- per UI thread ----

struct TimerEntry {
    bool repeating = false;
    double interval = 0;
    double due = 0;
    Closure closure;
    int64_t id = 0;
};

struct BackgroundTask {
    Closure progress;
    Closure done;
    void (*releaseResult)(uint64_t result) = nullptr;
};

} // namespace

// The host's part of the thread's context (ui/view/context.hpp).
struct HostThread {
    bool virtualClock = false;
    double virtualNow = 0;
    bool started = false;
    std::chrono::steady_clock::time_point start;
    std::vector<TimerEntry> timers;
    std::vector<int64_t> cancelledTimers;
    int64_t lastId = 0;
    std::unordered_map<int64_t, BackgroundTask> tasks;
};

namespace {

HostThread& hostThread() {
    if (!ui_context().host) ui_context().host = new HostThread();
    return *ui_context().host;
}

// ---- process-wide ----

struct CompletionQueue {
    std::mutex lock;
    std::vector<Completion> messages;
    std::atomic<bool> wakePending{false};
    std::mutex wakeLock;
    void (*wake)() = nullptr;
    CompletionHandler handlers[kCompletionKinds] = {};
};

CompletionQueue& completionQueue() {
    static CompletionQueue* queue = new CompletionQueue();
    return *queue;
}

constinit PendingProbes gProbes{};

bool ask(bool (*probe)()) {
    return probe && probe();
}

void deliverTaskDone(Completion& message) {
    HostThread& h = hostThread();
    auto it = h.tasks.find(message.id);
    if (it == h.tasks.end()) return;
    BackgroundTask task = std::move(it->second);
    h.tasks.erase(it);
    task.progress = Closure();
    task.done.call<void>(message.word);
}

struct WorkerStart {
    uint64_t (*work)(void* env, int64_t id);
    rt::RecordObject* env;
    int64_t id;
};

void* workerMain(void* data) {
    rt::guardThisThread();
    WorkerStart start = *static_cast<WorkerStart*>(data);
    delete static_cast<WorkerStart*>(data);
    uint64_t word = start.work(start.env, start.id);
    rt_release(reinterpret_cast<rt::ObjectHeader*>(start.env));
    Completion done;
    done.kind = CompletionKind::TaskDone;
    done.id = start.id;
    done.word = word;
    ui_post_completion(std::move(done));
    return nullptr;
}

void sleepSeconds(double seconds) {
    if (!(seconds > 0)) return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

} // namespace

// ---- clock ----

double ui_app_time() {
    HostThread& h = hostThread();
    if (h.virtualClock) return h.virtualNow;
    auto now = std::chrono::steady_clock::now();
    if (!h.started) {
        h.started = true;
        h.start = now;
    }
    auto elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(now - h.start).count();
    return static_cast<double>(elapsed / 1000000000) + static_cast<double>(elapsed % 1000000000) / 1e9;
}

void ui_clock_set_virtual(double value) {
    HostThread& h = hostThread();
    h.virtualClock = true;
    h.virtualNow = value;
    rt_set_clock_offset(value);
}

bool ui_clock_is_virtual() {
    return hostThread().virtualClock;
}

// ---- timers ----

bool ui_timers_fire() {
    HostThread& h = hostThread();
    double now = ui_app_time();
    std::vector<TimerEntry> taken = std::move(h.timers);
    h.timers.clear();
    std::vector<TimerEntry> due;
    for (TimerEntry& t : taken) {
        if (now >= t.due)
            due.push_back(std::move(t));
        else
            h.timers.push_back(std::move(t));
    }
    h.cancelledTimers.clear();
    for (TimerEntry& t : due) {
        t.closure.call<void>();
        if (!t.repeating) continue;
        // A repeating timer cancelled during this pass (possibly by itself) is not armed again.
        HostThread& after = hostThread();
        if (std::find(after.cancelledTimers.begin(), after.cancelledTimers.end(), t.id) !=
            after.cancelledTimers.end())
            continue;
        // The next deadline keeps the first cadence: a late pass does not shift the later ones.
        after.timers.push_back(TimerEntry{true, t.interval, t.due + t.interval, std::move(t.closure), t.id});
    }
    return !due.empty();
}

std::optional<double> ui_timers_earliest_due() {
    std::optional<double> best;
    for (const TimerEntry& t : hostThread().timers) {
        if (std::isnan(t.due)) continue;
        if (!best || t.due < *best) best = t.due;
    }
    return best;
}

size_t ui_timer_count() {
    return ui_context().host ? ui_context().host->timers.size() : 0;
}

void ui_exit_release_timers() {
    if (!ui_context().host) return;
    std::vector<TimerEntry> gone = std::move(ui_context().host->timers);
    ui_context().host->timers.clear();
}

void after(double delay, rt::Fn<void()> action) {
    ui_after(delay, reinterpret_cast<UiInvoke>(rt::Fn<void()>::invoker()), action.release());
}

int64_t every(double interval, rt::Fn<void()> action) {
    return ui_every(interval, reinterpret_cast<UiInvoke>(rt::Fn<void()>::invoker()), action.release());
}

// ---- completion queue ----

int64_t ui_next_id() {
    return ++hostThread().lastId;
}

void ui_post_completion(Completion message) {
    CompletionQueue& q = completionQueue();
    {
        std::lock_guard<std::mutex> guard(q.lock);
        q.messages.push_back(std::move(message));
    }
    // Any number of posts between two drains cause one wake-up.
    if (q.wakePending.exchange(true)) return;
    std::lock_guard<std::mutex> guard(q.wakeLock);
    if (q.wake) q.wake();
}

void ui_completion_wake_consumed() {
    completionQueue().wakePending.store(false);
}

bool ui_drain_completions() {
    CompletionQueue& q = completionQueue();
    std::vector<Completion> taken;
    {
        std::lock_guard<std::mutex> guard(q.lock);
        taken.swap(q.messages);
    }
    for (Completion& m : taken) {
        if (m.kind == CompletionKind::TaskDone) {
            deliverTaskDone(m);
            continue;
        }
        CompletionHandler handler;
        {
            std::lock_guard<std::mutex> guard(q.lock);
            handler = q.handlers[static_cast<int>(m.kind)];
        }
        if (handler) handler(m);
    }
    return !taken.empty();
}

void ui_set_completion_handler(CompletionKind kind, CompletionHandler handler) {
    CompletionQueue& q = completionQueue();
    std::lock_guard<std::mutex> guard(q.lock);
    q.handlers[static_cast<int>(kind)] = handler;
}

void ui_wake_loop() {
    CompletionQueue& q = completionQueue();
    std::lock_guard<std::mutex> guard(q.wakeLock);
    if (q.wake) q.wake();
}

void ui_set_wake_target(void (*wake)()) {
    CompletionQueue& q = completionQueue();
    std::lock_guard<std::mutex> guard(q.wakeLock);
    q.wake = wake;
}

// ---- pending work ----

void ui_set_pending_probes(const PendingProbes& probes) {
    gProbes = probes;
}

bool ui_http_unfinished() {
    return ask(gProbes.httpUnfinished);
}

bool ui_http_pending() {
    return ui_http_unfinished() || ask(gProbes.httpPending);
}

bool ui_process_registered() {
    return ask(gProbes.processRegistered);
}

size_t ui_task_count() {
    return ui_context().host ? ui_context().host->tasks.size() : 0;
}

bool ui_background_pending() {
    return ask(gProbes.textFetchRegistered) || ask(gProbes.processEndedUndelivered) || ui_task_count() > 0 ||
           ui_http_unfinished();
}

void ui_pump_after_main() {
    for (;;) {
        bool fired = ui_timers_fire();
        bool drained = ui_drain_completions();
        if (!fired && !drained && ui_timer_count() == 0 && !ui_background_pending() && !ui_http_pending())
            return;
        double nap = 0.005;
        if (std::optional<double> due = ui_timers_earliest_due())
            nap = std::min(std::max(*due - ui_app_time(), 0.0), 0.005);
        sleepSeconds(nap);
    }
}

} // namespace ui

using namespace ui;

extern "C" {

void ui_after(double delay, UiInvoke invoke, rt::RecordObject* closure) {
    Closure c = Closure::adopt(invoke, closure);
    if (!c) return;
    if (std::isnan(delay) || delay < 0) delay = 0;
    hostThread().timers.push_back(TimerEntry{false, 0, ui_app_time() + delay, std::move(c), 0});
}

int64_t ui_every(double interval, UiInvoke invoke, rt::RecordObject* closure) {
    Closure c = Closure::adopt(invoke, closure);
    int64_t id = ui_next_id();
    if (std::isnan(interval)) interval = 0.001;
    interval = std::max(interval, 0.001);
    if (c)
        hostThread().timers.push_back(TimerEntry{true, interval, ui_app_time() + interval, std::move(c), id});
    return id;
}

void ui_timer_cancel(int64_t id) {
    HostThread& h = hostThread();
    std::vector<TimerEntry> kept;
    std::vector<TimerEntry> gone;
    for (TimerEntry& t : h.timers) {
        if (t.repeating && t.id == id)
            gone.push_back(std::move(t));
        else
            kept.push_back(std::move(t));
    }
    h.timers = std::move(kept);
    h.cancelledTimers.push_back(id);
}

int64_t rt_task_spawn(uint64_t (*work)(void* env, int64_t id), rt::RecordObject* workEnv,
                      void (*done)(void* env, uint64_t result), rt::RecordObject* doneEnv,
                      void (*progress)(void* env, double fraction), rt::RecordObject* progressEnv,
                      void (*releaseResult)(uint64_t result)) {
    int64_t id = ui_next_id();
    BackgroundTask task;
    task.progress = Closure::adopt(reinterpret_cast<UiInvoke>(progress), progressEnv);
    task.done = Closure::adopt(reinterpret_cast<UiInvoke>(done), doneEnv);
    task.releaseResult = releaseResult;
    hostThread().tasks[id] = std::move(task);
    // From here on both threads count what the work reaches; mark it here, so no caller can forget.
    rt_context_share(workEnv);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    auto* start = new WorkerStart{work, workEnv, id};
    pthread_t thread;
    int failure = pthread_create(&thread, &attributes, workerMain, start);
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        delete start;
        std::string message = "can't start a thread for a background task: ";
        message += std::strerror(failure);
        rt::raise(message);
    }
    return id;
}

// The runtime's entry calls this once the application's main returned without a window.
void rt_run_pending(void) {
    ui_pump_after_main();
}

} // extern "C"
