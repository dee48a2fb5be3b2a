/*
 * Plays a list of input events into SDL's queue and writes chosen frames to PNG files, paced by
 * counts of swaps instead of by time. The environment is read once, in the constructor; after that
 * m_next only moves forward through m_events. BeforeSwap advances the counts and reads the back
 * buffer while it still holds the frame, then AfterSwap sends the entries those counts have made
 * due, so the two go around a swap in that order. With idle frames on, AfterEventPass does the
 * counting for a pass without a swap. They share m_frame, m_frames and the copies of both taken
 * when a wait ends.
 */
#include "platform/desktop/frame_script.h"

#include <png.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>

#include "platform/desktop/key_codes.h"
#include "platform/desktop/sdl_desktop.h"
#include "platform/desktop/sdl_host_window.h"

namespace platform::desktop {

namespace {

// The size of a file, 0 while it does not exist.
std::uint64_t FileSize(const std::string& path) {
    std::error_code error;
    // The error_code overload reports a failure instead of throwing. Any failure counts as 0, so a
    // waitfile entry can name a file that is not there yet: its base is then 0 and its whole size
    // counts as growth.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : size;
}

// No OpenGL header is included here, so the constants and function types that CaptureFrame needs
// are declared by hand.
constexpr unsigned kReadFramebuffer = 0x8CA8;
constexpr unsigned kReadFramebufferBinding = 0x8CAA;
constexpr unsigned kBack = 0x0405;
constexpr unsigned kReadBuffer = 0x0C02;
constexpr unsigned kPackAlignment = 0x0D05;
constexpr unsigned kRgba = 0x1908;
constexpr unsigned kUnsignedByte = 0x1401;

using GetIntegerv = void (*)(unsigned, int*);
using BindFramebuffer = void (*)(unsigned, unsigned);
using ReadBufferFn = void (*)(unsigned);
using PixelStorei = void (*)(unsigned, int);
using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);

// Looks up an OpenGL function by name at run time. The caller's context must be current, and the
// result can be null, which CaptureFrame checks before its first call.
template <typename F>
F Gl(const char* name) {
    return reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

// Expects tightly packed rows, top row first, four bytes a pixel: width * height * 4 bytes in all.
// Returns false when libpng could not write the file.
bool WritePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    // The first 0 leaves the 8-bit samples as they are; the second is the row stride, where 0
    // means rows without padding. The null is the colour map, which RGBA does not have.
    return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
}

}  // namespace

CFrameScript& CFrameScript::Get() {
    static CFrameScript script;
    return script;
}

CFrameScript::CFrameScript() {
    if (const char* events = std::getenv("VELTORUN_FRAME_EVENTS")) {
        std::string error;
        // A list that fails to parse leaves m_events empty, so the run goes on without scripted
        // events; captures from the other variables still work.
        if (!ParseFrameEvents(events, m_events, error))
            std::fprintf(stderr, "[debug] VELTORUN_FRAME_EVENTS ignored: %s\n", error.c_str());
    }
    // Must come after the events are parsed: idle frames are only turned on for a list that has
    // entries, and only by the exact value "1".
    if (const char* idle = std::getenv("VELTORUN_FRAME_IDLE"))
        m_idleFrames = !m_events.empty() && std::strcmp(idle, "1") == 0;
    const char* captures = std::getenv("VELTORUN_FRAME_CAPTURE");
    const char* folder = std::getenv("VELTORUN_FRAME_CAPTURE_DIR");
    if (folder && *folder)
        m_captureDir = folder;
    // Without a folder the list is not read at all, so m_captures stays empty and does not make
    // Active() true.
    if (captures && !m_captureDir.empty()) {
        std::stringstream list(captures);
        std::string number;
        // For "3,2:10" the first item is frame 3 over all windows (window 0) and the second is
        // frame 10 of window 2. Empty items, as in "3,,5", are skipped.
        while (std::getline(list, number, ',')) {
            if (number.empty())
                continue;
            Capture capture;
            if (const auto colon = number.find(':'); colon != std::string::npos) {
                capture.window = std::atoi(number.substr(0, colon).c_str());
                number.erase(0, colon + 1);
                // A prefix below 1, or one that is not a number (atoi gives 0), is dropped here;
                // window 0 would otherwise turn it into a capture counted over every window.
                if (capture.window < 1)
                    continue;
            }
            capture.frame = std::strtoull(number.c_str(), nullptr, 10);
            m_captures.push_back(capture);
        }
    }
}

// Adds one slot to both vectors, which must stay the same length because a window's number minus 1
// indexes either. Slots are not removed when a window closes, so later windows keep their numbers.
void CFrameScript::NoteWindowOpened(SDL_Window* window) {
    m_opened.push_back(SDL_GetWindowID(window));
    m_frames.push_back(0);
}

SDL_Window* CFrameScript::WindowNumbered(int number) const {
    if (number < 1 || static_cast<std::size_t>(number) > m_opened.size())
        return nullptr;
    // The SDL id is stored instead of the pointer, so a window that has since been destroyed comes
    // back as null and not as a dangling pointer.
    return SDL_GetWindowFromID(m_opened[number - 1]);
}

// The inverse of WindowNumbered. Returns 0 for a window that was never noted; its swaps still
// count in m_frame but in no slot of m_frames.
int CFrameScript::NumberOf(SDL_Window* window) const {
    const Uint32 id = SDL_GetWindowID(window);
    for (std::size_t i = 0; i < m_opened.size(); ++i)
        if (m_opened[i] == id)
            return static_cast<int>(i) + 1;
    return 0;
}

std::uint64_t CFrameScript::FramesFor(const Event& event) const {
    if (event.window == 0)
        return m_frame - m_waitEndedAt;
    const std::size_t index = static_cast<std::size_t>(event.window) - 1;
    // A window not opened yet has presented no frames, so an entry for its frame 1 or later holds
    // the list until it opens and swaps.
    if (index >= m_frames.size())
        return 0;
    // m_waitFrames is a copy from the end of the last wait and is shorter than m_frames if windows
    // opened since; those count from their first swap. With 250 swaps now and 200 at the wait, the
    // result is 50.
    const std::uint64_t base = index < m_waitFrames.size() ? m_waitFrames[index] : 0;
    return m_frames[index] - base;
}

void CFrameScript::AfterEventPass() {
    if (!m_idleFrames)
        return;
    const bool swapped = m_swappedThisPass;
    // Cleared before the early returns below, so that each pass is judged by its own swaps.
    m_swappedThisPass = false;
    if (swapped || m_next >= m_events.size())
        return;
    SDL_Window* game = WindowNumbered(1);
    if (!game)
        return;
    // Counts for the game's window as BeforeSwap would, but takes no picture, since no new frame
    // was drawn. m_frames[0] exists because WindowNumbered(1) found a window.
    ++m_frame;
    ++m_frames[0];
    desktop::CSdlHostWindow* host = desktop::CSdlHostWindow::FromId(SDL_GetWindowID(game));
    AfterSwap(game, host ? host->MenuBarHeight() : 0);
}

// Turns the entry's frame, relative to the last wait, into an absolute count that later waits do
// not shift. For "10 capture" after a wait that ended at frame 200, capture.frame is 210 while the
// file is still named frame-10.
void CFrameScript::Arm(const Event& event) {
    if (m_captureDir.empty()) {
        std::fprintf(stderr, "[debug] capture entry dropped: VELTORUN_FRAME_CAPTURE_DIR is not set\n");
        return;
    }
    Capture capture;
    capture.window = event.window;
    if (event.window != 0) {
        const std::size_t index = static_cast<std::size_t>(event.window) - 1;
        capture.frame = event.frame + (index < m_waitFrames.size() ? m_waitFrames[index] : 0);
    } else {
        capture.frame = event.frame + m_waitEndedAt;
    }
    capture.name = !event.text.empty() ? event.text
                   : event.window == 0
                       ? "frame-" + std::to_string(event.frame)
                       : "frame-" + std::to_string(event.window) + "-" + std::to_string(event.frame);
    m_armed.push_back(capture);
}

void CFrameScript::BeforeSwap(SDL_Window* window, int menuBarHeight) {
    // Capture entries next in the list are armed before the swap, so that
    // one for the very next frame takes it.
    while (m_next < m_events.size() && m_events[m_next].kind == Kind::kCapture)
        Arm(m_events[m_next++]);
    // Tells AfterEventPass that this pass had a real frame, so it does not add an idle one.
    m_swappedThisPass = true;
    // The counts go up before the comparisons below, so the first swap is frame 1.
    ++m_frame;
    const int number = NumberOf(window);
    if (number > 0)
        ++m_frames[number - 1];
    // These captures need an exact match, which happens at most once because the counts only grow.
    // The check against number comes before m_frames[number - 1] is read, so an unnumbered window
    // never indexes the vector.
    for (const Capture& capture : m_captures) {
        if (capture.window == 0 && capture.frame == m_frame)
            CaptureFrame(window, menuBarHeight, "frame-" + std::to_string(m_frame) + ".png");
        else if (capture.window != 0 && capture.window == number && capture.frame == m_frames[number - 1])
            CaptureFrame(window, menuBarHeight,
                         "frame-" + std::to_string(number) + "-" + std::to_string(capture.frame) + ".png");
    }
    for (auto it = m_armed.begin(); it != m_armed.end();) {
        // Uses >= where the loop above uses ==: an armed frame may already have passed, through
        // idle frames or another entry that held the list, and then the next fitting swap is
        // taken.
        const bool due = it->window == 0 ? m_frame >= it->frame
                                         : it->window == number && m_frames[number - 1] >= it->frame;
        if (!due) {
            ++it;
            continue;
        }
        CaptureFrame(window, menuBarHeight, it->name + ".png");
        it = m_armed.erase(it);
    }
}

// Reads the default framebuffer's back buffer, so it must run before the swap with the window's
// context current. The OpenGL state it changes is put back for the program's own drawing.
void CFrameScript::CaptureFrame(SDL_Window* window, int menuBarHeight, const std::string& name) {
    const auto getIntegerv = Gl<GetIntegerv>("glGetIntegerv");
    const auto bindFramebuffer = Gl<BindFramebuffer>("glBindFramebuffer");
    const auto readBuffer = Gl<ReadBufferFn>("glReadBuffer");
    const auto pixelStorei = Gl<PixelStorei>("glPixelStorei");
    const auto readPixels = Gl<ReadPixels>("glReadPixels");
    if (!getIntegerv || !bindFramebuffer || !readBuffer || !pixelStorei || !readPixels)
        return;
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window, &width, &height);
    height -= menuBarHeight;
    if (width <= 0 || height <= 0)
        return;
    int boundRead = 0;
    int boundBuffer = 0;
    int alignment = 4;
    getIntegerv(kReadFramebufferBinding, &boundRead);
    // The read buffer belongs to the framebuffer bound for reading, so this value describes
    // whatever was bound before the switch to framebuffer 0.
    getIntegerv(kReadBuffer, &boundBuffer);
    getIntegerv(kPackAlignment, &alignment);
    bindFramebuffer(kReadFramebuffer, 0);
    readBuffer(kBack);
    // Rows must be exactly width * 4 bytes for the arithmetic below. With an alignment of 8, a
    // width of 3 would give rows of 16 bytes instead of 12.
    pixelStorei(kPackAlignment, 1);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(height));
    // The client area is the bottom rows of the drawable (the bar sits on top).
    readPixels(0, 0, width, height, kRgba, kUnsignedByte, pixels.data());
    pixelStorei(kPackAlignment, alignment);
    bindFramebuffer(kReadFramebuffer, static_cast<unsigned>(boundRead));
    // Only if framebuffer 0 was already bound does the saved read buffer belong to it. Otherwise
    // the value came from another framebuffer, whose own setting was never touched.
    if (boundRead == 0)
        readBuffer(static_cast<unsigned>(boundBuffer));
    // OpenGL reads bottom-up; the file is top-down.
    std::vector<std::uint8_t> flipped(pixels.size());
    // Row y of the file comes from row height - 1 - y of the read: with 3 rows, 0 takes 2, 1 takes
    // 1 and 2 takes 0.
    for (int y = 0; y < height; ++y)
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(height - 1 - y)), row,
            flipped.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    const std::string path = m_captureDir + "/" + name;
    if (!WritePng(path, width, height, flipped))
        std::fprintf(stderr, "[debug] frame %llu could not be written to %s\n",
                     static_cast<unsigned long long>(m_frame), path.c_str());
}

void CFrameScript::PushText(Uint32 id, const std::string& text) {
    // SDL carries at most 31 bytes an event: whole characters only.
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = std::min(text.size(), start + SDL_TEXTINPUTEVENT_TEXT_SIZE - 1);
        // Steps back while the cut would fall on a UTF-8 continuation byte (10xxxxxx). Eleven
        // characters of 3 bytes make 33: the first cut at 31 moves back to 30, and the last 3
        // bytes go in a second event.
        while (end > start && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // No character boundary was found within the limit, so the rest is not sent; going on
        // would loop forever without progress.
        if (end == start)
            return;
        // Zeroed first, so the copied bytes are followed by the terminating zero that readers of
        // e.text.text rely on.
        SDL_Event e = {};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::memcpy(e.text.text, text.data() + start, end - start);
        SDL_PushEvent(&e);
        start = end;
    }
}

void CFrameScript::PrintMenu(Uint32 id) {
    desktop::CSdlHostWindow* host = desktop::CSdlHostWindow::FromId(id);
    if (!host)
        return;
    // A std::function because the lambda calls itself for submenus. An item is printed before its
    // children, and its caption becomes their path, as in "A > B".
    const std::function<void(const std::vector<window::MenuBarItem>&, const std::string&)> walk =
        [&](const std::vector<window::MenuBarItem>& items, const std::string& path) {
            for (const window::MenuBarItem& item : items) {
                if (item.separator)
                    continue;
                const std::string caption = path.empty() ? item.text : path + " > " + item.text;
                std::fprintf(stderr, "[frame] menu %s%s%s\n", caption.c_str(), item.grayed ? " (grayed)" : "",
                             item.checked ? " (checked)" : "");
                walk(item.children, caption);
            }
        };
    walk(host->MenuBar(), "");
}

// Fills in only the kinds listed in the switch and returns without sending for others. The
// coordinates stay client pixels, without the menu bar height that AfterSwap adds to the mouse
// events it builds itself.
void CFrameScript::PushHostEvent(Uint32 id, const Event& event) {
    // The desktop's own path from host events to SDL events, so the entries
    // arrive as the real button and input method would send them.
    platform::window::HostEvent host;
    host.hostWindow = id;
    host.x = event.x;
    host.y = event.y;
    switch (event.kind) {
        case Kind::kRightDown:
            host.kind = platform::window::HostEventKind::kButtonDown;
            host.button = 1;
            break;
        case Kind::kRightUp:
            host.kind = platform::window::HostEventKind::kButtonUp;
            host.button = 1;
            break;
        case Kind::kEditStart:
            host.kind = platform::window::HostEventKind::kEditStart;
            break;
        case Kind::kEditEnd:
            host.kind = platform::window::HostEventKind::kEditEnd;
            break;
        case Kind::kCommand:
            host.kind = platform::window::HostEventKind::kCommand;
            host.command = event.x;
            break;
        default:
            return;
    }
    if (platform::IDesktop* desktop = VeltorunDesktopEntry(platform::kDesktopInterfaceVersion))
        desktop->PushEvent(host);
}

// Handles entries strictly in list order and returns at the first that is not due, so one waiting
// entry holds all those behind it. Several due entries are queued in the same call.
void CFrameScript::AfterSwap(SDL_Window* swapped, int menuBarHeight) {
    while (m_next < m_events.size()) {
        const Event& event = m_events[m_next];
        if (event.kind == Kind::kWait || event.kind == Kind::kWaitFile) {
            if (event.kind == Kind::kWait) {
                SDL_Window* watched = WindowNumbered(event.window == 0 ? 1 : event.window);
                const char* title = watched ? SDL_GetWindowTitle(watched) : nullptr;
                // A window that is not open has no title and keeps the wait going, so a wait can
                // be written for a window that opens later.
                if (!title || !std::strstr(title, event.text.c_str()))
                    return;
            } else {
                // Measured from the size the file had when the entry was reached.
                const std::uint64_t size = FileSize(event.text);
                // Set on the first look only, and reset when the wait ends so that the next
                // waitfile entry measures afresh. With 4096 bytes at first and 1000 asked for, the
                // wait ends at 5096.
                if (!m_waitFileBase)
                    m_waitFileBase = size;
                if (size < *m_waitFileBase + event.bytes)
                    return;
                m_waitFileBase.reset();
            }
            // The entries after it count their frames from now.
            m_waitEndedAt = m_frame;
            // The per-window counts are saved together with m_frame, so prefixed entries restart
            // from the wait as well. If it ended at m_frame 120, an unprefixed entry for frame 5
            // is due at 125.
            m_waitFrames = m_frames;
            ++m_next;
            continue;
        }
        if (event.kind == Kind::kCapture) {
            Arm(event);
            ++m_next;
            continue;
        }
        // Compares with < so that an entry whose frame went by while another held the list is
        // still sent.
        if (FramesFor(event) < event.frame)
            return;
        // Moved on before the entry is carried out, so one that is dropped or handled early below
        // is not tried again.
        ++m_next;
        if (event.kind == Kind::kTerminate) {
            // Returns here only if the process handles or ignores SIGTERM; the entries after it
            // then go on.
            std::raise(SIGTERM);
            continue;
        }
        // A prefixed entry goes to its window, the others to the one that swapped.
        SDL_Window* window = event.window == 0 ? swapped : WindowNumbered(event.window);
        if (!window) {
            std::fprintf(stderr, "[debug] frame event for window %d dropped: that window is not open\n",
                         event.window);
            continue;
        }
        const Uint32 id = SDL_GetWindowID(window);
        if (window != swapped) {
            desktop::CSdlHostWindow* host = desktop::CSdlHostWindow::FromId(id);
            menuBarHeight = host ? host->MenuBarHeight() : 0;
        }
        if (event.kind == Kind::kTitle) {
            std::fprintf(stderr, "[frame] title %s\n", SDL_GetWindowTitle(window));
            continue;
        }
        if (event.kind == Kind::kMenu) {
            PrintMenu(id);
            continue;
        }
        if (event.kind == Kind::kDoubleClick) {
            // Two presses in one place, the second counted as the host counts a double click.
            for (Uint8 clicks = 1; clicks <= 2; ++clicks) {
                for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
                    SDL_Event e = {};
                    e.type = type;
                    e.button.windowID = id;
                    e.button.button = SDL_BUTTON_LEFT;
                    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
                    e.button.clicks = clicks;
                    e.button.x = event.x;
                    e.button.y = event.y + menuBarHeight;
                    SDL_PushEvent(&e);
                }
            }
            continue;
        }
        SDL_Event e = {};
        switch (event.kind) {
            case Kind::kMove:
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = id;
                e.motion.x = event.x;
                // Entries give client pixels, while SDL counts y from the top of the whole window,
                // menu bar included. With a bar of 20, y 5 becomes 25.
                e.motion.y = event.y + menuBarHeight;
                break;
            case Kind::kDown:
            case Kind::kUp:
                e.type = event.kind == Kind::kDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                e.button.windowID = id;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.state = event.kind == Kind::kDown ? SDL_PRESSED : SDL_RELEASED;
                e.button.clicks = 1;
                e.button.x = event.x;
                e.button.y = event.y + menuBarHeight;
                break;
            case Kind::kFocus:
            case Kind::kClose:
                e.type = SDL_WINDOWEVENT;
                e.window.windowID = id;
                e.window.event =
                    event.kind == Kind::kFocus ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_CLOSE;
                break;
            case Kind::kKeyDown:
            case Kind::kKeyUp:
                e.type = event.kind == Kind::kKeyDown ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.windowID = id;
                e.key.state = event.kind == Kind::kKeyDown ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.sym = SdlKeyOf(event.x);
                // The scancode follows from the key under the current keyboard layout. A virtual
                // key without an SDL key arrives as SDLK_UNKNOWN.
                e.key.keysym.scancode = SDL_GetScancodeFromKey(e.key.keysym.sym);
                break;
            case Kind::kText:
                PushText(id, event.text);
                // Continues the outer while loop, past the push at its end, because PushText has
                // queued its own events.
                continue;
            case Kind::kWheel:
                e.type = SDL_MOUSEWHEEL;
                e.wheel.windowID = id;
                // The steps are kept in event.x but turn the vertical wheel; both the whole and
                // the precise field are set, for readers of either.
                e.wheel.y = event.x;
                e.wheel.preciseY = static_cast<float>(event.x);
                e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
                break;
            case Kind::kRightDown:
            case Kind::kRightUp:
            case Kind::kEditStart:
            case Kind::kEditEnd:
            case Kind::kCommand:
                PushHostEvent(id, event);
                continue;
            // Already handled above the switch. They are listed, with no default, so that a
            // compiler can warn when a new kind is left out.
            case Kind::kTerminate:
            case Kind::kTitle:
            case Kind::kDoubleClick:
            case Kind::kWait:
            case Kind::kWaitFile:
            case Kind::kCapture:
            case Kind::kMenu:
                continue;
        }
        // Pushing only queues the event; SDL's own mouse and keyboard state does not change, so
        // code that polls that state does not see the scripted input.
        SDL_PushEvent(&e);
    }
}

}  // namespace platform::desktop
