#include <dirent.h>
#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/threads/clock.h"

namespace {

enum class ProcessState { kRunning, kEnded, kUnknown };

// True when /proc shows every thread of the process as ended: a process that
// ended but was not yet reaped by its parent still answers kill(). Each thread
// is looked at, since a main thread that ended alone also shows as a zombie.
bool AllThreadsEnded(pid_t pid) {
    char folder[64];
    std::snprintf(folder, sizeof folder, "/proc/%d/task", static_cast<int>(pid));
    DIR* tasks = opendir(folder);
    if (!tasks)
        return false;
    bool ended = true;
    while (dirent* entry = readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string(folder) + "/" + entry->d_name + "/stat";
        std::FILE* file = std::fopen(path.c_str(), "r");
        if (!file)
            continue;  // the thread went away meanwhile
        char line[512];
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // "tid (name) S ...": the name may hold spaces and parentheses, so the
        // state is the first field after the last ')'.
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        if (!close || close[1] != ' ' || (close[2] != 'Z' && close[2] != 'X')) {
            ended = false;
            break;
        }
    }
    closedir(tasks);
    return ended;
}

ProcessState Probe(pid_t pid) {
    if (kill(pid, 0) != 0) {
        // EPERM: the id is not ours to reach (at the start) or was reused by
        // another user's process (while waiting); either way ours is gone.
        return (errno == ESRCH || errno == EPERM) ? ProcessState::kEnded : ProcessState::kUnknown;
    }
    return AllThreadsEnded(pid) ? ProcessState::kEnded : ProcessState::kRunning;
}

}  // namespace

namespace thread {

bool WaitForProcessExit(std::uint32_t processId) {
    // 0 and ids beyond the positive pid range would address process groups
    // (or every process) in kill(); such an id names no process to wait for.
    if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX))
        return true;
    const pid_t pid = static_cast<pid_t>(processId);
    for (;;) {
        switch (Probe(pid)) {
            case ProcessState::kEnded:
                return true;
            case ProcessState::kUnknown:
                return false;
            case ProcessState::kRunning:
                break;
        }
        // Start-up waits here before any window exists; a short sleep keeps
        // the wait from burning a core.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace thread
