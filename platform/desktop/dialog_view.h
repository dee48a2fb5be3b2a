#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/desktop_interface.h"

struct ImGuiContext;

namespace platform::dialog {

// A running dialog drawn with Dear ImGui in an SDL window of its own, through
// SDL's renderer. It turns the user's clicks, keys and the close box into
// calls on the dialog; it never decides anything itself.
class CDialogView final : public IDialogView {
public:
    explicit CDialogView(IRunningDialog& window);
    ~CDialogView() override;
    CDialogView(const CDialogView&) = delete;
    CDialogView& operator=(const CDialogView&) = delete;

    // False when the window, its renderer or the ImGui context cannot be made.
    bool Open();
    void Run() override;

private:
    void Route(const SDL_Event& event);
    void DrawFrame();
    const std::string& Utf8Of(const std::string& sjis);

    IRunningDialog& m_window;
    SDL_Window* m_sdlWindow = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    ImGuiContext* m_context = nullptr;
    bool m_backendsReady = false;
    std::string m_shownCaption;
    std::vector<SDL_Event> m_otherEvents;
    // Actions found while drawing a frame; carried out after it, so that the
    // procedure never changes controls in the middle of one.
    std::vector<int> m_clicks;
    std::vector<std::pair<int, int>> m_selections;
    std::vector<std::string> m_editBuffers;  // ImGui edits need a buffer of their own
    std::unordered_map<std::string, std::string> m_utf8;
};

}  // namespace platform::dialog
