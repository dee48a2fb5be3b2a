#include "platform/desktop/folder_dialog_view.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::dialog {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::vector<std::string> Folders(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& item :
         fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error)) {
        const std::string name = item.path().filename().string();
        if (!name.empty() && name[0] != '.' && item.is_directory(error))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

bool RunFolderDialog(FolderChooserRequest& request, bool& chosen) {
    struct CRestoreGl {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        ~CRestoreGl() {
            if (context)
                SDL_GL_MakeCurrent(window, context);
        }
    } restoreGl;
    const std::string caption = request.title.empty() ? std::string("フォルダの参照") : request.title;
    SDL_Window* window =
        SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 460, 380, 0);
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

    std::error_code error;
    fs::path folder = !request.path.empty() && fs::is_directory(request.path, error)
                          ? fs::path(request.path)
                          : fs::current_path(error);
    std::vector<std::string> names = Folders(folder);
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
        ImGui::Begin("##folder", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted(caption.c_str());
        ImGui::TextUnformatted(folder.string().c_str());
        if (ImGui::Button("..") && folder.has_parent_path() && folder != folder.root_path()) {
            folder = folder.parent_path();
            names = Folders(folder);
        }
        if (ImGui::BeginListBox("##folders", ImVec2(-1, 260))) {
            for (const std::string& name : names) {
                if (ImGui::Selectable(("[" + name + "]").c_str(), false)) {
                    folder /= name;
                    names = Folders(folder);
                    break;
                }
            }
            ImGui::EndListBox();
        }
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
        request.path = folder.string();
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
