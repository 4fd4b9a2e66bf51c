// Threads of the host's background work (HTTP transfers, downloads, text fetches, external
// programs) and the hook-up of those layers to the completion queue and the waits.
//
//     ui::ui_background_layers_install();
//     ui::ui_start_worker([id] { ...; ui::ui_post_completion(done); }, true, "an HTTP request");
//
// Every worker gets a 2 MiB stack and the runtime's stack guard. Workers never touch the UI thread's
// state: they hand plain bytes back through ui_post_completion.
#pragma once

#include <pthread.h>

#include <functional>

namespace ui {

// Starts `body` on a thread of its own. A detached thread is never joined; a joinable one is returned
// for its owner to join. A thread that the system refuses to create is a fatal runtime error that
// names `purpose`.
pthread_t ui_start_worker(std::function<void()> body, bool detached, const char* purpose);

// Installs the delivery handlers of the network and process completions and the probes that the waits
// ask; idempotent, called by every starting operation of these layers.
void ui_background_layers_install();

} // namespace ui
