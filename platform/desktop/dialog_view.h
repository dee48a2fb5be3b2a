#pragma once

#include <SDL.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/host/desktop_interface.h"

struct ImGuiContext;
struct ImVec2;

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
    // Moves the window to where the program placed the dialog, if it did.
    void Place();
    void DrawFrame();
    // An editable edit, or a combo box's typed line with its drop-down list.
    void DrawTypedLine(std::size_t index, const DialogControl& control, const ImVec2& size);
    const std::string& Utf8Of(const std::string& sjis);

    IRunningDialog& m_window;
    SDL_Window* m_sdlWindow = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    ImGuiContext* m_context = nullptr;
    bool m_backendsReady = false;
    std::string m_shownCaption;
    bool m_placed = false;
    PixelRect m_placement;
    std::vector<SDL_Event> m_otherEvents;
    // Actions found while drawing a frame; carried out after it, so that the
    // procedure never changes controls in the middle of one.
    std::vector<int> m_clicks;
    std::vector<std::pair<int, int>> m_selections;
    std::vector<std::string> m_editBuffers;  // ImGui edits need a buffer of their own
    // The control's Shift-JIS text each typed line's buffer was filled from:
    // a text the program sets since fills it again.
    std::vector<std::string> m_typedFrom;
    std::vector<std::pair<int, std::string>> m_typed;  // typed lines changed this frame (Shift-JIS)
    // Enter and Escape wait for the frame that takes the typing before them.
    std::vector<SDL_Keycode> m_keys;
    bool m_focusSet = false;  // the first typed line took the keyboard
    std::unordered_map<std::string, std::string> m_utf8;
};

}  // namespace platform::dialog
