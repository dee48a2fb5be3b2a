// Shell helpers shared by the tests that run under xvfb-run.
#pragma once

#include <cstdio>
#include <string>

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

}  // namespace x11test
