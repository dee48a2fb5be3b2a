/*
 * Turns one display state of one part into label and value lines, read through the static getters
 * of CPartsEngineWrapper. ReportState asks for the state's kind and hands over to the matching
 * section, which appends to m_lines through Add and AddFormat. Sections that show pictures also
 * set m_spriteCount and m_firstSprite, the results kept beside the text. Nothing here clears these
 * members, so an object used for a second report keeps its earlier lines. Labels are UTF-8
 * literals in the source and Shift-JIS once stored.
 */
#include "tools/parts_inspector/part_report.h"

#include <algorithm>
#include <cstdarg>

#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace dpparts {

namespace {

using W = CPartsEngineWrapper;

// Gives a UTF-8 literal, so a caller must pass it through common::SJ before it joins converted
// text. Numbers outside 0 to 5 get the word for "undefined", so there is no null to test for.
const char* TransformName(std::int32_t type) {
    switch (type) {
        case 0:
            return "通常";
        case 1:
            return "左右反転";
        case 2:
            return "上下反転";
        case 3:
            return "引き伸ばし";
        case 4:
            return "引き伸ばし／バイリニア";
        case 5:
            return "引き伸ばし／バイキュービック";
        default:
            return "未定義";
    }
}

// Starts from an empty list: when the wrapper adds nothing, the sections get an empty vector and
// must test it before calling front().
std::vector<int> SpriteNumbers(std::int32_t part, std::int32_t state) {
    std::vector<int> numbers;
    W::GetSpriteNumbers(part, state, numbers);
    return numbers;
}

}  // namespace

// Appends no marker itself, so each literal has to carry its own closing 1.
void CPartReport::Add(const char* utf8) {
    m_lines.push_back(common::SJ(utf8));
}

// Only the format is converted here. Text for %s goes in as it is and must already be in the
// stored encoding, which is why ReportCG wraps the result of TransformName. With "%d1" and the
// value 25 the stored line ends in 251, where the last digit is the marker and not part of the
// number.
void CPartReport::AddFormat(const char* utf8, ...) {
    std::va_list args;
    va_start(args, utf8);
    // The converted format is a temporary that lives to the end of this statement, so its c_str()
    // stays valid for the whole call.
    m_lines.push_back(common::VFormatString(common::SJ(utf8).c_str(), args));
    va_end(args);
}

// Headings count from 1 and the vector from 0: numbers {40, 41} give block 1 with sprite 40 and
// block 2 with sprite 41. An empty vector adds no lines.
void CPartReport::AddSpriteBlocks(const std::vector<int>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        Add("1");
        AddFormat("----- %3d 枚目 -----1", static_cast<int>(i + 1));
        AddFormat("スプライト番号   : %d1", numbers[i]);
    }
}

// Kinds 11 to 21 have a section each. Kinds 0 to 9 share ReportWidget, which takes the kind as
// well because it picks the label by it.
void CPartReport::ReportState(std::int32_t part, std::int32_t state) {
    const std::int32_t kind = W::GetStateKind(part, state);
    switch (kind) {
        case 11:
            ReportCG(part, state);
            break;
        case 12:
            ReportLoopCG(part, state);
            break;
        case 13:
            ReportText(part, state);
            break;
        case 14:
            ReportHGauge(part, state);
            break;
        case 15:
            ReportVGauge(part, state);
            break;
        case 16:
            ReportNumeral(part, state);
            break;
        case 17:
            ReportRectangleDetection(part, state);
            break;
        case 18:
            ReportConstruction(part, state);
            break;
        case 19:
            ReportCGDetection(part, state);
            break;
        case 20:
            ReportFlat(part, state);
            break;
        case 21:
            Report3DLayer(part, state);
            break;
        default:
            if (kind >= 0 && kind <= 9)
                ReportWidget(part, state, kind);
            break;
    }
}

void CPartReport::ReportWidget(std::int32_t part, std::int32_t state, std::int32_t kind) {
    // Indexed by kind, so the order of the entries matters: 2 is the vertical scroll bar and 3 the
    // horizontal one. An entry inserted in the middle would rename the kinds after it.
    static const char* const kLines[10] = {
        "種類             : ボタン1",
        "種類             : チェックボックス1",
        "種類             : 縦スクロールバー1",
        "種類             : 横スクロールバー1",
        "種類             : テキストボックス1",
        "種類             : リストボックス1",
        "種類             : コンボボックス1",
        "種類             : マルチラインテキストボックス1",
        "種類             : レイアウトボックス1",
        "種類             : ラジオボタンボックス1",
    };
    // Tested again because this method is public and may be called without ReportState's range
    // check; the table must not be read outside 0 to 9. A rejected call leaves the sprite fields
    // as they were.
    if (kind < 0 || kind > 9)
        return;
    Add(kLines[kind]);
    // Layout and radio-button boxes show no picture of their own.
    if (kind <= 7) {
        m_spriteCount = 1;
        m_firstSprite = W::GetSpriteNumber(part, state);
    } else {
        // Written out so that values from an earlier section in the same object do not survive.
        m_spriteCount = 0;
        m_firstSprite = 0;
    }
}

void CPartReport::ReportCG(std::int32_t part, std::int32_t state) {
    // Read once, so the printed number and m_firstSprite agree.
    const std::int32_t number = W::GetSpriteNumber(part, state);
    Add("種類             : ＣＧ1");
    AddFormat("ＣＧ名           : %s1", W::GetCGName(part, state).c_str());
    AddFormat("スプライト番号   : %d1", number);
    AddFormat("変形タイプ       : %s1",
              common::SJ(TransformName(W::GetCGTransformType(part, state))).c_str());
    m_spriteCount = 1;
    m_firstSprite = number;
}

void CPartReport::ReportLoopCG(std::int32_t part, std::int32_t state) {
    std::vector<std::string> names;
    W::GetLoopCGNames(part, state, names);
    const std::vector<int> numbers = SpriteNumbers(part, state);
    Add("種類             : ループＣＧ1");
    AddFormat("切り替わり間隔   : %d CG/秒1", W::GetLoopCGInterval(part, state));
    AddFormat("ＣＧ枚数         : %d1", static_cast<int>(names.size()));
    // Names and numbers come from separate calls and may differ in length. The shorter list limits
    // the blocks and keeps both indexes in range: 5 names with 3 numbers print a CG count of 5,
    // but give 3 blocks and an m_spriteCount of 3.
    const std::size_t count = std::min(names.size(), numbers.size());
    m_spriteCount = static_cast<std::int32_t>(count);
    // front() must not be called on an empty vector. The 0 used instead can be told from a real
    // sprite 0 because m_spriteCount is then 0 too.
    m_firstSprite = numbers.empty() ? 0 : numbers.front();
    for (std::size_t i = 0; i < count; ++i) {
        Add("1");
        AddFormat("----- %3d 枚目 -----1", static_cast<int>(i + 1));
        AddFormat("ＣＧ名           : %s1", names[i].c_str());
        AddFormat("スプライト番号   : %d1", numbers[i]);
    }
}

// 256 and up means an external font; 2 to 255 and negative numbers come out as unknown. The result
// is already converted, so ReportTextStyle can hand it straight to %s.
std::string CPartReport::GetFontTypeName(std::int32_t fontType) {
    if (fontType == 0)
        return common::SJ("ゴシック");
    if (fontType == 1)
        return common::SJ("明朝");
    if (fontType >= 256)
        return common::SJ("外部フォント");
    return common::SJ("不明");
}

// Shared by ReportText and the two text steps of a construction, so a changed line shows up in
// both.
void CPartReport::ReportTextStyle(const CTextStyleValues& v) {
    AddFormat("フォント   : %s1", GetFontTypeName(v.m_fontType).c_str());
    AddFormat("サイズ     : %d1", v.m_size);
    AddFormat("文字色  赤 : %d1", v.m_colorR);
    AddFormat("文字色  緑 : %d1", v.m_colorG);
    AddFormat("文字色  青 : %d1", v.m_colorB);
    // %f reads a double from the variable arguments and prints six decimals: 1.5 becomes 1.500000.
    AddFormat("文字幅     : %f1", static_cast<double>(v.m_boldWeight));
    AddFormat("縁取り幅   : %f1", static_cast<double>(v.m_edgeWidth));
    AddFormat("縁取り色赤 : %d1", v.m_edgeR);
    AddFormat("縁取り色緑 : %d1", v.m_edgeG);
    AddFormat("縁取り色青 : %d1", v.m_edgeB);
    AddFormat("文字間     : %d1", v.m_characterSpacing);
    AddFormat("行間       : %d1", v.m_lineSpacing);
}

// Writes the state's current style first, then a block with its own style for each text run, then
// the sprite blocks.
void CPartReport::ReportText(std::int32_t part, std::int32_t state) {
    Add("種類       : テキスト1");
    Add("1");
    Add("----- フォント情報 -----1");
    CTextStyleValues current;
    W::GetTextProperty(part, state, current);
    ReportTextStyle(current);
    Add("1");
    CTextStyleValues run;
    std::string text;
    // No run count is asked for: the loop ends when GetTextRun returns false, so a state without
    // runs gets no run blocks. run and text are reused, and read only after a true result.
    for (std::int32_t r = 0; W::GetTextRun(part, state, r, run, text); ++r) {
        AddFormat("----- テキスト%d情報 -----1", r + 1);
        AddFormat("テキスト　 : %s1", text.c_str());
        ReportTextStyle(run);
        Add("1");
    }
    const std::vector<int> numbers = SpriteNumbers(part, state);
    m_spriteCount = static_cast<std::int32_t>(numbers.size());
    m_firstSprite = numbers.empty() ? 0 : numbers.front();
    AddSpriteBlocks(numbers);
}

// Numerator and denominator are printed as two values and never divided here, so a denominator of
// 0 is simply shown.
void CPartReport::ReportHGauge(std::int32_t part, std::int32_t state) {
    const std::int32_t number = W::GetSpriteNumber(part, state);
    Add("種類             : 水平ゲージ1");
    AddFormat("ＣＧ名           : %s1", W::GetHGaugeCGName(part, state).c_str());
    AddFormat("スプライト番号   : %d1", number);
    AddFormat("分子             : %f1", static_cast<double>(W::GetHGaugeNumerator(part, state)));
    AddFormat("分母             : %f1", static_cast<double>(W::GetHGaugeDenominator(part, state)));
    Add("1");
    m_spriteCount = 1;
    m_firstSprite = number;
}

// Keeps the same lines as ReportHGauge but reads the vertical getters, so a line added to one is
// needed in the other to keep them alike.
void CPartReport::ReportVGauge(std::int32_t part, std::int32_t state) {
    const std::int32_t number = W::GetSpriteNumber(part, state);
    Add("種類             : 垂直ゲージ1");
    AddFormat("ＣＧ名           : %s1", W::GetVGaugeCGName(part, state).c_str());
    AddFormat("スプライト番号   : %d1", number);
    AddFormat("分子             : %f1", static_cast<double>(W::GetVGaugeNumerator(part, state)));
    AddFormat("分母             : %f1", static_cast<double>(W::GetVGaugeDenominator(part, state)));
    Add("1");
    m_spriteCount = 1;
    m_firstSprite = number;
}

void CPartReport::ReportNumeral(std::int32_t part, std::int32_t state) {
    // Width and height are asked for only when the state holds a numeral sprite; otherwise the
    // total size reads 0 x 0.
    const bool fits = W::IsNumeralSprite(part, state);
    Add("種類             : 数字1");
    AddFormat("数値             : %d1", W::GetNumeralValue(part, state));
    Add("コンマ           : 表示1");
    AddFormat("文字間隔         : %d1", W::GetNumeralSpacing(part, state));
    AddFormat("トータルサイズ   : %d x %d1", fits ? W::GetWidth(part, state) : 0,
              fits ? W::GetHeight(part, state) : 0);
    AddFormat("ＣＧ名           : %s1", W::GetNumeralCGName(part, state).c_str());
    // Mode 0 means several CGs and mode 1 a single one, which alone has a width table. Another
    // mode writes no type line.
    const std::int32_t mode = W::GetNumeralMode(part, state);
    if (mode == 0) {
        Add("ＣＧタイプ       : 複数1");
    } else if (mode == 1) {
        Add("ＣＧタイプ       : 一枚1");
        std::vector<std::int32_t> widths;
        // Exactly 12 widths are needed: 0 to 9 for the digits, 10 for the minus sign, 11 for the
        // comma. A failed call or another size skips the table, which keeps the fixed indexes
        // below in range.
        if (W::GetNumeralCGWidths(part, widths, state) && widths.size() == 12) {
            Add("===== 各ＣＧ幅 =====1");
            for (int i = 0; i < 10; ++i)
                AddFormat("%d                : %d px1", i, widths[static_cast<std::size_t>(i)]);
            AddFormat("-                : %d px1", widths[10]);
            AddFormat(",                : %d px1", widths[11]);
        }
    }
    const std::vector<int> numbers = SpriteNumbers(part, state);
    m_spriteCount = static_cast<std::int32_t>(numbers.size());
    m_firstSprite = numbers.empty() ? 0 : numbers.front();
    AddSpriteBlocks(numbers);
}

void CPartReport::Report3DLayer(std::int32_t part, std::int32_t state) {
    const std::int32_t number = W::GetSpriteNumber(part, state);
    // Zeroed so that the lines below have defined values even if the call fills nothing in. The
    // order is x, y, width, height.
    std::int32_t viewport[4] = {0, 0, 0, 0};
    W::GetLayerViewport(part, state, viewport);
    Add("種類             : ３Ｄレイヤ1");
    AddFormat("プラグイン番号   : %d1", W::GetLayerPluginNumber(part, state));
    AddFormat("表示位置         : %d, %d1", viewport[0], viewport[1]);
    AddFormat("表示サイズ       : %d x %d1", viewport[2], viewport[3]);
    AddFormat("スプライト番号   : %d1", number);
    // A layer whose plug-in could not be made holds no engine sprite (-1).
    m_spriteCount = number >= 0 ? 1 : 0;
    // The report line shows the raw -1, while this field falls back to 0 with a count of 0.
    m_firstSprite = number >= 0 ? number : 0;
}

// Leaves the sprite fields alone, so a new report keeps its count of 0. The position is read for
// the part as a whole, the size for the given state, and the size is 0 when that state holds no
// such sprite.
void CPartReport::ReportRectangleDetection(std::int32_t part, std::int32_t state) {
    const bool fits = W::IsRectangleDetectionSprite(part, state);
    Add("種類        : 矩形判定1");
    AddFormat("Ｘ          : %d1", W::GetX(part));
    AddFormat("Ｙ          : %d1", W::GetY(part));
    AddFormat("幅          : %d1", fits ? W::GetWidth(part, state) : 0);
    AddFormat("高さ        : %d1", fits ? W::GetHeight(part, state) : 0);
}

// Follows ReportRectangleDetection with the CG name added, and likewise sets no sprite fields.
void CPartReport::ReportCGDetection(std::int32_t part, std::int32_t state) {
    const bool fits = W::IsCGDetectionSprite(part, state);
    Add("種類        : ＣＧ判定1");
    AddFormat("ＣＧ名      : %s1", W::GetCGDetectionCGName(part, state).c_str());
    AddFormat("Ｘ          : %d1", W::GetX(part));
    AddFormat("Ｙ          : %d1", W::GetY(part));
    AddFormat("幅          : %d1", fits ? W::GetWidth(part, state) : 0);
    AddFormat("高さ        : %d1", fits ? W::GetHeight(part, state) : 0);
}

void CPartReport::ReportFlat(std::int32_t part, std::int32_t state) {
    Add("種類             : フラット1");
    AddFormat("フラット名       : %s1", W::GetFlatName(part, state).c_str());
    // Playback end and stop are two separate answers, so a flat can be shown as stopped without
    // having ended.
    AddFormat("再生状態         : %s1",
              common::SJ(W::IsFlatPlaybackEnd(part, state) ? "終了" : "再生").c_str());
    AddFormat("停止状態         : %s1", common::SJ(W::IsFlatStopped(part, state) ? "停止" : "再生").c_str());
    AddFormat("終了フレーム     : %d1", W::GetFlatEndFrame(part, state));
    // Written once: a second copy of the same value would say nothing more.
    AddFormat("現在フレーム     : %d1", W::GetFlatCurrentFrame(part, state));
    // One list feeds the picture count, the sprite fields and the blocks, so they cannot disagree.
    const std::vector<int> numbers = SpriteNumbers(part, state);
    AddFormat("画像枚数         : %d1", static_cast<int>(numbers.size()));
    m_spriteCount = static_cast<std::int32_t>(numbers.size());
    m_firstSprite = numbers.empty() ? 0 : numbers.front();
    AddSpriteBlocks(numbers);
}

void CPartReport::ReportConstruction(std::int32_t part, std::int32_t state) {
    // A state without a construction sprite counts as 0 steps: the three lines below are still
    // written, but the loop does not run.
    const std::int32_t count =
        W::IsConstructionSprite(part, state) ? W::GetConstructionStepCount(part, state) : 0;
    const std::int32_t number = W::GetSpriteNumber(part, state);
    // Set before the loop, which can return early.
    m_spriteCount = 1;
    m_firstSprite = number;
    Add("種類           : 構築1");
    AddFormat("スプライト番号 : %d1", number);
    AddFormat("工程数         : %d1", count);
    for (std::int32_t i = 0; i < count; ++i) {
        Add("1");
        // The heading counts from 1, the wrapper call from 0. It is stored before the step is
        // read, so a section cut short ends with a heading that has no block.
        AddFormat("===== 工程：%d1", i + 1);
        partsengine::CConstructionStepValues step;
        // A part that stopped showing the sprite ends the section.
        if (!W::GetConstructionStep(part, state, i, step))
            return;
        ReportConstructionStep(step);
    }
}

// Prints the same fields as AddFilterRegion with labels padded two columns less. Use the helper
// whose padding matches the step's other labels, or the colons no longer line up.
void CPartReport::AddRegion(const partsengine::CConstructionStepValues& s) {
    AddFormat("Ｘ        ：%d1", s.m_x);
    AddFormat("Ｙ        ：%d1", s.m_y);
    AddFormat("幅        ：%d1", s.m_width);
    AddFormat("高さ      ：%d1", s.m_height);
}

// Leaves alpha out because types 3 and 10 show none; types 4 and 6 add that line themselves.
void CPartReport::AddColour(const partsengine::CConstructionStepValues& s) {
    AddFormat("赤        ：%d1", s.m_r);
    AddFormat("緑        ：%d1", s.m_g);
    AddFormat("青        ：%d1", s.m_b);
}

void CPartReport::AddFilterRegion(const partsengine::CConstructionStepValues& s) {
    AddFormat("Ｘ          ：%d1", s.m_x);
    AddFormat("Ｙ          ：%d1", s.m_y);
    AddFormat("幅          ：%d1", s.m_width);
    AddFormat("高さ        ：%d1", s.m_height);
}

void CPartReport::AddFilterColour(const partsengine::CConstructionStepValues& s) {
    AddFormat("赤          ：%d1", s.m_r);
    AddFormat("緑          ：%d1", s.m_g);
    AddFormat("青          ：%d1", s.m_b);
}

// The CG steps keep the paste rectangle in x, y, width, height and the cut
// rectangle in the cut fields.
void CPartReport::AddScaledCGPart(const partsengine::CConstructionStepValues& s) {
    // Both sizes are printed because they may differ: a 50 x 50 cut pasted into 100 x 100 is
    // enlarged to twice its size.
    AddFormat("貼り付け先Ｘ  ：%d1", s.m_x);
    AddFormat("貼り付け先Ｙ  ：%d1", s.m_y);
    AddFormat("貼り付け先幅  ：%d1", s.m_width);
    AddFormat("貼り付け先高さ：%d1", s.m_height);
    AddFormat("切り取り元Ｘ  ：%d1", s.m_cutX);
    AddFormat("切り取り元Ｙ  ：%d1", s.m_cutY);
    AddFormat("切り取り元幅  ：%d1", s.m_cutWidth);
    AddFormat("切り取り元高さ：%d1", s.m_cutHeight);
}

// The type decides what a field means: m_x is the left edge of a fill, the paste position of a CG
// or the start of a line. A new type writes nothing until it gets a case here.
void CPartReport::ReportConstructionStep(const partsengine::CConstructionStepValues& s) {
    switch (s.m_type) {
        case 0:
            Add("工程名    ：作成1");
            AddFormat("幅        ：%d1", s.m_width);
            AddFormat("高さ      ：%d1", s.m_height);
            // Fixed text, not read from the step: 0 plus the marker for each colour, and 255 plus
            // the marker for alpha.
            Add("赤        ：01");
            Add("緑        ：01");
            Add("青        ：01");
            Add("α        ：2551");
            break;
        case 1:
            Add("工程名    ：ピクセル作成1");
            AddFormat("幅        ：%d1", s.m_width);
            AddFormat("高さ      ：%d1", s.m_height);
            break;
        case 2:
            Add("工程名    ：ＣＧ設定1");
            AddFormat("ＣＧ名     ：%s1", s.m_cgName.c_str());
            break;
        case 3:
        case 10:
            Add(s.m_type == 3 ? "工程名    ：色塗り1" : "工程名    ：矩形1");
            AddRegion(s);
            AddColour(s);
            break;
        case 4:
        case 6:
            Add(s.m_type == 4 ? "工程名    ：アルファ塗り1" : "工程名    ：ブレンド塗り1");
            AddRegion(s);
            AddColour(s);
            AddFormat("α        ：%d1", s.m_a);
            break;
        case 5:
            Add("工程名    ：アルファマップ塗り1");
            AddRegion(s);
            AddFormat("α        ：%d1", s.m_a);
            break;
        case 7:
        case 8: {
            Add(s.m_type == 7 ? "工程名    ：テキストブレンド1" : "工程名    ：テキストコピー1");
            // A text step shows a position but no size, so AddRegion does not fit here.
            AddFormat("Ｘ        ：%d1", s.m_x);
            AddFormat("Ｙ        ：%d1", s.m_y);
            AddFormat("テキスト  ：%s1", s.m_text.c_str());
            ReportTextStyle(s.m_style);
            break;
        }
        case 9:
            Add("工程名    ：ブレンド塗り1");
            AddRegion(s);
            // The plain colour fields hold the start colour here, and the end fields the second
            // one.
            AddFormat("開始赤    ：%d1", s.m_r);
            AddFormat("開始緑    ：%d1", s.m_g);
            AddFormat("開始青    ：%d1", s.m_b);
            AddFormat("終了赤    ：%d1", s.m_endR);
            AddFormat("終了緑    ：%d1", s.m_endG);
            AddFormat("終了青    ：%d1", s.m_endB);
            break;
        case 11:
        case 12:
            Add(s.m_type == 11 ? "工程名    ：ＣＧ部分ブレンド1" : "工程名    ：ＣＧ部分コピー1");
            AddFormat("ＣＧ名      ：%s1", s.m_cgName.c_str());
            AddFormat("貼り付け先Ｘ：%d1", s.m_x);
            AddFormat("貼り付け先Ｙ：%d1", s.m_y);
            AddFormat("切り取り元Ｘ：%d1", s.m_cutX);
            AddFormat("切り取り元Ｙ：%d1", s.m_cutY);
            // These steps do not scale, so the cut size is also the pasted size and is printed
            // once.
            AddFormat("幅          ：%d1", s.m_cutWidth);
            AddFormat("高さ        ：%d1", s.m_cutHeight);
            break;
        case 13:
            Add("工程名    ：ＣＧ部分拡大縮小ブレンド1");
            AddFormat("ＣＧ名        ：%s1", s.m_cgName.c_str());
            AddScaledCGPart(s);
            break;
        case 14:
            Add("工程名    ：ＣＧ部分拡大縮小コピー1");
            AddFormat("ＣＧ名      ：%s1", s.m_cgName.c_str());
            AddScaledCGPart(s);
            break;
        case 15:
            // m_wholePicture changes only the name; the region lines are written either way.
            Add(s.m_wholePicture ? "工程名    ：白黒フィルタ全1" : "工程名    ：白黒フィルタ1");
            AddFilterRegion(s);
            break;
        case 16:
        case 17:
            if (s.m_type == 16)
                Add(s.m_wholePicture ? "工程名    ：加算フィルタ全1" : "工程名    ：加算フィルタ1");
            else
                Add(s.m_wholePicture ? "工程名    ：乗算フィルタ全1" : "工程名    ：乗算フィルタ1");
            AddFilterRegion(s);
            AddFilterColour(s);
            break;
        case 18:
            Add("工程名    ：線1");
            // A line has two end points instead of a rectangle, with labels padded to match
            // AddFilterColour.
            AddFormat("開始Ｘ      ：%d1", s.m_x);
            AddFormat("開始Ｙ      ：%d1", s.m_y);
            AddFormat("終了Ｘ      ：%d1", s.m_x2);
            AddFormat("終了Ｙ      ：%d1", s.m_y2);
            AddFilterColour(s);
            AddFormat("α          ：%d1", s.m_a);
            break;
        default:
            break;
    }
}

}  // namespace dpparts
