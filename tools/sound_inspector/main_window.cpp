/*
 * Runs the inspector's frame: a channel list and an option pane laid out by a split window. The
 * create message starts a timer and builds the three; each tick updates the list, passes its rows
 * and selected row to the option pane, updates the split and asks for a repaint. The destroy
 * message saves the placement and takes everything down again. Handlers test the pane pointers
 * because messages can arrive before the panes exist or after they are gone.
 */
#include "tools/sound_inspector/main_window.h"

#include "foundation/text/sjis_literal.h"
#include "platform/window/tool_window.h"
#include "tools/sound_inspector/dialog_select_view_item.h"
#include "tools/sound_inspector/pane_drawing.h"
#include "tools/sound_inspector/sound_settings.h"

namespace dpsound {

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

constexpr const char* kPosX = "CMainWindowWindowPosX";
constexpr const char* kPosY = "CMainWindowWindowPosY";
constexpr const char* kWidth = "CMainWindowWindowWidth";
constexpr const char* kHeight = "CMainWindowWindowHeight";
constexpr int kPaneWidth = 400;
constexpr int kPaneHeight = 242;
constexpr int kBarWidth = 8;
constexpr std::uint32_t kBarColour = 0xD2D2D2;
constexpr std::uint32_t kLightGray = 0xC0C0C0;
// The panes' scroll bars appear once their ranges are set.
constexpr std::uint32_t kPaneStyle = pw::style::kChild | pw::style::kVisible;

// Menu 135.
pw::MenuHandle MakeMenu() {
    // Command items carry the ids that OnCommand compares; the two popup entries pass their menu
    // handle in the id's place.
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    const pw::MenuHandle settings = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, pw::menuflag::kString, CMainWindow::kCommandExit, common::SJ("終了(&X)"));
    pw::AppendMenuItem(settings, pw::menuflag::kString, CMainWindow::kCommandShownKinds,
                       common::SJ("表示リスト項目(&L)..."));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, common::SJ("ﾌｧｲﾙ(&F)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, settings, common::SJ("設定(&C)"));
    return bar;
}

}  // namespace

CMainWindow::CMainWindow(std::string className, const inspectorkit::WindowClass& windowClass,
                         InstanceHandle instance)
    : CWindow(std::move(className), windowClass), m_instance(instance) {}

CMainWindow::~CMainWindow() {
    // Called here and not left to the base class: while this body runs, virtual calls still reach
    // this class's handlers, so OnDestroy can save the placement.
    Destroy();
}

void CMainWindow::LoadWindowPos(int& x, int& y, int& width, int& height) const {
    // Each incoming value doubles as the fallback for its key, so the caller must fill in all four
    // first.
    x = ReadStoredValue(kRegistryKey, kPosX, x);
    y = ReadStoredValue(kRegistryKey, kPosY, y);
    width = ReadStoredValue(kRegistryKey, kWidth, width);
    height = ReadStoredValue(kRegistryKey, kHeight, height);
}

void CMainWindow::SaveWindowPos(WindowHandle window) {
    pw::Rect rect;
    // Without a placement the stored values stay as they were.
    if (!pw::GetWindowPlacement(window, rect))
        return;
    // The size is stored, not the right and bottom edges: left 100 and right 900 are written as
    // 100 and 800.
    WriteStoredValues(kRegistryKey, {{kPosX, rect.left},
                                     {kPosY, rect.top},
                                     {kWidth, rect.right - rect.left},
                                     {kHeight, rect.bottom - rect.top}});
}

LResult CMainWindow::WindowProc(WindowHandle window, std::uint32_t message, WParam first, LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            OnDestroy(window);
            return 0;
        case msg::kSize:
            // The client size is packed into one value, width in the low 16 bits and height in the
            // next 16: 0x02580320 means 800 by 600. No split exists yet when the message comes
            // during creation.
            if (m_split)
                m_split->Resize(static_cast<int>(second & 0xFFFF), static_cast<int>((second >> 16) & 0xFFFF));
            // Refreshes at once, so the resized panes need not wait for the next tick.
            OnTimer();
            return 0;
        case msg::kTimer:
            OnTimer();
            return 0;
        case msg::kPaint:
            // The panes cover the client area; nothing of the frame shows.
            return 0;
        case msg::kCommand:
            OnCommand(static_cast<int>(first & 0xFFFF));
            return 0;
        case msg::kMouseWheel:
            OnMouseWheel(first, second);
            return 0;
        default:
            return CWindow::WindowProc(window, message, first, second);
    }
}

bool CMainWindow::Open(int x, int y, int width, int height) {
    const bool created = Create(width, height, GetClassName(),
                                pw::style::kOverlappedWindow | pw::style::kClipChildren | pw::style::kVisible,
                                x, y, platform::kNoWindow, MakeMenu(), m_instance);
    // A frame whose panes or bar could not be made does not stay.
    if (created && m_createFailed)
        Destroy();
    if (!created || m_createFailed)
        return false;
    // The panes were laid out to the frame's outer size while it was made,
    // the lower pane still at its first place; laid out again to the client
    // area below the menu, the lower pane ends at its bottom edge. (No size
    // message follows the creation here; the first tick refreshes.)
    pw::Rect client;
    pw::GetClientRect(GetHandle(), client);
    m_split->Resize(client.Width(), client.Height());
    return true;
}

void CMainWindow::OnCreate(WindowHandle window) {
    if (m_timerRunning)
        pw::KillTimer(window, kTimerId);
    // Only a timer that started is marked as running, and OnDestroy kills it only then. A timer
    // that fails to start does not make the creation fail.
    m_timerRunning = pw::SetTimer(window, kTimerId, kRefreshPeriod) != 0;
    // The order matters: the split needs both panes, and the chain stops at the first failure.
    const bool made = CreateSoundListWindow() && CreateOptionWindow() && CreateSplitWindow();
    // The create message is answered with 0 either way, so the failure is kept here for Open to
    // read once Create returns.
    m_createFailed = !made;
}

bool CMainWindow::CreateSoundListWindow() {
    // A pane whose window still exists is not replaced; an object left without a window is.
    if (m_list && m_list->GetHandle() != platform::kNoWindow)
        return false;
    const inspectorkit::WindowClass paneClass{pw::classstyle::kDoubleClicks, pw::cursor::kArrow, kLightGray,
                                              0};
    m_list = std::make_unique<CSoundListWindow>("DPSoundListWindow", paneClass, kRegistryKey);
    // Loaded before the window is made, so the filter is in place before the first update.
    m_list->LoadShownKinds();
    int x = 0;
    int y = 0;
    int width = kPaneWidth;
    int height = kPaneHeight;
    m_list->LoadWindowPos(x, y, width, height);
    return m_list->Create(width, height, "DPSoundListWindow", kPaneStyle, x, y, GetHandle(), 0, m_instance);
}

bool CMainWindow::CreateOptionWindow() {
    if (m_option && m_option->GetHandle() != platform::kNoWindow)
        return false;
    const inspectorkit::WindowClass paneClass{pw::classstyle::kDoubleClicks, pw::cursor::kArrow, kLightGray,
                                              0};
    m_option = std::make_unique<COptionWindow>("DPOptionWindow", paneClass);
    return m_option->Create(kPaneWidth, kPaneHeight, "DPOptionWindow", kPaneStyle, 0, 0, GetHandle(), 0,
                            m_instance);
}

bool CMainWindow::CreateSplitWindow() {
    if (!m_list || !m_option)
        return false;
    m_split = std::make_unique<CSplitWindow>();
    m_split->Create("DPSplitWindow", GetHandle(), m_instance, 1, 2, kBarWidth, kBarColour,
                    inspectorkit::KitFlavour::kSound);
    // The split gets plain pointers; the frame keeps ownership of both panes.
    m_split->SetWindow(m_list.get(), 0);
    m_split->SetWindow(m_option.get(), 1);
    m_split->SetMinimumPaneSize(20, 50);
    pw::Rect rect;
    // This is the frame's outer size, good enough for a first layout; Open repeats it with the
    // client area.
    GetNormalRect(GetHandle(), rect);
    m_split->Resize(rect.right - rect.left, rect.bottom - rect.top);
    return true;
}

void CMainWindow::OnTimer() {
    if (!m_split || !m_list || !m_option)
        return;
    bool ok = m_list->Update();
    if (ok)
        ok = m_option->Update(m_list->GetListRows(), m_list->GetVerticalPos() + m_list->GetSelectedLine());
    if (ok)
        ok = m_split->Update();
    if (ok) {
        pw::InvalidateWindow(GetHandle());
        return;
    }
    // A pane reports failure only after a font or back-buffer error.
    Destroy();
}

void CMainWindow::OnCommand(int command) {
    if (command == kCommandExit)
        Destroy();
    else if (command == kCommandShownKinds && m_list)
        SelectShownKinds();
}

void CMainWindow::SelectShownKinds() {
    CDialogSelectViewItem dialog;
    dialog.Assign(m_list->GetShownKinds());
    dialog.Run(GetHandle());
    // The dialog's result is not needed: after Cancel its filter still equals the one assigned, so
    // setting it changes nothing.
    m_list->SetShownKinds(dialog.GetListItem());
}

void CMainWindow::OnMouseWheel(WParam first, LParam second) {
    // The frame picks no target: both panes get the wheel message with its parameters unchanged.
    if (m_list)
        pw::SendMessage(m_list->GetHandle(), msg::kMouseWheel, first, second);
    if (m_option)
        pw::SendMessage(m_option->GetHandle(), msg::kMouseWheel, first, second);
}

void CMainWindow::OnDestroy(WindowHandle window) {
    // Must come first, while the window can still be asked for its placement.
    SaveWindowPos(window);
    if (m_list) {
        // The pane's window is destroyed while its object is still held by the frame; the object
        // goes after it.
        m_list->Destroy();
        m_list.reset();
    }
    if (m_option) {
        m_option->Destroy();
        m_option.reset();
    }
    m_split.reset();
    if (m_timerRunning) {
        pw::KillTimer(window, kTimerId);
        m_timerRunning = false;
    }
    Destroy();
}

}  // namespace dpsound
