/*
 * Builds the debugger's main window, lays out its panes and turns its messages into actions.
 * PrepareWindow fills in the window data first; OnCreate then makes the splitters, tabs, views and
 * bars, and OnSize shares out the space between them. A command from a menu or button reaches
 * Command, which handles what concerns the windows and passes the rest to m_app. In the other
 * direction m_app reports through the IDebuggerView methods, which update titles, menu states and
 * views. OnDestroy saves the placement and resets the handles while the object itself lives on, so
 * several methods test IsOpen before touching the window.
 */
#include "tools/script_debugger/win_app.h"

#include <algorithm>

#include "foundation/gui/font.h"
#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/dialog/message_box.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_bar.h"
#include "platform/window/tool_window.h"
#include "tools/script_debugger/run_commands.h"
#include "tools/script_debugger/source_export.h"
#include "tools/script_debugger/window_ids.h"
#include "tools/script_tool_kit/icon_resources.h"
#include "tools/script_tool_kit/stored_settings.h"

namespace dpanalysis {
namespace {

namespace pw = platform::window;
using pw::menuflag::kString;

// OnDestroy writes these four value names as literals, so a rename here must be repeated there or
// the placement is no longer found.
constexpr PlacementNames kPlacementNames{"WindowX", "WindowY", "WindowWidth", "WindowHeight"};

// One tool bar entry. The image counts pictures in the strip ToolBarPictures draws, and the tip
// passes through common::SJ when OnCreate makes the button.
struct SButton {
    int command;
    int image;
    const char* tip;
};
// 0 is a separator; 40047 has no button and picture 7 no command.
constexpr SButton kButtons[11] = {
    {0, 0, ""},
    {kCommandPause, 0, "一時停止"},
    {kCommandResume, 1, "再開"},
    {kCommandStep, 2, "ｽﾃｯﾌﾟ"},
    {kCommandLineStep, 3, "1行ｽﾃｯﾌﾟ"},
    {kCommandLineStepSystem, 4, "1行ｽﾃｯﾌﾟ(System無視)"},
    {kCommandRunToReturn, 5, "関数終了まで実行"},
    {kCommandNextLine, 6, "次の行まで実行"},
    {0, 0, ""},
    {kCommandToggleBreakpoint, 8, "ﾌﾞﾚｰｸﾎﾟｲﾝﾄの挿入/削除"},
    {kCommandDeleteAllBreakpoints, 9, "全てのﾌﾞﾚｰｸﾎﾟｲﾝﾄの削除"},
};

// A size no text can be drawn at, or no font made at, becomes the middle one.
bool UsableFontSize(int size) {
    // Tested before a font is tried, because a successful Create would not prove that a column
    // gets any width. Negative sizes fail here too: a stored 0xFFFFFFFF arrives as -1.
    if (size < 2)
        return false;
    // A trial font that goes away on return; the result of Create is all that is wanted from it.
    win32only::CFont font;
    font.m_faceName = common::SJ("ＭＳ ゴシック");
    font.m_size = size;
    font.m_weight = 400;
    return font.Create();
}

}  // namespace

// No window exists yet, so the panes are given addresses of objects, not handles. The source view
// gets the address of m_statusBar because the handle itself is filled in later by OnCreate. These
// addresses point into this object, which therefore must not be copied or moved.
CWinApp::CWinApp(CApp& app, CSharedState& state) : m_app(app), m_state(state) {
    m_source.Attach(&m_app.GetDebugInfo(), &m_app.GetDebugVM(), &m_statusBar);
    m_breakpoints.Attach(&m_app.GetBreakpoints(), &m_source);
    m_stack.Attach(&m_app.GetFunctionList(), &m_source);
    m_workSpace.SetSourceWindow(&m_source);
}

// The window has to go in this body: the panes and the work space its handlers use are members,
// destroyed as soon as the body ends.
CWinApp::~CWinApp() {
    if (IsOpen())
        pw::DestroyWindow(m_window);
}

// m_window alone is not enough, since a handle can outlive the window it named; IsWindow settles
// that case.
bool CWinApp::IsOpen() const {
    return m_window != platform::kNoWindow && pw::IsWindow(m_window);
}

void CWinApp::PrepareWindow() {
    m_className = "Kolm0DPAnalysisClass";
    m_title = common::SJ("ﾃﾞﾊﾞｯｶﾞ - VeltoRun");
    m_style = pw::style::kOverlappedWindow;
    m_menu = BuildMenu();
    // Starts out with the defaults, which stay in force where ReadStoredPlacement puts nothing in
    // their place. kUseDefault leaves the position to the system.
    StoredPlacement placement{pw::kUseDefault, pw::kUseDefault, kDefaultWidth, kDefaultHeight};
    ReadStoredPlacement(kSettingsKey, kPlacementNames, placement);
    m_x = placement.x;
    m_y = placement.y;
    m_width = placement.width;
    m_height = placement.height;
}

// SetPausedState and SetFontSize find the items by command id, so entries may be moved between
// popups or reordered. A new run command is greyed with the machine's state only if
// kRunCommandStates lists it.
pw::MenuHandle CWinApp::BuildMenu() {
    const pw::MenuHandle bar = pw::CreateMenu();
    const pw::MenuHandle file = pw::CreatePopupMenu();
    pw::AppendMenuItem(file, kString, kCommandExportSources, common::SJ("ｿｰｽｺｰﾄﾞを出力(&S)"));
    pw::AppendMenuItem(file, pw::menuflag::kSeparator, 0, "");
    pw::AppendMenuItem(file, kString, kCommandClose, common::SJ("閉じる(&C)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, file, common::SJ("ﾌｧｲﾙ(&F)"));
    const pw::MenuHandle vm = pw::CreatePopupMenu();
    const std::pair<int, const char*> vmItems[] = {
        {kCommandPause, "一時停止(&P)"},
        {kCommandResume, "再開(&R)"},
        {kCommandStep, "ｽﾃｯﾌﾟ実行(&S)"},
        {kCommandLineStep, "一行ｽﾃｯﾌﾟ実行(&O)"},
        {kCommandLineStepSystem, "一行ｽﾃｯﾌﾟ実行(System無視)"},
        {kCommandRunToReturn, "関数終了まで実行(&F)"},
        {kCommandNextLine, "次の行まで実行(&N)"},
        {kCommandNextLineSystem, "次の行まで実行(System無視)"}};
    for (const auto& [id, text] : vmItems)
        pw::AppendMenuItem(vm, kString, static_cast<std::uintptr_t>(id), common::SJ(text));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, vm, common::SJ("VM(&V)"));
    const pw::MenuHandle breakpoints = pw::CreatePopupMenu();
    pw::AppendMenuItem(breakpoints, kString, kCommandToggleBreakpoint, common::SJ("ﾌﾞﾚｲｸﾎﾟｲﾝﾄの挿入/削除(&I)"));
    pw::AppendMenuItem(breakpoints, kString, kCommandDeleteAllBreakpoints,
                       common::SJ("全てのﾌﾞﾚｲｸﾎﾟｲﾝﾄの削除(&A)"));
    pw::AppendMenuItem(breakpoints, kString, kCommandInsertBreakpointAndRun,
                       common::SJ("ﾌﾞﾚｲｸﾎﾟｲﾝﾄを挿入して実行(&R)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, breakpoints, common::SJ("ﾌﾞﾚｲｸﾎﾟｲﾝﾄ(&B)"));
    const pw::MenuHandle view = pw::CreatePopupMenu();
    const pw::MenuHandle font = pw::CreatePopupMenu();
    pw::AppendMenuItem(font, kString, kCommandFontLarge, common::SJ("大(&B)"));
    pw::AppendMenuItem(font, kString, kCommandFontMedium, common::SJ("中(&N)"));
    pw::AppendMenuItem(font, kString, kCommandFontSmall, common::SJ("小(&S)"));
    // This changes the look of the mark only. That one size at a time is marked is the work of
    // SetFontSize, which sets or clears all three.
    for (int id : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall})
        pw::SetMenuItemType(font, id, pw::menuflag::kRadioCheck);
    pw::AppendMenuItem(view, pw::menuflag::kPopup, font, common::SJ("ﾌｫﾝﾄｻｲｽﾞ(&F)"));
    pw::AppendMenuItem(bar, pw::menuflag::kPopup, view, common::SJ("表示(&V)"));
    return bar;
}

// The pictures lie side by side in one strip of 160 by 15 pixels, each pixel as 0xAARRGGBB. What
// is not drawn stays 0, with no opacity.
std::vector<std::uint32_t> CWinApp::ToolBarPictures() {
    constexpr int kCount = 10, kWidth = 16, kHeight = 15;
    std::vector<std::uint32_t> strip(kCount * kWidth * kHeight, 0);
    // Rows run across the whole strip: pixel (5, 4) of picture 8 is at 4 * 160 + 8 * 16 + 5 = 773.
    // Without the range test an x of 16 would land in the next picture.
    const auto set = [&](int image, int x, int y, std::uint32_t colour) {
        if (x >= 0 && x < kWidth && y >= 0 && y < kHeight)
            strip[static_cast<std::size_t>(y * kCount * kWidth + image * kWidth + x)] = colour;
    };
    // The end values are excluded: 4, 7, 3, 12 fills columns 4 to 6 and rows 3 to 11.
    const auto bar = [&](int image, int x0, int x1, int y0, int y1, std::uint32_t colour) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                set(image, x, y, colour);
    };
    // Points right: one pixel wide in row 3, five in row 7, one again in row 11.
    const auto triangle = [&](int image, int left, std::uint32_t colour) {
        for (int y = 3; y < 12; ++y)
            for (int x = left; x < left + 1 + (y < 7 ? y - 3 : 11 - y); ++x)
                set(image, x, y, colour);
    };
    const std::uint32_t blue = 0xFF0000C0u, green = 0xFF008000u, red = 0xFFC00000u, black = 0xFF000000u;
    bar(0, 4, 7, 3, 12, blue), bar(0, 9, 12, 3, 12, blue);         // pause
    triangle(1, 5, green);                                         // resume
    triangle(2, 3, green), bar(2, 10, 12, 3, 12, black);           // one instruction
    bar(3, 3, 13, 3, 5, black), triangle(3, 6, green);             // line step
    bar(4, 3, 13, 3, 5, black), triangle(4, 6, blue);              // line step, System too
    triangle(5, 3, green), bar(5, 10, 13, 10, 12, black);          // to the function's end
    bar(6, 3, 5, 3, 12, black), triangle(6, 7, green);             // to the next line
    bar(7, 3, 5, 3, 12, black), triangle(7, 7, blue);              // (no button)
    // A disc about (7, 7), moved one pixel right when drawn. Row 4 gets 3 pixels (columns 7 to 9),
    // row 7 gets 7 (columns 5 to 11).
    for (int y = 4; y < 11; ++y)
        for (int x = 4; x < 11; ++x)
            if ((x - 7) * (x - 7) + (y - 7) * (y - 7) <= 10)
                set(8, x + 1, y, red);                             // a breakpoint
    // Two diagonals, each two pixels thick, that meet in columns 7 and 8 at i = 4.
    for (int i = 0; i < 9; ++i)
        set(9, 3 + i, 3 + i, red), set(9, 4 + i, 3 + i, red), set(9, 11 - i, 3 + i, red),
            set(9, 12 - i, 3 + i, red);                            // delete all
    return strip;
}

// The position in this list is the image number. CWorkSpace uses 0 and 3 to 7 as plain numbers, so
// an icon inserted before those would shift the pictures in both trees.
bool CWinApp::BuildImageList() {
    m_imageList.m_ids = {kIconClass,    kIconStruct,       kIconMember,       kIconConstructor, kIconDestructor,
                         kIconFolder,   kIconFunction,     kIconHashFunction, kIconGlobal,      kIconLocal};
    return m_imageList.Create(m_instance);
}

// Needs the tree windows made by OnCreate, which leaves them empty, and debug information that has
// already been read.
bool CWinApp::BuildTrees() {
    return m_workSpace.Build(m_functionTree.GetTree(), m_classTree.GetTree(), m_app.GetDebugInfo().GetFunctions(),
                             m_app.GetDebugInfo().GetClasses());
}

// Parents come before children: the tabs and inner splitter in the outer one, then the lists and
// trees in the tabs, the source and breakpoints in the inner splitter. m_window is set first
// because SetPausedState and SetFontSize, called further down, depend on IsOpen. Returning -1
// makes the window's creation fail.
LResult CWinApp::OnCreate(WindowHandle window, WParam, LParam) {
    m_window = window;
    SetWindowIconResource(window, kIconDebugger);
    if (!BuildImageList())
        return -1;
    if (!m_outer.Create(window, m_instance) || !m_inner.Create(m_outer.GetHandle(), m_instance))
        return -1;
    m_outer.m_rightPane = m_inner.GetHandle();
    if (!m_tabs.Create(m_outer.GetHandle(), m_instance))
        return -1;
    if (!m_functionTree.Create(m_tabs.GetHandle(), m_instance, kFunctionTreeId) ||
        !m_classTree.Create(m_tabs.GetHandle(), m_instance, kClassTreeId))
        return -1;
    for (CTreeViewWnd* tree : {&m_functionTree, &m_classTree})
        tree->GetTree().SetImages(m_imageList.GetStrip(), m_imageList.GetImageCount());
    if (!m_files.Create(m_tabs.GetHandle()) || !m_stack.Create(m_tabs.GetHandle()))
        return -1;
    if (!m_source.Create(m_inner.GetHandle()) || !m_breakpoints.Create(m_inner.GetHandle()))
        return -1;
    pw::ToolBarParams bar;
    bar.parent = window;
    bar.style = pw::style::kVisible;
    bar.id = kToolBarId;
    bar.images = ToolBarPictures();
    // Must equal kCount in ToolBarPictures, or the strip is cut up at the wrong places.
    bar.imageCount = 10;
    for (const SButton& entry : kButtons) {
        pw::ToolBarButton button;
        if (entry.command == 0) {
            button.style = pw::toolbar::kStyleSeparator;
        } else {
            button.image = entry.image;
            button.command = entry.command;
            button.tip = common::SJ(entry.tip);
        }
        bar.buttons.push_back(button);
    }
    m_toolBar = pw::CreateToolBar(bar);
    if (m_toolBar == platform::kNoWindow)
        return -1;
    m_statusBar = pw::CreateStatusBar(window, pw::style::kVisible | pw::statusbar::kSizeGrip, kStatusBarId, "");
    if (m_statusBar == platform::kNoWindow)
        return -1;
    // The file list has to come first, as the loop below leaves page 0 visible and hides the
    // others.
    m_tabs.AddTab(common::SJ("ﾌｧｲﾙ"), m_files.GetHandle());
    m_tabs.AddTab(common::SJ("関数"), m_functionTree.GetHandle());
    m_tabs.AddTab(common::SJ("ﾒｿｯﾄﾞ"), m_classTree.GetHandle());
    m_tabs.AddTab(common::SJ("関数ｽﾀｯｸ"), m_stack.GetHandle());
    // Only the selected page shows; the others wait hidden under the strip.
    for (std::size_t i = 1; i < m_tabs.m_tabs.size(); ++i)
        pw::ShowWindow(m_tabs.m_tabs[i].child, pw::kShowHide);
    // Without a stored width the tab window opens wide enough for its four
    // labels; a stored one is the user's and stays.
    std::uint32_t storedTabWidth = 0;
    win32only::CRegistry tabKey;
    // A missing key and a missing value count alike: either way there is no width of the user's to
    // respect.
    if (!(tabKey.Open(kSettingsKey, win32only::CRegistry::kCurrentUser) &&
          tabKey.ReadDWORD(CTabWindow::kWidthValue, storedTabWidth))) {
        pw::Rect rect;
        pw::GetWindowRect(m_tabs.GetHandle(), rect);
        // Measured after all four tabs are added, since the sum runs over m_tabs. The window is
        // widened if the labels need it, but not narrowed.
        const int labels = TabLabelsWidth();
        if (labels > rect.Width())
            pw::MoveWindow(m_tabs.GetHandle(), 0, 0, labels, rect.Height());
    }
    // This object can outlast its window, so a width left from an earlier one is dropped here.
    m_breakpointWidth = kBreakpointListWidth;
    m_outer.m_leftPane = m_tabs.GetHandle();
    m_inner.m_leftPane = m_source.GetHandle();
    m_inner.m_rightPane = m_breakpoints.GetHandle();
    // Shared with code outside this class while the view exists; OnDestroy sets it back to null.
    m_state.m_sourceWindowHandle = reinterpret_cast<void*>(m_source.GetHandle());
    // Shows the running state at first. It has to follow the creation of the tool bar, whose
    // buttons are switched together with the menu items.
    SetPausedState(false);
    m_timer = pw::SetTimer(window, kTimerId, kTimerPeriod);
    pw::SetFocus(m_source.GetHandle());
    // Marked in advance because SetFontSize leaves the marks alone for a size without a menu item:
    // with a stored 18, the medium entry stays checked.
    pw::SetMenuItemState(pw::GetMenu(window), kCommandFontMedium, pw::menuflag::kChecked);
    int size = 16;
    std::uint32_t stored = 0;
    win32only::CRegistry key;
    if (key.Open(kSettingsKey, win32only::CRegistry::kCurrentUser) && key.ReadDWORD("FontSize", stored))
        size = static_cast<std::int32_t>(stored);
    // Called once the panes exist, so that they take the size at once. It also writes the size
    // back, which replaces an unusable stored value.
    SetFontSize(size);
    return 0;
}

void CWinApp::SetFontSize(int size) {
    // A stored 0 or 1 would make columns 0 pixels wide, which every click
    // divides by: such a size, or one no font can be made at, is replaced.
    if (!UsableFontSize(size))
        size = 16;
    m_fontSize = size;
    // The casts give the three different pane types one common pointer type, which a braced list
    // in a range loop needs.
    for (CTextChildWnd* pane : {static_cast<CTextChildWnd*>(&m_source), static_cast<CTextChildWnd*>(&m_files),
                                static_cast<CTextChildWnd*>(&m_breakpoints)}) {
        pane->SetFontSize(size);
        // Before its window exists a pane just takes the size. Afterwards it is sent its present
        // client size again, so that it redoes its layout although its area has not changed.
        if (pane->GetHandle() != platform::kNoWindow) {
            pw::Rect client;
            pw::GetClientRect(pane->GetHandle(), client);
            pw::SendMessage(pane->GetHandle(), pw::msg::kSize, pw::kSizeRestored,
                            pw::MakePoint(client.Width(), client.Height()));
            pw::InvalidateWindow(pane->GetHandle());
        }
    }
    WriteStoredValue(kSettingsKey, "FontSize", static_cast<std::uint32_t>(size));
    // Stays 0 for a size other than 12, 16 or 20, and then the menu keeps its marks.
    int checked = 0;
    if (size == 12)
        checked = kCommandFontSmall;
    else if (size == 16)
        checked = kCommandFontMedium;
    else if (size == 20)
        checked = kCommandFontLarge;
    if (checked != 0 && IsOpen()) {
        const pw::MenuHandle menu = pw::GetMenu(m_window);
        for (int id : {kCommandFontLarge, kCommandFontMedium, kCommandFontSmall})
            pw::SetMenuItemState(menu, id, id == checked ? pw::menuflag::kChecked : 0);
    }
}

// The wider of the bold and normal text counts for each label, because any page can become the
// selected one. Labels of 40, 30, 50 and 60 pixels with a margin of 4 need 3 + 180 + 4 * 8 = 215.
int CWinApp::TabLabelsWidth() {
    // The strip starts 2 pixels in; the bar's last column is its frame.
    int width = 2 + 1;
    for (const CTabWindow::Tab& tab : m_tabs.m_tabs)
        width += std::max(m_tabs.m_boldFont.MeasureText(tab.caption),
                          m_tabs.m_normalFont.MeasureText(tab.caption)) +
                 2 * m_tabs.m_labelMargin;
    return width;
}

LResult CWinApp::OnSize(WindowHandle, WParam first, LParam second) {
    // The mask reads the half as an unsigned 16-bit size, so that 40000 is not taken for -25536.
    const int width = pw::PointX(second) & 0xFFFF;
    const int height = pw::PointY(second) & 0xFFFF;
    pw::Rect rect;
    // The breakpoint list's width as the last layout or a drag of the bar
    // left it (a list squeezed to nothing, as a minimised window leaves it,
    // keeps the width before).
    if (m_breakpoints.GetHandle() != platform::kNoWindow &&
        pw::GetWindowRect(m_breakpoints.GetHandle(), rect) && rect.Width() > 0)
        m_breakpointWidth = rect.Width();
    int top = 0, bottom = 0;
    if (m_toolBar != platform::kNoWindow) {
        // The tool bar handles the new size before it is measured, since its height may depend on
        // it.
        pw::SendMessage(m_toolBar, pw::msg::kSize, first, second);
        pw::GetWindowRect(m_toolBar, rect);
        top = rect.Height();
    }
    if (m_statusBar != platform::kNoWindow) {
        pw::GetWindowRect(m_statusBar, rect);
        bottom = rect.Height();
    }
    // Held at 0 when the window is lower than its two bars together. The list's width had to be
    // read above, before this move can change it.
    pw::MoveWindow(m_outer.GetHandle(), 0, top, width, std::max(0, height - top - bottom));
    // The inner splitter kept the source view's width; the breakpoint list
    // gets its own back and the source view the rest.
    if (first != pw::kSizeMinimised && m_inner.GetHandle() != platform::kNoWindow) {
        // Read after the outer splitter has moved, so it is the new width. At 600 pixels with a
        // list of 200 the bar goes to 600 - 200 - 2 = 398.
        pw::Rect inner;
        pw::GetClientRect(m_inner.GetHandle(), inner);
        m_inner.MoveBar(inner.Width() - m_breakpointWidth - 2);
    }
    if (m_statusBar != platform::kNoWindow) {
        pw::SendMessage(m_statusBar, pw::msg::kSize, first, second);
        // Right edges of the two parts; -1 reaches to the window's end. A width of 800 puts the
        // border at 640.
        const int parts[2] = {width - kStatusRightPart, -1};
        pw::SendMessage(m_statusBar, pw::statusbar::kSetParts, 2, reinterpret_cast<LParam>(parts));
    }
    return 0;
}

LResult CWinApp::OnTimer(WindowHandle, WParam, LParam) {
    // The argument is true while the machine is not paused.
    m_app.UpdateView(!m_state.m_paused);
    return 0;
}

LResult CWinApp::OnCommand(WindowHandle, WParam first, LParam) {
    // The low word holds the command id; the high word tells where it came from, which makes no
    // difference here.
    Command(pw::LowWord(first));
    return 0;
}

void CWinApp::Command(int command) {
    switch (command) {
        case kCommandClose:
            // Leave at once after this: OnDestroy resets m_window and the bar handles.
            pw::DestroyWindow(m_window);
            return;
        case kCommandExportSources:
            if (ExportSources(m_window, m_app.GetDebugInfo())) {
                platform::dialog::MessageBoxRequest box;
                box.owner = m_window;
                box.caption = common::SJ("デバッガ");
                box.text = common::SJ("ソースコードを出力しました");
                platform::dialog::ShowMessageBox(box);
            } else {
                usernotice::ErrorBox("%s", common::SJ("ソースコードの出力に失敗しました").c_str());
            }
            return;
        case kCommandOpenInIDE:
            OpenSourceInIDE(m_ide);
            return;
        case kCommandDeleteAllBreakpoints:
            // The breakpoints change first, so that the list and the source view are refreshed
            // from the new state.
            m_app.OnCommand(command);
            m_breakpoints.Changed();
            pw::InvalidateWindow(m_source.GetHandle());
            return;
        case kCommandFontLarge:
        case kCommandFontMedium:
        case kCommandFontSmall:
            // SetFontSize maps these same three numbers back to the menu items; change both
            // together.
            SetFontSize(command == kCommandFontLarge ? 20 : command == kCommandFontMedium ? 16 : 12);
            pw::InvalidateWindow(m_window);
            return;
        case kCommandShowHideSource: {
            // The selection may be negative or past the end of the list, and then no flag changes.
            // Otherwise 0 becomes 1 and any other value 0.
            const std::int32_t file = m_state.m_fileListSelection;
            if (file >= 0 && static_cast<std::size_t>(file) < m_state.m_sourceShown.size()) {
                std::int32_t& shown = m_state.m_sourceShown[static_cast<std::size_t>(file)];
                shown = shown == 0 ? 1 : 0;
            }
            pw::InvalidateWindow(m_source.GetHandle());
            pw::InvalidateWindow(m_files.GetHandle());
            return;
        }
        case kCommandToggleSelectedBreakpoint:
            m_app.GetBreakpoints().ToggleSelectedEnabled();
            m_breakpoints.Changed();
            pw::InvalidateWindow(m_source.GetHandle());
            return;
        case kCommandDeleteSelectedBreakpoint:
            m_app.GetBreakpoints().DeleteSelected();
            m_breakpoints.Changed();
            pw::InvalidateWindow(m_source.GetHandle());
            return;
        default:
            // The run commands arrive here, as does any id not listed above.
            m_app.OnCommand(command);
            return;
    }
}

LResult CWinApp::OnClose(WindowHandle window, WParam, LParam) {
    pw::DestroyWindow(window);
    return 0;
}

// The timer stops first, so no further update is asked for. The trees are emptied while their
// windows still exist, and the handles are reset last, after which IsOpen is false and late calls
// from m_app do nothing to the window.
LResult CWinApp::OnDestroy(WindowHandle window, WParam, LParam) {
    if (m_timer != 0) {
        pw::KillTimer(window, m_timer);
        m_timer = 0;
    }
    m_workSpace.Clear();
    pw::Rect normal;
    // Yields the restored rectangle, so a window closed while maximised or minimised keeps its
    // ordinary size.
    if (pw::GetWindowPlacement(window, normal)) {
        // Positions can be negative, left of the main screen: -8 is stored as 0xFFFFFFF8.
        WriteStoredValue(kSettingsKey, "WindowX", static_cast<std::uint32_t>(normal.left));
        WriteStoredValue(kSettingsKey, "WindowY", static_cast<std::uint32_t>(normal.top));
        WriteStoredValue(kSettingsKey, "WindowWidth", static_cast<std::uint32_t>(normal.Width()));
        WriteStoredValue(kSettingsKey, "WindowHeight", static_cast<std::uint32_t>(normal.Height()));
    }
    m_state.m_sourceWindowHandle = nullptr;
    m_toolBar = platform::kNoWindow;
    m_statusBar = platform::kNoWindow;
    m_window = platform::kNoWindow;
    // The program's message loop goes on.
    return 0;
}

void CWinApp::SetTitle(const std::string& title) {
    if (IsOpen())
        pw::SetWindowTitle(m_window, title);
}

void CWinApp::SetPausedState(bool paused) {
    if (!IsOpen())
        return;
    const pw::MenuHandle menu = pw::GetMenu(m_window);
    // Each row has one flag for the paused and one for the running state. Menu and tool bar are
    // set from the same row, so they cannot disagree. The shared m_paused is not changed here.
    for (const SCommandState& state : kRunCommandStates) {
        const bool enabled = paused ? state.m_paused : state.m_running;
        pw::SetMenuItemState(menu, state.m_command,
                             enabled ? 0 : pw::menuflag::kGrayed | pw::menuflag::kDisabled);
        if (m_toolBar != platform::kNoWindow)
            pw::SendMessage(m_toolBar, pw::toolbar::kEnableButton, static_cast<WParam>(state.m_command),
                            enabled ? 1 : 0);
    }
}

void CWinApp::OnDisplayedFileChanged() {
    if (m_source.GetHandle() == platform::kNoWindow)
        return;
    pw::Rect client;
    pw::GetClientRect(m_source.GetHandle(), client);
    // The size is the old one; the message makes the view lay itself out anew for the other file.
    pw::SendMessage(m_source.GetHandle(), pw::msg::kSize, pw::kSizeRestored,
                    pw::MakePoint(client.Width(), client.Height()));
}

void CWinApp::EnsureVisible(std::int32_t line) {
    m_source.EnsureVisible(line);
}

void CWinApp::Refresh(const CFuncStackInfo& stack) {
    // Comes before the test on purpose: the call stack gets its rows even while the window is
    // closed, and just the redrawing needs it open.
    m_stack.SetRows(stack);
    if (!IsOpen())
        return;
    m_breakpoints.Changed();
    pw::InvalidateWindow(m_files.GetHandle());
    pw::InvalidateWindow(m_source.GetHandle());
}

void CWinApp::GetCaret(std::int32_t& column, std::int32_t& line) {
    column = m_source.m_caretColumn;
    line = m_source.m_caretLine;
}

}  // namespace dpanalysis
