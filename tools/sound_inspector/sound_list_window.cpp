/*
 * Lists the music and wave channels under a clickable header and keeps its placement and kind
 * filter in the settings store. Update drives the pane: at intervals it takes a snapshot from the
 * engine into m_bgmRows and m_waveRows and sorts both, then joins them in m_listRows, makes texts
 * for the visible lines and draws. Scrolling, clicks and filter changes leave their mark in shared
 * state that Update compares with what the lines were last made from. The create message must
 * supply the fonts and the size message the surfaces before drawing; a failure in either sets
 * m_broken and stops Update.
 */
#include "tools/sound_inspector/sound_list_window.h"

#include <algorithm>

#include "foundation/text/sjis_literal.h"
#include "platform/window/tool_window.h"
#include "tools/sound_inspector/pane_drawing.h"
#include "tools/sound_inspector/sound_settings.h"

namespace dpsound {

namespace {

namespace pw = platform::window;
namespace msg = pw::msg;

// These strings name the values in the settings store and serve both loading and saving. A changed
// spelling would miss values already stored.
constexpr const char* kPosX = "CSoundListWindowWindowPosX";
constexpr const char* kPosY = "CSoundListWindowWindowPosY";
constexpr const char* kWidth = "CSoundListWindowwWindowWidth";
constexpr const char* kHeight = "CSoundListWindowWindowHeight";
constexpr const char* kKindNames[CListItem::kCount] = {
    "ShowsMaster", "ShowsBGM", "ShowsSE", "ShowsVoice", "ShowsGimicSE", "ShowsBackVoice", "ShowsEtc"};
// The order is that of the keys in SortRows, because OnLButtonDown uses the index of the tab that
// was hit as the sort mode.
constexpr const char* kCaptions[7] = {"　チャンネル　", "　音楽番号　", "　サウンドグループ　", "　状態　",
                                      "　Volume　",     "　再生位置　", "　　長さ　　"};

}  // namespace

CSoundListWindow::CSoundListWindow(std::string className, const inspectorkit::WindowClass& windowClass,
                                   std::string key)
    : CWindow(std::move(className), windowClass), m_key(std::move(key)) {}

CSoundListWindow::~CSoundListWindow() {
    Destroy();
}

void CSoundListWindow::LoadShownKinds() {
    // The values are read in order into one buffer that starts at 1: a
    // missing value leaves it as the value before it left it, so a store
    // holding only "ShowsMaster" = 0 hides every kind.
    std::int32_t read = 1;
    // Any value other than 1 hides its kind. With "ShowsBGM" = 0 and "ShowsSE" = 1 alone in the
    // store, the master is shown, BGM is hidden, and SE and the kinds after it are shown.
    for (int i = 0; i < CListItem::kCount; ++i) {
        read = ReadStoredValue(m_key, kKindNames[i], read);
        m_filter.m_show[i] = read == 1;
    }
}

// The arguments are both defaults and results, so the caller must fill them first; a value missing
// from the store leaves its argument as it was.
void CSoundListWindow::LoadWindowPos(int& x, int& y, int& width, int& height) const {
    x = ReadStoredValue(m_key, kPosX, x);
    y = ReadStoredValue(m_key, kPosY, y);
    width = ReadStoredValue(m_key, kWidth, width);
    height = ReadStoredValue(m_key, kHeight, height);
}

void CSoundListWindow::SaveSettings(WindowHandle window) {
    std::vector<std::pair<std::string, std::int32_t>> values;
    pw::Rect rect;
    // Without a normal rectangle the placement is left out of the write, and the kind flags are
    // still saved.
    if (GetNormalRect(window, rect)) {
        values.emplace_back(kPosX, rect.left);
        values.emplace_back(kPosY, rect.top);
        values.emplace_back(kWidth, rect.right - rect.left);
        values.emplace_back(kHeight, rect.bottom - rect.top);
    }
    for (int i = 0; i < CListItem::kCount; ++i)
        values.emplace_back(kKindNames[i], m_filter.m_show[i] ? 1 : 0);
    WriteStoredValues(m_key, values);
}

LResult CSoundListWindow::WindowProc(WindowHandle window, std::uint32_t message, WParam first,
                                     LParam second) {
    switch (message) {
        case msg::kCreate:
            OnCreate(window);
            return 0;
        case msg::kDestroy:
            // Saving comes first because it reads the placement from the window that is about to
            // go.
            SaveSettings(window);
            Destroy();
            return 0;
        case msg::kSize:
            OnSize(static_cast<int>(second & 0xFFFF), static_cast<int>((second >> 16) & 0xFFFF));
            return 0;
        case msg::kPaint:
            PaintPaneSurface(window, m_header.m_surface, 0, 0);
            PaintPaneSurface(window, m_view.m_surface, 0, kHeaderHeight);
            return 0;
        case msg::kHScroll:
            m_hScroll.OnScroll(static_cast<int>(first & 0xFFFF));
            Update();
            return 0;
        case msg::kVScroll:
            m_vScroll.OnScroll(static_cast<int>(first & 0xFFFF));
            Update();
            return 0;
        case msg::kMouseMove:
        case msg::kLButtonUp:
        case msg::kMouseLeave:
            m_mouse.On(window, message, second);
            return 0;
        case msg::kLButtonDown:
            OnLButtonDown();
            return 0;
        case msg::kMouseWheel:
            if (m_mouse.m_inside) {
                const int delta = static_cast<std::int16_t>((first >> 16) & 0xFFFF);
                // Nothing is drawn here: the next Update finds that the position differs from
                // m_linesPosition and makes the lines again. The scroll messages above call Update
                // themselves.
                pw::SetScrollPos(window, pw::kScrollBarVertical, GetVerticalPos() - delta / 120 * 3);
            }
            return 0;
        default:
            return CWindow::WindowProc(window, message, first, second);
    }
}

void CSoundListWindow::OnCreate(WindowHandle window) {
    m_vScroll.m_window = window;
    m_hScroll.m_window = window;
    if (!CreatePaneFont(m_view.m_font)) {
        ShowFontError();
        m_broken = true;
        return;
    }
    m_view.m_margin = kMargin;
    if (!CreatePaneFont(m_header.m_font)) {
        ShowFontError();
        m_broken = true;
        return;
    }
    m_header.m_textHeight = kFontSize;
    m_header.m_margin = kMargin;
    m_header.m_background = 0xB4B4B4;
    for (const char* caption : kCaptions)
        m_header.AddTab(common::SJ(caption));
}

void CSoundListWindow::OnSize(int width, int height) {
    // A minimised window, or one with no room below the header, keeps its earlier surfaces and
    // scroll pages.
    if (width == 0 || height - kHeaderHeight <= 0)
        return;
    m_vScroll.m_page = (height - kHeaderHeight) / kFontSize;
    m_hScroll.m_page = width;
    m_vScroll.Apply();
    m_hScroll.Apply();
    const bool view = CreatePaneSurface(m_view.m_surface, GetHandle(), width, height - kHeaderHeight);
    // Both painters must drop what they remember before Update draws, since the new surfaces hold
    // none of it.
    m_view.Forget();
    m_header.Forget();
    const bool header = view && CreatePaneSurface(m_header.m_surface, GetHandle(), width, kHeaderHeight);
    if (view && header)
        Update();
    else
        m_broken = true;
}

bool CSoundListWindow::Update() {
    if (m_broken)
        return false;
    // After a snapshot sets the counter to 0, the next one comes on call kSnapshotDivisor + 1.
    // Calls made by scrolling and resizing count too, so they bring it nearer.
    if (++m_counter > kSnapshotDivisor) {
        m_engine.TakeChannelNumbers();
        m_engine.BuildRows(m_bgmRows, m_waveRows);
        m_counter = 0;
        ++m_snapshots;
        // The engine delivers rows in channel order, so the chosen order has to be applied again
        // after each snapshot.
        SortRows(m_bgmRows, m_sortMode);
        SortRows(m_waveRows, m_sortMode);
        m_vScroll.m_count = static_cast<int>(m_bgmRows.size() + m_waveRows.size()) + 1;
        m_hScroll.m_count = kFontSize / 2 * kRowCells;
        m_vScroll.Apply();
        m_hScroll.Apply();
        m_rowsChanged = true;
    }
    pw::Rect client;
    pw::GetClientRect(GetHandle(), client);
    // The shown rows and their texts follow the rows, the position, the
    // height and the filter; with none of them changed they stand.
    const int position = GetVerticalPos();
    const int height = client.bottom - client.top;
    if (m_rowsChanged || !m_linesValid || position != m_linesPosition || height != m_linesHeight ||
        !(m_filter == m_linesFilter)) {
        // Assigned over the rows already there, so that their chains keep
        // their storage.
        m_listRows.resize(m_bgmRows.size() + m_waveRows.size());
        // BuildLineTexts erases hidden rows from m_listRows, so the list is filled again from the
        // two full sources before each build. BGM rows come first whatever the sort mode, as the
        // banks are sorted apart.
        std::copy(m_waveRows.begin(), m_waveRows.end(),
                  std::copy(m_bgmRows.begin(), m_bgmRows.end(), m_listRows.begin()));
        BuildLineTexts(height);
        m_rowsChanged = false;
        m_linesValid = true;
        m_linesPosition = position;
        m_linesHeight = height;
        m_linesFilter = m_filter;
    }
    // A press noted by OnLButtonDown reaches the view here, with y counted from the lower edge of
    // the header. The rectangle returned is the part painted again; when it is empty,
    // PaintPaneRect copies nothing.
    const PaneRect lines =
        m_view.Draw(m_lines, m_mouse.TakeButtonDown(), m_mouse.m_y - kHeaderHeight, GetHorizontalPos());
    const bool header = m_header.Draw(GetHorizontalPos(), m_mouse.m_inside, m_mouse.m_x, m_mouse.m_y);
    // Only what was painted again goes to the window.
    if (header)
        PaintPaneSurface(GetHandle(), m_header.m_surface, 0, 0);
    PaintPaneRect(GetHandle(), m_view.m_surface, 0, kHeaderHeight, lines);
    return true;
}

void CSoundListWindow::BuildLineTexts(int clientHeight) {
    m_lines.clear();
    const int position = GetVerticalPos();
    const int rows = static_cast<int>(m_listRows.size());
    // The extra line covers a partly visible last row: a height of 100 gives 100 / 16 + 1 = 7.
    // With 10 rows and position 8 it is cut to 2, and a position past the end gives a negative
    // count, so no line is made.
    int wanted = clientHeight / kFontSize + 1;
    if (wanted > rows - position)
        wanted = rows - position;
    // Hidden rows from the position on leave the list rows, so that the
    // row on a screen line is position + line.
    std::size_t index = position > 0 ? static_cast<std::size_t>(position) : 0;
    while (static_cast<int>(m_lines.size()) < wanted && index < m_listRows.size()) {
        if (!m_filter.Shows(m_listRows[index].m_group)) {
            // The index stays, as the next row moves into this place. With groups 1, 2, 2, 3 from
            // position 0 and kind 2 hidden, both middle rows go and the lines are those of 1 and
            // 3.
            m_listRows.erase(m_listRows.begin() + static_cast<std::ptrdiff_t>(index));
            continue;
        }
        m_lines.push_back(m_listRows[index].GetRowText());
        ++index;
    }
}

void CSoundListWindow::OnLButtonDown() {
    m_mouse.Press();
    // The hit is tested at the position m_mouse holds, not at the coordinates of the button
    // message.
    const int hit = m_header.HitTest(GetHorizontalPos(), m_mouse.m_x, m_mouse.m_y);
    if (hit >= 0) {
        m_header.m_selected = hit;
        // A first click on tab 2 gives mode 2, ascending; a second gives 9, the reverse; a third
        // returns to 2. Sorting at once and setting m_rowsChanged lets the next Update show the
        // new order without waiting for a snapshot.
        m_sortMode = m_sortMode == hit ? hit + 7 : hit;
        SortRows(m_bgmRows, m_sortMode);
        SortRows(m_waveRows, m_sortMode);
        m_rowsChanged = true;
    }
    m_view.m_clickY = m_mouse.m_y - kHeaderHeight;
}

}  // namespace dpsound
