#include "platform/desktop/sdl_desktop.h"

#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/desktop/dialog_view.h"
#include "platform/desktop/end_watch.h"
#include "platform/desktop/frame_script.h"
#include "platform/desktop/colour_dialog_view.h"
#include "platform/desktop/folder_dialog_view.h"
#include "platform/desktop/key_codes.h"
#include "platform/desktop/message_box_view.h"
#include "platform/desktop/save_dialog_view.h"
#include "platform/desktop/sdl_host_window.h"
#include "platform/window/window.h"
#include "platform/dialog/message_box.h"

namespace platform {
namespace {

// The status of a process whose display went away.
constexpr int kDisplayLostStatus = 3;

// Xlib calls this when the connection to the X server breaks, from inside
// whatever X call found it; returning would make Xlib call exit(), whose
// teardown then runs over half-done X and heap state and can abort. Saves are
// written whole and renamed into place, so nothing half-written remains:
// leave at once.
int OnDisplayLost(void* /*display*/) {
    static const char kLine[] = "[debug] the connection to the display was lost; the game ends\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(kDisplayLostStatus);
}

// Xlib is SDL's, loaded by it: its handler is set through the loaded library,
// so that a module on another driver links no X library.
void CatchDisplayLoss() {
    void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (xlib == nullptr)
        return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(::dlsym(xlib, "XSetIOErrorHandler")))
        set(OnDisplayLost);
    ::dlclose(xlib);
}

}  // namespace

// A box's view of the program's other windows: their events are converted
// into the pending list, which the program's pass reads through PollEvent.
class CSdlDesktop::CModalOthers final : public desktop::IModalOthers {
public:
    CModalOthers(CSdlDesktop& desktop, Uint32 owner) : m_desktop(desktop), m_owner(owner) {
        m_desktop.m_heldOwners.push_back(owner);
    }
    ~CModalOthers() { m_desktop.m_heldOwners.pop_back(); }
    CModalOthers(const CModalOthers&) = delete;
    CModalOthers& operator=(const CModalOthers&) = delete;

    bool HandOver(const SDL_Event& e) override {
        if (e.type == SDL_QUIT)
            return false;
        const Uint32 id = desktop::EventWindowId(e);
        if (!desktop::CSdlHostWindow::FromId(id))
            return false;
        // Every open box holds its owner, the ones around this box too.
        const auto& held = m_desktop.m_heldOwners;
        if (std::find(held.begin(), held.end(), id) != held.end())
            return false;
        window::HostEvent converted;
        if (m_desktop.Convert(e, converted))
            m_desktop.m_pending.push_back(std::move(converted));
        return true;
    }

    int Serve() override { return m_desktop.m_modalPass ? m_desktop.m_modalPass->Run(m_owner) : -1; }

private:
    CSdlDesktop& m_desktop;
    Uint32 m_owner;
};

bool CSdlDesktop::OpenDisplay() {
    std::call_once(m_openOnce, [this] {
        // SDL_QUIT then means only that the program was asked to end (SIGINT,
        // SIGTERM); closing a window already says so for itself.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            // Every box and dialog is then printed and takes its default
            // answer: say once why none is shown.
            std::fprintf(stderr, "[debug] no display for boxes and dialogs (%s)\n", SDL_GetError());
            return;
        }
        m_videoOpen = true;
#if defined(VELTORUN_KEEP_MODULES_LOADED)
        // SDL unloads the GL driver with the last GL window, and the driver's
        // libraries with it. This reference is never given back, so that the
        // driver stays loaded until the process ends and what it keeps can be
        // told apart by name at the leak check. (Fails harmlessly where the
        // video driver has no GL.)
        SDL_GL_LoadLibrary(nullptr);
#endif
        const char* driver = SDL_GetCurrentVideoDriver();
        m_visible = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
        if (driver && std::strcmp(driver, "x11") == 0)
            CatchDisplayLoss();
    });
    return m_visible;
}

bool CSdlDesktop::ShowMessageBox(std::uint32_t owner, const std::string& caption, const std::string& text,
                                 int buttons, int& answer) {
    std::string why;
    // A box asked for while the program ends (after a signal) would close at
    // once: it is printed and answered as where no box can be shown.
    if (desktop::EndRequested()) {
        why = "the program is ending";
    } else {
        CModalOthers others(*this, owner);
        if (dialog::RunMessageBox(owner, caption, text, buttons, answer, why,
                                  m_modalPass ? &others : nullptr))
            return true;
    }
    // The caller then prints the box and takes its default answer; say why a
    // person at this desktop saw no box.
    std::fprintf(stderr, "[debug] the message box could not be shown (%s)\n", why.c_str());
    return false;
}

std::unique_ptr<dialog::IDialogView> CSdlDesktop::OpenDialog(dialog::IRunningDialog& dialog) {
    auto view = std::make_unique<dialog::CDialogView>(dialog);
    if (!view->Open()) {
        // The caller then prints the dialog and takes its default answer, as
        // for the message box: say why a person at this desktop saw none.
        std::fprintf(stderr, "[debug] the dialog could not be shown (%s)\n", SDL_GetError());
        return nullptr;
    }
    return view;
}

bool CSdlDesktop::SetClipboardText(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

bool CSdlDesktop::GetClipboardText(std::string& text) {
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = utf8;
    SDL_free(utf8);
    return true;
}

bool CSdlDesktop::OpenVideo(bool headless) {
    // Headless windows exist too, hidden on the driver that needs no screen.
    if (headless && !std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    OpenDisplay();
    return m_videoOpen;
}

std::unique_ptr<window::IHostWindow> CSdlDesktop::CreateHostWindow(const window::HostWindowParams& params) {
    if (!m_videoOpen)
        return nullptr;
    return desktop::CSdlHostWindow::Open(params);
}

bool CSdlDesktop::PollEvent(window::HostEvent& event) {
    // While a box is open it reads the host's queue itself and hands over
    // what belongs to the program's other windows.
    if (!m_heldOwners.empty() && m_pending.empty())
        return false;
    while (m_pending.empty()) {
        SDL_Event e;
        if (!SDL_PollEvent(&e)) {
            // The pass is over: the scripted player may count it as a frame
            // and queue what is due, fetched by the next pass.
            desktop::CFrameScript::Get().AfterEventPass();
            return false;
        }
        window::HostEvent converted;
        if (Convert(e, converted))
            m_pending.push_back(std::move(converted));
    }
    event = std::move(m_pending.front());
    m_pending.pop_front();
    return true;
}

bool CSdlDesktop::Convert(const SDL_Event& e, window::HostEvent& out) {
    using window::HostEventKind;
    if (e.type == desktop::CSdlHostWindow::CommandEventType()) {
        out.kind = HostEventKind::kCommand;
        out.hostWindow = e.user.windowID;
        out.command = e.user.code;
        return true;
    }
    if (e.type == desktop::CSdlHostWindow::MenuStateEventType()) {
        out.kind = e.user.code ? HostEventKind::kMenuOpened : HostEventKind::kMenuClosed;
        out.hostWindow = e.user.windowID;
        return true;
    }
    if (e.type == SDL_QUIT) {
        out.kind = HostEventKind::kQuit;
        return true;
    }
    const Uint32 id = desktop::EventWindowId(e);
    desktop::CSdlHostWindow* host = desktop::CSdlHostWindow::FromId(id);
    if (!host)
        return false;
    out.hostWindow = id;
    if (host->TakeForBar(e))
        return false;
    const int bar = host->MenuBarHeight();
    switch (e.type) {
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.kind = HostEventKind::kClose;
                    return true;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    out.kind = HostEventKind::kResized;
                    out.width = e.window.data1;
                    out.height = std::max(0, e.window.data2 - bar);
                    return true;
                case SDL_WINDOWEVENT_MOVED:
                    out.kind = HostEventKind::kMoved;
                    out.x = e.window.data1;
                    out.y = e.window.data2 + bar;
                    return true;
                case SDL_WINDOWEVENT_MINIMIZED:
                    out.kind = HostEventKind::kMinimised;
                    return true;
                case SDL_WINDOWEVENT_MAXIMIZED:
                    out.kind = HostEventKind::kMaximised;
                    return true;
                case SDL_WINDOWEVENT_RESTORED:
                    out.kind = HostEventKind::kRestored;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.kind = HostEventKind::kFocusGained;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.kind = HostEventKind::kFocusLost;
                    return true;
                case SDL_WINDOWEVENT_EXPOSED:
                    out.kind = HostEventKind::kExposed;
                    return true;
                case SDL_WINDOWEVENT_LEAVE:
                    out.kind = HostEventKind::kMouseLeft;
                    return true;
                default:
                    return false;
            }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.kind = e.type == SDL_KEYDOWN ? HostEventKind::kKeyDown : HostEventKind::kKeyUp;
            out.key = desktop::VirtualKeyOf(e.key.keysym.sym);
            out.repeat = e.key.repeat != 0;
            return out.key != 0;
        case SDL_TEXTEDITING:
            // SDL tells only the composition's text: its first text starts
            // the composition, an empty one ends it.
            if (e.edit.text[0] != '\0' && !host->m_composing) {
                host->m_composing = true;
                out.kind = HostEventKind::kEditStart;
                return true;
            }
            if (e.edit.text[0] == '\0' && host->m_composing) {
                host->m_composing = false;
                out.kind = HostEventKind::kEditEnd;
                return true;
            }
            return false;
        case SDL_TEXTINPUT:
            if (host->m_composing) {
                host->m_composing = false;
                window::HostEvent end;
                end.kind = HostEventKind::kEditEnd;
                end.hostWindow = id;
                m_pending.push_back(end);
            }
            out.kind = HostEventKind::kText;
            out.text = e.text.text;
            return true;
        case SDL_MOUSEMOTION:
            out.kind = HostEventKind::kMouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y - bar;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? HostEventKind::kButtonDown : HostEventKind::kButtonUp;
            out.x = e.button.x;
            out.y = e.button.y - bar;
            out.clicks = std::max<int>(1, e.button.clicks);
            switch (e.button.button) {
                case SDL_BUTTON_LEFT:
                    out.button = 0;
                    return true;
                case SDL_BUTTON_RIGHT:
                    out.button = 1;
                    return true;
                case SDL_BUTTON_MIDDLE:
                    out.button = 2;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEWHEEL:
            out.kind = HostEventKind::kWheel;
            out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            return out.wheel != 0;
        default:
            return false;
    }
}

bool CSdlDesktop::PushEvent(const window::HostEvent& event) {
    using window::HostEventKind;
    desktop::CSdlHostWindow* host = desktop::CSdlHostWindow::FromId(event.hostWindow);
    const int bar = host ? host->MenuBarHeight() : 0;
    SDL_Event e = {};
    const auto windowEvent = [&](Uint8 kind, int data1 = 0, int data2 = 0) {
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = event.hostWindow;
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
    };
    switch (event.kind) {
        case HostEventKind::kNone:
            return false;
        case HostEventKind::kClose:
            windowEvent(SDL_WINDOWEVENT_CLOSE);
            break;
        case HostEventKind::kResized:
            windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, event.width, event.height + bar);
            break;
        case HostEventKind::kMoved:
            windowEvent(SDL_WINDOWEVENT_MOVED, event.x, event.y - bar);
            break;
        case HostEventKind::kMinimised:
            windowEvent(SDL_WINDOWEVENT_MINIMIZED);
            break;
        case HostEventKind::kMaximised:
            windowEvent(SDL_WINDOWEVENT_MAXIMIZED);
            break;
        case HostEventKind::kRestored:
            windowEvent(SDL_WINDOWEVENT_RESTORED);
            break;
        case HostEventKind::kFocusGained:
            windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
            break;
        case HostEventKind::kFocusLost:
            windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
            break;
        case HostEventKind::kExposed:
            windowEvent(SDL_WINDOWEVENT_EXPOSED);
            break;
        case HostEventKind::kMouseLeft:
            windowEvent(SDL_WINDOWEVENT_LEAVE);
            break;
        case HostEventKind::kKeyDown:
        case HostEventKind::kKeyUp: {
            e.type = event.kind == HostEventKind::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = event.hostWindow;
            e.key.state = event.kind == HostEventKind::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
            e.key.repeat = event.repeat ? 1 : 0;
            e.key.keysym.sym = desktop::SdlKeyOf(event.key);
            e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
            if (e.key.keysym.sym == SDLK_UNKNOWN)
                return false;
            break;
        }
        case HostEventKind::kText: {
            // SDL carries at most 31 bytes an event: whole characters only.
            std::size_t start = 0;
            while (start < event.text.size()) {
                std::size_t end = std::min(event.text.size(), start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
                while (end > start && end < event.text.size() &&
                       (static_cast<unsigned char>(event.text[end]) & 0xC0) == 0x80)
                    --end;
                SDL_Event text = {};
                text.type = SDL_TEXTINPUT;
                text.text.windowID = event.hostWindow;
                std::memcpy(text.text.text, event.text.data() + start, end - start);
                if (SDL_PushEvent(&text) < 0)
                    return false;
                start = end;
            }
            return true;
        }
        case HostEventKind::kEditStart:
        case HostEventKind::kEditEnd:
            e.type = SDL_TEXTEDITING;
            e.edit.windowID = event.hostWindow;
            if (event.kind == HostEventKind::kEditStart)
                std::memcpy(e.edit.text, "\xE3\x81\x82", 4);  // a first kana being composed
            break;
        case HostEventKind::kMouseMove:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = event.hostWindow;
            e.motion.x = event.x;
            e.motion.y = event.y + bar;
            break;
        case HostEventKind::kButtonDown:
        case HostEventKind::kButtonUp: {
            static constexpr Uint8 kButtons[3] = {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE};
            if (event.button < 0 || event.button > 2)
                return false;
            e.type = event.kind == HostEventKind::kButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = event.hostWindow;
            e.button.button = kButtons[event.button];
            e.button.state = event.kind == HostEventKind::kButtonDown ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = static_cast<Uint8>(std::clamp(event.clicks, 1, 255));
            e.button.x = event.x;
            e.button.y = event.y + bar;
            break;
        }
        case HostEventKind::kWheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = event.hostWindow;
            e.wheel.y = event.wheel;
            e.wheel.preciseY = static_cast<float>(event.wheel);
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        case HostEventKind::kCommand:
            e.type = desktop::CSdlHostWindow::CommandEventType();
            e.user.windowID = event.hostWindow;
            e.user.code = event.command;
            break;
        case HostEventKind::kQuit:
            e.type = SDL_QUIT;
            break;
        case HostEventKind::kMenuOpened:
        case HostEventKind::kMenuClosed:
            e.type = desktop::CSdlHostWindow::MenuStateEventType();
            e.user.windowID = event.hostWindow;
            e.user.code = event.kind == HostEventKind::kMenuOpened ? 1 : 0;
            break;
    }
    return SDL_PushEvent(&e) >= 0;
}

bool CSdlDesktop::ShowSaveDialog(dialog::SaveDialogRequest& request, dialog::ISaveDialogHooks& hooks,
                                 bool& chosen) {
    return dialog::RunSaveDialog(request, hooks, chosen);
}

window::IDisplayModeSource* CSdlDesktop::DisplayModes() {
    return m_videoOpen ? &m_modes : nullptr;
}

void CSdlDesktop::ShowCursor(bool shown) {
    // The cursor belongs to the video subsystem; without it there is none to show.
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void CSdlDesktop::SetCursorShape(int id) {
    if (!SDL_WasInit(SDL_INIT_VIDEO))
        return;
    SDL_Cursor** slot = &m_arrow;
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (id) {
        case window::cursor::kSizeWE:
            slot = &m_sizeWE;
            shape = SDL_SYSTEM_CURSOR_SIZEWE;
            break;
        case window::cursor::kSizeNS:
            slot = &m_sizeNS;
            shape = SDL_SYSTEM_CURSOR_SIZENS;
            break;
        case window::cursor::kSizeNWSE:
            slot = &m_sizeNWSE;
            shape = SDL_SYSTEM_CURSOR_SIZENWSE;
            break;
        default:
            break;
    }
    SDL_Cursor*& cursor = *slot;
    if (!cursor)
        cursor = SDL_CreateSystemCursor(shape);
    if (cursor)
        SDL_SetCursor(cursor);
}

bool CSdlDesktop::ShowFolderDialog(dialog::FolderChooserRequest& request, bool& chosen) {
    return dialog::RunFolderDialog(request, chosen);
}

bool CSdlDesktop::ShowColourDialog(dialog::ColourChooserRequest& request, bool& chosen) {
    return dialog::RunColourDialog(request, chosen);
}

void CSdlDesktop::WatchEndRequest(const std::atomic<int>* request) {
    desktop::g_endRequest.store(request);
}

void CSdlDesktop::SetModalPass(IModalPass* pass) {
    m_modalPass = pass;
}

window::IGameControllerSource* CSdlDesktop::GameControllers() {
    return m_controllers.Open() ? &m_controllers : nullptr;
}

}  // namespace platform

platform::IDesktop* VeltorunDesktopEntry(int interfaceVersion) {
    if (interfaceVersion != platform::kDesktopInterfaceVersion)
        return nullptr;
    static platform::CSdlDesktop desktop;
    return &desktop;
}

static_assert(std::string_view(platform::kDesktopEntryName) == "VeltorunDesktopEntry",
              "the loader looks the entry point up by this name");
