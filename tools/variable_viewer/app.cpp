/*
 * Runs the variable viewer's main window: tabbed variable lists beside a detail list, with a tool
 * bar, a check box row and a status bar around them. Initialize comes before Open, because it sets
 * the group file path that Open loads and attaches the document the panes share. Open builds the
 * menu and then the window, whose creation message makes the panes; after that, commands, size
 * changes and a one-second timer drive them. Closing the window stores its placement but keeps the
 * object, so Open can run again. The functions at the end manage one reference-counted instance.
 */
#include "tools/variable_viewer/app.h"

#include <algorithm>

#include "foundation/app.h"
#include "foundation/gui/font.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "platform/dialog/message_box.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_bar.h"
#include "platform/window/window.h"
#include "tools/script_tool_kit/icon_resources.h"
#include "tools/script_tool_kit/stored_settings.h"
#include "tools/variable_viewer/search_dlg.h"

namespace dpvariable {
namespace {

namespace pw = platform::window;

constexpr std::uintptr_t kRefreshTimer = 1;
constexpr int kToolBarId = 40080;
constexpr int kStatusBarId = 40081;
constexpr int kFallbackFontSize = 16;

// The module's current viewer, or null. The destructor clears it when the object it points to is
// deleted, so GetInstance does not hand out a deleted viewer.
CApp* g_instance = nullptr;

// The tool bar's three 16 x 15 pictures side by side: a green triangle
// (resume), two blue bars (pause) and a dark "T" (type names).
std::vector<std::uint32_t> ToolBarImages() {
    constexpr int kWidth = 16;
    constexpr int kHeight = 15;
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kWidth * 3 * kHeight), 0);
    // A pixel row spans all three pictures, 48 pixels in all: pixel (4, 2) of picture 1 is at 2 *
    // 48 + 16 + 4 = 116.
    const auto set = [&](int image, int x, int y, std::uint32_t bgra) {
        pixels[static_cast<std::size_t>(y * kWidth * 3 + image * kWidth + x)] = bgra;
    };
    for (int y = 2; y < 13; ++y) {
        // The row at y 7 is the longest, from x 4 to 11; at y 2 and y 12 reach is 2 and the row
        // ends at x 6.
        const int reach = 7 - std::abs(y - 7);
        for (int x = 4; x <= 4 + reach; ++x)
            set(0, x, y, 0xFF00A000u);
    }
    for (int y = 2; y < 13; ++y) {
        for (int x : {4, 5, 6, 9, 10, 11})
            set(1, x, y, 0xFF2040C0u);
    }
    for (int x = 3; x < 13; ++x) {
        set(2, x, 2, 0xFF404040u);
        set(2, x, 3, 0xFF404040u);
    }
    // The stem at x 7 and 8 stands in the middle of the crossbar, which covers x 3 to 12.
    for (int y = 4; y < 13; ++y) {
        set(2, 7, y, 0xFF404040u);
        set(2, 8, y, 0xFF404040u);
    }
    return pixels;
}

// Finds out by making the font. The object is local, so only the answer outlives the call.
bool FontCanBeMade(int size) {
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = size;
    font.m_weight = 400;
    return font.Create();
}

}  // namespace

bool CSplitWndLR::Create(WindowHandle parent, platform::InstanceHandle instance) {
    // The base Create is given only the instance, so the parent and the class name have to be in
    // the members before it runs.
    m_parent = parent;
    PreCreate();
    m_className = "DPVariable_SplitWndLRClass";
    return dpanalysis::CWindow::Create(instance);
}

CApp::CApp() {
    m_className = "DPVariableClass";
    m_title = common::SJ("変数デバッガ");
    // kClipChildren keeps the window's own painting from drawing over the panes.
    m_style = pw::style::kOverlappedWindow | pw::style::kClipChildren;
}

CApp::~CApp() {
    // Another viewer may be current by now: Create drops its reference to the old one and installs
    // a new one, while other holders can keep the old one alive longer.
    if (g_instance == this)
        g_instance = nullptr;
    if (m_timer && pw::IsWindow(m_window))
        pw::KillTimer(m_window, kRefreshTimer);
    // With m_timer at 0, OnDestroy does not kill the timer again when the window is destroyed
    // below.
    m_timer = 0;
    if (pw::IsWindow(m_window))
        pw::DestroyWindow(m_window);
    if (m_menu != 0)
        pw::DestroyMenu(m_menu);
    // A window class cannot be unregistered while a window of it exists, so this comes after the
    // window is destroyed.
    if (m_classRegistered)
        pw::UnregisterWindowClass(m_className);
}

int CApp::AddRef() {
    return ++m_references;
}

int CApp::Release() {
    // The count goes into a local because m_references no longer exists after the delete.
    const int count = --m_references;
    if (count == 0)
        delete this;
    return count;
}

bool CApp::Initialize() {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* ini = mainSystem ? static_cast<IKolm0Ini*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini))
                           : nullptr;
    // Without the main system or its ini interface the document is never attached and the group
    // file path stays unset.
    if (!ini)
        return false;
    const char* codeName = ini->GetCodeName();
    // Only the extension changes: "sample.abc" gives "sample.DebugV". A null code name counts as
    // an empty one.
    m_groupFilePath = common::RemoveExtension(codeName ? codeName : "") + ".DebugV";
    return m_document.Attach();
}

// Closes the window but keeps the object and its references. Clearing m_classRegistered stops the
// destructor from unregistering the class a second time.
void CApp::CloseWindow() {
    if (pw::IsWindow(m_window))
        pw::DestroyWindow(m_window);
    if (m_classRegistered) {
        pw::UnregisterWindowClass(m_className);
        m_classRegistered = false;
    }
}

const char* CApp::GetMenuCaption() {
    return common::SJ("変数(&V)").c_str();
}

// Overwrites m_menu, so the caller has to free an earlier bar first. The font size items get no
// mark here; OnCreate and SetFontSize set it once the menu is in m_menu.
void CApp::BuildMenu() {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, pw::menuflag::kString, kCommandClose, common::SJ("閉じる(&C)"));
    const pw::MenuHandle edit = pw::CreatePopupMenu();
    pw::AppendMenuItem(edit, pw::menuflag::kString, kCommandSearch, common::SJ("検索(&F)..."));
    const pw::MenuHandle view = pw::CreatePopupMenu();
    const pw::MenuHandle fontSize = pw::CreatePopupMenu();
    pw::AppendMenuItem(fontSize, pw::menuflag::kString, kCommandFontLarge, common::SJ("大(&B)"));
    pw::AppendMenuItem(fontSize, pw::menuflag::kString, kCommandFontMedium, common::SJ("中(&N)"));
    pw::AppendMenuItem(fontSize, pw::menuflag::kString, kCommandFontSmall, common::SJ("小(&S)"));
    pw::AppendMenuItem(view, pw::menuflag::kPopup, fontSize, common::SJ("ﾌｫﾝﾄｻｲｽﾞ(&F)"));
    const pw::MenuHandle other = pw::CreatePopupMenu();
    pw::AppendMenuItem(other, pw::menuflag::kString, kCommandResume, common::SJ("VMの再開(&R)"));
    pw::AppendMenuItem(other, pw::menuflag::kString, kCommandPause, common::SJ("VMの一時停止(&P)"));
    pw::AppendMenuItem(other, pw::menuflag::kString, kCommandTypeNames, common::SJ("型名の表示on/off(&T)"));
    pw::AppendMenuItem(other, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(other, pw::menuflag::kString, kCommandPageLeaks, common::SJ("ページリークの調査(&L)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, common::SJ("ﾌｧｲﾙ(&F)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, edit, common::SJ("編集(&E)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, view, common::SJ("表示(&V)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, other, common::SJ("その他(&T)"));
    m_menu = bar;
}

bool CApp::Open() {
    // An open window is only brought to the front; the document is not loaded again.
    if (m_window != platform::kNoWindow && pw::IsWindow(m_window)) {
        pw::SetForegroundWindow(m_window);
        return true;
    }
    // Loading comes before the menu and window are made, so a failure here leaves nothing to undo.
    if (!m_document.Load(m_groupFilePath))
        return false;
    m_x = pw::kUseDefault;
    m_y = pw::kUseDefault;
    m_wantedWidth = kWantedWidth;
    m_wantedHeight = kWantedHeight;
    // Stored sizes the screen cannot hold, and places no screen shows, keep
    // their defaults.
    dpanalysis::StoredPlacement placement{m_x, m_y, m_wantedWidth, m_wantedHeight};
    dpanalysis::ReadStoredPlacement(kWindowKey, {"WindowX", "WindowY", "WindowWidth", "WindowHeight"},
                                    placement);
    m_x = placement.x;
    m_y = placement.y;
    m_wantedWidth = placement.width;
    m_wantedHeight = placement.height;
    // The window is first made with the client size as its outer size, which leaves the client
    // area too small by the frame. AdjustToClientSize makes up the difference.
    m_width = m_wantedWidth;
    m_height = m_wantedHeight;
    // The bar of the window closed before is ours to free.
    if (m_menu != 0)
        pw::DestroyMenu(m_menu);
    // The bar must exist before the window does, because OnCreate already sets check marks in it.
    BuildMenu();
    if (!dpanalysis::CWindow::Create(m_instance)) {
        // m_menu goes back to 0 so that neither the next Open nor the destructor frees this bar
        // again.
        pw::DestroyMenu(m_menu);
        m_menu = 0;
        m_window = platform::kNoWindow;
        return false;
    }
    // Done before the window is shown, so the correction is not seen as a jump.
    AdjustToClientSize();
    pw::ShowWindow(m_window, pw::kShow);
    pw::InvalidateWindow(m_window);
    pw::SetForegroundWindow(m_window);
    return true;
}

void CApp::AdjustToClientSize() {
    if (!pw::IsWindow(m_window))
        return;
    // The frame's height is not fixed: a new width can make the menu bar wrap or unwrap, which
    // spoils the sum just used. Each try measures again, and three tries bound the work if the
    // size never fits.
    for (int attempt = 0; attempt < 3; ++attempt) {
        pw::Rect outer;
        pw::Rect client;
        pw::GetWindowRect(m_window, outer);
        pw::GetClientRect(m_window, client);
        // A left or top below 0 calls for a move even when the size already fits.
        if (client.Width() == m_wantedWidth && client.Height() == m_wantedHeight && outer.left >= 0 &&
            outer.top >= 0)
            return;
        const int x = std::max(0, outer.left);
        const int y = std::max(0, outer.top);
        // Frame size is outer minus client. For a wanted width of 800 with outer 800 and client
        // 784, the new outer width is 800 + 800 - 784 = 816.
        pw::MoveWindow(m_window, x, y, m_wantedWidth + outer.Width() - client.Width(),
                       m_wantedHeight + outer.Height() - client.Height());
        pw::GetClientRect(m_window, client);
        if (client.Width() == m_wantedWidth && client.Height() == m_wantedHeight)
            return;
    }
}

bool CApp::CreateToolBar(WindowHandle parent, platform::InstanceHandle) {
    pw::ToolBarParams params;
    params.parent = parent;
    params.style = pw::style::kVisible;
    params.id = kToolBarId;
    params.images = ToolBarImages();
    params.imageCount = 3;
    params.imageWidth = 16;
    params.imageHeight = 15;
    // The first number picks the picture from ToolBarImages: 0 the triangle, 1 the bars, 2 the
    // "T". Both orders have to change together.
    params.buttons = {
        {0, kCommandResume, pw::toolbar::kStateEnabled, pw::toolbar::kStyleButton, common::SJ("ＶＭの再開")},
        {1, kCommandPause, pw::toolbar::kStateEnabled, pw::toolbar::kStyleButton, common::SJ("ＶＭの一時停止")},
        {2, kCommandTypeNames, pw::toolbar::kStateEnabled, pw::toolbar::kStyleButton,
         common::SJ("グローバルオブジェクトの型名の表示on/off")},
    };
    m_toolBar = pw::CreateToolBar(params);
    // A copy of the states given to the buttons above. EnableButton keeps it in step, and
    // IsButtonEnabled reads it without asking the tool bar.
    m_buttonEnabled = {{kCommandResume, true}, {kCommandPause, true}, {kCommandTypeNames, true}};
    return m_toolBar != platform::kNoWindow;
}

void CApp::EnableButton(int command, bool enable) {
    pw::SendMessage(m_toolBar, pw::toolbar::kEnableButton, static_cast<WParam>(command), enable ? 1 : 0);
    m_buttonEnabled[command] = enable;
}

// A command without a button counts as disabled.
bool CApp::IsButtonEnabled(int command) const {
    auto found = m_buttonEnabled.find(command);
    return found != m_buttonEnabled.end() && found->second;
}

// Makes the parts from the outside in, since each needs its parent's handle: the splitter, the tab
// window inside it, then the lists. Returning -1 at any step refuses the window, and Open then
// fails and frees the menu.
LResult CApp::OnCreate(WindowHandle window, WParam, LParam) {
    m_window = window;
    dpanalysis::SetWindowIconResource(window, dpanalysis::kIconVariableViewer);
    if (!CreateToolBar(window, m_instance))
        return -1;
    // The viewer takes the machine as running when it opens.
    EnableButton(kCommandResume, false);
    EnableButton(kCommandPause, true);
    EnableButton(kCommandTypeNames, true);
    if (!m_split.Create(window, m_instance) || !m_tabWindow.Create(m_split.GetHandle(), m_instance))
        return -1;
    // One number serves as kind, list index and tab position. Commands rely on this when they
    // select tab 1 and refresh m_pageLists[1], the global variables.
    for (int kind = 0; kind < 4; ++kind) {
        CVarWnd& list = m_pageLists[static_cast<std::size_t>(kind)];
        list.m_document = &m_document;
        list.m_kind = kind;
        list.m_owner = window;
        list.m_statusBar = &m_statusBar;
        list.m_openTarget = &m_detailList;
        if (!list.Create(m_tabWindow.GetHandle()))
            return -1;
    }
    // The detail list is the open target of the four page lists and also of itself.
    m_detailList.m_document = &m_document;
    m_detailList.m_kind = CVarWnd::kDetail;
    m_detailList.m_owner = window;
    m_detailList.m_statusBar = &m_statusBar;
    m_detailList.m_openTarget = &m_detailList;
    if (!m_detailList.Create(m_split.GetHandle()))
        return -1;
    // In the order of the kinds above; a caption moved here would stand over the wrong list.
    const char* captions[4] = {"ﾙｰﾄ", "ｸﾞﾛｰﾊﾞﾙ", "ｶﾚﾝﾄ関数", "関数ｽﾀｯｸ"};
    for (int kind = 0; kind < 4; ++kind)
        m_tabWindow.AddTab(common::SJ(captions[kind]), &m_pageLists[static_cast<std::size_t>(kind)]);
    m_statusBar.m_status.m_window = pw::CreateStatusBar(window, pw::style::kVisible | pw::statusbar::kSizeGrip,
                                                        kStatusBarId, "");
    if (m_statusBar.m_status.m_window == platform::kNoWindow)
        return -1;
    // The splitter gets its panes only now, when both handles exist.
    m_split.m_leftPane = m_tabWindow.GetHandle();
    m_split.m_rightPane = m_detailList.GetHandle();
    if (!m_searchBox.Create(m_instance, &m_document, m_tabWindow.GetHandle()))
        return -1;
    m_tabWindow.SetSearchBox(&m_searchBox);
    if (!m_checkBoxRow.Create(m_instance, window, &m_document))
        return -1;
    // A first mark for the case that SetFontSize is given a size with no menu item.
    pw::SetMenuItemType(m_menu, kCommandFontMedium, pw::menuflag::kRadioCheck);
    pw::SetMenuItemState(m_menu, kCommandFontMedium, pw::menuflag::kChecked);
    int size = 16;
    win32only::CRegistry key;
    std::uint32_t stored = 0;
    if (key.Open(kFontKey, win32only::CRegistry::kCurrentUser) && key.ReadDWORD("FontSize", stored))
        size = static_cast<std::int32_t>(stored);
    SetFontSize(size);
    // Started last, because OnTimer uses the detail list and the status bar.
    m_timer = pw::SetTimer(window, kRefreshTimer, 1000);
    // The first layout, now that every part exists.
    pw::Rect client;
    pw::GetClientRect(window, client);
    OnSize(window, pw::kSizeRestored, pw::MakePoint(client.Width(), client.Height()));
    return 0;
}

void CApp::SetFontSize(int size) {
    // A size no font can be drawn at (0 would divide every paint by zero)
    // becomes the default and is stored in its place.
    if (size < 2 || size > 0xFFFF || !FontCanBeMade(size))
        size = kFallbackFontSize;
    m_fontSize = size;
    for (CVarWnd* list : {&m_detailList, &m_pageLists[0], &m_pageLists[1], &m_pageLists[2], &m_pageLists[3]}) {
        list->SetFontSize(size);
        // No real width or line count is -1, so the remembered measures cannot match when Refresh
        // runs.
        list->m_lastLineWidth = -1;
        list->m_lastLineCount = -1;
        list->Refresh();
    }
    dpanalysis::WriteStoredValue(kFontKey, "FontSize", static_cast<std::uint32_t>(size));
    int checked = 0;
    if (size == 12)
        checked = kCommandFontSmall;
    else if (size == 16)
        checked = kCommandFontMedium;
    else if (size == 20)
        checked = kCommandFontLarge;
    // A stored size such as 14 is used but has no menu item, and the marks then stay as they were.
    // For the three listed sizes all items are set again, which leaves exactly one marked.
    if (checked != 0) {
        for (int command : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall}) {
            pw::SetMenuItemType(m_menu, command, pw::menuflag::kRadioCheck);
            pw::SetMenuItemState(m_menu, command, command == checked ? pw::menuflag::kChecked : 0);
        }
    }
}

// Stacks the parts from the top: tool bar, check box row, splitter, status bar. Size messages can
// arrive while OnCreate is still making them, so each part is touched only if its window exists.
LResult CApp::OnSize(WindowHandle window, WParam, LParam second) {
    // The mask keeps each half of the packed size between 0 and 65535, so a large size does not
    // come out negative.
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    pw::Rect rect;
    // The status bar places itself on a size message; its height is read further down, after it
    // has done so.
    if (pw::IsWindow(m_statusBar.m_status.m_window))
        pw::SendMessage(m_statusBar.m_status.m_window, pw::msg::kSize, 0, second);
    int barHeight = 0;
    if (pw::IsWindow(m_toolBar) && pw::GetWindowRect(m_toolBar, rect)) {
        pw::SendMessage(m_toolBar, pw::msg::kSize, 0, pw::MakePoint(width, rect.Height() - 1));
        // Measured again, because the tool bar may take another height at the new width.
        pw::GetWindowRect(m_toolBar, rect);
        barHeight = rect.Height();
    }
    // Each row overlaps the one above by a pixel. A tool bar 28 high gives row 27: the check boxes
    // start at 27, the splitter at 54, and with a client height of 500 and a status bar of 22 the
    // splitter gets 500 - 54 - 22 = 424.
    const int row = std::max(0, barHeight - 1);
    if (pw::IsWindow(m_checkBoxRow.GetHandle()))
        pw::MoveWindow(m_checkBoxRow.GetHandle(), 0, row, width, row);
    int statusHeight = 0;
    if (pw::IsWindow(m_statusBar.m_status.m_window) && pw::GetWindowRect(m_statusBar.m_status.m_window, rect))
        statusHeight = rect.Height();
    if (pw::IsWindow(m_split.GetHandle()))
        pw::MoveWindow(m_split.GetHandle(), 0, 2 * row, width, std::max(0, height - 2 * row - statusHeight));
    (void)window;
    return 0;
}

LResult CApp::OnCommand(WindowHandle window, WParam first, LParam) {
    IVMDebug* debug = m_document.GetDebug();
    // The command number is in the low word; the high word can carry a notification code.
    switch (pw::LowWord(first)) {
        case kCommandGroupSwitched:
            m_tabWindow.SelectTab(1);
            m_pageLists[1].Refresh();
            break;
        case kCommandClose:
            // Ends only the window: OnDestroy stores the placement, and the viewer object stays
            // for the next Open.
            pw::DestroyWindow(window);
            break;
        case kCommandFontLarge:
            SetFontSize(20);
            pw::InvalidateWindow(window);
            break;
        case kCommandFontMedium:
            SetFontSize(16);
            pw::InvalidateWindow(window);
            break;
        case kCommandFontSmall:
            SetFontSize(12);
            pw::InvalidateWindow(window);
            break;
        case kCommandSearch:
            OpenSearchDialog(window);
            break;
        case kCommandResume:
            // The machine is asked whatever the buttons show.
            if (debug)
                debug->StepIn();
            // The buttons change even when there is no debug interface. After resume or pause
            // exactly one of the two is enabled.
            EnableButton(kCommandResume, false);
            EnableButton(kCommandPause, true);
            break;
        case kCommandPause:
            if (debug)
                debug->Break();
            EnableButton(kCommandResume, true);
            EnableButton(kCommandPause, false);
            break;
        case kCommandTypeNames:
            m_tabWindow.SelectTab(1);
            m_pageLists[1].m_showTypeNames = !m_pageLists[1].m_showTypeNames;
            m_pageLists[1].Refresh();
            break;
        case kCommandPageLeaks: {
            std::string report;
            platform::dialog::MessageBoxRequest box;
            box.owner = window;
            box.caption = "DPVariable";
            // The check runs before either text is chosen, so report is already filled when false
            // selects it.
            box.text = m_document.CheckPageLeaks(report) ? common::SJ("エラーは見つかりませんでした") : report;
            platform::dialog::ShowMessageBox(box);
            break;
        }
        default:
            break;
    }
    return 0;
}

// The timer renews only the status bar and the detail list. The tabbed lists are not refreshed
// here.
LResult CApp::OnTimer(WindowHandle, WParam, LParam) {
    UpdateStatus();
    m_detailList.Refresh();
    return 0;
}

void CApp::UpdateStatus() {
    IVMDebugPage3* page = m_document.GetPage();
    IVMDebugJabFile* jab = m_document.GetJab();
    std::string name;
    if (page && jab) {
        // The struct type of the local page serves as the function number for the name lookup.
        // Without a page, a jab or a name, the status bar gets an empty name.
        const char* text = jab->GetFunctionName(page->GetPageStructType(page->GetLocalPage()));
        if (text)
            name = text;
    }
    m_statusBar.m_functionName = name;
    m_statusBar.m_memoryUse = m_document.GetMemoryUse();
    m_statusBar.m_objectText = m_detailList.GetPathText();
    m_statusBar.Update();
}

void CApp::OpenSearchDialog(WindowHandle owner) {
    // The dialog is given the global variables' list, so that tab is brought forward first.
    m_tabWindow.SelectTab(1);
    CSearchDlg dialog(&m_document, &m_pageLists[1]);
    dialog.Show(owner);
}

LResult CApp::OnDestroy(WindowHandle window, WParam, LParam) {
    if (m_timer)
        pw::KillTimer(window, kRefreshTimer);
    m_timer = 0;
    // A minimised window reports a parked position and no useful client size, so the values stored
    // earlier are kept.
    if (!pw::IsIconic(window)) {
        pw::Rect outer;
        pw::Rect client;
        win32only::CRegistry key;
        if (pw::GetWindowRect(window, outer) && pw::GetClientRect(window, client) &&
            key.Create(kWindowKey, win32only::CRegistry::kCurrentUser)) {
            // Coordinates keep their 32-bit pattern: a left of -8 is stored as 0xFFFFFFF8.
            key.WriteDWORD("WindowX", static_cast<std::uint32_t>(outer.left));
            key.WriteDWORD("WindowY", static_cast<std::uint32_t>(outer.top));
            // The client size is stored, not the outer one, because Open reads it back as the
            // wanted client size. An outer size would make the window grow by its frame at every
            // reopening.
            key.WriteDWORD("WindowWidth", static_cast<std::uint32_t>(client.Width()));
            key.WriteDWORD("WindowHeight", static_cast<std::uint32_t>(client.Height()));
        }
    }
    // The cleared handles let Open make a new window. m_menu is kept on purpose: the next Open or
    // the destructor frees it.
    m_window = platform::kNoWindow;
    m_toolBar = platform::kNoWindow;
    m_statusBar.m_status.m_window = platform::kNoWindow;
    return 0;
}

bool Create(platform::InstanceHandle instance) {
    if (g_instance) {
        // Gives up only the module's reference; the old viewer lives on while someone else holds
        // one.
        g_instance->Release();
        g_instance = nullptr;
    }
    g_instance = new CApp();
    g_instance->m_instance = instance;
    return true;
}

CApp* GetInstance() {
    return g_instance;
}

IJaffaDebugPlugin* GetPlugin() {
    // Without a creation step the host's reference is the object's only one:
    // its release at the end of the run deletes it, and the next run's ask
    // makes a new one.
    if (!g_instance) {
        g_instance = new CApp();
        // At 0, the reference the host adds becomes the first, and its Release brings the count
        // back to 0.
        g_instance->m_references = 0;
    }
    return g_instance;
}

void Destroy() {
    // Returns the module's reference. If the host still holds one, the viewer stays alive, but
    // GetInstance no longer finds it.
    if (g_instance)
        g_instance->Release();
    g_instance = nullptr;
}

}  // namespace dpvariable
