/*
 * Turns the parts list's shown and hidden counts into Shift-JIS text, and sets the pace at which
 * the part numbers are re-read. Both text builders walk the same kind table, so its order is the
 * output order, and a kind absent from it enters neither the lines nor the totals. The tick
 * counter and the wheel conversion do not use the table.
 */
#include "tools/parts_inspector/parts_page_counts.h"

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"
#include "tools/parts_inspector/parts_list.h"

namespace dpparts {

namespace {

struct KindTexts {
    std::int32_t kind;
    const char* status;  // a "%d, " format
    const char* name;    // full-width characters only
};

constexpr KindTexts kKinds[] = {
    {0, "ﾎﾞﾀﾝ:%d, ", "ボタン"},
    {1, "ﾁｪｯｸB:%d, ", "チェックボックス"},
    {2, "縦ｽｸ:%d, ", "縦スクロールバー"},
    {3, "横ｽｸ:%d, ", "横スクロールバー"},
    {4, "ﾃｷｽﾄB:%d, ", "テキストボックス"},
    {5, "ﾘｽﾄB:%d, ", "リストボックス"},
    {6, "ｺﾝﾎﾞB:%d, ", "コンボボックス"},
    {7, "MﾃｷｽﾄB:%d, ", "マルチラインテキストボックス"},
    {8, "ﾚｲｱｳﾄB:%d, ", "レイアウトボックス"},
    {9, "ﾗｼﾞｵB:%d, ", "ラジオボタンボックス"},
    {11, "CG:%d, ", "ＣＧ"},
    {12, "ﾙｰﾌﾟ:%d, ", "ループＣＧ"},
    {13, "ﾃｷｽﾄ:%d, ", "テキスト"},
    {14, "横G:%d, ", "横ゲージ"},
    {15, "縦G:%d, ", "縦ゲージ"},
    {16, "数字:%d, ", "数字"},
    {17, "判定:%d, ", "矩形判定"},
    {18, "構築:%d, ", "構築"},
    {19, "CG判定:%d, ", "ＣＧ判定"},
    {20, "ﾌﾗｯﾄ:%d, ", "フラット"},
    {21, "3Dﾚｲﾔ:%d, ", "３Ｄレイヤ"},
};

// The longest name in the table, that of kind 7, has exactly 14 characters. A longer one would get
// no padding and push its number columns to the right.
constexpr int kNameWidth = 14;  // full-width characters

// The name right-aligned in 14 full-width characters.
std::string AlignedName(const char* utf8) {
    const std::string& name = common::SJ(utf8);
    // A full-width character takes two bytes in Shift-JIS: ボタン is 6 bytes, so 3 characters, and
    // gets 11 spaces.
    const int characters = static_cast<int>(name.size() / 2);
    std::string text;
    for (int i = characters; i < kNameWidth; ++i)
        text += common::SJ("　");
    return text + name;
}

std::string CountLine(const char* name, std::int32_t shown, std::int32_t hidden) {
    const std::string& space = common::SJ("　");
    return AlignedName(name) + space + common::FormatString("%7d", shown) + space +
           common::FormatString("%10d", hidden) + space + common::FormatString("%5d", shown + hidden) + "\n";
}

}  // namespace

bool CPartNumberRefresh::Tick() {
    ++m_tickCounter;
    // The counter starts at 10000, so the first tick gets past this test; later the values 1 to 30
    // stop here and 31 re-reads.
    if (m_tickCounter <= kTickPeriod) {
        m_changed = false;
        return false;
    }
    m_changed = true;
    CPartsEngineWrapper::GetPartNumbers(m_partNumbers.m_partNumbers);
    m_tickCounter = 0;
    return true;
}

std::int32_t WheelRows(std::uintptr_t wParam) {
    // The signed 16-bit cast turns a high word of 0xFF88 into -120. Dividing before multiplying
    // drops part notches: 60 gives 0 rows, -240 gives -6.
    const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>((wParam >> 16) & 0xFFFFu));
    return delta / 120 * 3;
}

void AppendCountText(const CDPPartsListWindow* list, std::string& out) {
    if (!list)
        return;
    std::int32_t total = 0;
    for (const KindTexts& kind : kKinds) {
        const std::int32_t count = CDPPartsListWindow::CountOf(list->m_shownCounts, kind.kind) +
                                   CDPPartsListWindow::CountOf(list->m_hiddenCounts, kind.kind);
        if (count == 0)
            continue;
        out += common::FormatString(common::SJ(kind.status).c_str(), count);
        total += count;
    }
    // The total follows the last kind's ", ", so 2 buttons and 3 CGs end in "CG:3, 計:5".
    if (total != 0)
        out += common::FormatString(common::SJ("計:%d").c_str(), total);
}

void AppendCountReport(const CDPPartsListWindow* list, std::string& out) {
    if (!list)
        return;
    out += common::SJ("　　　　　　　　　　パーツ名　表示数　非表示数　合計\n");
    std::int32_t shownTotal = 0;
    std::int32_t hiddenTotal = 0;
    for (const KindTexts& kind : kKinds) {
        const std::int32_t shown = CDPPartsListWindow::CountOf(list->m_shownCounts, kind.kind);
        const std::int32_t hidden = CDPPartsListWindow::CountOf(list->m_hiddenCounts, kind.kind);
        // Kinds with a count of 0 get a line too, which keeps the report's length fixed.
        out += CountLine(kind.name, shown, hidden);
        shownTotal += shown;
        hiddenTotal += hidden;
    }
    out += CountLine("計", shownTotal, hiddenTotal);
}

}  // namespace dpparts
