#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handles.h"
#include "platform/host/gl_context.h"
#include "platform/host/host_event.h"
#include "platform/window/messages.h"

// The window stand-in: windows, their classes and procedures, the message
// queue and pump, timers, menus, accelerators, key state and the mouse.
//
// A window lives in the desktop module (an SDL window with an OpenGL context,
// hidden on SDL's offscreen driver when headless) or, when the module or a
// video driver is missing or SetBackend asks for it, only in this process:
// such a window routes injected events and timers the same way and draws
// nothing. The window manager draws frame and caption (their metrics are 0);
// the menu bar is ours, drawn at the top of the window over its client area's
// top (the client rectangle is the rest).
//
// Texts are Shift-JIS. Everything here belongs to the window thread (the
// thread that creates the first window), except PostMessage and
// PostThreadWork, which any thread may call.
namespace platform::window {

using MenuHandle = std::uintptr_t;
using AccelHandle = std::uintptr_t;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point&) const = default;
};

struct Message {
    WindowHandle window = kNoWindow;
    std::uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
};

using WindowProc = LResult (*)(WindowHandle window, std::uint32_t message, WParam first, LParam second);

// ---- Classes and windows --------------------------------------------------

// False when a class of that name exists or `proc` is null.
bool RegisterWindowClass(std::string_view name, WindowProc proc);
// The same with class styles (classstyle::): with kDoubleClicks the second
// press of a double click (the host's click count, even) arrives as
// kLButtonDblClk / kRButtonDblClk / kMButtonDblClk; windows of other
// classes get a plain button-down for it.
bool RegisterWindowClass(std::string_view name, WindowProc proc, std::uint32_t classStyle);
// False when no class has that name or a window of it still exists.
bool UnregisterWindowClass(std::string_view name);
// The same with a background brush (COLORREF: red | green << 8 | blue << 16):
// a child window of the class is filled with it whenever it is shown or its
// size changes, before it hears kSize or paints.
bool RegisterWindowClassWithBackground(std::string_view name, WindowProc proc, std::uint32_t classStyle,
                                       std::uint32_t background);
// The class styles of the window's class; 0 for an unknown window.
std::uint32_t GetClassStyle(WindowHandle window);

inline constexpr int kUseDefault = static_cast<int>(0x80000000u);

struct CreateWindowParams {
    std::string className;
    std::string title;  // Shift-JIS
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = kUseDefault;  // outer rectangle on the screen; kUseDefault lets us choose
    int y = kUseDefault;
    int width = kUseDefault;
    int height = kUseDefault;
    WindowHandle parent = kNoWindow;
    MenuHandle menu = 0;
    void* createParam = nullptr;  // the procedure reads it on kNcCreate / kCreate: CreateParamOf
    bool visible = false;         // shown at once (the style bit WS_VISIBLE)
};

// Makes the window and sends its procedure kNcCreate then kCreate (a result of
// -1 from kCreate, or 0 from kNcCreate, destroys it again and fails). The
// window starts hidden. kNoWindow when the class is unknown or creation fails.
WindowHandle CreateWindow(const CreateWindowParams& params);
// Sends kDestroy then kNcDestroy, then the window is gone. False for an
// unknown handle.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
// The createParam given to CreateWindow (valid during kNcCreate and kCreate;
// the second parameter of those messages points at the params).
void* CreateParamOf(LParam second);

// What a window does with a message its procedure leaves alone: kClose
// destroys the window, kSysCommand minimise/maximise/restore/close act on it,
// the rest answers 0.
LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second);
// Calls the window's procedure now; 0 for an unknown window.
LResult SendMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second);
// Queues the message for the pump. Any thread. False for an unknown window.
bool PostMessage(WindowHandle window, std::uint32_t message, WParam first, LParam second);
// Queues msg::kQuit with `code` for the pump.
void PostQuitMessage(int code);

// Takes the next message without waiting, after fetching the host's events
// and firing due timers: posted messages first, in order, then the window
// events, then timers. False when none is waiting.
bool PeekMessage(Message& message);
// Hands the message to its window's procedure (a kQuit goes nowhere). The
// translation to character messages happens as events arrive, so there is no
// separate translate step.
LResult DispatchMessage(const Message& message);
// Work queued from any thread, run on the window thread at the next
// PeekMessage, in the order queued.
void PostThreadWork(std::function<void()> work);
// True on the window thread, or when no window thread is fixed yet.
bool OnWindowThread();

// ---- Window state -----------------------------------------------------------

bool SetWindowTitle(WindowHandle window, std::string_view title);
std::string GetWindowTitle(WindowHandle window);

inline constexpr int kShowHide = 0;
inline constexpr int kShowNormal = 1;
inline constexpr int kShowMinimised = 2;
inline constexpr int kShowMaximised = 3;
inline constexpr int kShow = 5;
inline constexpr int kShowRestore = 9;
// Returns whether the window was visible before.
bool ShowWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsIconic(WindowHandle window);
bool IsZoomed(WindowHandle window);

// Client rectangle: (0, 0, width, height) below the menu bar.
bool GetClientRect(WindowHandle window, Rect& rect);
// Outer rectangle on the screen: the client plus the menu bar above it.
bool GetWindowRect(WindowHandle window, Rect& rect);
// Places the outer rectangle; sends kMove / kSize when they change.
bool MoveWindow(WindowHandle window, int x, int y, int width, int height);
// Full screen: kFullScreenOff, kFullScreenMode (the screen switched to the
// display mode last chosen through the display-mode source) or
// kFullScreenDesktop (the desktop's size, no mode change). A full-screen
// window shows no bar (its client grows by the bar's rows; no kSize is sent,
// the caller places the window next). An in-process window only notes it. False for an unknown window or when
// the host refuses.
inline constexpr int kFullScreenOff = 0;
inline constexpr int kFullScreenMode = 1;
inline constexpr int kFullScreenDesktop = 2;
bool SetFullScreen(WindowHandle window, int kind);
// The full-screen kind last set (kFullScreenOff for an unknown window).
int GetFullScreen(WindowHandle window);
// Where the input method shows its composition, in client coordinates (the
// host gets window pixels, below the bar). The last rectangle set is kept
// for every window, so that tests read it back. False for an unknown window.
bool SetTextInputRect(WindowHandle window, const Rect& rect);
Rect GetTextInputRect(WindowHandle window);
// Lets the screen blank or keeps it awake while the window exists (the
// host's screensaver). An in-process window only notes it.
bool AllowScreenSaver(WindowHandle window, bool allowed);
bool IsScreenSaverAllowed(WindowHandle window);  // true for an unknown window
bool ClientToScreen(WindowHandle window, Point& point);
bool ScreenToClient(WindowHandle window, Point& point);
// The mouse on the screen.
Point GetCursorPos();
bool SetCursorPos(int x, int y);
// The cursor's display count, as the host keeps it: ShowCursor(true) raises
// it, ShowCursor(false) lowers it; the cursor shows while it is 0 or more
// (it starts at 0). Returns the new count. The host's cursor follows while a
// desktop window exists; an in-process window only counts.
int ShowCursor(bool show);
int GetCursorDisplayCount();
WindowHandle SetCapture(WindowHandle window);  // the previous capture
bool ReleaseCapture();
WindowHandle GetCapture();
WindowHandle GetForegroundWindow();
bool SetForegroundWindow(WindowHandle window);
WindowHandle GetActiveWindow();
WindowHandle SetFocus(WindowHandle window);
// Repaints: sends kPaint now (there is no update region).
bool InvalidateWindow(WindowHandle window);
// The process that owns a window of ours: this one.
std::uint32_t GetWindowProcessId(WindowHandle window);
// A pointer-wide value kept with the window for its owner.
std::uintptr_t GetWindowUserData(WindowHandle window);
void SetWindowUserData(WindowHandle window, std::uintptr_t value);

// ---- Cursor shapes ---------------------------------------------------------
// The shapes of the host's mouse cursor a window may ask for, by the ids
// callers load them with.
using CursorHandle = std::uintptr_t;
namespace cursor {
inline constexpr int kArrow = 32512;
inline constexpr int kSizeWE = 32644;    // a double arrow, left and right
inline constexpr int kSizeNS = 32645;    // a double arrow, up and down
inline constexpr int kSizeNWSE = 32642;  // a double arrow, top left and bottom right
}  // namespace cursor
// The cursor of that id; 0 for an id we have no shape for.
CursorHandle LoadCursor(int id);
// Shows the shape over every window of the desktop module (in process it is
// only kept) until the next SetCursor. Returns the previous cursor.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();

// ---- Leaving a window ------------------------------------------------------
// Asks for one msg::kMouseLeave to the window once the mouse moves over
// another window (or at once when it is not over this one now). One request
// is pending at a time; a new one replaces it. False for an unknown window.
bool TrackMouseEvent(WindowHandle window);

// ---- Window icons --------------------------------------------------------------
// The top-level window's icon, from a width x height picture of 32-bit pixels
// (B, G, R, A bytes, rows top to bottom); the window keeps a copy. False for
// an unknown window, a child, or a picture below 1 x 1.
bool SetWindowIcon(WindowHandle window, const std::uint32_t* pixels, int width, int height);
// The icon last set; false when the window has none.
bool GetWindowIcon(WindowHandle window, std::vector<std::uint32_t>& pixels, int& width, int& height);

// ---- System colours ------------------------------------------------------------
namespace syscolor {
inline constexpr int kWindow = 5;
inline constexpr int kWindowText = 8;
inline constexpr int kButtonFace = 15;
inline constexpr int kButtonShadow = 16;
inline constexpr int kGrayText = 17;
inline constexpr int kButtonText = 18;
inline constexpr int kButtonHighlight = 20;
inline constexpr int kDarkShadow3D = 21;
inline constexpr int kLight3D = 22;
inline constexpr int kInfoText = 23;
inline constexpr int kInfoBackground = 24;
}  // namespace syscolor
// The colour of a part of the desktop's controls as red | green << 8 |
// blue << 16: one fixed light scheme, so that tool windows look the same on
// every machine. Black for an unknown index.
std::uint32_t GetSysColor(int index);

// Bit 15 set while the key is down, bit 0 toggled by each press (vk::).
std::int16_t GetKeyState(int virtualKey);

namespace metric {
inline constexpr int kScreenWidth = 0;
inline constexpr int kScreenHeight = 1;
inline constexpr int kVScrollWidth = 2;  // the window scroll bars' 16 pixels (scroll_bar.h)
inline constexpr int kHScrollHeight = 3;
inline constexpr int kCaptionHeight = 4;
inline constexpr int kMenuHeight = 15;
inline constexpr int kFrameWidth = 32;  // sizing frame
inline constexpr int kFrameHeight = 33;
inline constexpr int kVirtualScreenLeft = 76;
inline constexpr int kVirtualScreenTop = 77;
inline constexpr int kVirtualScreenWidth = 78;
inline constexpr int kVirtualScreenHeight = 79;
inline constexpr int kMaxTrackWidth = 59;
inline constexpr int kMaxTrackHeight = 60;
}  // namespace metric
// Frame and caption answer 0 (the window manager draws them); the menu
// height is our bar's; the screen is the display mode source's current mode.
int GetSystemMetrics(int index);

// ---- Timers -------------------------------------------------------------------

// Starts or restarts timer `id` of the window: a kTimer message every
// `milliseconds` (at least 1), fired inside PeekMessage against the timer
// clock, never from another thread. Returns the id, 0 on failure.
std::uintptr_t SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t milliseconds);
bool KillTimer(WindowHandle window, std::uintptr_t id);
// Milliseconds of the timer clock. Tests put a clock of their own in place;
// null gives the steady clock back.
using TimerClock = std::uint64_t (*)();
void SetTimerClock(TimerClock clock);

// ---- Menus --------------------------------------------------------------------

namespace menuflag {
inline constexpr std::uint32_t kString = 0x0000;
inline constexpr std::uint32_t kGrayed = 0x0001;
inline constexpr std::uint32_t kDisabled = 0x0002;
inline constexpr std::uint32_t kChecked = 0x0008;
inline constexpr std::uint32_t kPopup = 0x0010;
inline constexpr std::uint32_t kSeparator = 0x0800;
inline constexpr std::uint32_t kRadioCheck = 0x0200;  // item type: a radio-style check mark
}  // namespace menuflag

MenuHandle CreateMenu();       // a bar
MenuHandle CreatePopupMenu();  // a pop-up
// Destroys the menu and its sub-menus. False for an unknown handle.
bool DestroyMenu(MenuHandle menu);
bool IsMenu(MenuHandle menu);
// Inserts an item before `position` (past the end appends). `flags` from
// menuflag; `idOrPopup` is the 16-bit command id, or the sub-menu handle with
// kPopup (the menu then owns the sub-menu). False for an unknown menu.
bool InsertMenuItem(MenuHandle menu, int position, std::uint32_t flags, std::uintptr_t idOrPopup,
                    std::string_view text);
bool AppendMenuItem(MenuHandle menu, std::uint32_t flags, std::uintptr_t idOrPopup, std::string_view text);
int GetMenuItemCount(MenuHandle menu);  // -1 for an unknown menu
// The item with command `id` in the menu or its sub-menus: its state flags
// (kGrayed, kDisabled, kChecked) or -1 when there is none.
int GetMenuItemState(MenuHandle menu, int id);
bool SetMenuItemState(MenuHandle menu, int id, std::uint32_t state);
bool SetMenuItemType(MenuHandle menu, int id, std::uint32_t type);  // kString or kRadioCheck
MenuHandle GetSubMenu(MenuHandle menu, int position);               // 0 when that item is no pop-up
// The text of the item at a position (Shift-JIS); empty when there is none.
std::string GetMenuItemText(MenuHandle menu, int position);
// The window's bar. SetMenu(window, 0) removes it (the menu is not destroyed).
bool SetMenu(WindowHandle window, MenuHandle menu);
MenuHandle GetMenu(WindowHandle window);
// Draws the bar again after its menus changed.
bool DrawMenuBar(WindowHandle window);
// The window's system menu: items inserted here show at the top of the bar's
// first pop-up; they arrive as kSysCommand.
MenuHandle GetSystemMenu(WindowHandle window);
// A strip of the menu's items drawn over the client area with its top at
// client row `y` (negative while it slides in), the client size unchanged:
// the bar of a full-screen window, which has none. Menu 0 removes it. Its
// commands arrive as kCommand, as the bar's do.
bool SetMenuStrip(WindowHandle window, MenuHandle menu, int y);
MenuHandle GetMenuStrip(WindowHandle window, int* y = nullptr);
// Shows the pop-up at the screen point; the choice arrives later as kCommand.
// Headless nothing is shown (and nothing chosen).
bool TrackPopupMenu(MenuHandle menu, WindowHandle window, int x, int y);

// ---- Accelerators -------------------------------------------------------------

namespace accelflag {
inline constexpr std::uint8_t kVirtKey = 0x01;
inline constexpr std::uint8_t kShift = 0x04;
inline constexpr std::uint8_t kControl = 0x08;
inline constexpr std::uint8_t kAlt = 0x10;
}  // namespace accelflag

struct Accelerator {
    std::uint8_t flags = accelflag::kVirtKey;
    std::uint16_t key = 0;  // a virtual key
    std::uint16_t command = 0;
};

AccelHandle CreateAcceleratorTable(const std::vector<Accelerator>& entries);
bool DestroyAcceleratorTable(AccelHandle table);
// When `message` is a key-down (or system key-down) that matches an entry with
// exactly its modifiers held, sends `window` kCommand with the command in the
// low word and 1 in the high word, and returns true.
bool TranslateAccelerator(WindowHandle window, AccelHandle table, const Message& message);

// ---- OpenGL -------------------------------------------------------------------

// The window's OpenGL context (see gl_context.h); null for a window that
// lives only in this process.
IGLContext* GetGLContext(WindowHandle window);

// The desktop module's id of the window (what a box it owns is parented
// to); 0 for a window in process or an unknown handle.
std::uint32_t HostWindowId(WindowHandle window);

// ---- Backends and injection -----------------------------------------------------

enum class Backend {
    kAuto,       // the desktop module when it loads and a video driver opens, else in process
    kDesktop,    // the desktop module only: creation fails without it
    kInProcess,  // no host window: events come only from InjectEvent
};
// For windows created from now on.
void SetBackend(Backend backend);
// kDesktop or kInProcess: where the window lives. kAuto for an unknown handle.
Backend WindowBackend(WindowHandle window);

// Delivers a host event to the window through the same path the host's own
// events take: on a desktop window it is handed to SDL's event queue and
// comes back through its pump; on an in-process window it is queued. The
// resulting messages arrive at the next PeekMessage. False for an unknown
// window.
bool InjectEvent(WindowHandle window, const HostEvent& event);

// Called at the start of each PeekMessage on the window thread (before the
// queue is read), e.g. to append texts other threads queued. Returns an id
// for RemovePumpHook.
int AddPumpHook(std::function<void()> hook);

// ---- Child windows ----------------------------------------------------------------
// A window created with a parent is a child: its rectangle is in the parent's
// client coordinates, it has no bar and no host window, and it is drawn into
// its top-level window's canvas (tool_window.h). Later children lie above
// earlier ones. Mouse events go to the deepest visible child under the point
// (or to the capture) in its client coordinates; keys, typed characters and
// the wheel to the focused window, which passes them on to its parent when
// it leaves them to DefWindowProc. Children are destroyed with their parent.

// The parent; kNoWindow for a top-level or unknown window.
WindowHandle GetParent(WindowHandle window);
// The procedure of the window's class; null for an unknown window.
WindowProc GetWindowProc(WindowHandle window);
// The children, in creation order (the last on top).
std::vector<WindowHandle> GetChildWindows(WindowHandle window);
// The style bits given at creation (CreateWindowParams::style; the visible
// bit as it stands now). A window with style::kClipChildren never draws over
// its shown children (tool_window.h). 0 for an unknown window.
std::uint32_t GetWindowStyle(WindowHandle window);
// Visible with every ancestor, none minimised.
bool IsWindowShown(WindowHandle window);
void RemovePumpHook(int id);

}  // namespace platform::window
