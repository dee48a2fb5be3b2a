// The baseline of the idle case: a bare SDL2 + OpenGL program that opens a shown window of the given
// client size (OpenGL 3.3 core, double-buffered, no depth or stencil, no vertical sync) and presents
// the sample's title screen at the given rate, sleeping between frames, until it is ended (the idle
// case ends it through first_frame_probe's IDLE_* mode).
//
// What it draws each frame (bench/bare_quads.h: one vertex upload, a clear, one draw a picture): the
// menu bar's rows at the top of the window as one opaque quad, then, below them, the title's pictures
// where the sample puts them: the 1280 x 720 background (opaque, drawn without blending), the six
// glyphs of the game's name (78 x 78), the two buttons (240 x 64, cut corners), the seven glyphs of
// their labels (36 x 36) and the four squares of the looping animation (18 x 18, linear filtering,
// circling), all these blended.
//
// Usage: bare_idle_frames WIDTH HEIGHT FRAMES_PER_SECOND
// (the rows of HEIGHT above the title's 720 are the menu bar's)
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bare_quads.h"

namespace {

using barequads::Quad;

constexpr int kTitleHeight = 720;

// The title screen's quads with the menu bar's `bar` rows above it; the animation's squares at
// frame 0.
std::vector<Quad> TitleQuads(int width, int bar) {
    std::vector<Quad> quads;
    if (bar > 0)
        quads.push_back({0, 0, width, bar, false, false});
    quads.push_back({0, bar, 1280, kTitleHeight, false, false});
    for (int i = 0; i < 6; ++i)
        quads.push_back({424 + 78 * i, bar + 96, 78, 78, true, false});
    quads.push_back({520, bar + 420, 240, 64, true, false});
    quads.push_back({520, bar + 520, 240, 64, true, false});
    for (int i = 0; i < 4; ++i)
        quads.push_back({576 + 36 * i, bar + 436, 36, 36, true, false});
    for (int i = 0; i < 3; ++i)
        quads.push_back({592 + 36 * i, bar + 536, 36, 36, true, false});
    for (int i = 0; i < 4; ++i)
        quads.push_back({0, 0, 18, 18, true, true});
    return quads;
}

// The animation's four squares circle the point (1160, 120) of the title, a quarter turn apart.
void MoveSquares(std::vector<Quad>& quads, int bar, long frame) {
    const double turn = static_cast<double>(frame) * 0.05;
    for (int i = 0; i < 4; ++i) {
        Quad& square = quads[quads.size() - 4 + static_cast<std::size_t>(i)];
        const double angle = turn + i * 1.5707963;
        square.x = 1151 + static_cast<int>(std::lround(50 * std::cos(angle)));
        square.y = bar + 111 + static_cast<int>(std::lround(50 * std::sin(angle)));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bare_idle_frames WIDTH HEIGHT FRAMES_PER_SECOND\n");
        return 2;
    }
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    const double rate = std::atof(argv[3]);
    if (width <= 0 || height <= 0 || rate <= 0) {
        std::fprintf(stderr, "bare_idle_frames: bad size or rate\n");
        return 2;
    }
    const int bar = height > kTitleHeight ? height - kTitleHeight : 0;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width,
                                          height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);
    std::vector<Quad> quads = TitleQuads(width, bar);
    barequads::CQuadBatch batch;
    if (!batch.Init(quads, width, height)) {
        std::fprintf(stderr, "bare_idle_frames: the program does not link\n");
        return 1;
    }
    const auto spacing = std::chrono::duration<double>(1.0 / rate);
    auto next = std::chrono::steady_clock::now();
    for (long frame = 0;; ++frame) {
        SDL_Event event;
        bool quit = false;
        while (SDL_PollEvent(&event))
            quit = quit || event.type == SDL_QUIT;
        if (quit)
            break;
        MoveSquares(quads, bar, frame);
        batch.Draw(quads);
        SDL_GL_SwapWindow(window);
        next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(spacing);
        std::this_thread::sleep_until(next);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
