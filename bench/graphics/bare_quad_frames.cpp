// The baseline of the second-screen frame time: a bare SDL2 + OpenGL program that opens the hidden
// window the program opens (OpenGL 3.3 core, double-buffered) and, frame after frame, pumps SDL's
// events, draws the second screen's textured quads in one batch (one vertex upload, one draw a
// texture, alpha blended) and swaps, waiting WAIT_MS after each frame and then, with SPACING_US,
// until SPACING_US microseconds have passed since the end of the frame before (a late frame starts
// the spacing again from its own end), as the sprite engine's frame wait does for the sample's
// script. It runs until first_frame_probe ends it, or FRAMES frames.
//
// Usage: bare_quad_frames [WIDTH HEIGHT WAIT_MS FRAMES SPACING_US]
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bare_quads.h"

namespace {

using barequads::Quad;

// The second screen once its motions are done, as the program draws it (its draws' pixel counts
// taken once with occlusion queries): the background, the full gauge, the numeral's three digits
// (64-pixel glyphs with a 2-pixel edge: 36 x 68), the box and its child. All drawn blended, with
// pictures translucent at the edges as the sample's are.
const std::vector<Quad> kQuads = {{0, 0, 1280, 720},  {320, 192, 640, 48},  {592, 280, 36, 68},
                                  {628, 280, 36, 68}, {664, 280, 36, 68},   {900, 440, 160, 120},
                                  {956, 476, 48, 48}};

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1280;
    const int height = argc > 2 ? std::atoi(argv[2]) : 720;
    const int waitMs = argc > 3 ? std::atoi(argv[3]) : 1;
    const long frames = argc > 4 ? std::atol(argv[4]) : 100000;
    const std::chrono::microseconds spacing(argc > 5 ? std::atol(argv[5]) : 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);

    barequads::CQuadBatch batch;
    if (!batch.Init(kQuads, width, height)) {
        std::fprintf(stderr, "bare_quad_frames: the program does not link\n");
        return 1;
    }
    std::chrono::steady_clock::time_point nextEnd;
    for (long frame = 0; frame < frames; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        batch.Draw(kQuads);
        SDL_GL_SwapWindow(window);
        if (waitMs > 0)
            SDL_Delay(static_cast<Uint32>(waitMs));
        if (spacing.count() > 0) {
            auto end = std::chrono::steady_clock::now();
            if (frame > 0 && end < nextEnd) {
                std::this_thread::sleep_until(nextEnd);
                end = nextEnd;
            }
            nextEnd = end + spacing;
        }
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
