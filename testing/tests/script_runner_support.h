#pragma once

// Runs the real script-runner on a script in a game folder, as the script
// library tests do.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/test_game.h"

namespace testsupport {

inline std::string RunnerPath() {
    return BuiltProgram("script-runner");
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
