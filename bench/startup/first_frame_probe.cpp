// Preloaded into a program started by startup_bench: its first buffer swap (the first frame the
// program presents) writes one byte to the descriptor named by FIRST_FRAME_FD and ends the process at
// once. The program itself is not changed; a program that never swaps closes the pipe when it ends.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>

extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    using Swap = void (*)(SDL_Window*);
    static const auto real = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real != nullptr)
        real(window);
    const char* fd = std::getenv("FIRST_FRAME_FD");
    if (fd == nullptr)
        return;
    const char byte = 1;
    const ssize_t written = write(std::atoi(fd), &byte, 1);
    _exit(written == 1 ? 0 : 3);
}
