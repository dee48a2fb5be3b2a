#include "platform/desktop/sdl_host_window.h"

#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>
#include <imgui_internal.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/desktop/frame_script.h"
#include "platform/desktop/sdl_display_modes.h"

namespace platform::desktop {
namespace {

// The menus' text: as high as the tool windows' (window::kMenuFontPixels).
constexpr float kFontPixels = static_cast<float>(window::kMenuFontPixels);
// The least width and height of a headless window's GL surface.
constexpr int kHeadlessSurface = 2048;
constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";

std::map<Uint32, CSdlHostWindow*>& Live() {
    static std::map<Uint32, CSdlHostWindow*> live;
    return live;
}

class CContextScope {
public:
    explicit CContextScope(ImGuiContext* context) : m_previous(ImGui::GetCurrentContext()) {
        ImGui::SetCurrentContext(context);
    }
    ~CContextScope() { ImGui::SetCurrentContext(m_previous); }

private:
    ImGuiContext* m_previous;
};

// The access key's mark under its character: the label was drawn from
// `textPos` (its top-left) in the current font.
void UnderlineMark(ImDrawList* list, const window::MenuText& text, ImVec2 textPos, bool enabled) {
    if (text.mark == std::string::npos || text.markLength == 0)
        return;
    const char* label = text.label.c_str();
    const float left = textPos.x + ImGui::CalcTextSize(label, label + text.mark).x;
    const float right = textPos.x + ImGui::CalcTextSize(label, label + text.mark + text.markLength).x;
    const float y = IM_FLOOR(textPos.y + ImGui::GetFont()->Ascent) + 1.5f;
    list->AddLine(ImVec2(left, y), ImVec2(right, y), ImGui::GetColorU32(enabled ? ImGuiCol_Text : ImGuiCol_TextDisabled),
                  1.0f);
}

// The accelerators of a pop-up's items, each padded on the left to the
// longest: the font's Latin characters are all one width (IPAGothic, or
// ImGui's own font), so the column stands right-aligned.
std::vector<std::string> AlignedShortcuts(const std::vector<window::MenuText>& texts) {
    std::size_t longest = 0;
    for (const window::MenuText& text : texts)
        longest = std::max(longest, text.shortcut.size());
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const window::MenuText& text : texts)
        out.push_back(text.shortcut.empty() ? std::string()
                                            : std::string(longest - text.shortcut.size(), ' ') + text.shortcut);
    return out;
}

void PushCommand(Uint32 windowId, int command) {
    SDL_Event e = {};
    e.type = CSdlHostWindow::CommandEventType();
    e.user.windowID = windowId;
    e.user.code = command;
    SDL_PushEvent(&e);
}

}  // namespace

Uint32 CSdlHostWindow::CommandEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

Uint32 CSdlHostWindow::MenuStateEventType() {
    static const Uint32 type = SDL_RegisterEvents(1);
    return type;
}

std::unique_ptr<CSdlHostWindow> CSdlHostWindow::Open(const window::HostWindowParams& params) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (params.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    std::unique_ptr<CSdlHostWindow> window(new CSdlHostWindow());
    // The offscreen driver gives a window a GL surface of the size it is
    // created at and never resizes it, while the drawable size follows the
    // window: rows of a window made taller later (a tool fitting its client
    // area, a menu bar added) would fall outside the surface and read back
    // as nothing. Headless windows are therefore created with room to grow
    // and then sized as asked; OpenGL counts rows from the surface's bottom,
    // so the unused rows above the drawable never show.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool fixedSurface = driver && std::strcmp(driver, "offscreen") == 0;
    const int width = std::max(1, params.width);
    const int height = std::max(1, params.height);
    window->m_window =
        SDL_CreateWindow(params.title.c_str(), params.x, params.y,
                         fixedSurface ? std::max(width, kHeadlessSurface) : width,
                         fixedSurface ? std::max(height, kHeadlessSurface) : height, flags);
    if (!window->m_window)
        return nullptr;
    if (fixedSurface)
        SDL_SetWindowSize(window->m_window, width, height);
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    window->m_gl = SDL_GL_CreateContext(window->m_window);
    if (!window->m_gl)
        return nullptr;
    // A context starts with the viewport of the surface it is first made
    // current with: the window's own size, as on any other driver.
    if (fixedSurface) {
        if (auto viewport = reinterpret_cast<void (*)(int, int, int, int)>(SDL_GL_GetProcAddress("glViewport")))
            viewport(0, 0, width, height);
    }
    // Creating makes the new context current; the caller's stays current.
    if (previous)
        SDL_GL_MakeCurrent(previousWindow, previous);
    Live()[SDL_GetWindowID(window->m_window)] = window.get();
    CFrameScript::Get().NoteWindowOpened(window->m_window);
    return window;
}

CSdlHostWindow::~CSdlHostWindow() {
    if (m_window)
        Live().erase(SDL_GetWindowID(m_window));
    if (m_imgui) {
        CContextScope scope(m_imgui);
        if (m_imguiReady) {
            MakeCurrent();
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplSDL2_Shutdown();
        }
        ImGui::DestroyContext(m_imgui);
    }
    if (m_fontFile != nullptr)
        munmap(m_fontFile, m_fontFileSize);
    if (m_gl) {
        if (SDL_GL_GetCurrentContext() == m_gl)
            SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_gl);
    }
    if (m_window)
        SDL_DestroyWindow(m_window);
}

CSdlHostWindow* CSdlHostWindow::FromId(Uint32 id) {
    const auto it = Live().find(id);
    return it == Live().end() ? nullptr : it->second;
}

std::uint32_t CSdlHostWindow::Id() {
    return SDL_GetWindowID(m_window);
}

void CSdlHostWindow::SetTitle(const std::string& utf8) {
    SDL_SetWindowTitle(m_window, utf8.c_str());
}

void CSdlHostWindow::Show(bool shown) {
    if (shown) {
        SDL_ShowWindow(m_window);
    } else {
        SDL_HideWindow(m_window);
    }
}

void CSdlHostWindow::Minimise() {
    SDL_MinimizeWindow(m_window);
}

void CSdlHostWindow::Maximise() {
    SDL_MaximizeWindow(m_window);
}

void CSdlHostWindow::Restore() {
    SDL_RestoreWindow(m_window);
}

void CSdlHostWindow::Raise() {
    SDL_RaiseWindow(m_window);
}

void CSdlHostWindow::SetClientRect(int x, int y, int width, int height) {
    const int bar = MenuBarHeight();
    SDL_SetWindowPosition(m_window, x, y - bar);
    SDL_SetWindowSize(m_window, std::max(1, width), std::max(1, height + bar));
}

void CSdlHostWindow::GetClientRect(int& x, int& y, int& width, int& height) {
    const int bar = MenuBarHeight();
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    y += bar;
    height = std::max(0, height - bar);
}

bool CSdlHostWindow::SetFullScreen(int kind) {
    Uint32 flags = 0;
    if (kind == 1) {
        const window::DisplayMode mode = CSdlDisplayModes::Chosen();
        SDL_DisplayMode wanted = {0, mode.width, mode.height, 0, nullptr};
        SDL_DisplayMode closest = {};
        if (mode.width > 0 && SDL_GetClosestDisplayMode(0, &wanted, &closest))
            SDL_SetWindowDisplayMode(m_window, &closest);
        flags = SDL_WINDOW_FULLSCREEN;
    } else if (kind == 2) {
        flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    return SDL_SetWindowFullscreen(m_window, flags) == 0;
}

void CSdlHostWindow::SetTextInputRect(int x, int y, int width, int height) {
    SDL_Rect rect = {x, y, std::max(1, width), std::max(1, height)};
    SDL_SetTextInputRect(&rect);
}

void CSdlHostWindow::AllowScreenSaver(bool allowed) {
    if (allowed)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

void CSdlHostWindow::CaptureMouse(bool captured) {
    SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

void CSdlHostWindow::SetMenuBar(const std::vector<window::MenuBarItem>& items) {
    m_bar = items;
}

int CSdlHostWindow::MenuBarHeight() {
    return m_bar.empty() ? 0 : window::kMenuBarHeight;
}

void CSdlHostWindow::SetMenuStrip(const std::vector<window::MenuBarItem>& items, int y) {
    m_strip = items;
    m_stripY = y;
}

void CSdlHostWindow::TrackPopup(const std::vector<window::MenuBarItem>& items, int x, int y) {
    m_popup = items;
    m_popupRequested = true;
    m_popupX = x;
    m_popupY = y + MenuBarHeight();
}

bool CSdlHostWindow::MakeCurrent() {
    return m_gl && SDL_GL_MakeCurrent(m_window, m_gl) == 0;
}

bool CSdlHostWindow::EnsureImGui() {
    if (m_imgui)
        return m_imguiReady;
    CContextScope scope(nullptr);
    m_imgui = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_imgui);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsLight();
    const int fd = open(kJapaneseFont, O_RDONLY | O_CLOEXEC);
    struct stat status = {};
    if (fd >= 0 && fstat(fd, &status) == 0 && status.st_size > 0) {
        void* file = mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (file != MAP_FAILED) {
            m_fontFile = file;
            m_fontFileSize = static_cast<std::size_t>(status.st_size);
        }
    }
    if (fd >= 0)
        close(fd);
    m_imguiReady = ImGui_ImplSDL2_InitForOpenGL(m_window, m_gl);
    if (m_imguiReady && !ImGui_ImplOpenGL3_Init("#version 330 core")) {
        ImGui_ImplSDL2_Shutdown();
        m_imguiReady = false;
    }
    return m_imguiReady;
}

void CSdlHostWindow::NeedGlyphs(const std::vector<window::MenuBarItem>& items) {
    if (m_glyphs.empty()) {
        // What the bar always draws: the Latin range and the fallback glyph.
        m_glyphs.assign(0x10000, false);
        for (unsigned c = 0x20; c <= 0xFF; ++c)
            m_glyphs[c] = true;
        m_glyphs[0xFFFD] = true;
    }
    // The font offers the Japanese set only; a code point outside it stays
    // out, and draws as the fallback glyph as it always has.
    static const std::vector<bool> offered = [] {
        std::vector<bool> set(0x10000, false);
        for (const ImWchar* range = ImGui::GetIO().Fonts->GetGlyphRangesJapanese(); range[0] != 0; range += 2)
            for (unsigned c = range[0]; c <= range[1]; ++c)
                set[c] = true;
        return set;
    }();
    for (const window::MenuBarItem& item : items) {
        const char* text = item.text.c_str();
        const char* end = text + item.text.size();
        while (text < end) {
            unsigned int c = 0;
            const int length = ImTextCharFromUtf8(&c, text, end);
            if (length <= 0)
                break;
            text += length;
            if (c < 0x10000 && offered[c] && !m_glyphs[c]) {
                m_glyphs[c] = true;
                m_fontStale = true;
            }
        }
        NeedGlyphs(item.children);
    }
}

void CSdlHostWindow::BuildFont() {
    m_fontStale = false;
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    if (m_fontFile == nullptr) {
        ImFontConfig config;
        config.SizePixels = kFontPixels;
        io.Fonts->AddFontDefault(&config);
    } else {
        m_glyphRanges.clear();
        for (unsigned c = 0; c < m_glyphs.size(); ++c) {
            if (!m_glyphs[c])
                continue;
            if (!m_glyphRanges.empty() && m_glyphRanges.back() + 1u == c) {
                m_glyphRanges.back() = static_cast<ImWchar>(c);
            } else {
                m_glyphRanges.push_back(static_cast<ImWchar>(c));
                m_glyphRanges.push_back(static_cast<ImWchar>(c));
            }
        }
        m_glyphRanges.push_back(0);
        ImFontConfig config;
        config.FontData = m_fontFile;
        config.FontDataSize = static_cast<int>(m_fontFileSize);
        config.SizePixels = kFontPixels;
        config.GlyphRanges = m_glyphRanges.data();
        // Handed over as the atlas's own, or it would copy the whole file;
        // then marked ours again, since the mapping is not its to free.
        config.FontDataOwnedByAtlas = true;
        io.Fonts->AddFont(&config);
        io.Fonts->ConfigData.back().FontDataOwnedByAtlas = false;
    }
    // The OpenGL side builds its texture on its first frame; later rebuilds replace it.
    if (m_fontTexture) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
}

bool CSdlHostWindow::DrawItems(const std::vector<window::MenuBarItem>& items, bool horizontal) {
    bool open = false;
    std::vector<window::MenuText> texts;
    texts.reserve(items.size());
    for (const window::MenuBarItem& item : items)
        texts.push_back(window::SplitMenuText(item.text));
    const std::vector<std::string> shortcuts = AlignedShortcuts(texts);
    const ImGuiStyle& style = ImGui::GetStyle();
    // An access key pressed while this pop-up is open chooses its item.
    int keyChosen = -1;
    if (!horizontal && m_keyChoice != 0 && ImGui::IsWindowFocused()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (!items[i].separator && !items[i].grayed && texts[i].key == m_keyChoice) {
                keyChosen = static_cast<int>(i);
                m_keyChoice = 0;
                break;
            }
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        const window::MenuBarItem& item = items[i];
        const window::MenuText& text = texts[i];
        ImGui::PushID(static_cast<int>(i));
        // Where ImGui puts the label: at the cursor in a pop-up, half an
        // item spacing further in a bar; one line's text offset down.
        ImGuiWindow* window = ImGui::GetCurrentWindow();
        ImVec2 textPos = ImGui::GetCursorScreenPos();
        textPos.y += window->DC.CurrLineTextBaseOffset;
        if (horizontal)
            textPos.x += IM_FLOOR(style.ItemSpacing.x * 0.5f);
        // The item's own window: an open menu's pop-up becomes the current
        // window inside BeginMenu.
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (item.separator) {
            ImGui::Separator();
        } else if (!item.children.empty()) {
            if (horizontal && m_openRequest == static_cast<int>(i)) {
                ImGui::OpenPopup(text.label.c_str());
                m_openRequest = -1;
            }
            if (!horizontal && keyChosen == static_cast<int>(i))
                ImGui::OpenPopup(text.label.c_str());
            const bool menuOpen = ImGui::BeginMenu(text.label.c_str(), !item.grayed);
            UnderlineMark(list, text, textPos, !item.grayed);
            if (menuOpen) {
                open = true;
                DrawItems(item.children, false);
                ImGui::EndMenu();
            }
        } else {
            const char* shortcut = shortcuts[i].empty() ? nullptr : shortcuts[i].c_str();
            // The accelerator in the text's own colour, as the desktop's
            // menus write it (ImGui greys it).
            ImGui::PushStyleColor(ImGuiCol_TextDisabled, style.Colors[ImGuiCol_Text]);
            const bool chosen = ImGui::MenuItem(text.label.c_str(), shortcut, item.checked, !item.grayed);
            ImGui::PopStyleColor();
            UnderlineMark(list, text, textPos, !item.grayed);
            if (chosen) {
                PushCommand(Id(), item.command);
            } else if (keyChosen == static_cast<int>(i)) {
                // As a click on it: the command, and the menus close.
                PushCommand(Id(), item.command);
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::PopID();
    }
    return open;
}

void CSdlHostWindow::OpenMenu(int index) {
    m_openRequest = index;
}

void CSdlHostWindow::SwapBuffers() {
    if ((!m_bar.empty() || !m_strip.empty() || m_popupRequested || !m_popup.empty()) && EnsureImGui()) {
        CContextScope scope(m_imgui);
        NeedGlyphs(m_bar);
        NeedGlyphs(m_strip);
        NeedGlyphs(m_popup);
        if (m_fontStale)
            BuildFont();
        ImGui_ImplOpenGL3_NewFrame();
        m_fontTexture = true;
        ImGui_ImplSDL2_NewFrame();
        {
            // The pointer where SDL last saw it over this window, nowhere
            // when it is off the window: the backend can keep an old place,
            // and the item under it would stay lit (and open at the next
            // menu opened).
            int x = 0;
            int y = 0;
            SDL_GetMouseState(&x, &y);
            ImGui::GetIO().MousePos = SDL_GetMouseFocus() == m_window
                                          ? ImVec2(static_cast<float>(x), static_cast<float>(y))
                                          : ImVec2(-FLT_MAX, -FLT_MAX);
        }
        ImGui::NewFrame();
        bool open = false;
        // Escape, or Alt with an access key, closes what is open; the bar
        // keeps no keyboard focus after it, so no item of it stays lit.
        if (m_closeRequest || m_openRequest >= 0) {
            if (ImGui::GetCurrentContext()->OpenPopupStack.Size > 0)
                ImGui::ClosePopupToLevel(0, false);
            ImGui::FocusWindow(nullptr);
            m_closeRequest = false;
        }
        if (!m_bar.empty() && ImGui::BeginMainMenuBar()) {
            open = DrawItems(m_bar, true);
            ImGui::EndMainMenuBar();
        }
        m_openRequest = -1;
        if (!m_strip.empty()) {
            // The full-screen menu: a bar of its own over the picture's top rows.
            int width = 0;
            int height = 0;
            SDL_GetWindowSize(m_window, &width, &height);
            ImGui::SetNextWindowPos(ImVec2(0.0f, static_cast<float>(m_stripY)));
            ImGui::SetNextWindowSize(
                ImVec2(static_cast<float>(width), static_cast<float>(window::kMenuBarHeight)));
            const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                           ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar;
            if (ImGui::Begin("##strip", nullptr, flags) && ImGui::BeginMenuBar()) {
                open = DrawItems(m_strip, true) || open;
                ImGui::EndMenuBar();
            }
            ImGui::End();
        }
        if (m_popupRequested) {
            ImGui::SetNextWindowPos(ImVec2(static_cast<float>(m_popupX), static_cast<float>(m_popupY)));
            ImGui::OpenPopup("##popup");
            m_popupRequested = false;
        }
        if (ImGui::BeginPopup("##popup")) {
            open = true;
            DrawItems(m_popup, false);
            ImGui::EndPopup();
        } else {
            m_popup.clear();
        }
        // A key no open menu had goes.
        m_keyChoice = 0;
        if (open != m_menuOpen) {
            m_menuOpen = open;
            SDL_Event e = {};
            e.type = MenuStateEventType();
            e.user.windowID = Id();
            e.user.code = open ? 1 : 0;
            SDL_PushEvent(&e);
        }
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    }
    CFrameScript& script = CFrameScript::Get();
    if (script.Active())
        script.BeforeSwap(m_window, MenuBarHeight());
    SDL_GL_SwapWindow(m_window);
    if (script.Active())
        script.AfterSwap(m_window, MenuBarHeight());
}

void CSdlHostWindow::GetDrawableSize(int& width, int& height) {
    SDL_GL_GetDrawableSize(m_window, &width, &height);
}

bool CSdlHostWindow::SetSwapInterval(int interval) {
    return SDL_GL_SetSwapInterval(interval) == 0;
}

bool CSdlHostWindow::IsMinimised() {
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

bool CSdlHostWindow::TakeForBar(const SDL_Event& e) {
    // The keys of the menus are ours (access keys, Escape): ImGui sees only
    // the mouse, so that its own keyboard navigation (Alt lighting the bar)
    // never fights them.
    const bool keyboard = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP || e.type == SDL_TEXTINPUT ||
                          e.type == SDL_TEXTEDITING;
    if (m_imgui && !keyboard) {
        CContextScope scope(m_imgui);
        ImGui_ImplSDL2_ProcessEvent(&e);
    }
    const int bar = MenuBarHeight();
    const auto overStrip = [this](int y) {
        return !m_strip.empty() && y >= m_stripY && y < m_stripY + window::kMenuBarHeight;
    };
    switch (e.type) {
        case SDL_KEYDOWN:
            // An open menu takes the key presses (the releases still reach
            // the window, so that no key stays down for it).
            // Alt and keys with Alt held go on: Alt with another menu's
            // access key opens that one.
            if (!m_menuOpen || (e.key.keysym.mod & KMOD_ALT) || e.key.keysym.sym == SDLK_LALT ||
                e.key.keysym.sym == SDLK_RALT)
                return false;
            if (e.key.keysym.sym == SDLK_ESCAPE) {
                m_closeRequest = true;
            } else if (e.key.keysym.sym >= 0 && e.key.keysym.sym < 0x80) {
                m_keyChoice = window::MenuKeyOf(static_cast<char>(e.key.keysym.sym));
            }
            return true;
        case SDL_TEXTINPUT:
            return m_menuOpen;
        case SDL_MOUSEMOTION:
            return e.motion.y < bar || overStrip(e.motion.y) || m_barButtons != 0 || !m_popup.empty();
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.y < bar || overStrip(e.button.y) || !m_popup.empty()) {
                m_barButtons |= SDL_BUTTON(e.button.button);
                return true;
            }
            return false;
        case SDL_MOUSEBUTTONUP:
            if (m_barButtons & SDL_BUTTON(e.button.button)) {
                m_barButtons &= ~SDL_BUTTON(e.button.button);
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool CSdlHostWindow::PresentPicture(const std::uint32_t* pixels, int width, int height,
                                    std::uint32_t* readBack) {
    SDL_GLContext previous = SDL_GL_GetCurrentContext();
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    if (!MakeCurrent())
        return false;
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    // A window sized after its context was made (a menu bar added, a tool
    // fitting its client area) or since its last picture: the driver may go
    // on drawing into a back buffer of the former size until the next swap
    // tells it the window's own, and the picture would land shifted by the
    // difference, over a black band, until drawn again. One swap of what the
    // back buffer holds first (the frame script does not count it).
    if (drawableWidth != m_swappedWidth || drawableHeight != m_swappedHeight) {
        SDL_GL_SwapWindow(m_window);
        m_swappedWidth = drawableWidth;
        m_swappedHeight = drawableHeight;
    }
    const bool drawn = m_presenter.Draw(drawableHeight, MenuBarHeight(), pixels, width, height, readBack);
    if (drawn)
        SwapBuffers();
    // The game's device keeps drawing into its own context after this.
    if (previous && previous != m_gl)
        SDL_GL_MakeCurrent(previousWindow, previous);
    return drawn;
}

void CSdlHostWindow::SetIcon(const std::uint32_t* pixels, int width, int height) {
    // B, G, R, A bytes in memory: SDL's ARGB8888 on a little-endian host.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(pixels), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace platform::desktop
