/*
 * Runs the inspector's frame: a split holding the tab window and the view window, a status bar, a
 * menu and a timer. The timer drives the work: each tick updates the panes, carries the sprite
 * selected in the tab over to the view and renews the status text. Both panes share the
 * m_activeChild pointer, which tells the wheel handler whether to zoom the view. OnCreate builds
 * the children and OnDestroy saves the placement and takes them down, so handlers check a child
 * before using it.
 */
#include "tools/parts_inspector/main_window.h"

#include "foundation/text/sjis_literal.h"
#include "platform/dialog/colour_dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/window/status_bar.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/inspector_kit/dialog_select_view_item.h"
#include "tools/parts_inspector/inspector_settings.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {

constexpr const char* kPosX = "CMainWindowWindowPosX";
constexpr const char* kPosY = "CMainWindowWindowPosY";
constexpr const char* kWidth = "CMainWindowWindowWidth";
constexpr const char* kHeight = "CMainWindowWindowHeight";
constexpr int kPaneWidth = 392;
constexpr int kPaneHeight = 600;
constexpr std::uint32_t kBarColour = 0xD2D2D2;
constexpr std::uint32_t kPaneStyle = pw::style::kChild | pw::style::kVisible;

// Menu 130.
pw::MenuHandle MakeMenu() {
    const pw::MenuHandle bar = pw::CreateMenu();
    auto popup = [bar](const char* title, std::initializer_list<std::pair<int, const char*>> items) {
        // The popup is filled first and then hung on the bar, its handle passed where a plain item
        // has its command id.
        const pw::MenuHandle menu = pw::CreatePopupMenu();
        for (const auto& [id, text] : items)
            pw::AppendMenuItem(menu, pw::menuflag::kString, static_cast<std::uintptr_t>(id), common::SJ(text));
        pw::AppendMenuItem(bar, pw::menuflag::kPopup, menu, common::SJ(title));
    };
    popup("ファイル(&F)", {{CMainWindow::kCommandExit, "終了(&X)        Alt+F4"}});
    popup("スプライト(&S)", {{CMainWindow::kCommandThumbnailColour, "サムネイル背景色(&C)..."},
                            {CMainWindow::kCommandHideSprites, "非表示をリストから消す(&D)"}});
    popup("パーツ(&P)", {{CMainWindow::kCommandColumns, "表示リスト項目(&L)..."},
                        {CMainWindow::kCommandHideParts, "非表示をリストから消す(&D)"},
                        {CMainWindow::kCommandPartsCount, "パーツ数の詳細(&S)"}});
    popup("ビュー画面(&V)", {{CMainWindow::kCommandViewColour, "背景色(&C)..."}});
    return bar;
}

// The cast brings negative positions back: -8 is stored as 4294967288 and read as -8 again.
int ReadPlacementValue(const char* name, int fallback) {
    std::uint32_t value = 0;
    return ReadSetting(name, value) ? static_cast<int>(value) : fallback;
}

}  // namespace

void CColorDialog::Run() {
    platform::dialog::ColourRequest request;
    request.owner = m_owner;
    request.colour = m_colour;
    request.customColours = m_customColours;
    // A refused dialog leaves m_colour unchanged, while the custom colours are taken back in
    // either case.
    if (platform::dialog::ShowColourDialog(request))
        m_colour = request.colour;
    m_customColours = request.customColours;
}

CMainWindow::CMainWindow(std::string className, platform::InstanceHandle instance)
    : inspectorkit::CWindow(std::move(className),
                            inspectorkit::WindowClass{0, pw::cursor::kArrow, inspectorkit::kNoBackground, 130}),
      m_instance(instance) {}

// After OnDestroy has run, the children are gone and the timer flag is clear, so little is left to
// do here. Otherwise the children go before the window that holds them.
CMainWindow::~CMainWindow() {
    m_view.reset();
    m_tab.reset();
    m_split.reset();
    if (m_timerRunning && GetHandle() != platform::kNoWindow)
        pw::KillTimer(GetHandle(), kTimerId);
    Destroy();
}

// The arguments come in as defaults, and each one is replaced only when its value is stored.
// Negative positions are kept; a width or height below 1 is not.
void CMainWindow::LoadWindowPos(int& x, int& y, int& width, int& height) {
    x = ReadPlacementValue(kPosX, x);
    y = ReadPlacementValue(kPosY, y);
    width = ReadPlacementValue(kWidth, width);
    height = ReadPlacementValue(kHeight, height);
    // A damaged store must not leave the inspector without a window.
    if (width < 1)
        width = kDefaultWidth;
    if (height < 1)
        height = kDefaultHeight;
}

void CMainWindow::SaveWindowPos(platform::WindowHandle window) const {
    pw::Rect rect{};
    // When the placement cannot be read nothing is written, and the values stored earlier stay.
    if (!pw::GetWindowPlacement(window, rect))
        return;
    WriteSetting(kPosX, static_cast<std::uint32_t>(rect.left));
    WriteSetting(kPosY, static_cast<std::uint32_t>(rect.top));
    // The size is the distance between the edges: left 100 and right 900 store 800, which is what
    // Open takes as its width.
    WriteSetting(kWidth, static_cast<std::uint32_t>(rect.right - rect.left));
    WriteSetting(kHeight, static_cast<std::uint32_t>(rect.bottom - rect.top));
}

bool CMainWindow::Open(int x, int y, int width, int height) {
    // Clipping the children keeps the frame's own painting off the panes.
    return Create(width, height, GetClassName(),
                  pw::style::kOverlappedWindow | pw::style::kClipChildren | pw::style::kVisible, x, y,
                  platform::kNoWindow, MakeMenu(), m_instance);
}

inspectorkit::LResult CMainWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                              inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            OnDestroy(window);
            return 0;
        case msg::kSize:
            OnSize(pw::LowWord(static_cast<std::uintptr_t>(second)), pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        case msg::kCommand:
            OnCommand(pw::LowWord(first));
            return 0;
        case msg::kTimer:
            OnTimer();
            return 0;
        case msg::kMouseWheel:
            OnMouseWheel(first);
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CMainWindow::OnCreate(platform::WindowHandle window) {
    m_view = std::make_unique<CViewWindow>();
    // The shared pointer and the stored settings are in place before Create, so the pane already
    // has them when its creation message arrives.
    m_view->m_activeChild = &m_activeChild;
    m_view->LoadSettings();
    m_view->Create(kPaneWidth, kPaneHeight, "DPPartsViewWindow", kPaneStyle, 0, 0, window, 0, m_instance);
    m_tab = std::make_unique<CTabWindow>();
    m_tab->m_activeChild = &m_activeChild;
    m_tab->LoadSettings();
    m_tab->Create(kPaneWidth, kPaneHeight, "DPPartsTabWindow", kPaneStyle | pw::style::kClipChildren, 0, 0, window,
                  0, m_instance);
    m_split = std::make_unique<inspectorkit::CSplitWindow>();
    m_split->Create("DPGraphicEngineMainSplitWindow", window, m_instance, 2, 1, 8, kBarColour);
    // The split gets its panes only when both windows were made; it never holds just one of them.
    if (m_tab->GetHandle() != platform::kNoWindow && m_view->GetHandle() != platform::kNoWindow) {
        m_split->SetWindow(m_tab.get(), 0, 0);
        m_split->SetWindow(m_view.get(), 1, 0);
    }
    m_split->SetMinimumPaneSize(50, 20);
    // A first layout from the outer size of the window's placement. OnSize later lays the split
    // out again with the client size less the status bar.
    pw::Rect normal{};
    pw::GetWindowPlacement(window, normal);
    m_split->Resize(normal.right - normal.left, normal.bottom - normal.top);
    // An earlier timer is stopped first. SetTimer answers 0 on failure, which leaves the flag
    // false, so no later code tries to stop a timer that was not started.
    if (m_timerRunning)
        pw::KillTimer(window, kTimerId);
    m_timerRunning = pw::SetTimer(window, kTimerId, kRefreshPeriod) != 0;
    m_statusBar = pw::CreateStatusBar(window, pw::style::kVisible, 1, "***** StatusBar *****");
}

// Can run before the status bar or the split exists, hence both checks.
void CMainWindow::OnSize(int width, int height) {
    int barHeight = 0;
    if (m_statusBar != platform::kNoWindow) {
        // A status bar fits itself to its parent when it gets a size message, so it is told first
        // and measured afterwards. With a client height of 600 and a bar of 20, the split gets
        // 580.
        pw::SendMessage(m_statusBar, msg::kSize, 0, 0);
        pw::Rect bar{};
        if (pw::GetClientRect(m_statusBar, bar))
            barHeight = bar.bottom - bar.top;
    }
    if (m_split)
        m_split->Resize(width, height - barHeight);
}

// The placement is saved first, while the window still has one. Each pane's window is destroyed
// before its object is freed, and the base's Destroy comes last because the steps above still use
// the frame.
void CMainWindow::OnDestroy(platform::WindowHandle window) {
    SaveWindowPos(window);
    if (m_view) {
        m_view->Destroy();
        m_view.reset();
    }
    if (m_tab) {
        m_tab->Destroy();
        m_tab.reset();
    }
    m_split.reset();
    if (m_timerRunning) {
        pw::KillTimer(window, kTimerId);
        m_timerRunning = false;
    }
    // It may still point to one of the panes just freed.
    m_activeChild = nullptr;
    m_statusBar = platform::kNoWindow;
    Destroy();
}

// The tab is updated before its selection is read, so the view follows a new choice within the
// same tick.
void CMainWindow::OnTimer() {
    if (m_split)
        m_split->Update();
    if (m_tab)
        m_tab->Update();
    if (m_view && m_tab) {
        const std::int32_t number = m_tab->GetSelectedSpriteNumber();
        // The number is recorded only when SetSprite succeeds, so a sprite that could not be set
        // is tried again on the next tick. An unchanged number costs only the comparison.
        if (number != m_view->m_currentNumber && m_view->SetSprite(number)) {
            m_view->m_currentNumber = number;
            m_view->BuildImage();
        }
    }
    if (m_view)
        m_view->Update();
    if (m_statusBar != platform::kNoWindow) {
        const std::string text = GetStatusText();
        // SendMessage returns only after the bar has handled the message, so a pointer into the
        // local string is good for long enough.
        pw::SendMessage(m_statusBar, pw::statusbar::kSetText, 0, reinterpret_cast<pw::LParam>(text.c_str()));
    }
}

// Page 0 reports the parts count and page 1 the sprite list's memory. Both pages must exist even
// though one is asked; in other cases the text is empty, which clears the bar.
std::string CMainWindow::GetStatusText() const {
    std::string text;
    if (!m_tab || !m_tab->m_partsPage || !m_tab->m_spritePage)
        return text;
    if (m_tab->m_page == 0)
        m_tab->m_partsPage->GetCountText(text);
    else if (m_tab->m_page == 1 && m_tab->m_spritePage->m_list)
        m_tab->m_spritePage->m_list->GetMemoryText(text);
    return text;
}

std::string CMainWindow::GetPartsCountText() const {
    std::string text;
    if (m_tab && m_tab->m_partsPage && m_tab->m_spritePage && m_tab->m_page == 0)
        m_tab->m_partsPage->GetCountReport(text);
    return text;
}

void CMainWindow::OnMouseWheel(std::uintptr_t wheel) {
    if (m_view && m_activeChild == m_view.get()) {
        // The high word is a signed distance, 120 to a notch: 0xFF88 is -120, one notch back, and
        // lowers the zoom by 0.25. The size of a turn does not count, so 240 raises it by 0.25
        // just as 120 does.
        const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(wheel >> 16 & 0xFFFFu));
        const int notches = delta / 120;
        m_view->m_zoom = CViewWindow::ClampZoom(m_view->m_zoom + (notches < 0 ? -0.25f : 0.25f));
    }
    if (!m_tab)
        return;
    // The open page gets the raw wheel value too, even when the view has just zoomed.
    if (m_tab->m_page == 0 && m_tab->m_partsPage)
        m_tab->m_partsPage->OnMouseWheel(wheel);
    else if (m_tab->m_page == 1 && m_tab->m_spritePage)
        m_tab->m_spritePage->OnMouseWheel(wheel);
}

// Gives back `initial` when the dialog is cancelled, so callers can store the answer without a
// check.
std::uint32_t CMainWindow::PickColor(std::uint32_t initial) const {
    CColorDialog dialog;
    dialog.m_owner = GetHandle();
    dialog.m_colour = initial;
    dialog.Run();
    return dialog.m_colour;
}

// The check mark in the menu is itself the stored state, and the caller copies the answer into its
// list. A negative state counts as unchecked, so the first toggle then gives 1. Only the check bit
// is kept from the old state.
int CMainWindow::ToggleMenuCheck(int command) const {
    const pw::MenuHandle menu = pw::GetMenu(GetHandle());
    const int state = pw::GetMenuItemState(menu, command);
    const std::uint32_t next = (state < 0 ? 0u : static_cast<std::uint32_t>(state) & pw::menuflag::kChecked) ^
                               pw::menuflag::kChecked;
    pw::SetMenuItemState(menu, command, next);
    return next != 0 ? 1 : 0;
}

// Needs m_tab, which OnCommand checks. The dialog starts from the tab's present columns, and its
// answer goes straight to the parts list, if there is one.
void CMainWindow::SelectListColumns() {
    inspectorkit::CDialogSelectViewItem dialog;
    dialog.Assign(m_tab->GetListItem());
    dialog.Run(GetHandle());
    const CListItem columns = dialog.GetListItem();
    if (m_tab->m_partsPage && m_tab->m_partsPage->m_list)
        m_tab->m_partsPage->m_list->SetListItem(columns);
}

void CMainWindow::OnCommand(int command) {
    switch (command) {
        // Destroying the window brings kDestroy, where OnDestroy saves the placement and frees the
        // panes. This object itself stays until its owner drops it.
        case kCommandExit:
            // Only the inspector closes; the game runs on.
            pw::DestroyWindow(GetHandle());
            return;
        case kCommandColumns:
            if (m_tab)
                SelectListColumns();
            return;
        case kCommandViewColour:
            if (m_view) {
                m_view->m_background = PickColor(m_view->m_background);
                // The image is built again at once, so the view does not wait for another sprite
                // to show the new background.
                m_view->BuildImage();
            }
            return;
        case kCommandThumbnailColour: {
            if (!m_tab)
                return;
            // The thumbnail exists only with the sprite page; without it the dialog starts from
            // black and the answer is dropped.
            CThumbnailWindow* thumbnail =
                m_tab->m_spritePage ? m_tab->m_spritePage->m_thumbnail.get() : nullptr;
            const std::uint32_t colour = PickColor(thumbnail ? thumbnail->m_background : 0);
            if (thumbnail) {
                thumbnail->m_background = colour;
                thumbnail->SetSprite(thumbnail->m_currentNumber);
            }
            return;
        }
        case kCommandHideSprites: {
            if (!m_tab)
                return;
            // The menu mark changes even when the list is not there to take the setting.
            const int checked = ToggleMenuCheck(command);
            if (m_tab->m_spritePage && m_tab->m_spritePage->m_list)
                m_tab->m_spritePage->m_list->m_hideHidden = checked != 0;
            return;
        }
        case kCommandHideParts: {
            if (!m_tab)
                return;
            const int checked = ToggleMenuCheck(command);
            if (m_tab->m_partsPage && m_tab->m_partsPage->m_list)
                m_tab->m_partsPage->m_list->m_hideHidden = checked != 0;
            return;
        }
        case kCommandPartsCount:
            if (m_tab) {
                platform::dialog::MessageBoxRequest box;
                box.owner = GetHandle();
                // The report is filled only while page 0 is open; on another page the text is
                // empty.
                box.text = GetPartsCountText();
                box.caption = common::SJ("パーツ数の詳細");
                platform::dialog::ShowMessageBox(box);
            }
            return;
        default:
            return;
    }
}

}  // namespace dpparts
