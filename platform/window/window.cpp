/*
 * Implements windows, messages, timers, menus and accelerators in the manner of Win32 on top of
 * one process-wide State. PeekMessage drives it: it polls the desktop module, Translate turns host
 * events into queued messages, and DispatchMessage hands them through SendMessage to the procedure
 * of the window's class. A top-level window may have a host window or live in process only; a
 * child has no host window and draws into its top-level window's canvas. Painting happens at once,
 * within the call that asks for it. Apart from the posting functions, which take a lock, the code
 * works on State without one and belongs on the window thread. A procedure may destroy any window,
 * so pointers to window records have to be looked up again after a message was sent.
 */
#include "platform/window/window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/headless/debug_output.h"
#include "platform/host/desktop_interface.h"
#include "platform/host/host_window.h"
#include "platform/host/menu_bar.h"
#include "platform/system/desktop_loader.h"
#include "platform/text/sjis.h"
#include "platform/window/display_modes.h"
#include "platform/window/modal_pass.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/tool_window.h"

namespace platform::window {
namespace {

constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

struct MenuItem {
    std::string text;  // Shift-JIS
    std::uint32_t flags = 0;
    std::uint16_t id = 0;
    // Nonzero makes the item a sub-menu, and id then stays 0. The menu owns the pop-up:
    // DestroyMenu destroys it along with the menu.
    MenuHandle popup = 0;
};

struct MenuData {
    bool bar = false;
    std::vector<MenuItem> items;
};

// For a top-level window the stored size is the area below the menu bar with the scroll bars'
// strips in it: GetWindowRect adds the bar on top, GetClientRect takes the strips off.
struct WindowData {
    WindowHandle handle = kNoWindow;
    std::string className;
    WindowProc proc = nullptr;
    std::string title;
    bool visible = false;
    // Minimising leaves maximised as it was, so both flags can be set together; restoring clears
    // both. The stored size is kept, but GetInteriorRect reports an empty area meanwhile.
    bool minimised = false;
    bool maximised = false;
    int x = 0;  // client area on the screen (below the bar)
    int y = 0;
    int width = 0;
    int height = 0;
    MenuHandle menu = 0;
    MenuHandle systemMenu = 0;
    std::uintptr_t userData = 0;
    Backend backend = Backend::kInProcess;
    // Null for a child and for a window in process, which is why each use is guarded.
    std::unique_ptr<IHostWindow> host;
    // Set once, early in DestroyWindow. It turns a second destroy from within a handler away and
    // keeps RepaintUnder off the window.
    bool destroying = false;
    int fullScreen = kFullScreenOff;
    Rect textInput;
    bool screenSaverAllowed = true;
    MenuHandle strip = 0;
    int stripY = 0;
    // A child window: x, y are in its parent's client coordinates; it has no
    // host window of its own and is drawn into its top-level window's canvas.
    WindowHandle parent = kNoWindow;
    std::vector<WindowHandle> children;  // in creation order: the last on top
    std::uint32_t classStyle = 0;
    // Kept without kVisible; GetWindowStyle adds that bit from visible, so the two cannot
    // disagree.
    std::uint32_t style = 0;
    bool hasBackground = false;
    std::uint32_t background = 0;  // the class brush's COLORREF
    std::vector<std::uint32_t> icon;
    int iconWidth = 0;
    int iconHeight = 0;
};

// CreateWindow copies these values into the window, which does not look its class up again for
// them.
struct ClassData {
    WindowProc proc = nullptr;
    std::uint32_t style = 0;
    bool hasBackground = false;
    std::uint32_t background = 0;
};

// A message of the window events, with the key or button whose state it
// changes: the thread's key state (GetKeyState) follows the messages as they
// are taken from the queue, as the host's does, so that a press and its
// release fetched in one pass read as down until the release is taken.
struct QueuedMessage {
    Message message;
    int key = 0;  // 0: the message changes no key
    bool down = false;
};

// At most one entry per window and id. The due time is on the clock that Now() reads, which
// SetTimerClock can replace.
struct TimerData {
    WindowHandle window;
    std::uintptr_t id;
    std::uint32_t period;
    std::uint64_t due;
};

std::uint64_t SteadyMilliseconds() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

struct State {
    // Any thread: posted messages and queued work.
    std::mutex postMutex;
    std::deque<Message> posted;
    std::vector<std::function<void()>> work;
    bool quitPosted = false;
    int quitCode = 0;
    // Set with each post; cleared by the pump, under the lock, once it finds
    // nothing posted. An empty pass then takes no lock.
    std::atomic<bool> postPending{false};

    // Window thread only.
    std::thread::id windowThread;
    // False until the first CreateWindow or PeekMessage, which makes its caller the window thread.
    // Until then OnWindowThread is true on any thread.
    bool threadFixed = false;
    std::deque<QueuedMessage> events;
    std::map<std::string, ClassData, std::less<>> classes;
    CursorHandle cursorShape = 0;
    std::map<WindowHandle, std::unique_ptr<WindowData>> windows;
    std::map<MenuHandle, MenuData> menus;
    std::map<AccelHandle, std::vector<Accelerator>> accelerators;
    std::vector<TimerData> timers;
    // The thread's key state (GetKeyState, the accelerators): bit 7 down,
    // bit 0 toggled; changed as key and button messages are taken.
    std::uint8_t keys[vk::kCount] = {};
    // The keys as the host's events report them, as they arrive: what the
    // translation reads (the buttons of a mouse message, Alt for system keys).
    std::uint8_t hostKeys[vk::kCount] = {};
    Point cursor;
    // The cursor is shown while this is 0 or more, and ShowCursor may take it to any depth below.
    int cursorCount = 0;
    WindowHandle capture = kNoWindow;
    WindowHandle foreground = kNoWindow;
    WindowHandle focus = kNoWindow;
    WindowHandle leaveTracked = kNoWindow;  // TrackMouseEvent: one kMouseLeave pending
    TimerClock clock = nullptr;
    Backend backend = Backend::kAuto;
    // Ordered by id, and ids grow, so hooks run in the order they were added.
    std::map<int, std::function<void()>> hooks;
    int nextHook = 1;
    // The top-level windows that the open message boxes hold (RunModalPass),
    // the innermost box's last; kNoWindow for a box without an owner.
    std::vector<WindowHandle> held;
    std::uintptr_t nextHandle = 0x10000;
};

State& S() {
    static State state;
    return state;
}

// Windows, menus and accelerator tables draw from one counter, so a handle of one kind does not
// match an entry of another. The first handle is 0x10010, the next 0x10020; handles of destroyed
// objects are not given out again.
std::uintptr_t NewHandle() {
    S().nextHandle += 0x10;
    return S().nextHandle;
}

std::uint64_t Now() {
    return S().clock ? S().clock() : SteadyMilliseconds();
}

void FixWindowThread() {
    State& s = S();
    if (!s.threadFixed) {
        s.threadFixed = true;
        s.windowThread = std::this_thread::get_id();
    }
}

// The record sits behind a unique_ptr, so the pointer survives other windows being made or
// destroyed, but not the destruction of this one.
WindowData* Find(WindowHandle window) {
    auto it = S().windows.find(window);
    return it == S().windows.end() || !it->second ? nullptr : it->second.get();
}

WindowData* FindByHost(std::uint32_t hostId) {
    for (auto& [handle, data] : S().windows) {
        if (data && data->host && data->host->Id() == hostId)
            return data.get();
    }
    return nullptr;
}

MenuData* FindMenu(MenuHandle menu) {
    auto it = S().menus.find(menu);
    return it == S().menus.end() ? nullptr : &it->second;
}

// The item with command `id` in `menu` or its sub-menus.
MenuItem* FindItem(MenuHandle menu, int id, int depth = 0) {
    MenuData* data = FindMenu(menu);
    // InsertMenuItem turns away only a menu put directly into itself, so two menus can hold each
    // other; the depth limit ends such a walk.
    if (!data || depth > 16)
        return nullptr;
    for (MenuItem& item : data->items) {
        // The search goes into a pop-up where it stands in the list, so the first match in reading
        // order wins. A pop-up item is not matched by an id of its own.
        if (item.popup) {
            if (MenuItem* inner = FindItem(item.popup, id, depth + 1))
                return inner;
        } else if (!(item.flags & menuflag::kSeparator) && item.id == id) {
            return &item;
        }
    }
    return nullptr;
}

// The pixels between the outer top edge and the client area. A full-screen window has no bar even
// if it keeps its menu, which is why SetFullScreen and SetMenu compare this value before and after
// a change.
int BarHeight(const WindowData& data) {
    if ((!data.menu && !data.systemMenu) || data.fullScreen != kFullScreenOff)
        return 0;
    if (data.host)
        return data.host->MenuBarHeight();
    return kMenuBarHeight;
}

void Queue(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    S().events.push_back({{window, message, first, second}});
}

// kSize's second parameter: the client area, without the scroll bars.
LParam ClientSize(WindowHandle window) {
    Rect client;
    GetClientRect(window, client);
    return MakePoint(client.Width(), client.Height());
}

// A left-button event for the window's scroll bars; true when they took it
// (their kHScroll / kVScroll are queued in its place).
bool ToScrollBars(WindowHandle window, detail::BarMouse kind, int x, int y) {
    std::vector<detail::BarMessage> sent;
    if (!detail::ScrollBarMouse(window, kind, x, y, sent))
        return false;
    // The bar's messages join the event queue, so they keep their place among keys and mouse
    // messages already waiting.
    for (const detail::BarMessage& m : sent)
        Queue(window, m.message, m.first, 0);
    return true;
}

// Climbs the parent chain from window. An unknown window gives false, even when both handles are
// equal.
bool IsSelfOrDescendant(WindowHandle window, WindowHandle ancestor) {
    for (WindowData* data = Find(window); data; data = Find(data->parent)) {
        if (data->handle == ancestor)
            return true;
    }
    return false;
}

// The deepest visible child under the client point, the point turned into
// its client coordinates; the window itself when no child is there.
WindowHandle ChildAt(WindowHandle window, int& x, int& y) {
    WindowData* data = Find(window);
    while (data) {
        Rect client;
        GetClientRect(data->handle, client);
        if (x >= client.right || y >= client.bottom)
            return data->handle;  // on its scroll bars, above its children
        WindowData* hit = nullptr;
        // Walked from the back, as the child made last lies on top.
        for (auto it = data->children.rbegin(); it != data->children.rend(); ++it) {
            WindowData* child = Find(*it);
            if (child && child->visible && x >= child->x && y >= child->y && x < child->x + child->width &&
                y < child->y + child->height) {
                hit = child;
                break;
            }
        }
        if (!hit)
            return data->handle;
        // The point moves into the child's coordinates and the search goes on there. Point (50,
        // 40) over a child at (30, 10) becomes (20, 30).
        x -= hit->x;
        y -= hit->y;
        data = hit;
    }
    return window;
}

// The client point of `window` in the client coordinates of its top-level
// window.
void ToTopLevel(const WindowData* data, int& x, int& y) {
    // Stops at the top-level window without adding its screen position, unlike ClientToScreen.
    // Point (1, 2) of a window at (5, 5) in a child at (30, 10) becomes (36, 17).
    for (; data && data->parent; data = Find(data->parent)) {
        x += data->x;
        y += data->y;
    }
}

// A point of the top-level window turned into `window`'s client coordinates.
void ToTopLevelOffset(WindowHandle window, int& x, int& y) {
    // Sending (0, 0) through ToTopLevel gives the window's origin in the top-level window; taking
    // it off turns the point the other way.
    int cx = 0;
    int cy = 0;
    ToTopLevel(Find(window), cx, cy);
    x -= cx;
    y -= cy;
}

WindowData* TopLevelOf(WindowData* data) {
    while (data && data->parent)
        data = Find(data->parent);
    return data;
}

// Whether an open message box holds the window: it is its owner or lies on it.
bool IsHeld(WindowHandle window) {
    // The list holds top-level windows, so a child is judged by the window it lies on. The
    // kNoWindow entry of a box without an owner matches no window.
    const std::vector<WindowHandle>& held = S().held;
    if (held.empty())
        return false;
    const WindowData* top = TopLevelOf(Find(window));
    return top && std::find(held.begin(), held.end(), top->handle) != held.end();
}

// Where a mouse event of the top-level window goes: the capture when it is
// this window or one of its children, else the deepest child under it.
WindowHandle MouseTarget(WindowData& top, int& x, int& y) {
    const WindowHandle capture = S().capture;
    // A captured child gets points relative to itself, which may be negative or beyond its size
    // when the mouse is outside it.
    if (capture != kNoWindow && capture != top.handle && IsSelfOrDescendant(capture, top.handle)) {
        int cx = 0;
        int cy = 0;
        ToTopLevel(Find(capture), cx, cy);
        x -= cx;
        y -= cy;
        return capture;
    }
    // With the capture on the top-level window its children get nothing. A capture in some other
    // top-level window does not count here, and the point is looked up as usual.
    if (capture == top.handle)
        return top.handle;
    return ChildAt(top.handle, x, y);
}

// The window that asked for a kMouseLeave hears it once the mouse is over
// another window (the capture does not matter).
void NoteMouseOver(WindowData& top, int x, int y) {
    const WindowHandle tracked = S().leaveTracked;
    if (tracked == kNoWindow)
        return;
    // ChildAt changes its point, but x and y are copies here, so the caller's own stay as they
    // were.
    if (ChildAt(top.handle, x, y) == tracked)
        return;
    // One request brings one kMouseLeave; the window must call TrackMouseEvent again to hear of
    // the next.
    S().leaveTracked = kNoWindow;
    Queue(tracked, msg::kMouseLeave, 0, 0);
}

// Keys and the wheel go to the focused window when it lies in this one.
WindowHandle KeyTarget(const WindowData& top) {
    const WindowHandle focus = S().focus;
    if (focus != kNoWindow && focus != top.handle && IsSelfOrDescendant(focus, top.handle))
        return focus;
    return top.handle;
}

// Builds a full copy of the menu tree with UTF-8 text for the module. The copy does not follow
// later changes, so it has to be handed over again through RefreshBar or SetMenuStrip.
std::vector<MenuBarItem> BarItems(MenuHandle menu, int depth = 0) {
    std::vector<MenuBarItem> out;
    MenuData* data = FindMenu(menu);
    if (!data || depth > 16)
        return out;
    for (const MenuItem& item : data->items) {
        MenuBarItem bar;
        bar.text = text::SjisToUtf8(item.text);
        bar.command = item.id;
        bar.separator = (item.flags & menuflag::kSeparator) != 0;
        // The module knows one grey state, so disabled and grayed items look alike there.
        bar.grayed = (item.flags & (menuflag::kGrayed | menuflag::kDisabled)) != 0;
        bar.checked = (item.flags & menuflag::kChecked) != 0;
        if (item.popup)
            bar.children = BarItems(item.popup, depth + 1);
        out.push_back(std::move(bar));
    }
    return out;
}

// The bar as the module draws it: the system menu's items lead the first
// pop-up.
std::vector<MenuBarItem> BarOf(const WindowData& data) {
    if (data.fullScreen != kFullScreenOff)
        return {};
    std::vector<MenuBarItem> bar = BarItems(data.menu);
    std::vector<MenuBarItem> system = BarItems(data.systemMenu);
    if (!system.empty()) {
        // A window with a system menu but no bar gets a pop-up made for it, or the items would
        // have no place to hang. With a bar whose first pop-up has Open and Save, a system item
        // About gives About, Open, Save.
        if (bar.empty()) {
            MenuBarItem first;
            first.text = "&System";
            bar.push_back(first);
        }
        bar.front().children.insert(bar.front().children.begin(), system.begin(), system.end());
    }
    return bar;
}

void RefreshBar(WindowData& data) {
    if (data.host)
        data.host->SetMenuBar(BarOf(data));
}

// The bar's item whose access key is `key` (a virtual key, 'A'-'Z' or
// '0'-'9'): a pop-up opens, a command item is chosen. False when none has it.
bool OpenMenuByKey(WindowHandle window, int key) {
    WindowData* data = Find(window);
    if (!data || data->parent || key <= 0 || key >= 0x80)
        return false;
    const char wanted = MenuKeyOf(static_cast<char>(key));
    if (wanted == 0)
        return false;
    const std::vector<MenuBarItem> bar = BarOf(*data);
    // The first usable item with the key wins. An item without children is a command and is queued
    // as kCommand, with 0 in its upper half like a click in the menu; a pop-up needs the host to
    // open it, and in process the key is merely taken.
    for (std::size_t index = 0; index < bar.size(); ++index) {
        const MenuBarItem& item = bar[index];
        if (item.separator || item.grayed || SplitMenuText(item.text).key != wanted)
            continue;
        if (item.children.empty()) {
            Queue(window, msg::kCommand, static_cast<std::uint16_t>(item.command), 0);
        } else if (data->host) {
            data->host->OpenMenu(static_cast<int>(index));
        }
        return true;
    }
    return false;
}

// Whether `menu` is `root` or one of its pop-ups, however deep.
bool MenuHolds(MenuHandle root, MenuHandle menu, int depth = 0) {
    // Root 0 stands for a window without that menu and holds nothing.
    if (!root || depth > 16)
        return false;
    if (root == menu)
        return true;
    MenuData* data = FindMenu(root);
    if (!data)
        return false;
    for (const MenuItem& item : data->items)
        if (item.popup && MenuHolds(item.popup, menu, depth + 1))
            return true;
    return false;
}

// An item of `menu` changed: the module's copies of the bars and strips that
// show it are handed over again, as a pop-up shows its items as they are
// when it opens.
void MenuChanged(MenuHandle menu) {
    for (auto& [handle, data] : S().windows) {
        // Windows in process keep no copy: their menu state is read from State itself.
        if (!data || !data->host)
            continue;
        if (MenuHolds(data->menu, menu) || MenuHolds(data->systemMenu, menu))
            RefreshBar(*data);
        if (MenuHolds(data->strip, menu))
            data->host->SetMenuStrip(BarItems(data->strip), data->stripY);
    }
}

bool HasCommand(MenuHandle menu, int id) {
    return menu && FindItem(menu, id) != nullptr;
}

// Reads the keys as the host last reported them, not the thread's state, which lags behind until
// queued messages are taken. Translate updates the state first, so a left press carries
// kButtonLeft and its release does not.
WParam HeldButtons() {
    WParam held = 0;
    const auto& k = S().hostKeys;
    if (k[vk::kLButton] & 0x80)
        held |= kButtonLeft;
    if (k[vk::kRButton] & 0x80)
        held |= kButtonRight;
    if (k[vk::kMButton] & 0x80)
        held |= kButtonMiddle;
    if (k[vk::kShift] & 0x80)
        held |= kButtonShift;
    if (k[vk::kControl] & 0x80)
        held |= kButtonControl;
    return held;
}

void SetKeyIn(std::uint8_t (&keys)[vk::kCount], int key, bool down) {
    if (key <= 0 || key >= vk::kCount)
        return;
    std::uint8_t& state = keys[key];
    // The toggle bit flips on the press alone, not on a repeat or a release. From 0x00 the state
    // goes to 0x81 on a press, 0x01 on release, 0x80 on the next press and 0x00 after that.
    if (down && !(state & 0x80))
        state ^= 0x01;
    state = static_cast<std::uint8_t>(down ? (state | 0x80) : (state & ~0x80));
}

// The thread's key state: as the message that carries the change is taken.
void SetKey(int key, bool down) {
    SetKeyIn(S().keys, key, down);
}

// A key or button message: the host's state changes now, the thread's when
// the message is taken (PeekMessage).
void QueueKey(WindowHandle window, std::uint32_t message, WParam first, LParam second, int key, bool down) {
    S().events.push_back({{window, message, first, second}, key, down});
}

bool HostKeyHeld(int key) {
    return (S().hostKeys[key] & 0x80) != 0;
}

// One host event becomes the messages the procedures expect.
// The code point of one UTF-8 character in hexadecimal (for debug lines).
std::string CodePointHex(std::string_view character) {
    std::uint32_t code = static_cast<unsigned char>(character[0]);
    if (character.size() > 1) {
        // Strips the length marker from the lead byte: two bytes keep 5 bits, three keep 4, four
        // keep 3. The bytes E3 81 82 give 3, then 0xC1, then 0x3042. The text must not be empty.
        code &= 0xFFu >> (character.size() + 1);
        for (std::size_t i = 1; i < character.size(); ++i)
            code = (code << 6) | (static_cast<unsigned char>(character[i]) & 0x3F);
    }
    char text[16];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(code));
    return text;
}

// Everything is queued, with the exception of kSizing and the MoveWindow that may follow it, which
// run procedures at once. Positions in the event are client coordinates of the top-level window.
void Translate(WindowData& data, const HostEvent& e) {
    const WindowHandle w = data.handle;
    switch (e.kind) {
        case HostEventKind::kClose:
            Queue(w, msg::kClose, 0, 0);
            break;
        case HostEventKind::kResized: {
            // Our own MoveWindow sent kSize already.
            if (e.width == data.width && e.height == data.height)
                break;
            // The procedure sees the new size as a drag first and may adjust it.
            const int bar = BarHeight(data);
            // The procedure is shown the outer rectangle, bar included. A client area at (0, 20)
            // below a 20-pixel bar that grows to 300 x 200 is offered as (0, 0) to (300, 220).
            const Rect outer{data.x, data.y - bar, data.x + std::max(0, e.width),
                             data.y + std::max(0, e.height)};
            Rect proposed = outer;
            // Sent, not queued, because its answer decides which size is recorded. The handler may
            // also destroy the window, and data would then point at freed memory; hence the check
            // that follows.
            SendMessage(w, msg::kSizing, kSizingBottomRight, reinterpret_cast<LParam>(&proposed));
            if (!Find(w))
                break;
            if (!(proposed == outer)) {
                // MoveWindow takes outer sizes, tells the host and sends kSize itself, so nothing
                // more is queued here.
                MoveWindow(w, proposed.left, proposed.top, proposed.Width(), proposed.Height());
                break;
            }
            // Recorded before ClientSize is called, which reads the stored size.
            data.width = std::max(0, e.width);
            data.height = std::max(0, e.height);
            Queue(w, msg::kSize, data.maximised ? kSizeMaximised : kSizeRestored, ClientSize(w));
            break;
        }
        case HostEventKind::kMoved:
            // A report of the place already stored brings no kMove; MoveWindow has sent its own by
            // then.
            if (e.x == data.x && e.y == data.y)
                break;
            data.x = e.x;
            data.y = e.y;
            Queue(w, msg::kMove, 0, MakePoint(data.x, data.y));
            break;
        case HostEventKind::kMinimised:
            data.minimised = true;
            Queue(w, msg::kSize, kSizeMinimised, 0);
            break;
        case HostEventKind::kMaximised:
            // The flags change here and kSize carries the stored size; a new size is taken over in
            // the kResized case alone.
            data.minimised = false;
            data.maximised = true;
            Queue(w, msg::kSize, kSizeMaximised, ClientSize(w));
            break;
        case HostEventKind::kRestored:
            data.minimised = false;
            data.maximised = false;
            Queue(w, msg::kSize, kSizeRestored, ClientSize(w));
            break;
        case HostEventKind::kFocusGained:
            S().foreground = w;
            // The focus goes to the top-level window itself. A procedure that wants a child to
            // have the keys calls SetFocus when it hears kSetFocus.
            S().focus = w;
            Queue(w, msg::kActivate, 1, 0);
            Queue(w, msg::kSetFocus, 0, 0);
            break;
        case HostEventKind::kFocusLost:
            // Cleared only if this window still has it: when the next window's gain is reported
            // before this loss, the new holder must stay.
            if (S().foreground == w)
                S().foreground = kNoWindow;
            if (S().focus == w)
                S().focus = kNoWindow;
            Queue(w, msg::kActivate, 0, 0);
            Queue(w, msg::kKillFocus, 0, 0);
            break;
        case HostEventKind::kExposed:
            // The host kept nothing of what was covered: the canvas, which
            // holds the whole picture, goes up again even if nobody paints.
            detail::PresentCanvasAgain(w);
            Queue(w, msg::kPaint, 0, 0);
            break;
        case HostEventKind::kKeyDown:
        case HostEventKind::kKeyUp: {
            const bool down = e.kind == HostEventKind::kKeyDown;
            if (e.key <= 0 || e.key >= vk::kCount)
                break;
            // Updated before Alt is tested. Releasing Alt therefore finds Alt up and is a system
            // key by its own code, without bit 29.
            SetKeyIn(S().hostKeys, e.key, down);
            // Alt held (or F10, or Alt itself) makes it a system key.
            const bool system = HostKeyHeld(vk::kMenu) || e.key == vk::kF10 || e.key == vk::kMenu;
            // Win32's layout: repeat count 1, bit 29 for Alt, bit 30 for a key that was down
            // before, bit 31 for a release. The first press of a letter with Alt gives 0x20000001,
            // a plain release 0xC0000001.
            LParam second = 1;
            if (e.repeat || !down)
                second |= LParam{1} << 30;
            if (!down)
                second |= LParam{1} << 31;
            if (HostKeyHeld(vk::kMenu))
                second |= LParam{1} << 29;
            const std::uint32_t message =
                down ? (system ? msg::kSysKeyDown : msg::kKeyDown) : (system ? msg::kSysKeyUp : msg::kKeyUp);
            QueueKey(KeyTarget(data), message, static_cast<WParam>(e.key), second, e.key, down);
            break;
        }
        case HostEventKind::kText: {
            // Character by character: one that code page 932 lacks is dropped
            // (with a debug line) rather than typed as '?'.
            for (std::size_t at = 0; at < e.text.size();) {
                // Bytes of the form 10xxxxxx continue a UTF-8 character, so end stops at the next
                // lead byte or at the end of the text.
                std::size_t end = at + 1;
                while (end < e.text.size() && (static_cast<unsigned char>(e.text[end]) & 0xC0) == 0x80)
                    ++end;
                const std::string_view character(e.text.data() + at, end - at);
                std::string sjis;
                if (text::TryUtf8ToSjis(character, sjis)) {
                    // Each byte is a message of its own, the lead byte first: U+3042 arrives as
                    // 0x82 and then 0xA0. The receiver has to join the two.
                    for (unsigned char byte : sjis)
                        Queue(KeyTarget(data), msg::kChar, byte, 1);
                } else {
                    dialog::WriteDebugOutput("typed character without a Shift-JIS code dropped: U+" +
                                             CodePointHex(character));
                }
                at = end;
            }
            break;
        }
        case HostEventKind::kEditStart:
            Queue(w, msg::kImeStartComposition, 0, 0);
            break;
        case HostEventKind::kEditEnd:
            Queue(w, msg::kImeEndComposition, 0, 0);
            break;
        case HostEventKind::kMouseLeft:
            // Over no window of ours now: a pending leave request of this
            // window's tree is answered.
            if (const WindowHandle tracked = S().leaveTracked;
                tracked != kNoWindow && IsSelfOrDescendant(tracked, w)) {
                S().leaveTracked = kNoWindow;
                Queue(tracked, msg::kMouseLeave, 0, 0);
            }
            break;
        case HostEventKind::kMouseMove: {
            // Kept in screen coordinates. GetCursorPos answers from this value, so code that polls
            // the mouse sees the last reported place.
            S().cursor = {data.x + e.x, data.y + e.y};
            int x = e.x;
            int y = e.y;
            // A press on a scroll bar keeps the mouse until it ends.
            if (const WindowHandle bar = detail::ScrollBarPressWindow();
                bar != kNoWindow && IsSelfOrDescendant(bar, w)) {
                // The press may belong to a child, so the point is first turned into its
                // coordinates. While the bar holds the mouse, neither kMouseMove nor a leave is
                // queued.
                ToTopLevelOffset(bar, x, y);
                ToScrollBars(bar, detail::BarMouse::kMove, x, y);
                break;
            }
            // Queued before the move, so that the window left behind hears of it before the new
            // one gets its first kMouseMove.
            NoteMouseOver(data, e.x, e.y);
            const WindowHandle target = MouseTarget(data, x, y);
            Queue(target, msg::kMouseMove, HeldButtons(), MakePoint(x, y));
            break;
        }
        case HostEventKind::kButtonDown:
        case HostEventKind::kButtonUp: {
            // The tables share one index: 0 left, 1 right, 2 middle. Other buttons are turned away
            // first, as they would read past the end.
            static constexpr int kKeys[3] = {vk::kLButton, vk::kRButton, vk::kMButton};
            static constexpr std::uint32_t kDown[3] = {msg::kLButtonDown, msg::kRButtonDown,
                                                       msg::kMButtonDown};
            static constexpr std::uint32_t kUp[3] = {msg::kLButtonUp, msg::kRButtonUp, msg::kMButtonUp};
            if (e.button < 0 || e.button > 2)
                break;
            const bool down = e.kind == HostEventKind::kButtonDown;
            S().cursor = {data.x + e.x, data.y + e.y};
            // Must come before HeldButtons below, whose result is to include this very change.
            SetKeyIn(S().hostKeys, kKeys[e.button], down);
            int x = e.x;
            int y = e.y;
            // A press or release that a scroll bar takes queues no message:
            // the thread's state changes at once.
            if (const WindowHandle bar = detail::ScrollBarPressWindow();
                e.button == 0 && !down && bar != kNoWindow && IsSelfOrDescendant(bar, w)) {
                SetKey(kKeys[e.button], down);
                ToTopLevelOffset(bar, x, y);
                ToScrollBars(bar, detail::BarMouse::kUp, x, y);
                break;
            }
            // Also turns x and y into the target's coordinates, which both ToScrollBars and the
            // queued message need.
            const WindowHandle target = MouseTarget(data, x, y);
            // A window that holds the capture gets the press itself, even over a scroll bar.
            if (e.button == 0 && down && S().capture == kNoWindow &&
                ToScrollBars(target, detail::BarMouse::kDown, x, y)) {
                SetKey(kKeys[e.button], down);
                break;
            }
            static constexpr std::uint32_t kDouble[3] = {msg::kLButtonDblClk, msg::kRButtonDblClk,
                                                         msg::kMButtonDblClk};
            // The host counts the presses: every second one closes a double click.
            const WindowData* targetData = Find(target);
            // For presses counted 1, 2, 3, 4 a class with kDoubleClicks hears down, double, down,
            // double; another class hears four plain presses. The double click takes the place of
            // the press and still marks the button as down.
            const bool dbl = down && e.clicks >= 2 && e.clicks % 2 == 0 && targetData &&
                             (targetData->classStyle & classstyle::kDoubleClicks);
            QueueKey(target, dbl ? kDouble[e.button] : down ? kDown[e.button] : kUp[e.button], HeldButtons(),
                     MakePoint(x, y), kKeys[e.button], down);
            break;
        }
        case HostEventKind::kWheel: {
            // The signed distance goes into the upper 16 bits. If kWheelDelta is 120, one notch
            // back is -120, stored as 0xFF88. Unlike the other mouse messages this one carries
            // screen coordinates.
            const int delta = e.wheel * kWheelDelta;
            const WParam first =
                (static_cast<WParam>(static_cast<std::uint16_t>(delta)) << 16) | HeldButtons();
            Queue(KeyTarget(data), msg::kMouseWheel, first, MakePoint(S().cursor.x, S().cursor.y));
            break;
        }
        case HostEventKind::kCommand: {
            // Ids are 16 bits wide, as in MenuItem. One found in both menus counts as the bar's
            // and goes out as kCommand.
            const std::uint16_t id = static_cast<std::uint16_t>(e.command);
            // Items callers put in the system menu come as system commands.
            if (HasCommand(data.systemMenu, id) && !HasCommand(data.menu, id)) {
                Queue(w, msg::kSysCommand, id, 0);
            } else {
                Queue(w, msg::kCommand, id, 0);
            }
            break;
        }
        case HostEventKind::kMenuOpened:
            Queue(w, msg::kMenuSelect, WParam{menuflag::kPopup} << 16, static_cast<LParam>(data.menu));
            break;
        case HostEventKind::kMenuClosed:
            // Flags of 0xFFFF with no menu are Win32's sign that the menu was closed.
            Queue(w, msg::kMenuSelect, 0xFFFFFFFFu, 0);
            break;
        case HostEventKind::kQuit:
            // The program was asked to end: each shown window hears it as its
            // close button, so the game ends as when the player closes it.
            if (data.visible && !data.destroying)
                Queue(w, msg::kClose, 0, 0);
            break;
        case HostEventKind::kNone:
            break;
    }
}

// The pass a message box of the module asks for, for the windows it does
// not hold.
class CModalPass final : public IModalPass {
public:
    int Run(std::uint32_t owner) override {
        // An id of 0, or one of no window of ours, gives a box without an owner. It holds no
        // window, yet the quit message still waits for it.
        const WindowData* data = owner ? FindByHost(owner) : nullptr;
        return RunModalPass(data ? data->handle : kNoWindow);
    }
};

IDesktop* Desktop() {
    return system::GetWindowDesktop();
}

void FetchHostEvents() {
    // With no hosted window there is nothing to poll, and the desktop module is not asked for.
    bool any = false;
    for (auto& [handle, data] : S().windows) {
        if (data && data->host)
            any = true;
    }
    if (!any)
        return;
    IDesktop* desktop = Desktop();
    if (!desktop)
        return;
    HostEvent event;
    while (desktop->PollEvent(event)) {
        if (event.kind == HostEventKind::kQuit) {
            // Handling kQuit only queues messages, so the map does not change under this loop.
            // Other events may run a procedure, and they are handled outside any walk over the
            // windows.
            for (auto& [handle, data] : S().windows)
                if (data && data->host)
                    Translate(*data, event);
        } else if (WindowData* data = FindByHost(event.hostWindow)) {
            Translate(*data, event);
        }
        // Starts the next poll from a fresh event, so that text or numbers of the last one do not
        // linger in fields PollEvent does not set.
        event = HostEvent();
    }
}

// The monotonic clock as of the last scheduler tick: far cheaper to read than
// the steady clock, behind it by at most its resolution.
std::uint64_t CoarseMilliseconds() {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return 0;
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
}

// How far the coarse clock may lag the steady clock, in milliseconds.
std::uint64_t CoarseLag() {
    static const std::uint64_t lag = [] {
        timespec resolution{};
        if (clock_getres(CLOCK_MONOTONIC_COARSE, &resolution) != 0)
            return std::uint64_t{1000};
        // Twice the tick plus 2 ms: a tick of 4 ms gives 10. Too large a value costs a few extra
        // reads of the steady clock; too small a one would let timers fire late.
        return 2 * (static_cast<std::uint64_t>(resolution.tv_sec) * 1000u +
                    static_cast<std::uint64_t>(resolution.tv_nsec) / 1000000u) +
               2;
    }();
    return lag;
}

bool TakeDueTimer(Message& message) {
    State& s = S();
    if (s.timers.empty())
        return false;
    // Most passes come long before the next timer: the coarse clock tells so
    // without reading the steady one.
    if (!s.clock) {
        // Valid only without a clock from SetTimerClock, since the due times are then steady-clock
        // values. The comparison relies on both clocks counting from the same start.
        std::uint64_t next = s.timers.front().due;
        for (const TimerData& timer : s.timers)
            next = std::min(next, timer.due);
        // With a lag of 10 and the next timer due at 5000, a coarse time of 4985 ends the call
        // here; 4991 goes on to the exact check.
        if (CoarseMilliseconds() + CoarseLag() < next)
            return false;
    }
    const std::uint64_t now = Now();
    for (TimerData& timer : s.timers) {
        // A held window's timer stays due and fires in a pass after the box has gone.
        if (now >= timer.due && !IsHeld(timer.window)) {
            // Counted from now, so missed periods are not made up: a 100 ms timer due at 1000 but
            // taken at 1350 gives one message and is due again at 1450.
            timer.due = now + timer.period;
            // Filled in before the rotation, after which timer refers to another entry. If B fires
            // in A, B, C, the order becomes C, A, B.
            message = {timer.window, msg::kTimer, timer.id, 0};
            // The fired timer goes last, so that others get their turn.
            std::rotate(s.timers.begin(), s.timers.begin() + (&timer - s.timers.data()) + 1, s.timers.end());
            return true;
        }
    }
    return false;
}

// What the second parameter of kNcCreate and kCreate points to. It lives on the stack of
// CreateWindow, so a procedure may read it during those two messages and must not keep it.
struct CreateBlock {
    const CreateWindowParams* params;
};

// The screen rectangle a shown window covers: a child's window rectangle, a
// top-level window's client area.
Rect CoveredRect(WindowData& data) {
    Rect rect;
    if (data.parent) {
        GetWindowRect(data.handle, rect);
    } else {
        Point origin;
        ClientToScreen(data.handle, origin);
        rect = {origin.x, origin.y, origin.x + data.width, origin.y + data.height};
    }
    return rect;
}

// Sends kPaint to the shown windows of the tree under `window` that overlap
// `area` (screen), each before the children that lie on it: what a child
// that went away covered is drawn again by what lay below it.
// A shown child of a class with a background brush gets its whole area in
// that colour before it paints (the host erases the same way).
void FillClassBackground(WindowHandle window) {
    WindowData* data = Find(window);
    // Top-level windows are left out: their canvas is filled by whoever paints them. A hidden
    // child is skipped too, as nothing of it would be seen.
    if (!data || !data->parent || !data->hasBackground || data->width < 1 || data->height < 1 ||
        !IsWindowShown(window))
        return;
    const std::uint32_t c = data->background;
    // Swaps red and blue: a COLORREF has red in its lowest byte, a canvas pixel has blue there.
    // 0x123456 becomes 0xFF563412.
    const std::uint32_t pixel = 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
    const std::vector<std::uint32_t> fill(static_cast<std::size_t>(data->width) * data->height, pixel);
    CopyToWindowCanvas(window, reinterpret_cast<const std::uint8_t*>(fill.data()), data->width * 4,
                       data->width, data->height, 0, 0);
}

void RepaintUnder(WindowHandle window, const Rect& area) {
    WindowData* data = Find(window);
    if (!data || !data->visible || data->minimised || data->destroying)
        return;
    const Rect rect = CoveredRect(*data);
    // Rectangles that merely share an edge do not overlap. Children are clipped to their parent,
    // so a parent outside the area ends the walk for its whole branch.
    if (rect.left >= area.right || area.left >= rect.right || rect.top >= area.bottom || area.top >= rect.bottom)
        return;
    // Erased first, as the host erases what it asks a window to paint again.
    FillClassBackground(window);
    SendMessage(window, msg::kPaint, 0, 0);
    detail::ScrollBarsExposed(window);
    // Children follow their parent in creation order, so the one made last ends on top. A copy is
    // walked because a child's paint handler may change the list.
    const std::vector<WindowHandle> children = data->children;
    for (WindowHandle child : children)
        RepaintUnder(child, area);
}

}  // namespace

// ---- Classes and windows ---------------------------------------------------------

bool RegisterWindowClass(std::string_view name, WindowProc proc) {
    return RegisterWindowClass(name, proc, 0);
}

bool RegisterWindowClass(std::string_view name, WindowProc proc, std::uint32_t classStyle) {
    // The first registration of a name stays in force and a second one fails. Controls such as the
    // tool bar register on every creation and ignore the result.
    if (!proc || S().classes.count(std::string(name)))
        return false;
    S().classes.emplace(std::string(name), ClassData{proc, classStyle});
    return true;
}

bool RegisterWindowClassWithBackground(std::string_view name, WindowProc proc, std::uint32_t classStyle,
                                       std::uint32_t background) {
    if (!RegisterWindowClass(name, proc, classStyle))
        return false;
    // The lookup cannot fail, as the class was added just above.
    ClassData& cls = S().classes.find(name)->second;
    cls.hasBackground = true;
    cls.background = background & 0xFFFFFFu;
    return true;
}

std::uint32_t GetClassStyle(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->classStyle : 0;
}

bool UnregisterWindowClass(std::string_view name) {
    auto it = S().classes.find(name);
    if (it == S().classes.end())
        return false;
    // A class stays while a window of it exists, counting one that is being destroyed, until its
    // record is erased.
    for (auto& [handle, data] : S().windows) {
        if (data && data->className == name)
            return false;
    }
    S().classes.erase(it);
    return true;
}

// A known parent makes a child, anything else a top-level window, even when params.parent names a
// window that has gone. The record enters the table before kNcCreate is sent, so the procedure can
// already use its handle. kNcCreate returning 0 or kCreate returning -1 takes the window down
// again and gives kNoWindow.
WindowHandle CreateWindow(const CreateWindowParams& params) {
    FixWindowThread();
    auto cls = S().classes.find(params.className);
    if (cls == S().classes.end())
        return kNoWindow;
    auto data = std::make_unique<WindowData>();
    data->handle = NewHandle();
    data->className = params.className;
    data->proc = cls->second.proc;
    data->classStyle = cls->second.style;
    data->hasBackground = cls->second.hasBackground;
    data->background = cls->second.background;
    // The visible bit of the style has no effect here; params.visible decides, and ShowWindow does
    // the showing after kCreate.
    data->style = params.style & ~style::kVisible;
    data->title = params.title;
    WindowData* parent = Find(params.parent);
    if (parent) {
        // A child: parent client coordinates, no bar, no host window.
        data->parent = parent->handle;
        data->x = params.x == kUseDefault ? 0 : params.x;
        data->y = params.y == kUseDefault ? 0 : params.y;
        data->width = params.width == kUseDefault ? 0 : std::max(0, params.width);
        data->height = params.height == kUseDefault ? 0 : std::max(0, params.height);
        data->backend = parent->backend;
        // Copied out first, since the record moves into the table two lines below and data is then
        // empty.
        const WindowHandle handle = data->handle;
        parent->children.push_back(handle);
        S().windows.emplace(handle, std::move(data));
        CreateBlock block{&params};
        const LParam second = reinterpret_cast<LParam>(&block);
        // DefWindowProc answers 1 and 0 to these, so a procedure that leaves both to it is
        // accepted. A refused window still hears kDestroy and kNcDestroy and can free what it had
        // set up.
        if (SendMessage(handle, msg::kNcCreate, 0, second) == 0 ||
            SendMessage(handle, msg::kCreate, 0, second) == -1) {
            DestroyWindow(handle);
            return kNoWindow;
        }
        // The handler may have destroyed the window and yet reported success.
        if (!IsWindow(handle))
            return kNoWindow;
        if (params.visible)
            ShowWindow(handle, kShow);
        return handle;
    }
    // An unknown menu handle is dropped and the window is made without a bar.
    data->menu = IsMenu(params.menu) ? params.menu : 0;
    const int outerWidth = params.width == kUseDefault ? kDefaultWidth : std::max(1, params.width);
    const int outerHeight = params.height == kUseDefault ? kDefaultHeight : std::max(1, params.height);
    const int bar = data->menu ? kMenuBarHeight : 0;
    data->x = params.x == kUseDefault ? 0 : params.x;
    // The given rectangle is the outer one and the bar comes out of it. A height of 480 at y 0
    // with a 20-pixel bar gives a client area at y 20, 460 high.
    data->y = (params.y == kUseDefault ? 0 : params.y) + bar;
    data->width = outerWidth;
    data->height = std::max(1, outerHeight - bar);

    const Backend backend = S().backend;
    if (backend != Backend::kInProcess) {
        if (IDesktop* desktop = Desktop()) {
            HostWindowParams host;
            host.title = text::SjisToUtf8(params.title);
            host.x = data->x;
            host.y = data->y;
            host.width = data->width;
            host.height = data->height;
            data->host = desktop->CreateHostWindow(host);
            // From the first window of the module on, its boxes let the
            // windows they do not hold go on.
            static CModalPass modalPass;
            if (data->host)
                desktop->SetModalPass(&modalPass);
        }
        // Under kAuto a missing desktop or host window falls back to a window in process; kDesktop
        // fails instead, before the table has an entry to undo.
        if (!data->host && backend == Backend::kDesktop)
            return kNoWindow;
    }
    data->backend = data->host ? Backend::kDesktop : Backend::kInProcess;
    const WindowHandle handle = data->handle;
    // Still valid after the move below, which hands over the pointer and leaves the record where
    // it is.
    WindowData* raw = data.get();
    S().windows.emplace(handle, std::move(data));
    RefreshBar(*raw);
    if (raw->host)
        raw->host->SetClientRect(raw->x, raw->y, raw->width, raw->height);

    CreateBlock block{&params};
    const LParam second = reinterpret_cast<LParam>(&block);
    if (SendMessage(handle, msg::kNcCreate, 0, second) == 0 ||
        SendMessage(handle, msg::kCreate, 0, second) == -1) {
        DestroyWindow(handle);
        return kNoWindow;
    }
    if (!IsWindow(handle))
        return kNoWindow;
    if (params.visible)
        ShowWindow(handle, kShow);
    return handle;
}

// Meant for kNcCreate and kCreate alone: the second parameter of any other message is not a
// CreateBlock.
void* CreateParamOf(LParam second) {
    const auto* block = reinterpret_cast<const CreateBlock*>(second);
    return block && block->params ? block->params->createParam : nullptr;
}

// The window hears kDestroy while its children still exist, then they go, then it hears kNcDestroy
// as its last message. After that its timers, queued events and other traces are removed, then the
// record, and last the hole it left is painted. False for an unknown window or one already on its
// way out, as when a kDestroy handler calls this again.
bool DestroyWindow(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data || data->destroying)
        return false;
    // A shown child leaves a hole that the windows below it fill.
    WindowHandle exposedTop = kNoWindow;
    Rect exposed;
    // Must be worked out while the window still counts as shown and its parents are known. Only
    // children leave a hole in a canvas; a top-level window takes its canvas along.
    if (data->parent && IsWindowShown(window)) {
        exposed = CoveredRect(*data);
        exposedTop = TopLevelOf(data)->handle;
        for (WindowData* up = Find(data->parent); up; up = Find(up->parent))
            if (up->destroying)
                exposedTop = kNoWindow;  // it goes with its parent: nothing is left to show
    }
    data->destroying = true;
    // Children die with their parent, after it heard kDestroy, the last made first.
    SendMessage(window, msg::kDestroy, 0, 0);
    if ((data = Find(window)) != nullptr) {
        // A copy, because each child takes itself off the parent's list as it goes.
        const std::vector<WindowHandle> children = data->children;
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            DestroyWindow(*it);
    }
    data = Find(window);
    if (WindowData* parent = data ? Find(data->parent) : nullptr) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), window), list.end());
    }
    SendMessage(window, msg::kNcDestroy, 0, 0);
    // Left in place, the timers would go on producing kTimer for a handle without a window.
    auto& timers = S().timers;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const TimerData& t) { return t.window == window; }),
        timers.end());
    // The window's messages go; the key changes they carry still count.
    auto& events = S().events;
    // If the release of a key was queued for this window and simply dropped, GetKeyState would
    // report the key as held from then on. Changes are applied in queue order, so the last one
    // counts.
    for (const QueuedMessage& queued : events) {
        if (queued.message.window == window && queued.key)
            SetKey(queued.key, queued.down);
    }
    // Posted messages are not touched here: PeekMessage drops them under the lock when it finds
    // their window gone.
    events.erase(std::remove_if(events.begin(), events.end(),
                                [&](const QueuedMessage& m) { return m.message.window == window; }),
                 events.end());
    if (S().capture == window)
        S().capture = kNoWindow;
    if (S().foreground == window)
        S().foreground = kNoWindow;
    if (S().focus == window)
        S().focus = kNoWindow;
    if (S().leaveTracked == window)
        S().leaveTracked = kNoWindow;
    // The system menu belongs to the window; the bar's menu to its owner.
    if (data->systemMenu)
        DestroyMenu(data->systemMenu);
    detail::ForgetScrollBars(window);
    detail::ForgetCanvas(window);
    // Frees the record, so data is not used below. The repaint comes after it, when neither the
    // parent's list nor the table can lead back to this window.
    S().windows.erase(window);
    if (exposedTop != kNoWindow)
        RepaintUnder(exposedTop, exposed);
    return true;
}

// Stays true inside the kDestroy and kNcDestroy handlers, as the record is erased after both.
bool IsWindow(WindowHandle window) {
    WindowData* data = Find(window);
    return data != nullptr;
}

LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    switch (message) {
        case msg::kKeyDown:
        case msg::kKeyUp:
        case msg::kSysKeyDown:
        case msg::kSysKeyUp:
        case msg::kChar:
        case msg::kMouseWheel:
            // A child leaves these to its parent.
            if (WindowData* data = Find(window); data && data->parent)
                return SendMessage(data->parent, message, first, second);
            // Alt with a letter or digit (not a repeat) asks for the bar's
            // menu of that access key, as the host does.
            if (message == msg::kSysKeyDown && (second & (LParam{1} << 29)) && !(second & (LParam{1} << 30)) &&
                first < 0x80 && MenuKeyOf(static_cast<char>(first)) != 0)
                SendMessage(window, msg::kSysCommand, kScKeyMenu, static_cast<LParam>(first));
            return 0;
        case msg::kNcCreate:
            // Anything but 0 lets CreateWindow go on; 0 would cancel the window.
            return 1;
        case msg::kClose:
            DestroyWindow(window);
            return 0;
        case msg::kSysCommand:
            // The low four bits of a system command are reserved in Win32 and masked off: 0xF063
            // counts as 0xF060.
            switch (first & 0xFFF0) {
                case kScKeyMenu:
                    OpenMenuByKey(window, static_cast<int>(second));
                    break;
                case kScMinimise:
                    ShowWindow(window, kShowMinimised);
                    break;
                case kScMaximise:
                    ShowWindow(window, kShowMaximised);
                    break;
                case kScRestore:
                    ShowWindow(window, kShowRestore);
                    break;
                case kScClose:
                    // Goes through kClose, so a procedure that asks before closing can still keep
                    // the window.
                    SendMessage(window, msg::kClose, 0, 0);
                    break;
                default:
                    break;
            }
            return 0;
        default:
            return 0;
    }
}

// Calls the procedure directly, without the queue, and returns its answer. An unknown window gives
// 0, which CreateWindow would read as a refusal. When this returns, the window may have gone.
LResult SendMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    WindowData* data = Find(window);
    if (!data)
        return 0;
    return data->proc(window, message, first, second);
}

bool PostMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    // Any thread: the handle is checked when the message is taken.
    if (window == kNoWindow)
        return false;
    // The window table is not locked, so only the window thread may look into it; other threads
    // are told true even for a handle that has gone.
    if (OnWindowThread() && !IsWindow(window))
        return false;
    std::lock_guard<std::mutex> lock(S().postMutex);
    S().posted.push_back({window, message, first, second});
    // Set while the lock is held, so the pump cannot clear the flag between the push and this
    // line.
    S().postPending.store(true, std::memory_order_release);
    return true;
}

void PostQuitMessage(int code) {
    std::lock_guard<std::mutex> lock(S().postMutex);
    // A flag, not a queue entry: the quit comes out after the posted messages and events, and a
    // second call before that just replaces the code.
    S().quitPosted = true;
    S().quitCode = code;
    S().postPending.store(true, std::memory_order_release);
}

// The work runs on the window thread at the start of the next PeekMessage, before any message is
// returned and even while a message box is open.
void PostThreadWork(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(S().postMutex);
    S().work.push_back(std::move(work));
    S().postPending.store(true, std::memory_order_release);
}

bool OnWindowThread() {
    return !S().threadFixed || S().windowThread == std::this_thread::get_id();
}

// One pass runs posted work, hooks, pending drawing and host polling, then returns at most one
// message: posted ones first, then events, then quit, then a due timer. False means nothing is
// ready; the call does not wait. Hooks and drawing therefore run once per message taken, not once
// per frame.
bool PeekMessage(Message& message) {
    State& s = S();
    FixWindowThread();
    if (s.postPending.load(std::memory_order_acquire)) {
        std::vector<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> lock(s.postMutex);
            // Swapped out so that the jobs run without the lock: a job may post again, and locking
            // the mutex twice on one thread must not happen. What it posts as work waits for the
            // next pass.
            work.swap(s.work);
        }
        for (auto& job : work)
            job();
    }
    // A hook may remove itself or another: walk a copy (none most passes).
    if (!s.hooks.empty()) {
        // As a copy is walked, a hook removed by an earlier one still runs once more in this pass,
        // and one that was just added starts with the next.
        const auto hooks = s.hooks;
        for (const auto& [id, hook] : hooks)
            hook();
    }
    // What the hooks painted is shown once per pass.
    detail::DrawPendingScrollBars();
    detail::PresentChangedCanvases();
    FetchHostEvents();
    // While a message box is open (RunModalPass), what waits for the windows
    // it holds stays queued in order, and so does the quit message.
    if (s.postPending.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s.postMutex);
        for (auto it = s.posted.begin(); it != s.posted.end();) {
            // A message whose window went after it was posted is thrown away here, since other
            // threads post without a check.
            if (!Find(it->window)) {
                it = s.posted.erase(it);
            } else if (IsHeld(it->window)) {
                ++it;
            } else {
                message = *it;
                s.posted.erase(it);
                return true;
            }
        }
    }
    for (auto it = s.events.begin(); it != s.events.end(); ++it) {
        if (IsHeld(it->message.window))
            continue;
        // Copied before the erase, which destroys the entry.
        const QueuedMessage taken = *it;
        s.events.erase(it);
        message = taken.message;
        // The key state moves on exactly when the message is handed out, so GetKeyState in its
        // handler fits that message and not later ones still in the queue.
        if (taken.key)
            SetKey(taken.key, taken.down);
        return true;
    }
    if (s.postPending.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(s.postMutex);
        // Reached only when no message could be taken above, so the quit does not overtake them.
        // It can be taken once, as the flag is reset.
        if (s.quitPosted && s.held.empty()) {
            s.quitPosted = false;
            message = {kNoWindow, msg::kQuit, static_cast<WParam>(s.quitCode), 0};
            return true;
        }
        // Posts set the flag under this same lock, so none can slip in between the test and the
        // store. Messages kept back for held windows leave the flag set.
        if (s.posted.empty() && s.work.empty() && !s.quitPosted)
            s.postPending.store(false, std::memory_order_relaxed);
    }
    // Timers come last: while other messages keep arriving, none fires.
    return TakeDueTimer(message);
}

// One turn of the message loop while a message box is open, with the windows of held left waiting.
// Returns the milliseconds until the next timer that may fire, 0 if one is due, -1 if there is
// none, which tells the box how long it may sleep.
int RunModalPass(WindowHandle held) {
    State& s = S();
    // Bounded, so that the box draws again even if a window keeps posting to
    // itself.
    constexpr int kMostMessages = 1000;
    // Boxes can nest, as a message dispatched below may open another. Each pass adds one entry and
    // takes off the last, so the list must be balanced on return.
    s.held.push_back(held);
    Message message;
    // The count is tested first, so no message is taken from the queue and then left undispatched
    // when the limit is reached.
    for (int taken = 0; taken < kMostMessages && PeekMessage(message); ++taken)
        DispatchMessage(message);
    // What they painted is shown now rather than a pass later.
    detail::DrawPendingScrollBars();
    detail::PresentChangedCanvases();
    // The next timer the pass would serve: held as TakeDueTimer holds them.
    const std::uint64_t now = Now();
    std::int64_t next = -1;
    for (const TimerData& timer : s.timers) {
        if (IsHeld(timer.window))
            continue;
        // Unsigned times: the test avoids a wrap to a huge wait when the timer is overdue. Timers
        // 250 and 40 ms away give 40.
        const std::int64_t due = timer.due > now ? static_cast<std::int64_t>(timer.due - now) : 0;
        next = next < 0 ? due : std::min(next, due);
    }
    // Only after the loop above, which still needs the entry for IsHeld.
    s.held.pop_back();
    return next < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(next, 1 << 30));
}

LResult DispatchMessage(const Message& message) {
    // The quit message has no window; the caller's loop is what reacts to it.
    if (message.message == msg::kQuit)
        return 0;
    return SendMessage(message.window, message.message, message.wParam, message.lParam);
}

// ---- Window state ------------------------------------------------------------------

bool SetWindowTitle(WindowHandle window, std::string_view title) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    data->title = std::string(title);
    // Titles are kept in Shift-JIS, as GetWindowTitle returns them, and turned into UTF-8 for the
    // host alone.
    if (data->host)
        data->host->SetTitle(text::SjisToUtf8(data->title));
    return true;
}

std::string GetWindowTitle(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->title : std::string();
}

// Returns whether the window was visible before the call, not whether the call worked; an unknown
// window gives false as well.
bool ShowWindow(WindowHandle window, int command) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    const bool was = data->visible;
    switch (command) {
        case kShowHide:
            if (data->parent && IsWindowShown(window)) {
                // The hole the child leaves is filled by what lies below it.
                const Rect exposed = CoveredRect(*data);
                // Cleared before the repaint, so that RepaintUnder passes this child over and
                // draws what lies below.
                data->visible = false;
                RepaintUnder(TopLevelOf(data)->handle, exposed);
                break;
            }
            data->visible = false;
            if (data->host)
                data->host->Show(false);
            break;
        case kShowMinimised:
            data->visible = true;
            if (data->host) {
                data->host->Show(true);
                data->host->Minimise();
            }
            // The flag is set before the send, so the handler finds the window minimised and its
            // client area empty.
            if (!data->minimised) {
                data->minimised = true;
                SendMessage(window, msg::kSize, kSizeMinimised, 0);
            }
            break;
        case kShowMaximised:
            data->visible = true;
            if (data->host) {
                data->host->Show(true);
                data->host->Maximise();
            }
            // No kSize is sent from here; for a hosted window it follows when the kMaximised event
            // is translated.
            data->minimised = false;
            data->maximised = true;
            break;
        case kShowRestore:
        case kShowNormal:
            data->visible = true;
            if (data->host) {
                data->host->Show(true);
                data->host->Restore();
            }
            // A window that was neither gets no kSize, since its size did not change.
            if (data->minimised || data->maximised) {
                data->minimised = false;
                data->maximised = false;
                SendMessage(window, msg::kSize, kSizeRestored, ClientSize(window));
            }
            break;
        // Also serves kShow: the window becomes visible and keeps its minimised or maximised
        // state.
        default:
            data->visible = true;
            if (data->host)
                data->host->Show(true);
            break;
    }
    // The kSize handlers above may have destroyed the window, so it is looked up again and data is
    // not used past this point.
    if (command != kShowHide && !was && IsWindow(window)) {
        SendMessage(window, msg::kShowWindow, 1, 0);
        // Shown, a child and what lies on it draw themselves; a top-level
        // window hears of it from the host (or its owner paints it), and
        // only its children are painted here.
        if (WindowData* shown = Find(window); shown && IsWindowShown(window)) {
            const Rect rect = CoveredRect(*shown);
            if (shown->parent) {
                FillClassBackground(window);
                RepaintUnder(window, rect);
            } else {
                const std::vector<WindowHandle> children = shown->children;
                for (WindowHandle child : children)
                    RepaintUnder(child, rect);
            }
        }
    }
    return was;
}

// The window's own flag alone: a visible child of a hidden parent gives true here and false in
// IsWindowShown.
bool IsWindowVisible(WindowHandle window) {
    WindowData* data = Find(window);
    return data && data->visible;
}

bool IsIconic(WindowHandle window) {
    WindowData* data = Find(window);
    return data && data->minimised;
}

bool IsZoomed(WindowHandle window) {
    WindowData* data = Find(window);
    return data && data->maximised;
}

bool GetClientRect(WindowHandle window, Rect& rect) {
    if (!detail::GetInteriorRect(window, rect))
        return false;
    // The window's scroll bars take their strips from the client area.
    int right = 0;
    int bottom = 0;
    detail::ScrollBarMargins(window, right, bottom);
    // A 200 x 100 window with a vertical bar of 16 pixels has a client area of 184 x 100. A window
    // smaller than its bars gets 0, not a negative size.
    rect.right = std::max(0, rect.right - right);
    rect.bottom = std::max(0, rect.bottom - bottom);
    return true;
}

namespace detail {
// The area with the scroll bars' strips in it, which the canvas is sized by; GetClientRect starts
// from this.
bool GetInteriorRect(WindowHandle window, Rect& rect) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    rect = {0, 0, data->minimised ? 0 : data->width, data->minimised ? 0 : data->height};
    return true;
}
}  // namespace detail

bool GetWindowRect(WindowHandle window, Rect& rect) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    if (data->parent) {
        Point origin{data->x, data->y};
        ClientToScreen(data->parent, origin);
        rect = {origin.x, origin.y, origin.x + data->width, origin.y + data->height};
        return true;
    }
    // The outer rectangle starts above the bar, at the position that MoveWindow takes.
    const int bar = BarHeight(*data);
    rect = {data->x, data->y - bar, data->x + data->width, data->y + data->height};
    return true;
}

// Takes the outer rectangle, for a child in its parent's client coordinates. Messages go out in a
// fixed order: kMove, then the repaints, then kSize, each only for a real change. That last rule
// lets a kSize handler call MoveWindow on its own window: a second call with equal numbers sends
// nothing.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    // With a 20-pixel bar, an outer size of 300 x 220 at y 0 becomes a client area of 300 x 200 at
    // y 20.
    const int bar = BarHeight(*data);
    const int clientY = y + bar;
    const int clientWidth = std::max(0, width);
    const int clientHeight = std::max(0, height - bar);
    const bool moved = x != data->x || clientY != data->y;
    const bool sized = clientWidth != data->width || clientHeight != data->height;
    // Taken before the fields change, since the place the child leaves has to be painted
    // afterwards.
    Rect oldRect;
    if (data->parent)
        oldRect = CoveredRect(*data);
    // Stored before the host is told and before any message, so handlers read the new values and
    // the host's own report of them is recognised as old news.
    data->x = x;
    data->y = clientY;
    data->width = clientWidth;
    data->height = clientHeight;
    // The host gets at least 1 x 1, while the stored size may be 0.
    if (data->host)
        data->host->SetClientRect(x, clientY, std::max(1, clientWidth), std::max(1, clientHeight));
    if (moved)
        SendMessage(window, msg::kMove, 0, MakePoint(x, clientY));
    // A kMove handler may have destroyed the window, hence the check here and again before each
    // later step.
    if (sized && IsWindow(window)) {
        // The fill erased the bars: they are drawn again at the new edges,
        // whether or not the size handler changes their range or page.
        FillClassBackground(window);
        detail::ScrollBarsExposed(window);
    }
    // A shown child that moved leaves its old place to what lies below it
    // and draws itself at the new one.
    if (moved && data->parent && IsWindow(window) && IsWindowShown(window)) {
        const WindowHandle top = TopLevelOf(data)->handle;
        RepaintUnder(top, oldRect);
        RepaintUnder(window, CoveredRect(*data));
    }
    if (sized && IsWindow(window))
        SendMessage(window, msg::kSize, kSizeRestored, ClientSize(window));
    return true;
}

bool SetFullScreen(WindowHandle window, int kind) {
    WindowData* data = Find(window);
    if (!data || kind < kFullScreenOff || kind > kFullScreenDesktop)
        return false;
    // If the host refuses, nothing has been changed yet and the window stays as it was.
    if (data->host && !data->host->SetFullScreen(kind))
        return false;
    const int before = BarHeight(*data);
    data->fullScreen = kind;
    RefreshBar(*data);
    const int after = BarHeight(*data);
    // The outer rectangle stays in place. Going full screen with a 20-pixel bar moves y from 20 to
    // 0 and the height from 460 to 480; coming back reverses it. Unlike SetMenu, this sends no
    // kSize.
    data->y += after - before;
    data->height = std::max(0, data->height - (after - before));
    return true;
}

int GetFullScreen(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->fullScreen : kFullScreenOff;
}

bool SetTextInputRect(WindowHandle window, const Rect& rect) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    data->textInput = rect;
    if (data->host) {
        // The rectangle is given in client coordinates and the host counts from the top of the
        // bar: top 100 becomes 120 under a 20-pixel bar.
        const int bar = BarHeight(*data);
        data->host->SetTextInputRect(rect.left, rect.top + bar, rect.Width(), rect.Height());
    }
    return true;
}

Rect GetTextInputRect(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->textInput : Rect{};
}

bool AllowScreenSaver(WindowHandle window, bool allowed) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    data->screenSaverAllowed = allowed;
    if (data->host)
        data->host->AllowScreenSaver(allowed);
    return true;
}

bool IsScreenSaverAllowed(WindowHandle window) {
    WindowData* data = Find(window);
    // True for an unknown window, which is also the value a new window starts with.
    return !data || data->screenSaverAllowed;
}

bool ClientToScreen(WindowHandle window, Point& point) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    // A child's position is relative to its parent and the top-level window's is on the screen, so
    // adding up the chain gives screen coordinates. Point (1, 2) of a child at (30, 10) in a
    // window at (100, 50) becomes (131, 62). An unknown window leaves the point alone.
    for (; data; data = Find(data->parent)) {
        point.x += data->x;
        point.y += data->y;
    }
    return true;
}

bool ScreenToClient(WindowHandle window, Point& point) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    for (; data; data = Find(data->parent)) {
        point.x -= data->x;
        point.y -= data->y;
    }
    return true;
}

Point GetCursorPos() {
    // The place from the last mouse event or SetCursorPos; the host is not asked.
    return S().cursor;
}

int ShowCursor(bool show) {
    const bool wasShown = S().cursorCount >= 0;
    S().cursorCount += show ? 1 : -1;
    const bool shown = S().cursorCount >= 0;
    // The host hears only of the step between 0 and -1. After two calls to hide, the count is -2
    // and it takes two calls to show before the cursor is back.
    if (shown != wasShown) {
        bool hosted = false;
        for (auto& [handle, data] : S().windows)
            hosted = hosted || (data && data->host);
        if (hosted) {
            if (IDesktop* desktop = Desktop())
                desktop->ShowCursor(shown);
        }
    }
    return S().cursorCount;
}

int GetCursorDisplayCount() {
    return S().cursorCount;
}

bool SetCursorPos(int x, int y) {
    // Changes the remembered position alone; the host's pointer does not move and no kMouseMove
    // follows.
    S().cursor = {x, y};
    return true;
}

WindowHandle SetCapture(WindowHandle window) {
    const WindowHandle previous = S().capture;
    WindowData* data = Find(window);
    // An unknown window leaves the capture where it is, and the result is then the present holder.
    if (!data)
        return previous;
    S().capture = window;
    if (data->host)
        data->host->CaptureMouse(true);
    return previous;
}

bool ReleaseCapture() {
    if (WindowData* data = Find(S().capture)) {
        if (data->host)
            data->host->CaptureMouse(false);
    }
    S().capture = kNoWindow;
    return true;
}

WindowHandle GetCapture() {
    return S().capture;
}

WindowHandle GetForegroundWindow() {
    return S().foreground;
}

bool SetForegroundWindow(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    if (data->host)
        data->host->Raise();
    // Recorded at once, without waiting for the host's focus event. The focus is left as it is.
    S().foreground = window;
    return true;
}

WindowHandle GetActiveWindow() {
    return S().foreground;
}

WindowHandle SetFocus(WindowHandle window) {
    const WindowHandle previous = S().focus;
    // Only records the window for KeyTarget; neither kSetFocus nor kKillFocus is sent from here.
    if (Find(window))
        S().focus = window;
    return previous;
}

bool InvalidateWindow(WindowHandle window) {
    if (!Find(window))
        return false;
    // Painted before this returns, and several calls paint several times. A kPaint handler must
    // therefore not call this for its own window, as it would call itself without end.
    SendMessage(window, msg::kPaint, 0, 0);
    return true;
}

std::uint32_t GetWindowProcessId(WindowHandle window) {
    return Find(window) ? static_cast<std::uint32_t>(getpid()) : 0;
}

std::uintptr_t GetWindowUserData(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->userData : 0;
}

void SetWindowUserData(WindowHandle window, std::uintptr_t value) {
    if (WindowData* data = Find(window))
        data->userData = value;
}

std::int16_t GetKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey >= vk::kCount)
        return 0;
    const std::uint8_t state = S().keys[virtualKey];
    // Bit 15 is the sign, so a test for less than 0 means held. A key that is down and toggled
    // gives 0x8001.
    return static_cast<std::int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

int GetSystemMetrics(int index) {
    switch (index) {
        case metric::kScreenWidth:
        case metric::kVirtualScreenWidth:
        case metric::kMaxTrackWidth:
            return GetDisplayModeSource().CurrentMode().width;
        case metric::kScreenHeight:
        case metric::kVirtualScreenHeight:
            return GetDisplayModeSource().CurrentMode().height;
        case metric::kMaxTrackHeight:
            // The mode's height plus the bar, so that a window at this outer height still has a
            // client area as high as the screen.
            return GetDisplayModeSource().CurrentMode().height + kMenuBarHeight;
        case metric::kMenuHeight:
            return kMenuBarHeight;
        case metric::kVScrollWidth:
        case metric::kHScrollHeight:
            return kScrollBarSize;
        default:
            return 0;
    }
}

// ---- Cursors, icons and colours -------------------------------------------------------

CursorHandle LoadCursor(int id) {
    switch (id) {
        case cursor::kArrow:
        case cursor::kSizeWE:
        case cursor::kSizeNS:
        case cursor::kSizeNWSE:
            return static_cast<CursorHandle>(id);
        default:
            return 0;
    }
}

bool TrackMouseEvent(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    WindowData* top = TopLevelOf(data);
    // The stored position is the client origin, so the result is a client point without taking the
    // bar into account.
    int x = S().cursor.x - top->x;
    int y = S().cursor.y - top->y;
    Rect client;
    GetClientRect(top->handle, client);
    const bool inside = x >= 0 && y >= 0 && x < client.right && y < client.bottom;
    if (inside && ChildAt(top->handle, x, y) == window) {
        // There is one request at a time: this replaces one that another window had made.
        S().leaveTracked = window;
    } else {
        // The mouse is elsewhere already: the leave comes at once.
        if (S().leaveTracked == window)
            S().leaveTracked = kNoWindow;
        Queue(window, msg::kMouseLeave, 0, 0);
    }
    return true;
}

CursorHandle SetCursor(CursorHandle shape) {
    const CursorHandle previous = S().cursorShape;
    S().cursorShape = shape;
    // Shape 0 is stored but not passed on, so the host goes on showing the last one.
    if (shape != previous && shape != 0) {
        bool hosted = false;
        for (auto& [handle, data] : S().windows)
            hosted = hosted || (data && data->host);
        if (hosted) {
            if (IDesktop* desktop = Desktop())
                desktop->SetCursorShape(static_cast<int>(shape));
        }
    }
    return previous;
}

CursorHandle GetCursor() {
    return S().cursorShape;
}

bool SetWindowIcon(WindowHandle window, const std::uint32_t* pixels, int width, int height) {
    WindowData* data = Find(window);
    if (!data || data->parent || !pixels || width < 1 || height < 1)
        return false;
    // Copies the pixels, which the caller may free afterwards; there must be width x height of
    // them.
    data->icon.assign(pixels, pixels + static_cast<std::size_t>(width) * height);
    data->iconWidth = width;
    data->iconHeight = height;
    if (data->host)
        data->host->SetIcon(pixels, width, height);
    return true;
}

bool GetWindowIcon(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
    WindowData* data = Find(window);
    if (!data || data->icon.empty())
        return false;
    pixels = data->icon;
    width = data->iconWidth;
    height = data->iconHeight;
    return true;
}

std::uint32_t GetSysColor(int index) {
    // COLORREF order, red lowest: (255, 255, 225) becomes 0xE1FFFF. Canvas pixels have red and
    // blue the other way round, so these values need turning before they are drawn.
    const auto rgb = [](std::uint32_t r, std::uint32_t g, std::uint32_t b) { return r | g << 8 | b << 16; };
    switch (index) {
        case syscolor::kWindow:
        case syscolor::kButtonHighlight:
            return rgb(255, 255, 255);
        case syscolor::kWindowText:
        case syscolor::kButtonText:
        case syscolor::kInfoText:
            return rgb(0, 0, 0);
        case syscolor::kButtonFace:
            return rgb(240, 240, 240);
        case syscolor::kButtonShadow:
            return rgb(160, 160, 160);
        case syscolor::kGrayText:
            return rgb(109, 109, 109);
        case syscolor::kDarkShadow3D:
            return rgb(105, 105, 105);
        case syscolor::kLight3D:
            return rgb(227, 227, 227);
        case syscolor::kInfoBackground:
            return rgb(255, 255, 225);
        default:
            // An unknown index looks the same as black.
            return 0;
    }
}

// ---- Timers -------------------------------------------------------------------------

std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds) {
    if (!Find(window) || id == 0)
        return 0;
    // A period of 0 would be due again in every pass.
    const std::uint32_t period = std::max<std::uint32_t>(1, milliseconds);
    for (TimerData& timer : S().timers) {
        // Setting an existing timer starts its wait afresh with the new period, so repeated calls
        // push it back and do not add a second one.
        if (timer.window == window && timer.id == id) {
            timer.period = period;
            timer.due = Now() + period;
            return id;
        }
    }
    S().timers.push_back({window, id, period, Now() + period});
    return id;
}

// No kTimer is ever stored in a queue: TakeDueTimer makes it on demand. A killed timer therefore
// leaves none waiting there.
bool KillTimer(WindowHandle window, std::uintptr_t id) {
    auto& timers = S().timers;
    const auto it = std::find_if(timers.begin(), timers.end(),
                                 [&](const TimerData& t) { return t.window == window && t.id == id; });
    if (it == timers.end())
        return false;
    timers.erase(it);
    return true;
}

void SetTimerClock(TimerClock clock) {
    // Due times already stored are not converted, so the clock should be chosen before any timer
    // is set.
    S().clock = clock;
}

// ---- Menus ----------------------------------------------------------------------------

MenuHandle CreateMenu() {
    const MenuHandle menu = NewHandle();
    S().menus[menu].bar = true;
    return menu;
}

MenuHandle CreatePopupMenu() {
    const MenuHandle menu = NewHandle();
    S().menus[menu].bar = false;
    return menu;
}

bool DestroyMenu(MenuHandle menu) {
    MenuData* data = FindMenu(menu);
    if (!data)
        return false;
    // The pop-ups' handles are noted first, as the items go with the menu. The entry is erased
    // before the pop-ups are destroyed, so menus that hold each other do not recurse for ever: the
    // second visit finds nothing.
    std::vector<MenuHandle> popups;
    for (const MenuItem& item : data->items) {
        if (item.popup)
            popups.push_back(item.popup);
    }
    S().menus.erase(menu);
    for (MenuHandle popup : popups)
        DestroyMenu(popup);
    for (auto& [handle, window] : S().windows) {
        // Windows that showed this menu as their bar let go of the handle, and the host gets the
        // bar without it.
        if (window && window->menu == menu) {
            window->menu = 0;
            RefreshBar(*window);
        }
    }
    return true;
}

bool IsMenu(MenuHandle menu) {
    return FindMenu(menu) != nullptr;
}

// Changes the menu alone: a host that already shows it keeps its old copy until DrawMenuBar or
// another refresh. False for an unknown menu or a pop-up that cannot be used.
bool InsertMenuItem(MenuHandle menu, int position, std::uint32_t flags, std::uintptr_t idOrPopup,
                    std::string_view text) {
    MenuData* data = FindMenu(menu);
    if (!data)
        return false;
    MenuItem item;
    item.flags = flags;
    item.text = std::string(text);
    if (flags & menuflag::kPopup) {
        // The pop-up must exist already, and a menu cannot be put directly into itself.
        if (!IsMenu(idOrPopup) || idOrPopup == menu)
            return false;
        item.popup = idOrPopup;
    } else {
        // Command ids are cut to 16 bits: 0x12345 is stored as 0x2345.
        item.id = static_cast<std::uint16_t>(idOrPopup);
    }
    // In a menu of three items, position 1 goes before the second one, while 3, anything larger,
    // or a negative number goes to the end.
    const std::size_t at = position < 0 || static_cast<std::size_t>(position) > data->items.size()
                               ? data->items.size()
                               : position;
    data->items.insert(data->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return true;
}

bool AppendMenuItem(MenuHandle menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text) {
    return InsertMenuItem(menu, -1, flags, idOrPopup, text);
}

int GetMenuItemCount(MenuHandle menu) {
    MenuData* data = FindMenu(menu);
    // An empty menu gives 0 and an unknown one -1.
    return data ? static_cast<int>(data->items.size()) : -1;
}

int GetMenuItemState(MenuHandle menu, int id) {
    MenuItem* item = FindItem(menu, id);
    if (!item)
        return -1;
    // The three state bits only, so 0 means an enabled, unchecked item and -1 that no item has the
    // id.
    return static_cast<int>(item->flags & (menuflag::kGrayed | menuflag::kDisabled | menuflag::kChecked));
}

bool SetMenuItemState(MenuHandle menu, int id, std::uint32_t state) {
    MenuItem* item = FindItem(menu, id);
    if (!item)
        return false;
    constexpr std::uint32_t kStateBits = menuflag::kGrayed | menuflag::kDisabled | menuflag::kChecked;
    // The other flags, such as the separator bit, are kept whatever state contains.
    const std::uint32_t flags = (item->flags & ~kStateBits) | (state & kStateBits);
    // Setting the state an item already has costs a lookup and no more, so callers may repeat it
    // freely without the host rebuilding its bars.
    if (flags != item->flags) {
        item->flags = flags;
        MenuChanged(menu);
    }
    return true;
}

bool SetMenuItemType(MenuHandle menu, int id, std::uint32_t type) {
    MenuItem* item = FindItem(menu, id);
    if (!item)
        return false;
    // Only the radio bit can change. No bar is refreshed, as BarItems does not pass this bit on.
    item->flags = (item->flags & ~menuflag::kRadioCheck) | (type & menuflag::kRadioCheck);
    return true;
}

std::string GetMenuItemText(MenuHandle menu, int position) {
    MenuData* data = FindMenu(menu);
    if (!data || position < 0 || static_cast<std::size_t>(position) >= data->items.size())
        return std::string();
    return data->items[position].text;
}

MenuHandle GetSubMenu(MenuHandle menu, int position) {
    MenuData* data = FindMenu(menu);
    if (!data || position < 0 || static_cast<std::size_t>(position) >= data->items.size())
        return 0;
    // 0 as well for a command item, which has no pop-up.
    return data->items[position].popup;
}

bool SetMenu(WindowHandle window, MenuHandle menu) {
    WindowData* data = Find(window);
    if (!data || (menu && !IsMenu(menu)))
        return false;
    // Read before the menu changes, to learn whether the bar appears or goes. The old menu is not
    // destroyed and remains its owner's to free.
    const int before = BarHeight(*data);
    data->menu = menu;
    RefreshBar(*data);
    // The outer rectangle stays; the client gives the bar its room.
    const int after = BarHeight(*data);
    if (after != before) {
        // With a 20-pixel bar appearing, y goes from 0 to 20 and the height from 480 to 460; the
        // procedure then hears kSize, since its client area changed.
        data->y += after - before;
        data->height = std::max(0, data->height - (after - before));
        SendMessage(window, msg::kSize, kSizeRestored, ClientSize(window));
    }
    return true;
}

bool SetMenuStrip(WindowHandle window, MenuHandle menu, int y) {
    WindowData* data = Find(window);
    if (!data || (menu && !IsMenu(menu)))
        return false;
    data->strip = menu;
    data->stripY = y;
    // Menu 0 takes the strip away by handing over an empty list.
    if (data->host)
        data->host->SetMenuStrip(menu ? BarItems(menu) : std::vector<MenuBarItem>(), y);
    return true;
}

MenuHandle GetMenuStrip(WindowHandle window, int* y) {
    WindowData* data = Find(window);
    if (!data)
        return 0;
    if (y)
        *y = data->stripY;
    return data->strip;
}

MenuHandle GetMenu(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->menu : 0;
}

bool DrawMenuBar(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    RefreshBar(*data);
    return true;
}

MenuHandle GetSystemMenu(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data)
        return 0;
    // Made on the first request and kept. It belongs to the window, and DestroyWindow destroys it,
    // so the caller must not use the handle after that.
    if (!data->systemMenu)
        data->systemMenu = CreatePopupMenu();
    return data->systemMenu;
}

bool TrackPopupMenu(MenuHandle menu, WindowHandle window, int x, int y) {
    WindowData* data = Find(window);
    if (!data || !IsMenu(menu))
        return false;
    if (data->host) {
        // The point comes in screen coordinates and the host wants it relative to the client area.
        // In process the arguments are checked and no pop-up is shown.
        Point point{x, y};
        ScreenToClient(window, point);
        data->host->TrackPopup(BarItems(menu), point.x, point.y);
    }
    return true;
}

// ---- Accelerators -----------------------------------------------------------------------

AccelHandle CreateAcceleratorTable(const std::vector<Accelerator>& entries) {
    const AccelHandle table = NewHandle();
    // The entries are copied, so the caller's list may change afterwards.
    S().accelerators[table] = entries;
    return table;
}

bool DestroyAcceleratorTable(AccelHandle table) {
    return S().accelerators.erase(table) != 0;
}

bool TranslateAccelerator(WindowHandle window, AccelHandle table, const Message& message) {
    auto it = S().accelerators.find(table);
    if (it == S().accelerators.end() || !Find(window))
        return false;
    if (message.message != msg::kKeyDown && message.message != msg::kSysKeyDown)
        return false;
    // Looks at the thread's key state, which matches the message just taken even if the modifier's
    // release is already in the queue.
    const auto held = [](int key) { return (S().keys[key] & 0x80) != 0; };
    for (const Accelerator& entry : it->second) {
        // Entries without kVirtKey are not served; the key is compared with virtual key codes
        // only.
        if (!(entry.flags & accelflag::kVirtKey) || entry.key != message.wParam)
            continue;
        // The modifiers must match exactly: an entry for Ctrl+S does not fire while Shift is held
        // too.
        if (held(vk::kShift) != ((entry.flags & accelflag::kShift) != 0) ||
            held(vk::kControl) != ((entry.flags & accelflag::kControl) != 0) ||
            held(vk::kMenu) != ((entry.flags & accelflag::kAlt) != 0))
            continue;
        // The 1 in the upper half tells an accelerator from a menu choice, which has 0 there. The
        // loop ends right after the send, because the handler may destroy the table being walked.
        SendMessage(window, msg::kCommand, entry.command | (WParam{1} << 16), 0);
        return true;
    }
    return false;
}

// ---- OpenGL, backends and injection --------------------------------------------------------

IGLContext* GetGLContext(WindowHandle window) {
    WindowData* data = Find(window);
    return data && data->host ? data->host->GLContext() : nullptr;
}

std::uint32_t HostWindowId(WindowHandle window) {
    WindowData* data = Find(window);
    return data && data->host ? data->host->Id() : 0;
}

void SetBackend(Backend backend) {
    // Takes effect for windows made from now on; existing ones keep the backend they got.
    S().backend = backend;
}

Backend WindowBackend(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->backend : Backend::kAuto;
}

// A hosted window's event goes through the desktop's own queue and comes back in a later poll. For
// a window in process it is translated before this returns, though most of the resulting messages
// still wait in the queue.
bool InjectEvent(WindowHandle window, const HostEvent& event) {
    WindowData* data = Find(window);
    if (!data)
        return false;
    if (data->host) {
        HostEvent copy = event;
        copy.hostWindow = data->host->Id();
        IDesktop* desktop = Desktop();
        return desktop && desktop->PushEvent(copy);
    }
    if (data->parent) {
        // A child's events arrive through its top-level window.
        HostEvent copy = event;
        // The event's position is given in the child's coordinates and has to be moved into the
        // top-level window's, where Translate looks for the child under it again.
        ToTopLevel(data, copy.x, copy.y);
        return InjectEvent(TopLevelOf(data)->handle, copy);
    }
    Translate(*data, event);
    return true;
}

namespace detail {
IHostWindow* HostWindowOf(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->host.get() : nullptr;
}
}  // namespace detail

WindowHandle GetParent(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->parent : kNoWindow;
}

WindowProc GetWindowProc(WindowHandle window) {
    WindowData* data = Find(window);
    return data ? data->proc : nullptr;
}

std::vector<WindowHandle> GetChildWindows(WindowHandle window) {
    WindowData* data = Find(window);
    // A copy, so the caller may destroy children while walking it.
    return data ? data->children : std::vector<WindowHandle>();
}

std::uint32_t GetWindowStyle(WindowHandle window) {
    WindowData* data = Find(window);
    if (!data)
        return 0;
    return data->style | (data->visible ? style::kVisible : 0);
}

bool IsWindowShown(WindowHandle window) {
    // One hidden or minimised window on the way up is enough to hide everything below it.
    for (WindowData* data = Find(window); data; data = Find(data->parent)) {
        if (!data->visible || data->minimised)
            return false;
    }
    // The loop also ends at once for an unknown window, which must not count as shown.
    return Find(window) != nullptr;
}

int AddPumpHook(std::function<void()> hook) {
    // Ids start at 1 and are not reused, so RemovePumpHook with an old id cannot hit a newer hook.
    const int id = S().nextHook++;
    S().hooks.emplace(id, std::move(hook));
    return id;
}

void RemovePumpHook(int id) {
    S().hooks.erase(id);
}

}  // namespace platform::window
