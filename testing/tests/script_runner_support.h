#pragma once

// Runs the real script-runner on a script in a game folder, as the script
// library tests do.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

inline std::string RunnerPath() {
    if (const char* build = std::getenv("VELTORUN_BUILD_DIR"))
        return std::string(build) + "/bin/script-runner";
    std::array<char, 4096> self{};
    const ssize_t length = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length <= 0)
        return "script-runner";
    return (std::filesystem::path(std::string(self.data(), static_cast<std::size_t>(length))).parent_path() /
            "script-runner")
        .string();
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs `work`/game/game.vxb from `work`; its standard output and error land
// in out.txt and err.txt there. True when it exited with 0.
inline bool RunGameScript(const std::filesystem::path& work, std::string& printed, std::string& errors) {
    const std::filesystem::path out = work / "out.txt";
    const std::filesystem::path err = work / "err.txt";
    const std::string command = "cd '" + work.string() + "' && '" + RunnerPath() + "' game/game.vxb >'" +
                                out.string() + "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    printed = ReadText(out);
    errors = ReadText(err);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
