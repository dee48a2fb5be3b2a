// Shell helpers shared by the tests that run under Xvfb.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/golden_image.h"

namespace x11test {

// What a shell command prints on its standard output ("" when it cannot run).
inline std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        ::pclose(pipe);
    }
    return out;
}

// True when a shell command ran and exited 0.
inline bool Shell(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The program's visible top-level windows on this test's own display (its
// window, its boxes and its tools), oldest first.
inline std::vector<std::string> ProgramWindows() {
    std::istringstream ids(Output("xdotool search --onlyvisible --class veltorun 2>/dev/null"));
    std::vector<std::string> out;
    for (std::string id; ids >> id;)
        out.push_back(id);
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return std::stoul(a) < std::stoul(b); });
    return out;
}

// The program's visible windows whose title is exactly `title` (compared
// here: xdotool's own name search does not match Japanese titles).
inline std::vector<std::string> WindowsNamed(const std::string& title) {
    std::vector<std::string> out;
    for (const std::string& id : ProgramWindows())
        if (Output("xdotool getwindowname " + id + " 2>/dev/null") == title + "\n")
            out.push_back(id);
    return out;
}

// A file of this name in the build folder (where a test keeps the pictures
// it takes).
inline std::string BuildFile(const std::string& name) {
    const char* build = std::getenv("VELTORUN_BUILD_DIR");
    return std::string(build ? build : "build") + "/" + name;
}

// The window's picture as the X server shows it now, taken through the PNG
// file `path`: blue, green, red and alpha, the alpha made opaque (ImageMagick
// leaves it as it finds it). False when none could be taken.
inline bool WindowPicture(const std::string& window, const std::string& path, int& width, int& height,
                          std::vector<std::uint8_t>& bgra) {
    if (!Shell("import -silent -window " + window + " png:" + path) ||
        !testsupport::ReadPNGFile(path, width, height, bgra))
        return false;
    for (std::size_t i = 3; i < bgra.size(); i += 4)
        bgra[i] = 0xFF;
    return true;
}

// The first visible window whose title matches the pattern `title` (an
// xdotool name search), "" while there is none.
inline std::string WindowTitled(const std::string& title) {
    const std::string id = Output("xdotool search --onlyvisible --name '" + title + "' 2>/dev/null");
    return id.substr(0, id.find('\n'));
}

// Asks `ready` every `step` until it holds or `limit` has passed: true when it
// held. A slow machine only takes longer; the limit is there to end a hang.
template <class Ready>
bool WaitUntil(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(30),
               std::chrono::milliseconds step = std::chrono::milliseconds(100)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(step);
    }
}

// The window id `find` gives, waited for as WaitUntil waits and given up once
// `stop` is set: "" when no window appeared.
template <class Find>
std::string WaitForWindow(Find find, const std::atomic<bool>& stop,
                          std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    std::string window;
    WaitUntil([&] { return stop || !(window = find()).empty(); }, limit);
    return window;
}

// The program's windows once there are `count` of them, waited for as
// WaitUntil waits and given up once `stop` is set: the last list seen.
inline std::vector<std::string> WaitForProgramWindows(std::size_t count, const std::atomic<bool>& stop,
                                                      std::chrono::milliseconds limit) {
    std::vector<std::string> windows;
    WaitUntil([&] { return stop || (windows = ProgramWindows()).size() == count; }, limit);
    return windows;
}

}  // namespace x11test
