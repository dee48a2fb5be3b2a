#pragma once

#include <atomic>

// The program's end request as the module sees it (IDesktop::WatchEndRequest):
// the modal loops of boxes and dialogs close as cancelled once it is set.
namespace platform::desktop {

inline std::atomic<const std::atomic<int>*> g_endRequest{nullptr};

inline bool EndRequested() {
    const std::atomic<int>* request = g_endRequest.load(std::memory_order_relaxed);
    return request != nullptr && request->load(std::memory_order_relaxed) != 0;
}

}  // namespace platform::desktop
