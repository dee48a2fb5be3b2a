#include "platform/desktop/colour_dialog_view.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <cstdio>
#include <string>
#include <vector>

namespace platform::dialog {
namespace {

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

ImVec4 ToImGui(std::uint32_t colour) {
    return ImVec4(static_cast<float>(colour & 0xFF) / 255.0f, static_cast<float>(colour >> 8 & 0xFF) / 255.0f,
                  static_cast<float>(colour >> 16 & 0xFF) / 255.0f, 1.0f);
}

std::uint32_t FromFloats(const float rgb[3]) {
    auto byte = [](float v) { return static_cast<std::uint32_t>(v * 255.0f + 0.5f) & 0xFF; };
    return byte(rgb[0]) | byte(rgb[1]) << 8 | byte(rgb[2]) << 16;
}

}  // namespace

bool RunColourDialog(ColourChooserRequest& request, bool& chosen) {
    struct CRestoreGl {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        ~CRestoreGl() {
            if (context)
                SDL_GL_MakeCurrent(window, context);
        }
    } restoreGl;
    SDL_Window* window = SDL_CreateWindow("色の設定", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 420, 400, 0);
    if (!window)
        return false;
    if (request.owner)
        SDL_SetWindowModalFor(window, SDL_GetWindowFromID(request.owner));
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!renderer)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        SDL_DestroyWindow(window);
        return false;
    }
    ImGuiContext* previous = ImGui::GetCurrentContext();
    ImGuiContext* context = ImGui::CreateContext();
    ImGui::SetCurrentContext(context);
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsLight();
    if (std::FILE* f = std::fopen(kJapaneseFont, "rb")) {
        std::fclose(f);
        ImGui::GetIO().Fonts->AddFontFromFileTTF(kJapaneseFont, 13.0f, nullptr,
                                                 ImGui::GetIO().Fonts->GetGlyphRangesJapanese());
    }
    ImGui_ImplSDL2_InitForSDLRenderer(window);
    ImGui_ImplSDLRenderer_Init(renderer);

    const ImVec4 start = ToImGui(request.colour);
    float rgb[3] = {start.x, start.y, start.z};
    bool done = false;
    chosen = false;
    std::vector<SDL_Event> others;
    SDL_ShowWindow(window);
    while (!done) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window) &&
                e.window.event == SDL_WINDOWEVENT_CLOSE) {
                done = true;
            } else if (e.type == SDL_QUIT ||
                       (e.type == SDL_WINDOWEVENT && e.window.windowID != SDL_GetWindowID(window))) {
                others.push_back(e);  // for the windows behind, after the dialog
            } else {
                ImGui_ImplSDL2_ProcessEvent(&e);
            }
        }
        ImGui_ImplSDLRenderer_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("##colour", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted("作成した色");
        for (std::size_t i = 0; i < request.customColours.size(); ++i) {
            if (i % 8 != 0)
                ImGui::SameLine();
            const std::string id = "##custom" + std::to_string(i);
            if (ImGui::ColorButton(id.c_str(), ToImGui(request.customColours[i]), ImGuiColorEditFlags_NoTooltip,
                                   ImVec2(24, 24))) {
                const ImVec4 taken = ToImGui(request.customColours[i]);
                rgb[0] = taken.x;
                rgb[1] = taken.y;
                rgb[2] = taken.z;
            }
        }
        ImGui::ColorPicker3("##picker", rgb, ImGuiColorEditFlags_DisplayRGB | ImGuiColorEditFlags_InputRGB);
        if (ImGui::Button("OK", ImVec2(80, 0))) {
            chosen = true;
            done = true;
        }
        ImGui::SameLine();
        if (ImGui::Button("キャンセル", ImVec2(80, 0)))
            done = true;
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
    }
    if (chosen)
        request.colour = FromFloats(rgb);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context);
    ImGui::SetCurrentContext(previous);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    for (SDL_Event& e : others)
        SDL_PushEvent(&e);
    return true;
}

}  // namespace platform::dialog
