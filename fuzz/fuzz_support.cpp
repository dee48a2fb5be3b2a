/*
 * Gives a harness its own temporary folder and writes each input there as a file, for readers that
 * take a path. Init must come first: it fills the two spellings of the folder, the host path used
 * for opening files here and the system path handed to the code under test.
 */
#include "fuzz/fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/file/host_path.h"

namespace fuzzsupport {

namespace {

std::string g_hostFolder;
std::string g_folder;

void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(g_hostFolder, ignored);
}

}  // namespace

void Init() {
    setenv("VELTORUN_HEADLESS", "1", 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Memory-backed when there is such a folder: every input is written to a file.
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    if (!(tmp && *tmp) && access("/dev/shm", W_OK) == 0)
        base = "/dev/shm";
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string and
    // afterwards holds the real folder name.
    std::string pattern = base + "/veltorun-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    g_hostFolder = pattern;
    if (!platform::file::HostPathToSjis(g_hostFolder, g_folder)) {
        std::fprintf(stderr, "scratch folder %s has no system path\n", g_hostFolder.c_str());
        std::abort();
    }
    // Registered only once the folder exists. An abort or trap skips exit handlers, so the folder
    // then stays behind.
    std::atexit(RemoveScratchFolder);
}

const std::string& ScratchHostFolder() {
    return g_hostFolder;
}

const std::string& ScratchFolder() {
    return g_folder;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const std::string host = g_hostFolder + "/" + name;
    std::FILE* file = std::fopen(host.c_str(), "wb");
    if (!file)
        return "";
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports bytes that failed to flush.
    if (std::fclose(file) != 0 || !written)
        return "";
    return g_folder + "\\" + name;
}

void WriteScratchTextOrAbort(const std::string& name, std::string_view text) {
    if (WriteScratchFile(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size()).empty())
        std::abort();
}

std::uint8_t Touch(const std::uint8_t* data, std::size_t size) {
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = static_cast<std::uint8_t>(sum + data[i]);
    return sum;
}

}  // namespace fuzzsupport
