/*
 * Puts a thumbnail pane and a sprite list into a splitter and drives both from one tick. Update
 * turns a tick counter into the pulse flag, which the list reads through a pointer, and then
 * passes the list's picked sprite on to the thumbnail. The panes are made in the create message,
 * so the other methods test for them before use.
 */
#include "tools/parts_inspector/sprite_page.h"

#include "foundation/system/registry.h"
#include "platform/window/scroll_bar.h"
#include "platform/window/window.h"
#include "tools/parts_inspector/inspector_settings.h"
#include "tools/parts_inspector/parts_page_counts.h"

namespace dpparts {

namespace pw = platform::window;
namespace msg = pw::msg;

namespace {
constexpr std::uint32_t kChildStyle = pw::style::kChild | pw::style::kVisible;
}  // namespace

CDPSpriteWindow::CDPSpriteWindow(std::string className)
    : inspectorkit::CWindow(std::move(className),
                            inspectorkit::WindowClass{pw::classstyle::kDoubleClicks, pw::cursor::kArrow, 0xC0C0C0, 0}) {}

CDPSpriteWindow::~CDPSpriteWindow() {
    // The panes go while m_sprites and m_pulse, which the list points at, still exist. The resets
    // leave null pointers, which the destroy message tests for.
    m_thumbnail.reset();
    m_list.reset();
    m_split.reset();
    Destroy();
}

inspectorkit::LResult CDPSpriteWindow::WindowProc(platform::WindowHandle window, std::uint32_t message,
                                                  inspectorkit::WParam first, inspectorkit::LParam second) {
    switch (message) {
        case msg::kCreate: {
            m_list = std::make_unique<CDPSpriteListWindow>();
            // The pointers and settings go in before Create, because the list's OnCreate already
            // runs Update. The pulse is still false then, so the first rows come with the first
            // tick.
            m_list->m_sprites = &m_sprites;
            m_list->m_pulse = &m_pulse;
            m_list->m_activeChild = m_activeChild;
            m_list->LoadSettings();
            m_list->Create(400, 292, "DPSpriteListWindow", kChildStyle, 0, 0, window, 0, 0);
            m_thumbnail = std::make_unique<CThumbnailWindow>();
            m_thumbnail->LoadSettings();
            m_thumbnail->Create(400, 292, "ThumbnailWindow", kChildStyle | pw::style::kClipChildren, 0, 0, window,
                                0, 0);
            m_split = std::make_unique<inspectorkit::CSplitWindow>();
            m_split->Create("DPSpriteSplitWindow", window, 0, 1, 2, 8, 0xD2D2D2);
            m_split->SetWindow(m_thumbnail.get(), 0, 0);
            m_split->SetWindow(m_list.get(), 0, 1);
            m_split->SetMinimumPaneSize(50, 50);
            pw::Rect normal{};
            GetNormalRect(window, normal);
            m_split->Resize(normal.right - normal.left, normal.bottom - normal.top);
            return 0;
        }
        case msg::kDestroy:
            SaveSettings();
            if (m_thumbnail)
                m_thumbnail->Destroy();
            if (m_list)
                m_list->Destroy();
            // Only the splitter is freed here; the two panes keep their objects until the
            // destructor.
            m_split.reset();
            Destroy();
            return 0;
        case msg::kSize:
            if (m_split)
                m_split->Resize(pw::LowWord(static_cast<std::uintptr_t>(second)),
                                pw::HighWord(static_cast<std::uintptr_t>(second)));
            return 0;
        default:
            return inspectorkit::CWindow::WindowProc(window, message, first, second);
    }
}

void CDPSpriteWindow::LoadSettings() const {
    win32only::CRegistry registry;
    registry.Open(kInspectorKey, win32only::CRegistry::kCurrentUser);
}

void CDPSpriteWindow::SaveSettings() const {
    win32only::CRegistry registry;
    registry.Create(kInspectorKey, win32only::CRegistry::kCurrentUser);
}

void CDPSpriteWindow::Update() {
    ++m_tickCounter;
    // The counter starts at 10000, so the first tick pulses and resets it to 0. The next 30 ticks
    // count 1 to 30 without a pulse, and the 31st exceeds kPulsePeriod and pulses again.
    m_pulse = m_tickCounter > kPulsePeriod;
    if (m_pulse)
        m_tickCounter = 0;
    if (m_split)
        m_split->Update();
    if (!m_list)
        return;
    m_list->Update();
    if (!m_thumbnail)
        return;
    // Read after the list's Update, which gives its view the latest cursor position and press.
    const std::int32_t picked = m_list->GetPickedNumber();
    // SetSprite runs only when the number changes, while Draw below runs on every tick.
    if (picked != m_thumbnail->m_currentNumber)
        m_thumbnail->SetSprite(picked);
    m_thumbnail->m_currentNumber = picked;
    m_thumbnail->Draw();
    pw::InvalidateWindow(m_thumbnail->GetHandle());
}

void CDPSpriteWindow::OnMouseWheel(std::uintptr_t wheel) {
    if (!m_list || !m_activeChild || *m_activeChild != m_list.get())
        return;
    // Subtracting means that a positive WheelRows moves the list towards its first row. The list's
    // Update then reads the new position back from the bar.
    pw::SetScrollPos(m_list->GetHandle(), pw::kScrollBarVertical, m_list->m_vBar.GetPos() - WheelRows(wheel));
    m_list->Update();
}

}  // namespace dpparts
