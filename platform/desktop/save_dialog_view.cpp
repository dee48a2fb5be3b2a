#include "platform/desktop/save_dialog_view.h"

#include <SDL.h>
#include <fnmatch.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <vector>

namespace platform::dialog {
namespace {

namespace fs = std::filesystem;

constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

struct Entry {
    std::string name;
    bool folder = false;
};

std::vector<Entry> List(const fs::path& folder, const std::string& pattern) {
    std::vector<Entry> entries;
    std::error_code error;
    for (const auto& item :
         fs::directory_iterator(folder, fs::directory_options::skip_permission_denied, error)) {
        const std::string name = item.path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        const bool folder = item.is_directory(error);
        if (!folder && !pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
            continue;
        entries.push_back({name, folder});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return a.folder != b.folder ? a.folder : a.name < b.name;
    });
    return entries;
}

}  // namespace

bool RunSaveDialog(SaveDialogRequest& request, ISaveDialogHooks& hooks, bool& chosen) {
    // The renderer's GL context becomes current while the dialog runs; the
    // game's own must be current again after it.
    struct CRestoreGl {
        SDL_Window* window = SDL_GL_GetCurrentWindow();
        SDL_GLContext context = SDL_GL_GetCurrentContext();
        ~CRestoreGl() {
            if (context)
                SDL_GL_MakeCurrent(window, context);
        }
    } restoreGl;
    SDL_Window* window =
        SDL_CreateWindow(request.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 560, 380, 0);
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

    const fs::path proposed(request.path);
    fs::path folder = proposed.has_parent_path() ? proposed.parent_path() : fs::current_path();
    std::string name = proposed.filename().string();
    int index =
        std::clamp(request.filterIndex, 1, std::max<int>(1, static_cast<int>(request.filters.size())));
    const auto pattern = [&] {
        return request.filters.empty() ? std::string() : request.filters[index - 1].second;
    };
    std::vector<Entry> entries = List(folder, pattern());
    bool done = false;
    bool askOverwrite = false;
    bool missing = false;  // open mode: the name typed names no file
    std::vector<SDL_Event> others;
    SDL_ShowWindow(window);
    while (!done) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_WINDOWEVENT && e.window.windowID == SDL_GetWindowID(window) &&
                e.window.event == SDL_WINDOWEVENT_CLOSE) {
                chosen = false;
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
        ImGui::Begin("##save", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        ImGui::TextUnformatted(folder.string().c_str());
        if (ImGui::Button("..") && folder.has_parent_path()) {
            folder = folder.parent_path();
            entries = List(folder, pattern());
        }
        if (ImGui::BeginListBox("##entries", ImVec2(-1, 250))) {
            for (const Entry& entry : entries) {
                const std::string label = entry.folder ? "[" + entry.name + "]" : entry.name;
                if (ImGui::Selectable(label.c_str(), !entry.folder && entry.name == name)) {
                    if (entry.folder) {
                        folder /= entry.name;
                        entries = List(folder, pattern());
                        break;
                    }
                    name = entry.name;
                }
            }
            ImGui::EndListBox();
        }
        ImGui::SetNextItemWidth(-1);
        ImGui::InputText("##name", &name);
        if (!request.filters.empty()) {
            ImGui::SetNextItemWidth(-1);
            if (ImGui::BeginCombo("##type", request.filters[index - 1].first.c_str())) {
                for (int i = 1; i <= static_cast<int>(request.filters.size()); ++i) {
                    if (ImGui::Selectable(request.filters[i - 1].first.c_str(), i == index) && i != index) {
                        index = i;
                        name = hooks.OnTypeChange(name, index);
                        entries = List(folder, pattern());
                    }
                }
                ImGui::EndCombo();
            }
        }
        if (askOverwrite) {
            ImGui::TextUnformatted((name + " は既に存在します。上書きしますか？").c_str());
            if (ImGui::Button("はい")) {
                chosen = true;
                done = true;
            }
            ImGui::SameLine();
            if (ImGui::Button("いいえ"))
                askOverwrite = false;
        } else {
            if (missing)
                ImGui::TextUnformatted((name + " が見つかりません。").c_str());
            if (ImGui::Button(request.openMode ? "開く" : "保存", ImVec2(80, 0)) && !name.empty()) {
                std::error_code error;
                if (request.openMode) {
                    missing = !fs::is_regular_file(folder / name, error);
                    chosen = done = !missing;
                } else if (request.overwritePrompt && fs::exists(folder / name, error)) {
                    askOverwrite = true;
                } else {
                    chosen = true;
                    done = true;
                }
            }
            ImGui::SameLine();
            if (ImGui::Button("キャンセル", ImVec2(80, 0))) {
                chosen = false;
                done = true;
            }
        }
        ImGui::End();
        ImGui::Render();
        SDL_SetRenderDrawColor(renderer, 240, 240, 240, 255);
        SDL_RenderClear(renderer);
        ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
        SDL_RenderPresent(renderer);
    }
    if (chosen) {
        request.path = (folder / name).string();
        request.filterIndex = index;
    }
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
