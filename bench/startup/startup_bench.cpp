// Start-up to the first presented frame: the program on the bundled sample against a bare SDL2 +
// OpenGL program that opens the same hidden window and presents one cleared frame (bare_first_frame).
// Each iteration starts a process with first_frame_probe preloaded and takes the wall time from just
// before the fork to the probe's byte on a pipe, written at the first buffer swap; the probe then ends
// the process. Both run headless (offscreen video, dummy audio) with their own empty home, run and
// settings folders, so no saved setting or leftover lock changes the start-up.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The descriptor the probe writes to in the started process.
constexpr int kProbeFd = 100;
// A start that shows nothing within this time counts as a failure, not a figure.
constexpr int kTimeoutMs = 30000;

fs::path BinFolder() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

// The folders and environment every started process shares; made once.
struct Setup {
    fs::path bin = BinFolder();
    fs::path work;
    std::string error;

    Setup() {
        char pattern[] = "/tmp/startup-bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            error = "no temporary folder";
            return;
        }
        work = pattern;
        const fs::path probe = bin / "libfirst_frame_probe.so";
        if (!fs::exists(probe) || !fs::exists(bin / "veltorun") || !fs::exists(bin / "bare_first_frame") ||
            !fs::exists(bin.parent_path() / "samples" / "first")) {
            error = "build veltorun, bare_first_frame, first_frame_probe and the sample first";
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
        setenv("FIRST_FRAME_FD", std::to_string(kProbeFd).c_str(), 1);
        setenv("LD_PRELOAD", probe.c_str(), 1);
    }
    ~Setup() {
        std::error_code ignored;
        if (!work.empty())
            fs::remove_all(work, ignored);
    }
};

Setup& Shared() {
    static Setup setup;
    return setup;
}

// Starts `argv` and waits for its first presented frame; the seconds it took, or a negative value
// with `error` set.
double TimeFirstFrame(const std::vector<std::string>& argv, std::string& error) {
    int channel[2];
    if (pipe2(channel, O_CLOEXEC) != 0) {
        error = "pipe failed";
        return -1;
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
        execv(args[0], args.data());
        _exit(127);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        error = "fork failed";
        return -1;
    }
    pollfd wait = {channel[0], POLLIN, 0};
    char byte = 0;
    const bool shown = poll(&wait, 1, kTimeoutMs) == 1 && read(channel[0], &byte, 1) == 1;
    const auto end = std::chrono::steady_clock::now();
    close(channel[0]);
    if (!shown)
        kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    if (!shown) {
        error = argv[0] + " presented no frame (exit status " +
                std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")";
        return -1;
    }
    return std::chrono::duration<double>(end - start).count();
}

void Run(benchmark::State& state, const std::vector<std::string>& argv) {
    Setup& setup = Shared();
    if (!setup.error.empty()) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::string error;
    // One untimed start first, so that neither side pays for a cold file cache.
    static bool warm[2] = {false, false};
    bool& done = warm[argv[0].ends_with("veltorun") ? 0 : 1];
    if (!done && TimeFirstFrame(argv, error) < 0) {
        state.SkipWithError(error.c_str());
        return;
    }
    done = true;
    for (auto _ : state) {
        const double seconds = TimeFirstFrame(argv, error);
        if (seconds < 0) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(seconds);
    }
}

void Ours(benchmark::State& state) {
    const Setup& setup = Shared();
    Run(state, {(setup.bin / "veltorun").string(), (setup.bin.parent_path() / "samples" / "first").string()});
}

void Baseline(benchmark::State& state) {
    Run(state, {(Shared().bin / "bare_first_frame").string(), "800", "600"});
}

}  // namespace

BENCHMARK(Ours)
    ->Name("StartupFirstFrame/ours")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Baseline)
    ->Name("StartupFirstFrame/baseline")
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
