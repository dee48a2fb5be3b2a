#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/desktop/canvas_presenter.h"
#include "platform/host/host_window.h"

struct ImGuiContext;

namespace platform::desktop {

// One window of the window stand-in: an SDL window with an OpenGL 3.3 core
// context, hidden until shown. Its top kMenuBarHeight rows (when it has a
// menu) hold our menu bar, drawn with Dear ImGui just before each swap.
class CSdlHostWindow final : public window::IHostWindow, public window::IGLContext {
public:
    // Null when the window or its context cannot be made.
    static std::unique_ptr<CSdlHostWindow> Open(const window::HostWindowParams& params);
    ~CSdlHostWindow() override;
    CSdlHostWindow(const CSdlHostWindow&) = delete;
    CSdlHostWindow& operator=(const CSdlHostWindow&) = delete;

    // The live window with that SDL id, or null.
    static CSdlHostWindow* FromId(Uint32 id);
    // The SDL event type of a chosen menu item (code = command, windowID).
    static Uint32 CommandEventType();
    // The SDL event type of a menu opening (code 1) or all closing (code 0).
    static Uint32 MenuStateEventType();

    std::uint32_t Id() override;
    void SetTitle(const std::string& utf8) override;
    void Show(bool shown) override;
    void Minimise() override;
    void Maximise() override;
    void Restore() override;
    void Raise() override;
    void SetClientRect(int x, int y, int width, int height) override;
    void GetClientRect(int& x, int& y, int& width, int& height) override;
    bool SetFullScreen(int kind) override;
    void CaptureMouse(bool captured) override;
    void SetMenuBar(const std::vector<window::MenuBarItem>& items) override;
    int MenuBarHeight() override;
    void SetMenuStrip(const std::vector<window::MenuBarItem>& items, int y) override;
    void TrackPopup(const std::vector<window::MenuBarItem>& items, int x, int y) override;
    void OpenMenu(int index) override;
    window::IGLContext* GLContext() override { return this; }
    void SetTextInputRect(int x, int y, int width, int height) override;
    void AllowScreenSaver(bool allowed) override;
    bool PresentPicture(const std::uint32_t* pixels, int width, int height, std::uint32_t* readBack) override;
    void SetIcon(const std::uint32_t* pixels, int width, int height) override;

    bool MakeCurrent() override;
    void SwapBuffers() override;
    void GetDrawableSize(int& width, int& height) override;
    bool SetSwapInterval(int interval) override;
    bool IsMinimised() override;

    // Hands the event to the bar. True when it belongs to the bar only (a
    // mouse event over it, or a press that began there; while a menu is open,
    // a key press: a letter or digit chooses the item of that access key,
    // Escape closes the menus, as the host's menus take the keys).
    bool TakeForBar(const SDL_Event& event);
    // The menu bar as last handed over (empty without one).
    const std::vector<window::MenuBarItem>& MenuBar() const { return m_bar; }
    // The input-method composition is running (SDL tells only its text).
    bool m_composing = false;

private:
    CSdlHostWindow() = default;
    bool EnsureImGui();
    // Marks the glyphs the items' texts need that the bar's font lacks.
    void NeedGlyphs(const std::vector<window::MenuBarItem>& items);
    // Rebuilds the bar's font with the glyphs marked so far.
    void BuildFont();
    // True when a sub-menu it holds is open. `horizontal`: the items of a
    // bar or strip (each a menu of its own), else of a pop-up.
    bool DrawItems(const std::vector<window::MenuBarItem>& items, bool horizontal);

    SDL_Window* m_window = nullptr;
    SDL_GLContext m_gl = nullptr;
    ImGuiContext* m_imgui = nullptr;
    bool m_imguiReady = false;
    // The bar's font holds only the glyphs its texts use, so that the first
    // frame does not rasterise thousands of kanji; a text with a new glyph
    // rebuilds it. The font file is mapped, not read, for the same reason.
    std::vector<bool> m_glyphs;
    std::vector<unsigned short> m_glyphRanges;
    bool m_fontStale = true;
    bool m_fontTexture = false;  // the OpenGL side has made its font texture
    void* m_fontFile = nullptr;
    std::size_t m_fontFileSize = 0;
    std::vector<window::MenuBarItem> m_bar;
    std::vector<window::MenuBarItem> m_popup;
    std::vector<window::MenuBarItem> m_strip;
    int m_stripY = 0;
    bool m_popupRequested = false;
    int m_popupX = 0;
    int m_popupY = 0;
    Uint32 m_barButtons = 0;       // buttons pressed over the bar and not yet released
    bool m_menuOpen = false;       // a menu of the bar, the strip or a pop-up is open
    int m_openRequest = -1;        // OpenMenu: the bar's item to open at the next frame
    char m_keyChoice = 0;          // an access key pressed while a menu is open, for the next frame
    bool m_closeRequest = false;   // Escape pressed while a menu is open
    CCanvasPresenter m_presenter;  // the client canvas of a tool window
    int m_swappedWidth = 0;        // the drawable's size at the canvas's last swap
    int m_swappedHeight = 0;
};

}  // namespace platform::desktop
