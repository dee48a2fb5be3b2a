/*
 * Decides whether the system cursor is visible over the game window and stores the settings behind
 * that decision in a small file. Update does the regular work: it compares the cursor position
 * with the last one, then goes through the reasons to show or hide in a fixed order of precedence.
 * HideByInput, HideByRequest and SetHideByGame hide at once and leave a flag that Update reads
 * later. Changes of visibility go through Show and Hide, which act only when m_shown differs.
 * Times come from the timer given to SetTimer.
 */
#include "system_libraries/mouse_cursor.h"

#include <cstring>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/window/window.h"
#include "foundation/contracts/main_system_services.h"
#include "platform/file/host_path.h"

namespace ibis {

namespace pw = platform::window;

namespace {

constexpr char kMagic[4] = {'W', 'M', 'C', '\0'};

}  // namespace

CMouseCursor::~CMouseCursor() {
    Show();
}

std::uint32_t CMouseCursor::Now() const {
    // If no timer was ever set, each reading is 0 and no time passes, so neither resting nor
    // HideByInput nor HideByRequest hides the cursor.
    return m_timer != nullptr ? m_timer->GetTime() : 0;
}

void CMouseCursor::Show() {
    if (m_shown)
        return;
    pw::ShowCursor(true);
    m_shown = true;
}

void CMouseCursor::Hide() {
    if (!m_shown)
        return;
    pw::ShowCursor(false);
    m_shown = false;
}

bool CMouseCursor::CursorInClient(platform::WindowHandle window) const {
    pw::Point point = pw::GetCursorPos();
    pw::Rect client;
    // The right and bottom edges are exclusive: in a client area 640 wide, x = 639 is inside and
    // 640 is not.
    return pw::ScreenToClient(window, point) && pw::GetClientRect(window, client) && point.x >= client.left &&
           point.y >= client.top && point.x < client.right && point.y < client.bottom;
}

// Clears the idle flag without touching the cursor itself, so a caller that wants it visible has
// to call Show.
void CMouseCursor::ResetIdle() {
    const pw::Point point = pw::GetCursorPos();
    m_lastX = point.x;
    m_lastY = point.y;
    m_idleHidden = false;
    m_idleSince = Now();
}

void CMouseCursor::Update(platform::WindowHandle window) {
    const pw::Point point = pw::GetCursorPos();
    // Has to be worked out before the new position overwrites the old one. The position is stored
    // ahead of the early returns, so movement is measured from one Update to the next in whatever
    // state the cursor is.
    const bool moved = point.x != m_lastX || point.y != m_lastY;
    m_lastX = point.x;
    m_lastY = point.y;
    const std::uint32_t now = Now();

    if (window == platform::kNoWindow || pw::GetForegroundWindow() != window || !CursorInClient(window)) {
        // Over another window or outside ours the cursor always shows, and
        // resting starts again when it comes back.
        Show();
        m_idleHidden = false;
        m_idleSince = now;
        return;
    }
    // An open menu outranks the game's own hide request, so the cursor can be used in the menu.
    if (m_menuOpen) {
        Show();
        ResetIdle();
        return;
    }
    if (m_hiddenByGame) {
        // Repeated on each Update, because the branches above may have shown the cursor while the
        // game's request still stood.
        Hide();
        return;
    }
    // Movement restarts the resting time, and 3000 timer units without movement hide the cursor.
    // The unsigned difference stays right when the timer wraps: from 0xFFFFFF00 to 0x100 it is
    // 512.
    if (m_settings[kIdleSetting]) {
        if (moved) {
            if (m_idleHidden) {
                m_idleHidden = false;
                Show();
            }
            m_idleSince = now;
        } else if (!m_idleHidden && now - m_idleSince >= m_idleDelay) {
            m_idleHidden = true;
            Hide();
        }
    }
    // One movement ends both kinds of hiding. The block below therefore has work left only when
    // this one did not run, for example with the input setting off.
    if (m_settings[kInputSetting] && m_inputHidden && moved) {
        m_inputHidden = false;
        m_requestHidden = false;
        Show();
        ResetIdle();
    }
    if (m_settings[kRequestSetting] && m_requestHidden && moved) {
        m_inputHidden = false;
        m_requestHidden = false;
        Show();
        ResetIdle();
    }
}

void CMouseCursor::HideByInput() {
    if (!m_settings[kInputSetting] || m_inputHidden)
        return;
    const std::uint32_t now = Now();
    // HideByRequest shares this time stamp, so the two together hide at most once per 1000 timer
    // units: after a hide at 5000, a call at 5600 is ignored and one at 6000 works.
    if (now - m_lastInputHide < kInputHideInterval)
        return;
    m_inputHidden = true;
    Hide();
    m_lastInputHide = now;
}

void CMouseCursor::HideByRequest() {
    if (!m_settings[kRequestSetting] || m_requestHidden)
        return;
    const std::uint32_t now = Now();
    if (now - m_lastInputHide < kInputHideInterval)
        return;
    m_requestHidden = true;
    Hide();
    m_lastInputHide = now;
}

void CMouseCursor::SetHideByGame(bool hide) {
    // Repeating the current state must not restart the resting time.
    if (hide == m_hiddenByGame)
        return;
    m_hiddenByGame = hide;
    if (hide) {
        Hide();
        return;
    }
    if (!m_inputHidden && !m_idleHidden)
        Show();
    ResetIdle();
}

bool CMouseCursor::SetSetting(int kind, bool on) {
    if (kind < 0 || kind >= kSettingCount)
        return false;
    if (m_settings[kind] == on)
        return true;
    // Switching a setting off has to bring back a cursor that it hid, since Update checks the
    // flags only while their setting is on. This runs before the new value is stored.
    switch (kind) {
        case kIdleSetting:
            if (!on && !m_hiddenByGame)
                Show();
            if (on || !m_hiddenByGame)
                ResetIdle();
            break;
        case kInputSetting:
            if (!on && m_inputHidden) {
                m_inputHidden = false;
                Show();
            }
            break;
        case kRequestSetting:
            if (!on && m_requestHidden) {
                m_requestHidden = false;
                Show();
            }
            break;
        default:
            break;
    }
    m_settings[kind] = on;
    return true;
}

bool CMouseCursor::GetSetting(int kind, bool& on) const {
    if (kind < 0 || kind >= kSettingCount)
        return false;
    on = m_settings[kind];
    return true;
}

bool CMouseCursor::Load(const std::string& saveDataFolder) {
    const std::string path = saveDataFolder + m_fileName;
    if (!filesystem::FileExists(path))
        return true;
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes) || bytes.empty()) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                             path.c_str());
        return false;
    }
    fileimage::CFileImageAnalyser reader(bytes);
    char magic[sizeof kMagic] = {};
    std::int32_t version = 0;
    if (!reader.ReadBytes(magic, sizeof magic) || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        !reader.ReadInt(version) || version < 0 || version > kFileVersion) {
        return false;
    }
    // Version 0 knew only the first setting, version 1 the first two.
    const int stored = version + 1;
    // Values go straight into m_settings, without the cursor changes SetSetting makes. A version 1
    // file holds two values, so the third setting is turned off.
    for (int kind = 0; kind < kSettingCount; ++kind) {
        if (kind >= stored) {
            m_settings[kind] = false;
            continue;
        }
        std::int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        m_settings[kind] = value != 0;
    }
    return true;
}

bool CMouseCursor::Save(const std::string& saveDataFolder) {
    fileimage::CFileImageMaker image;
    image.WriteString("WMC");  // the magic: three letters and a zero byte
    image.WriteInt(kFileVersion);
    // One int per setting in index order, as Load expects. Load derives the number of stored
    // values from the version, so a further setting needs a higher kFileVersion.
    for (bool setting : m_settings)
        image.WriteInt(setting ? 1 : 0);
    const std::string path = saveDataFolder + m_fileName;
    if (!filesystem::SaveFile(image.GetVector(), path)) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの保存に失敗しました").c_str(),
                             platform::file::HostPathText(path).c_str());
        return false;
    }
    return true;
}

}  // namespace ibis
