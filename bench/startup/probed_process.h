#pragma once

// Starting a program with first_frame_probe preloaded and reading what the probe reports, for the
// start-up and frame-time benchmarks. The programs run headless (offscreen video, dummy audio) with
// their own empty home, run and settings folders, so no saved setting or leftover lock changes a run.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace benchsupport {

// The descriptor the probe writes to in the started process.
inline constexpr int kProbeFd = 100;

// The folders and environment every started process shares; made once, on first use.
struct ProbeSetup {
    std::filesystem::path bin;
    std::filesystem::path sample;
    std::filesystem::path work;
    std::string error;

    ProbeSetup() {
        namespace fs = std::filesystem;
        std::error_code ignored;
        bin = fs::read_symlink("/proc/self/exe", ignored).parent_path();
        sample = bin.parent_path() / "samples" / "first";
        char pattern[] = "/tmp/probed-bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error = "no temporary folder";
            return;
        }
        work = pattern;
        const fs::path probe = bin / "libfirst_frame_probe.so";
        if (!fs::exists(probe) || !fs::exists(bin / "veltorun") || !fs::exists(sample)) {
            error = "build veltorun, first_frame_probe and the sample first";
            return;
        }
        for (const char* name : {"home", "run", "config", "data"})
            fs::create_directories(work / name);
        fs::permissions(work / "run", fs::perms::owner_all, fs::perm_options::replace);
        setenv("VELTORUN_HEADLESS", "1", 1);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("HOME", (work / "home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (work / "run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (work / "data").c_str(), 1);
        setenv("LD_PRELOAD", probe.c_str(), 1);
    }
    ~ProbeSetup() {
        std::error_code ignored;
        if (!work.empty())
            std::filesystem::remove_all(work, ignored);
    }

    static ProbeSetup& Shared() {
        static ProbeSetup setup;
        return setup;
    }
};

// Starts `argv` with `environment` ("NAME=VALUE" entries added to the process's) and waits up to
// `timeoutMs` for the probe's report. `seconds` is the wall time from just before the start to
// the report's first byte, `report` all the probe wrote. False with `error` set when the program
// reported nothing in time (it is then killed).
inline bool RunProbed(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                      int timeoutMs, double& seconds, std::string& report, std::string& error) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], kProbeFd);  // dup2 leaves the copy open across exec
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        for (const std::string& entry : environment)
            putenv(const_cast<char*>(entry.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        error = "fork failed";
        return false;
    }
    report.clear();
    bool first = true;
    char buffer[256];
    for (;;) {
        pollfd wait = {channel[0], POLLIN, 0};
        if (poll(&wait, 1, timeoutMs) != 1)
            break;
        const ssize_t got = read(channel[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        if (first)
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        first = false;
        report.append(buffer, static_cast<std::size_t>(got));
    }
    close(channel[0]);
    if (report.empty())
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (report.empty()) {
        error = argv[0] + " reported nothing (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return false;
    }
    return true;
}

}  // namespace benchsupport
