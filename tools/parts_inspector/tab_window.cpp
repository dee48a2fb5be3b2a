/*
 * Hosts the parts page and the sprite page under a strip of tabs. Both pages are created at the
 * start and stay alive; a tab click shows one, hides the other and sets m_page, by which Update
 * and GetSelectedSpriteNumber choose their page. Mouse messages only change m_mouse, and the next
 * Update draws the strip from it. Update also carries the selected part from the parts page to the
 * marks in the sprite list.
 */
#include "tools/parts_inspector/tab_window.h"

#include "foundation/system/registry.h"
#include "foundation/text/sjis_literal.h"
#include "parts/inspection/parts_inspection.h"
#include "platform/window/tool_window.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/inspector_settings.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {
constexpr std::uint32_t kPageStyle = pw::style::kChild | pw::style::kVisible | pw::style::kClipChildren;
}  // namespace

CTabWindow::CTabWindow(std::string className)
    : inspectorkit::CWindow(std::move(className),
                            inspectorkit::WindowClass{pw::classstyle::kDoubleClicks, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

CTabWindow::~CTabWindow() {
    // The pages go before their parent window. The destroy message that may follow finds null
    // pointers and skips them.
    m_partsPage.reset();
    m_spritePage.reset();
    Destroy();
}

void CTabWindow::LoadSettings() const {
    win32only::CRegistry registry;
    registry.Open(kInspectorKey, win32only::CRegistry::kCurrentUser);
}

void CTabWindow::SaveSettings() const {
    win32only::CRegistry registry;
    registry.Create(kInspectorKey, win32only::CRegistry::kCurrentUser);
}

inspectorkit::LResult CTabWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                             inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            SaveSettings();
            // Ends the pages' windows only; the page objects live until the destructor.
            if (m_partsPage)
                m_partsPage->Destroy();
            if (m_spritePage)
                m_spritePage->Destroy();
            Destroy();
            return 0;
        case msg::kSize:
            OnSize(pw::LowWord(static_cast<std::uintptr_t>(second)), pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        case msg::kPaint:
            // A paint message can come before OnSize has given the strip its buffer.
            if (m_strip.m_buffer.IsCreated())
                pw::CopyToWindowCanvas(window, m_strip.m_buffer.GetPixelAddress(0, 0), m_strip.m_buffer.GetPitch(),
                                       m_strip.m_buffer.GetWidth(), m_strip.m_buffer.GetHeight(), 0, 0);
            return 0;
        case msg::kMouseMove:
        case msg::kLButtonUp:
        case msg::kMouseLeave:
            m_mouse.On(window, message, second);
            return 0;
        case msg::kLButtonDown:
            OnLButtonDown(window, second);
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CTabWindow::OnCreate(platform::WindowHandle window) {
    m_strip.m_leftMargin = kLeftMargin;
    m_strip.m_textHeight = kFontSize;
    m_strip.m_font.m_size = kFontSize;
    m_strip.m_font.Create();
    m_strip.m_background = 0x646464;
    pw::Rect normal{};
    GetNormalRect(window, normal);
    const int width = normal.right - normal.left;
    const int height = normal.bottom - normal.top;
    m_partsPage = std::make_unique<CDPPartsWindow>();
    // The slot must be set before Create, since the sprite page hands it on to its list while
    // handling its own create message.
    m_partsPage->m_activeChild = m_activeChild;
    m_partsPage->Create(width, height, "DPPartsDPPartsWindow", kPageStyle, 0, kStripHeight, window, 0, 0);
    m_spritePage = std::make_unique<CDPSpriteWindow>();
    m_spritePage->m_activeChild = m_activeChild;
    m_spritePage->LoadSettings();
    m_spritePage->Create(width, height, "DPPartsDPSpriteWindow", kPageStyle, 0, kStripHeight, window, 0, 0);
    // Keeps a second creation from adding the tabs twice. The order of the two items fixes the
    // meaning of m_page: 0 is parts, 1 is sprites.
    m_strip.m_items.clear();
    m_strip.AddItem(common::SJ(" ﾊﾟｰﾂ "));
    m_strip.AddItem(common::SJ(" ｽﾌﾟﾗｲﾄ "));
    // Both pages are created visible, so the one behind has to be hidden by hand.
    pw::ShowWindow(m_spritePage->GetHandle(), pw::kShowHide);
    m_page = 0;
    m_strip.m_selected = 0;
    // The window stand-in sends no size message at creation.
    pw::Rect client{};
    // Needs the pages and tabs from above. It also corrects the page height, which was created
    // without taking off the strip: a client height of 600 leaves 576.
    if (pw::GetClientRect(window, client))
        OnSize(client.right, client.bottom);
}

void CTabWindow::OnSize(int width, int height) {
    m_strip.Resize(GetHandle(), width, kStripHeight);
    // The hidden page is resized as well, so switching tabs needs no layout. A page that is null
    // or has no window yet is passed over.
    for (inspectorkit::CWindow* page : {static_cast<inspectorkit::CWindow*>(m_partsPage.get()),
                                        static_cast<inspectorkit::CWindow*>(m_spritePage.get())}) {
        if (page && page->GetHandle() != platform::kNoWindow)
            pw::MoveWindow(page->GetHandle(), 0, kStripHeight, width, height - kStripHeight);
    }
    // A resize therefore counts as a tick for the shown page and moves the sprite page's pulse
    // counter on by one.
    Update();
}

void CTabWindow::OnLButtonDown(platform::WindowHandle window, inspectorkit::LParam second) {
    if (m_activeChild)
        *m_activeChild = this;
    m_mouse.On(window, msg::kLButtonDown, second);
    // A click beside the tabs makes m_page -1. The page on show stays visible, but Update then
    // drives neither page.
    m_page = m_strip.HitTest(0, m_mouse.m_x, m_mouse.m_y);
    if (!m_partsPage || !m_spritePage)
        return;
    if (m_page == 0) {
        pw::ShowWindow(m_partsPage->GetHandle(), pw::kShow);
        pw::ShowWindow(m_spritePage->GetHandle(), pw::kShowHide);
        // The parts page got no Update while it was hidden, so its numbers are read anew here and
        // flagged as changed.
        m_partsPage->m_refresh.m_changed = true;
        partsengine::CPartsInspection::GetPartNumbers(m_partsPage->m_refresh.m_partNumbers.m_partNumbers);
    } else if (m_page == 1) {
        pw::ShowWindow(m_spritePage->GetHandle(), pw::kShow);
        pw::ShowWindow(m_partsPage->GetHandle(), pw::kShowHide);
        m_spritePage->m_pulse = true;
    }
}

void CTabWindow::Update() {
    if (!m_partsPage || !m_spritePage)
        return;
    const bool strip = m_strip.Draw(0, m_mouse.m_inside, m_mouse.m_x, m_mouse.m_y);
    if (m_page == 0)
        m_partsPage->Update();
    else if (m_page == 1)
        m_spritePage->Update();
    // Comes after the page's Update, so new marks show in the list's next draw. With no part
    // selected (0) the earlier marks stay.
    const std::int32_t part = m_partsPage->GetSelectedNumber();
    if (m_partsPage->m_list && part != 0 && m_spritePage->m_list)
        m_spritePage->m_list->MarkPartSprites(part);
    // An unchanged strip leaves the window's picture as it is.
    if (strip)
        pw::InvalidateWindow(GetHandle());
}

std::int32_t CTabWindow::GetSelectedSpriteNumber() const {
    // Each pointer on the way to the report is tested, so the result is also 0 while the parts
    // page has no report.
    if (m_page == 0 && m_spritePage && m_partsPage && m_partsPage->m_info && m_partsPage->m_info->m_report)
        return m_partsPage->m_info->m_report->GetSelectedSpriteNumber();
    if (m_page == 1 && m_partsPage && m_spritePage && m_spritePage->m_list)
        return m_spritePage->m_list->GetSelectedNumber();
    return 0;
}

CListItem CTabWindow::GetListItem() const { return m_partsPage ? m_partsPage->GetListItem() : CListItem{}; }

}  // namespace dpparts
