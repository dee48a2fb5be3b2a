#pragma once

// A bounded wait for the buffers' decode and device threads.
#include <chrono>
#include <thread>

namespace soundtest {

// Waits (really) until the condition holds, as long as a slow or busy
// machine needs; false after 20 seconds, which only bounds a failure.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

}  // namespace soundtest
