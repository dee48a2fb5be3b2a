/*
 * Runs a chooser as a blocking loop in its own SDL window with its own ImGui context, while the
 * caller's `frame` draws the contents and returns true when it is finished. Events meant for other
 * windows are collected and queued again at the end. The GL context and the ImGui context that
 * were current before are made current again on the way out.
 */
#include "platform/desktop/chooser_window.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdio>
#include <vector>

#include "platform/desktop/end_watch.h"

namespace platform::dialog {
namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

}  // namespace

bool RunChooserWindow(const std::string& caption, int width, int height, std::uint32_t owner, const char* id,
                      const std::function<bool()>& frame, bool& closed) {
    // The renderer's GL context becomes current while the chooser runs; the
    // game's own must be current again after it.
    struct CRestoreGl {
        // Read before the new renderer exists; the destructor then covers the early returns as
        // well as the normal one.
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        ~CRestoreGl() {
            if (context)
                SDL_GL_MakeCurrent(window, context);
        }
    } restoreGl;
    closed = false;
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window)
        return false;
    // An owner of 0 means no window to be modal for.
    if (owner)
        SDL_SetWindowModalFor(window, SDL_GetWindowFromID(owner));
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    // Without an accelerated renderer the chooser still works through SDL's software one; only
    // when both fail does it give up.
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    // CreateContext does not switch when another context is already current, so the new one is
    // selected explicitly.
    ImGui::SetCurrentContext(context);
    // Keeps ImGui from writing its settings file into the current folder.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsLight();
    // ImGui asserts on a font file it cannot open, so the file is probed first. Without it ImGui's
    // built-in font is used, which has no Japanese glyphs.
    if (std::FILE* f = std::fopen(kJapaneseFont, "rb")) {
        std::fclose(f);
        ImGui::GetIO().Fonts->AddFontFromFileTTF(kJapaneseFont, 13.0f, nullptr,
                                                 ImGui::GetIO().Fonts->GetGlyphRangesJapanese());
    }
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);

    bool done = false;
    std::vector<SDL_Event> others;
    SDL_ShowWindow(window);
    while (!done) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window) &&
                e.window.event == SDL_WINDOWEVENT_CLOSE) {
                closed = true;
            } else if (e.type == SDL_QUIT ||
                       (e.type == SDL_WINDOWEVENT && e.window.windowID != SDL_GetWindowID(window))) {
                // Held back until the loop is over: pushed at once, they would be polled again
                // right here and the inner loop would not end.
                others.push_back(e);  // for the windows behind, after the chooser
            } else {
                ImGui_ImplSDL2_ProcessEvent(&e);
            }
        }
        // The program was asked to end (a signal): the chooser goes as if closed.
        if (desktop::EndRequested())
            closed = true;
        // Leaves before another frame is built, so `frame` is not called after a close.
        if (closed)
            break;
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin(id, nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        // A true result still lets this last frame be drawn and shown before the loop ends.
        done = frame();
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
    }
    // The backends go first, while their ImGui context, renderer and window still exist; the
    // renderer goes before its window.
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    for (SDL_Event& e : others)
        SDL_PushEvent(&e);
    // True means that the chooser ran, also when the user closed it; `closed` tells the two
    // endings apart.
    return true;
}

}  // namespace platform::dialog
