// Worker threads of the network and process layers, and their hook-up to the completion queue.
#include "ui/host/worker.hpp"

#include "rt/error.hpp"
#include "rt/startup.hpp"
#include "ui/host/app.hpp"
#include "net/net_internal.hpp"
#include "net/process.hpp"

#include <cstring>
#include <mutex>
#include <string>

namespace ui {

namespace {

void* workerEntry(void* data) {
    rt::guardThisThread();
    auto* body = static_cast<std::function<void()>*>(data);
    (*body)();
    delete body;
    return nullptr;
}

} // namespace

pthread_t ui_start_worker(std::function<void()> body, bool detached, const char* purpose) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 2 * 1024 * 1024);
    pthread_attr_setdetachstate(&attributes, detached ? PTHREAD_CREATE_DETACHED : PTHREAD_CREATE_JOINABLE);
    auto* start = new std::function<void()>(std::move(body));
    pthread_t thread{};
    int failure = pthread_create(&thread, &attributes, workerEntry, start);
    pthread_attr_destroy(&attributes);
    if (failure != 0) {
        delete start;
        std::string message = "can't start a thread for ";
        message += purpose;
        message += ": ";
        message += std::strerror(failure);
        rt::raise(message);
    }
    return thread;
}

void ui_background_layers_install() {
    static std::once_flag once;
    std::call_once(once, [] {
        net::installDelivery();
        net::ui_process_install_delivery();
        PendingProbes probes;
        probes.textFetchRegistered = net::textFetchRegistered;
        probes.processEndedUndelivered = net::ui_process_ended_undelivered;
        probes.processRegistered = net::ui_process_any_registered;
        probes.httpUnfinished = net::httpUnfinished;
        probes.httpPending = net::httpPending;
        ui_set_pending_probes(probes);
    });
}

} // namespace ui
