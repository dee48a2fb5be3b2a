// Preloaded into a program started by a start-up or frame-time benchmark; it wraps the buffer swap
// and changes nothing else in the program. Set one of:
//   FIRST_FRAME_FD=FD  the first swap (the first frame the program presents) writes one byte to FD
//                      and ends the process at once.
//   FRAME_TIMES_FD=FD FRAME_TIMES_FROM=N FRAME_TIMES_COUNT=M
//                      the swaps after the Nth (counted from 1, all windows, as the scripted player
//                      counts them) are timed: at swap N + M the M intervals are written to FD as one
//                      text line "M TOTAL_SECONDS MEDIAN_SECONDS" and the process ends at once.
//                      With FRAME_TIMES_NO_WAIT=1 as well, from swap N on the thread that swaps
//                      does not sleep: its nanosleep calls (a frame wait, SDL_Delay) return at once.
//   IDLE_FD=FD IDLE_SECONDS=S
//                      from the first swap on, counts the swaps of each second and the process's CPU
//                      time (user + system, all threads); at the first swap S seconds or more after
//                      the first, writes one text line
//                      "FRAMES WALL_SECONDS CPU_SECONDS WIDTH HEIGHT N1 N2 ... NS" (the swaps after the
//                      first, the seconds and CPU seconds since the first, the drawable size of the
//                      window first swapped, the swaps in each second) to FD and ends the process at
//                      once.
// A program that never gets that far closes the descriptor when it ends.
#include <SDL.h>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The thread whose sleeps are skipped, once the timed swaps begin with FRAME_TIMES_NO_WAIT=1.
pthread_t g_noWaitThread;
std::atomic<bool> g_noWait{false};

int Variable(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr ? std::atoi(text) : fallback;
}

void WriteFrameTimes(int fd, const std::vector<double>& times) {
    std::vector<double> intervals;
    for (std::size_t i = 1; i < times.size(); ++i)
        intervals.push_back(times[i] - times[i - 1]);
    std::nth_element(intervals.begin(), intervals.begin() + intervals.size() / 2, intervals.end());
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%zu %.9f %.9f\n", intervals.size(),
                                     times.back() - times.front(), intervals[intervals.size() / 2]);
    const ssize_t written = write(fd, line, static_cast<std::size_t>(length));
    _exit(written == length ? 0 : 3);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The IDLE_* mode, called after every swap.
void CountIdleSwap(int fd, SDL_Window* window) {
    static const int seconds = std::max(1, Variable("IDLE_SECONDS", 20));
    static double start = -1;
    static double cpuStart = 0;
    static long frames = 0;
    static int width = 0;
    static int height = 0;
    static std::vector<int> perSecond(static_cast<std::size_t>(seconds), 0);
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (start < 0) {
        start = now;
        cpuStart = CpuSeconds();
        SDL_GL_GetDrawableSize(window, &width, &height);
        return;
    }
    ++frames;
    const double wall = now - start;
    if (wall < seconds) {
        ++perSecond[static_cast<std::size_t>(wall)];
        return;
    }
    std::string line;
    for (const std::string& field : {std::to_string(frames), std::to_string(wall),
                                     std::to_string(CpuSeconds() - cpuStart), std::to_string(width),
                                     std::to_string(height)})
        line.append(field).push_back(' ');
    for (int count : perSecond)
        line.append(std::to_string(count)).push_back(' ');
    line.back() = '\n';
    const ssize_t written = write(fd, line.data(), line.size());
    _exit(written == static_cast<ssize_t>(line.size()) ? 0 : 3);
}

}  // namespace

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real != nullptr)
        real(window);
    if (const char* fd = std::getenv("FIRST_FRAME_FD")) {
        const char byte = 1;
        const ssize_t written = write(std::atoi(fd), &byte, 1);
        _exit(written == 1 ? 0 : 3);
    }
    static const int idleFd = Variable("IDLE_FD", -1);
    if (idleFd >= 0) {
        CountIdleSwap(idleFd, window);
        return;
    }
    static const int timesFd = Variable("FRAME_TIMES_FD", -1);
    if (timesFd < 0)
        return;
    static const int from = Variable("FRAME_TIMES_FROM", 1);
    static const int count = std::max(1, Variable("FRAME_TIMES_COUNT", 100));
    static int swaps = 0;
    static std::vector<double> times;
    ++swaps;
    if (swaps < from)
        return;
    if (swaps == from && Variable("FRAME_TIMES_NO_WAIT", 0) == 1) {
        g_noWaitThread = pthread_self();
        g_noWait.store(true, std::memory_order_release);
    }
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count());
    if (swaps == from + count)
        WriteFrameTimes(timesFd, times);
}

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    using Sleep = int (*)(const struct timespec*, struct timespec*);
    static const auto real = reinterpret_cast<Sleep>(dlsym(RTLD_NEXT, "nanosleep"));
    if (g_noWait.load(std::memory_order_acquire) && pthread_equal(pthread_self(), g_noWaitThread))
        return 0;
    return real != nullptr ? real(request, remaining) : -1;
}
