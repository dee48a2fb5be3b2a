/*
 * Keeps a list of drawing steps and replays them in order into one picture sprite. The Add methods
 * only record a step; Build drops the old picture and passes the list to RunStep, which creates a
 * surface or draws into the current one. Load reads the steps without running them and sets
 * m_buildPending, and the first call of Picture() then does the build. For that reason the list is
 * changed through Steps() and the sprite is reached through Picture(), while the code that runs
 * during a build uses m_picture directly. The placement methods pass position, clip and drawing
 * flags on to the finished sprite.
 */
#include "parts/sprites/construction_sprite.h"

#include "foundation/debug_printf.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "graphics/cgmanager/cg_manager.h"
#include "graphics/chipmunk/sprite.h"
#include "parts/drawing/origin_pos_mode.h"
#include "parts/drawing/part_placement.h"
#include "parts/sprites/sjis_text.h"
#include "parts/drawing/sprite_geometry.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace partsengine {

namespace {

// RunText draws a run of this two-byte character as one joined rectangle instead of glyph by
// glyph.
const char kBar[] = "\x81\x5C";

// The float travels as its bit pattern, which is what ReadFloat in Load has to get back unchanged.
void WriteFloat(fileimage::CFileImageMaker& writer, float value) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    writer.WriteInt(bits);
}

// The order of the list is the order in the image, so it has to match the ReadInts list of the
// same step type in Load.
void WriteInts(fileimage::CFileImageMaker& writer, std::initializer_list<int> values) {
    for (int value : values) {
        writer.WriteInt(value);
    }
}

// Stops at the first value that cannot be read; the targets before it have already been
// overwritten by then.
bool ReadInts(fileimage::CFileImageAnalyser& reader, std::initializer_list<int*> values) {
    for (int* value : values) {
        if (!reader.ReadInt(*value)) {
            return false;
        }
    }
    return true;
}

// A sprite without an engine sprite counts as 0 wide, so callers can clip against it without a
// null check.
int WidthOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_width : 0;
}

int HeightOf(const CLLSprite& sprite) {
    return sprite.GetSprite() ? sprite.GetSprite()->m_height : 0;
}

// The debug line of a failing step: the tag and the message are the
// system's own texts, the values follow their placeholders.
template <typename... Args>
void Report(const char* message, Args... values) {
    // The placeholders in the message must match the values in number, order and type, which is
    // why strings are passed as c_str().
    common::DebugPrintf(common::SJ(message).c_str(), values...);
}

// Without an engine no CG counts as existing, so the steps that need one are refused when they are
// added.
bool CGExists(CSpriteEngineWrapper* engine, const std::string& name) {
    return engine && cgmanager::ExistsCG(name);
}

}  // namespace

CConstructionSprite::CConstructionSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory,
                                         CPixelLibrary* graph)
    : m_engine(engine), m_factory(factory), m_graph(graph), m_picture(engine, factory, graph) {}

// The engine sprite is let go before the members are destroyed.
CConstructionSprite::~CConstructionSprite() {
    m_picture.ReleaseSprite();
}

// Gives up one reference and returns how many are left. At zero the object deletes itself, so it
// must live on the heap and the caller must not touch it after a return of 0.
int CConstructionSprite::Release() {
    const int count = --m_refCount;
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

// A creating step starts a new list, because it replaces the picture and whatever earlier steps
// drew would be lost. The picture on show stays as it is until Build runs the new list.
bool CConstructionSprite::AddCreateStep(int width, int height) {
    Steps().clear();
    CConstructionSpriteData step;
    step.m_type = 0;
    step.m_width = width;
    step.m_height = height;
    Steps().push_back(step);
    return true;
}

// Differs from AddCreateStep in the type alone: type 1 makes its surface with CreateSurface, type
// 0 with CreateColorRect.
bool CConstructionSprite::AddCreatePixelOnlyStep(int width, int height) {
    Steps().clear();
    CConstructionSpriteData step;
    step.m_type = 1;
    step.m_width = width;
    step.m_height = height;
    Steps().push_back(step);
    return true;
}

// The list is emptied before the name is checked, so an unknown CG returns false and leaves no
// steps behind. A Build after that has nothing to run and keeps the current picture.
bool CConstructionSprite::AddCreateFromCGStep(const std::string& name) {
    Steps().clear();
    if (!CGExists(m_engine, name)) {
        return false;
    }
    CConstructionSpriteData step;
    step.m_type = 2;
    step.m_cgName = name;
    Steps().push_back(step);
    return true;
}

// Neither the rectangle nor the colour is checked here; a fill that cannot be done shows up as a
// failed step in Build.
bool CConstructionSprite::AddFillStep(int x, int y, int width, int height, int r, int g, int b) {
    CConstructionSpriteData step;
    step.m_type = 3;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_r = r, step.m_g = g, step.m_b = b;
    Steps().push_back(step);
    return true;
}

// Type 4 mixes the colour into the picture by the given alpha, where type 3 replaces what is
// there.
bool CConstructionSprite::AddBlendFillStep(int x, int y, int width, int height, int r, int g, int b, int a) {
    CConstructionSpriteData step;
    step.m_type = 4;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_r = r, step.m_g = g, step.m_b = b, step.m_a = a;
    Steps().push_back(step);
    return true;
}

// Type 5 touches the alpha map and leaves the colours alone; on a picture without an alpha map it
// is skipped when run.
bool CConstructionSprite::AddAlphaOnlyFillStep(int x, int y, int width, int height, int a) {
    CConstructionSpriteData step;
    step.m_type = 5;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_a = a;
    Steps().push_back(step);
    return true;
}

// Carries the same fields as the blend fill, but type 6 writes the alpha into the picture instead
// of blending by it.
bool CConstructionSprite::AddFillWithAlphaStep(int x, int y, int width, int height, int r, int g, int b,
                                               int a) {
    CConstructionSpriteData step;
    step.m_type = 6;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_r = r, step.m_g = g, step.m_b = b, step.m_a = a;
    Steps().push_back(step);
    return true;
}

// The style is copied into the step, so later changes to the caller's style do not reach it. Width
// and height stay at their defaults because RunText takes its limits from the picture.
bool CConstructionSprite::AddTextBlendStep(int x, int y, const std::string& text,
                                           const CCharSpriteProperty& style, int characterSpacing,
                                           int lineSpacing) {
    CConstructionSpriteData step;
    step.m_type = 7;
    step.m_x = x, step.m_y = y;
    step.m_text = text;
    step.m_style = style;
    step.m_characterSpacing = characterSpacing;
    step.m_lineSpacing = lineSpacing;
    Steps().push_back(step);
    return true;
}

bool CConstructionSprite::AddTextCopyStep(int x, int y, const std::string& text,
                                          const CCharSpriteProperty& style, int characterSpacing,
                                          int lineSpacing) {
    AddTextBlendStep(x, y, text, style, characterSpacing, lineSpacing);
    // The blend variant has just appended the step, so the last entry is the one to retag. Types 7
    // and 8 share their fields and differ in how RunText pastes the glyphs.
    m_steps.back().m_type = 8;
    return true;
}

// The first colour belongs to the top row and the end colour is what the rows move towards on the
// way down.
bool CConstructionSprite::AddGradientStep(int x, int y, int width, int height, int r, int g, int b, int endR,
                                          int endG, int endB) {
    CConstructionSpriteData step;
    step.m_type = 9;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_r = r, step.m_g = g, step.m_b = b;
    step.m_endR = endR, step.m_endG = endG, step.m_endB = endB;
    Steps().push_back(step);
    return true;
}

bool CConstructionSprite::AddRectangleStep(int x, int y, int width, int height, int r, int g, int b) {
    AddFillStep(x, y, width, height, r, g, b);
    // A rectangle outline has the same fields as a fill; the type alone makes RunStep draw four
    // edges instead of an area.
    m_steps.back().m_type = 10;
    return true;
}

// The x, y, width and height describe the target in the picture, the cut values the area taken
// from the CG. An unknown CG adds nothing and leaves the existing steps alone.
bool CConstructionSprite::AddCGPartBlendStep(const std::string& name, int x, int y, int width, int height,
                                             int cutX, int cutY, int cutWidth, int cutHeight, int flag) {
    if (!CGExists(m_engine, name)) {
        return false;
    }
    CConstructionSpriteData step;
    step.m_type = 11;
    step.m_cgName = name;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_cutX = cutX, step.m_cutY = cutY, step.m_cutWidth = cutWidth, step.m_cutHeight = cutHeight;
    step.m_flag = flag;
    Steps().push_back(step);
    return true;
}

bool CConstructionSprite::AddCGPartCopyStep(const std::string& name, int x, int y, int width, int height,
                                            int cutX, int cutY, int cutWidth, int cutHeight, int flag) {
    // The result has to be checked before the retagging below: after a refusal the last entry
    // would be some earlier step, or the list could be empty.
    if (!AddCGPartBlendStep(name, x, y, width, height, cutX, cutY, cutWidth, cutHeight, flag)) {
        return false;
    }
    m_steps.back().m_type = 12;
    return true;
}

// With wholePicture set the rectangle is still recorded but not used; the real size is looked up
// when the step runs, since the picture may not exist yet.
bool CConstructionSprite::AddGrayscaleFilterStep(int x, int y, int width, int height, bool wholePicture) {
    CConstructionSpriteData step;
    step.m_type = 15;
    step.m_x = x, step.m_y = y, step.m_width = width, step.m_height = height;
    step.m_wholePicture = wholePicture;
    Steps().push_back(step);
    return true;
}

bool CConstructionSprite::AddAddFilterStep(int x, int y, int width, int height, int r, int g, int b,
                                           bool wholePicture) {
    // The three filters build on each other: grayscale records the area and the flag, the add
    // filter puts in the colour, and the multiply filter only changes the type again.
    AddGrayscaleFilterStep(x, y, width, height, wholePicture);
    CConstructionSpriteData& step = m_steps.back();
    step.m_type = 16;
    step.m_r = r, step.m_g = g, step.m_b = b;
    return true;
}

bool CConstructionSprite::AddMultiplyFilterStep(int x, int y, int width, int height, int r, int g, int b,
                                                bool wholePicture) {
    AddAddFilterStep(x, y, width, height, r, g, b, wholePicture);
    m_steps.back().m_type = 17;
    return true;
}

// Takes two end points, not a corner and a size, so the second point goes into its own pair of
// fields.
bool CConstructionSprite::AddLineStep(int x1, int y1, int x2, int y2, int r, int g, int b, int a) {
    CConstructionSpriteData step;
    step.m_type = 18;
    step.m_x = x1, step.m_y = y1, step.m_x2 = x2, step.m_y2 = y2;
    step.m_r = r, step.m_g = g, step.m_b = b, step.m_a = a;
    Steps().push_back(step);
    return true;
}

// Returns a copy, so changing it does not alter the list. An index outside the list gives a
// default step instead of an error.
CConstructionSpriteData CConstructionSprite::GetStep(int n) const {
    if (n < 0 || n >= GetStepCount()) {
        return CConstructionSpriteData();
    }
    return m_steps[n];
}

// A negative component makes the whole call do nothing, and the previous clip stays. The new clip
// reaches the sprite at the next UpdateTransform.
void CConstructionSprite::SetClipRect(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || width < 0 || height < 0) {
        return;
    }
    m_clipRect = CPixelRect(x, y, width, height);
    m_changed = true;
}

// ---- running the steps

bool CConstructionSprite::Build() {
    // Cleared before the steps run, so that a call of Picture() during the build cannot start
    // another one.
    m_buildPending = false;
    // An empty list counts as success and keeps the current picture; the release below must not
    // come before this test.
    if (m_steps.empty()) {
        return true;
    }
    m_picture.ReleaseSprite();
    bool all = true;
    for (const CConstructionSpriteData& step : m_steps) {
        // A failing step does not stop the ones after it. The result is false if at least one
        // failed, though the picture may still hold what the others drew.
        if (!RunStep(step)) {
            all = false;
        }
    }
    m_changed = true;
    return all;
}

// The one place where a postponed build is started, so even a const getter such as GetWidth can
// run the whole step list once after a Load. A failed build is not reported to the caller here.
CLLSprite& CConstructionSprite::Picture() const {
    if (m_buildPending) {
        // Sprites are never const objects: only the accessors are.
        const_cast<CConstructionSprite*>(this)->Build();
    }
    return const_cast<CLLSprite&>(m_picture);
}

// Example: after Load, an added fill must not appear until Build is called. Without the call
// below, the first access to the picture would run the loaded steps and the new fill together.
std::vector<CConstructionSpriteData>& CConstructionSprite::Steps() {
    // The loaded steps make the picture that shows until the next Build.
    Picture();
    return m_steps;
}

// Asks m_picture directly because it is used while steps are running; a missing surface counts as
// having no alpha.
bool CConstructionSprite::HasAlphaMap() const {
    ISurface* surface = m_picture.GetSurface();
    return surface && surface->HasAlpha();
}

// Blending mixes the source into the picture. A plain copy takes the alpha along if the picture
// has an alpha map and otherwise transfers colours only.
bool CConstructionSprite::Paste(int x, int y, ISurface* source, int width, int height, bool blend) {
    if (blend) {
        return m_picture.BlendSurface(x, y, source, width, height);
    }
    return HasAlphaMap() ? m_picture.CopySurface(x, y, source, width, height)
                         : m_picture.CopySurfaceColor(x, y, source, width, height);
}

// Types 0 to 2 make a new picture, the others change the existing one. False means the step
// failed; a step skipped on purpose returns true so that it does not spoil the result of Build.
bool CConstructionSprite::RunStep(const CConstructionSpriteData& s) {
    if (s.m_type < 0 || s.m_type > 18) {
        return true;
    }
    switch (s.m_type) {
        case 0:
            // Creating steps release first, so a failed creation leaves no picture and the drawing
            // steps after it fail too instead of painting on an old one.
            m_picture.ReleaseSprite();
            if (!m_picture.CreateColorRect(s.m_width, s.m_height, 0, 0, 0, 255)) {
                Report("【構築手順】サーフェイスの作成に失敗しました。幅：%d 高さ：%d\n", s.m_width,
                       s.m_height);
                return false;
            }
            return true;
        case 1:
            m_picture.ReleaseSprite();
            if (s.m_width <= 0 || !m_picture.CreateSurface(s.m_width, s.m_height)) {
                Report("【構築手順】ピクセルのみサーフェイスの作成に失敗しました。幅：%d 高さ：%d\n",
                       s.m_width, s.m_height);
                return false;
            }
            return true;
        case 2:
            m_picture.ReleaseSprite();
            if (!m_picture.SetCG(s.m_cgName)) {
                Report("【構築手順】ＣＧサーフェイスの作成に失敗しました。ＣＧ名：%s\n", s.m_cgName.c_str());
                return false;
            }
            return true;
        default:
            break;
    }
    // Every other step draws into the picture; without one it fails quietly.
    if (!m_picture.GetSprite()) {
        return false;
    }
    const int x = s.m_x, y = s.m_y, w = s.m_width, h = s.m_height;
    switch (s.m_type) {
        case 3:
            if (!m_picture.FillColor(x, y, w, h, s.m_r, s.m_g, s.m_b)) {
                Report(
                    "【構築手順】塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d "
                    "Ｂ：%d\n",
                    x, y, w, h, s.m_r, s.m_g, s.m_b);
                return false;
            }
            return true;
        case 4:
            if (!m_picture.BlendFill(x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a)) {
                Report(
                    "【構築手順】ブレンド塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d "
                    "Ｇ：%d Ｂ：%d Ａ：%d\n",
                    x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a);
                return false;
            }
            return true;
        case 5:
            // Nothing can be written without an alpha map, so this is reported as a skip and still
            // counts as success, for example on a picture made without alpha.
            if (!HasAlphaMap()) {
                Report(
                    "【構築手順】サーフェイスにアルファマップが含まれていません。\n手順をスキップします。Ｘ："
                    "%d Ｙ：%d 幅：%d "
                    "高さ：%d Ａ：%d\n",
                    x, y, w, h, s.m_a);
                return true;
            }
            if (!m_picture.FillAlpha(x, y, w, h, s.m_a)) {
                Report(
                    "【構築手順】アルファのみ塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d "
                    "Ａ：%d\n",
                    x, y, w, h, s.m_a);
                return false;
            }
            return true;
        case 6: {
            // Held in one variable because two different calls below can fail with this same
            // report.
            const char* failed =
                "【構築手順】アルファ込み塗りつぶしに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d "
                "Ｇ：%d Ｂ：%d Ａ：%d\n";
            if (!HasAlphaMap()) {
                Report(
                    "【構築手順】サーフェイスにアルファマップが含まれていません。\nＡ要素を無視してアルファ込"
                    "み塗りつぶしを実行し"
                    "ます。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n",
                    x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a);
                if (!m_picture.FillColor(x, y, w, h, s.m_r, s.m_g, s.m_b)) {
                    Report(failed, x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a);
                    return false;
                }
            }
            if (!m_picture.FillWithAlpha(x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a)) {
                Report(failed, x, y, w, h, s.m_r, s.m_g, s.m_b, s.m_a);
                return false;
            }
            return true;
        }
        case 7:
        case 8:
            if (!RunText(s)) {
                Report("【構築手順】テキスト書き込みに失敗しました。Ｘ：%d Ｙ：%d テキスト：%s\n", x, y,
                       s.m_text.c_str());
                return false;
            }
            return true;
        case 9:
            // Draws one row at a time, so a height of 0 or less draws nothing, succeeds and never
            // reaches the division by h. A row that fails ends the step with the rows above it
            // already painted.
            for (int i = 0; i < h; ++i) {
                // 64 bits: colour differences from scripts times a large height.
                auto channel = [&](int start, int end) {
                    // The step is divided by h, not h - 1, so the last row stops short of the end
                    // colour: from 0 to 100 over 4 rows gives 0, 25, 50 and 75.
                    return static_cast<int>(start + (static_cast<std::int64_t>(end) - start) * i / h);
                };
                if (!m_picture.FillColor(x, y + i, w, 1, channel(s.m_r, s.m_endR), channel(s.m_g, s.m_endG),
                                         channel(s.m_b, s.m_endB))) {
                    Report(
                        "【構築手順】グラデーションの書き込みに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n",
                        x, y, w, h);
                    return false;
                }
            }
            return true;
        case 10: {
            // An empty rectangle is a success with nothing drawn; going on would place the far
            // edges before the near ones.
            if (w <= 0 || h <= 0) {
                return true;
            }
            bool ok = m_picture.FillColor(x, y, w, 1, s.m_r, s.m_g, s.m_b);
            // The fill stands before "&& ok" so that it is made even if an earlier edge failed.
            // The far edges lie inside the area: y 10 with height 5 puts the bottom row at 14.
            ok = m_picture.FillColor(x, y + h - 1, w, 1, s.m_r, s.m_g, s.m_b) && ok;
            ok = m_picture.FillColor(x, y, 1, h, s.m_r, s.m_g, s.m_b) && ok;
            ok = m_picture.FillColor(x + w - 1, y, 1, h, s.m_r, s.m_g, s.m_b) && ok;
            if (!ok) {
                Report("【構築手順】矩形描画に失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n", x, y, w, h);
            }
            return ok;
        }
        case 11:
        case 12:
        // None of the Add methods here makes types 13 and 14, the stretched pastes; they come in
        // through Load.
        case 13:
        case 14:
            if (!RunCGPart(s)) {
                Report(
                    "【構築手順】画像切り貼りに失敗しました。切り取りＸ：%d 切り取りＹ：%d 切り取り幅：%d "
                    "切り取り高さ：%d "
                    "貼り付けＸ：%d 貼り付けＹ：%d 貼り付け幅：%d 貼り付け高さ：%d\n",
                    s.m_cutX, s.m_cutY, s.m_cutWidth, s.m_cutHeight, x, y, w, h);
                return false;
            }
            return true;
        case 15:
        case 16:
        case 17: {
            // The whole-picture size is taken now, so it fits whatever surface the steps before
            // this one created.
            const int ax = s.m_wholePicture ? 0 : x;
            const int ay = s.m_wholePicture ? 0 : y;
            const int aw = s.m_wholePicture ? WidthOf(m_picture) : w;
            const int ah = s.m_wholePicture ? HeightOf(m_picture) : h;
            if (s.m_type == 15) {
                if (!m_picture.Grayscale(ax, ay, aw, ah)) {
                    Report(
                        "【構築手順】グレイスケールフィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d\n",
                        ax, ay, aw, ah);
                    return false;
                }
            } else if (s.m_type == 16) {
                if (!m_picture.AddColorFilter(ax, ay, aw, ah, s.m_r, s.m_g, s.m_b)) {
                    Report(
                        "【構築手順】加算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d "
                        "Ｂ：%d\n",
                        ax, ay, aw, ah, s.m_r, s.m_g, s.m_b);
                    return false;
                }
            } else if (!m_picture.MultiplyColorFilter(ax, ay, aw, ah, s.m_r, s.m_g, s.m_b)) {
                Report(
                    "【構築手順】乗算フィルタに失敗しました。Ｘ：%d Ｙ：%d 幅：%d 高さ：%d Ｒ：%d Ｇ：%d "
                    "Ｂ：%d\n",
                    ax, ay, aw, ah, s.m_r, s.m_g, s.m_b);
                return false;
            }
            return true;
        }
        case 18:
            // Colour and alpha are drawn as two separate lines, and FillColor-like steps show the
            // same split: the alpha is not blended but written to the map afterwards.
            if (!m_picture.DrawLine(x, y, s.m_x2, s.m_y2, s.m_r, s.m_g, s.m_b)) {
                Report(
                    "【構築手順】線描画（ピクセル）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d "
                    "Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n",
                    x, y, s.m_x2, s.m_y2, s.m_r, s.m_g, s.m_b, s.m_a);
                return false;
            }
            // A picture without an alpha map skips this part and the step still succeeds, the
            // alpha value being ignored.
            if (HasAlphaMap() && !m_picture.DrawAlphaLine(x, y, s.m_x2, s.m_y2, s.m_a)) {
                Report(
                    "【構築手順】線描画（アルファ）に失敗しました。Ｘ１：%d Ｙ１：%d Ｘ２：%d Ｙ２：%d "
                    "Ｒ：%d Ｇ：%d Ｂ：%d Ａ：%d\n",
                    x, y, s.m_x2, s.m_y2, s.m_r, s.m_g, s.m_b, s.m_a);
                return false;
            }
            return true;
        default:
            return true;
    }
}

// Loads part of a CG into a temporary sprite, stretches it if the type asks for that, and pastes
// it at the step's position. Types 11 and 13 blend, 12 and 14 copy.
bool CConstructionSprite::RunCGPart(const CConstructionSpriteData& s) {
    CLLSprite part(m_engine, m_factory, m_graph);
    const bool stretched = s.m_type == 13 || s.m_type == 14;
    // Unstretched pastes load the larger of the cut and the paste size.
    const int loadWidth = stretched ? s.m_cutWidth : std::max(s.m_cutWidth, s.m_width);
    const int loadHeight = stretched ? s.m_cutHeight : std::max(s.m_cutHeight, s.m_height);
    if (!part.SetCGRect(s.m_cutX, s.m_cutY, loadWidth, loadHeight, s.m_cgName)) {
        return false;
    }
    if (stretched) {
        // Flag 1 stretches by nearest pixel and flag 2 bilinearly. With other values the part
        // keeps its cut size, and unstretched types do not look at the flag at all.
        if (s.m_flag == 1 && !part.StretchNearest(s.m_width, s.m_height)) {
            return false;
        }
        if (s.m_flag == 2 && !part.StretchBilinear(s.m_width, s.m_height)) {
            return false;
        }
    }
    // Fetched after the stretching so that the paste sees the final surface; its size is likewise
    // taken from the part and not from the step.
    ISurface* source = part.GetSurface();
    return source &&
           Paste(s.m_x, s.m_y, source, WidthOf(part), HeightOf(part), s.m_type == 11 || s.m_type == 13);
}

// Walks through the text with a pen position, pasting glyph by glyph and clipping at the right and
// bottom edges of the picture. The views in the character list point into the step's text, so the
// step must stay unchanged while this runs.
bool CConstructionSprite::RunText(const CConstructionSpriteData& s) {
    const std::vector<std::string_view> characters = SplitSjisCharacters(s.m_text);
    // Sets the style for the glyphs made below and is not undone afterwards, so the engine keeps
    // this style.
    s.m_style.ApplyToSpriteEngine();
    const bool blend = s.m_type == 7;
    const int cell = s.m_style.GetCellSize();
    const int pictureWidth = WidthOf(m_picture);
    const int pictureHeight = HeightOf(m_picture);
    const int spacing = s.m_characterSpacing;
    int cx = s.m_x, cy = s.m_y;
    CLLSprite glyph(m_engine, m_factory, m_graph);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const std::string_view c = characters[i];
        if (c == "\n") {
            // The line height is the cell size, not the height of the glyphs drawn: with a cell of
            // 20, a line spacing of 4 and a start at y 10, the second line begins at 34.
            cy += cell + s.m_lineSpacing;
            cx = s.m_x;
            continue;
        }
        if (c == kBar) {
            int bars = 1;
            // Collects the neighbouring bars and leaves i on the last of them, so the loop's own
            // increment moves on to the next character.
            while (i + 1 < characters.size() && characters[i + 1] == kBar) {
                ++bars;
                ++i;
            }
            // The gaps between the bars are part of the rectangle: 3 bars with a cell of 20 and a
            // spacing of 2 make 60 + 4 = 64 pixels without a break. The sum is formed in 64 bits
            // so that a long run cannot wrap.
            const std::int64_t full = static_cast<std::int64_t>(bars) * cell + (bars - 1LL) * spacing;
            // A strongly negative spacing can bring the width to 0 or below. The text step then
            // fails, with the characters before the run already in the picture.
            if (full <= 0 || full > INT32_MAX) {
                return false;
            }
            // The bar goes through its own engine sprite, dropped again after the paste.
            CLLSprite bar(m_engine, m_factory, m_graph);
            if (!bar.CreateDashRect(static_cast<int>(full), cell)) {
                return false;
            }
            // The rectangle is created at full width and only the paste is narrowed to the room
            // left of the picture's edge.
            const int shownWidth = static_cast<int>(std::min<std::int64_t>(full, pictureWidth - cx));
            const int shownHeight = std::min(cell, pictureHeight - cy);
            if (shownWidth > 0 && shownHeight > 0) {
                Paste(cx, cy, bar.GetSurface(), shownWidth, shownHeight, blend);
            }
            cx += shownWidth + spacing;
            continue;
        }
        // Both stay 0 if the glyph cannot be made, so the pen then moves by the spacing alone and
        // the text goes on.
        int w = 0, h = 0;
        if (glyph.SetText(std::string(c))) {
            w = WidthOf(glyph);
            h = HeightOf(glyph);
        }
        const int shownWidth = std::min(w, pictureWidth - cx);
        const int shownHeight = std::min(h, pictureHeight - cy);
        // A glyph that cannot be drawn or lies off the picture is left out.
        if (shownWidth > 0 && shownHeight > 0) {
            Paste(cx, cy, glyph.GetSurface(), shownWidth, shownHeight, blend);
        }
        // The pen moves by the full glyph width even if part was cut off. In a picture 100 wide, a
        // 16 pixel glyph at 90 shows 10 pixels and the pen goes to 106 plus the spacing.
        cx += w + spacing;
    }
    return true;
}

// ---- the part sprite operations

void CConstructionSprite::UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY,
                                          float rotX, float rotY, float rotZ, const CPartCamera& projection) {
    chipmunk::CSprite* sprite = Picture().GetSprite();
    if (!sprite) {
        return;
    }
    Picture().SetClipRect(m_clipRect);
    // The origin is worked out from the part left visible by the clip, so a centred sprite is
    // centred on what is seen and not on the whole picture.
    const CPixelRect v = GetVisibleRect(m_clipRect, sprite->m_width, sprite->m_height);
    const COriginPosMode origin(originMode);
    const int ox = origin.GetXOffset(v.m_width);
    const int oy = origin.GetYOffset(v.m_height);
    if (IsAxisAlignedPlacement(scaleX, scaleY, rotX, rotY, rotZ)) {
        // Cleared so that a quad from an earlier, rotated placement does not stay in force next to
        // the plain position.
        sprite->m_quadFlag = 0;
        sprite->m_x = x + static_cast<float>(ox);
        sprite->m_y = y + static_cast<float>(oy);
        return;
    }
    // An empty visible area has no quad to build; the sprite keeps the placement it had.
    if (v.m_width < 1 || v.m_height < 1) {
        return;
    }
    const float left = static_cast<float>(ox), top = static_cast<float>(oy);
    const float right = left + static_cast<float>(v.m_width), bottom = top + static_cast<float>(v.m_height);
    // The corners are measured from the origin point, so turning and scaling happen around it. A
    // visible area of 100 by 50 with offsets -50 and -25 spans -50 to 50 and -25 to 25.
    const math::Vector3 corners[4] = {
        {left, top, 0.0f}, {right, top, 0.0f}, {left, bottom, 0.0f}, {right, bottom, 0.0f}};
    const float u0 = static_cast<float>(v.m_x), v0 = static_cast<float>(v.m_y);
    const float u1 = u0 + static_cast<float>(v.m_width), v1 = v0 + static_cast<float>(v.m_height);
    // The order has to match the corners above: top left, top right, bottom left, bottom right.
    // The values are in picture pixels and start at the visible area's corner.
    const CTexCoord tex[4] = {{u0, v0}, {u1, v0}, {u0, v1}, {u1, v1}};
    Picture().SetQuad(corners, tex, x, y, MakePlacementMatrix(scaleX, scaleY, rotX, rotY, rotZ), projection);
}

// This and the setters below write straight to the engine sprite and keep no copy here, so a value
// set while there is no picture is lost. The first such call after a Load also runs the steps.
void CConstructionSprite::SetZ(int z) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_depth = z;
    }
}

void CConstructionSprite::SetShow(bool shown) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_shown = shown;
    }
}

void CConstructionSprite::SetAlpha(int alpha) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_alpha = alpha;
    }
}

void CConstructionSprite::SetDrawFilter(int filter) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_drawFilter = filter;
    }
}

void CConstructionSprite::SetAlphaClipper(int number) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_alphaClipperNumber = number;
    }
}

// The filter value is handed on as it is, while the mipmap switch is turned into 1 or 0 for the
// sprite's field.
void CConstructionSprite::SetRenderFlags(int linearFilter, bool mipmap) {
    if (chipmunk::CSprite* s = Picture().GetSprite()) {
        s->m_linearFilter = linearFilter;
        s->m_mipmap = mipmap ? 1 : 0;
    }
}

bool CConstructionSprite::HitTest(int px, int py, float x, float y, int originMode, float scaleX,
                                  float scaleY, float rotX, float rotY, float rotZ,
                                  const CPartCamera& projection, bool pixelTest) {
    // The test works on the sprite's own placement, so that is brought up to date first. The
    // sprite therefore stays at the position given here after the call.
    UpdateTransform(x, y, originMode, scaleX, scaleY, rotX, rotY, rotZ, projection);
    return HasContent() && Picture().HitTest(px, py, pixelTest);
}

// Gives the left edge of the unturned, unscaled sprite: scale, rotation and camera are ignored.
// The cast cuts towards zero, so x 10.5 with an offset of -20 gives -9.
int CConstructionSprite::GetLeft(float x, float, int originMode, float, float, float, float, float,
                                 const CPartCamera&) const {
    const CPixelRect v = GetVisibleRect(m_clipRect, GetWidth(), GetHeight());
    return static_cast<int>(x + static_cast<float>(COriginPosMode(originMode).GetXOffset(v.m_width)));
}

// The vertical counterpart of GetLeft, with the same limits: only y, the origin and the visible
// height count.
int CConstructionSprite::GetTop(float, float y, int originMode, float, float, float, float, float,
                                const CPartCamera&) const {
    const CPixelRect v = GetVisibleRect(m_clipRect, GetWidth(), GetHeight());
    return static_cast<int>(y + static_cast<float>(COriginPosMode(originMode).GetYOffset(v.m_height)));
}

// The width of the whole picture, not of the clipped part, and 0 if there is none.
int CConstructionSprite::GetWidth() const {
    return WidthOf(Picture());
}

int CConstructionSprite::GetHeight() const {
    return HeightOf(Picture());
}

// ---- the image

bool CConstructionSprite::Save(fileimage::CFileImageMaker& writer) const {
    // The list is read directly, not through Steps(), so saving a sprite that was just loaded does
    // not run its steps. The layout is the count, then per step its type and the fields that type
    // uses, then the clip rectangle.
    writer.WriteInt(GetStepCount());
    for (const CConstructionSpriteData& s : m_steps) {
        writer.WriteInt(s.m_type);
        switch (s.m_type) {
            case 0:
            case 1:
                WriteInts(writer, {s.m_width, s.m_height});
                break;
            case 2:
                writer.WriteString(s.m_cgName);
                break;
            case 3:
            case 10:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b});
                break;
            case 4:
            case 6:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b, s.m_a});
                break;
            case 5:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height, s.m_a});
                break;
            case 7:
            case 8: {
                // The style is written field by field in an order of its own: red first, and the
                // edge colour before the edge width. CCharSpriteProperty::Save orders these
                // differently, so it cannot be used in its place.
                const CCharSpriteProperty& style = s.m_style;
                WriteInts(writer, {s.m_x, s.m_y});
                writer.WriteString(s.m_text);
                WriteInts(writer, {style.m_fontType, style.m_fontSize, style.m_color.r, style.m_color.g,
                                   style.m_color.b});
                WriteFloat(writer, style.m_boldWeight);
                WriteInts(writer, {style.m_edgeColor.r, style.m_edgeColor.g, style.m_edgeColor.b});
                WriteFloat(writer, style.m_edgeWidth);
                WriteInts(writer, {s.m_characterSpacing, s.m_lineSpacing});
                break;
            }
            case 9:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b, s.m_endR,
                                   s.m_endG, s.m_endB});
                break;
            case 11:
            case 12:
            case 13:
            case 14:
                writer.WriteString(s.m_cgName);
                WriteInts(writer, {s.m_cutX, s.m_cutY, s.m_cutWidth, s.m_cutHeight, s.m_x, s.m_y, s.m_width,
                                   s.m_height, s.m_flag});
                break;
            case 15:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height});
                // The flag takes a single byte, not an integer, and Load reads it back with
                // ReadBool.
                writer.GetVector().push_back(s.m_wholePicture ? 1 : 0);
                break;
            case 16:
            case 17:
                WriteInts(writer, {s.m_x, s.m_y, s.m_width, s.m_height, s.m_r, s.m_g, s.m_b});
                writer.GetVector().push_back(s.m_wholePicture ? 1 : 0);
                break;
            case 18:
                WriteInts(writer, {s.m_x, s.m_y, s.m_x2, s.m_y2, s.m_r, s.m_g, s.m_b, s.m_a});
                break;
            default:
                // Other types leave just their type number, which is also all that Load reads for
                // a type it does not know.
                break;
        }
    }
    WriteInts(writer, {m_clipRect.m_x, m_clipRect.m_y, m_clipRect.m_width, m_clipRect.m_height});
    return true;
}

// Replaces the list and the clip with those of an image. On false the reader is not set back and
// the list may hold the records read so far, so the caller has to treat the sprite's steps as
// unusable.
bool CConstructionSprite::Load(fileimage::CFileImageAnalyser& reader) {
    // A picture an earlier load left unbuilt is what an empty list keeps.
    Picture();
    m_steps.clear();
    std::int32_t count = 0;
    if (!reader.ReadInt(count)) {
        return false;
    }
    // Every record takes at least its type and the clip rectangle follows:
    // a count the bytes left cannot hold is a damaged image, refused before
    // anything is read into the list. Records are appended one by one as
    // they are read, so the count sizes nothing either way.
    if (count > 0 && static_cast<std::uint64_t>(count) * 4 + 16 > reader.GetRemaining()) {
        return false;
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // The record is appended before it is filled, and the reference stays valid because
        // nothing else is added during this round.
        m_steps.emplace_back();
        CConstructionSpriteData& s = m_steps.back();
        std::int32_t type = 0;
        if (!reader.ReadInt(type)) {
            return false;
        }
        bool ok = true;
        switch (type) {
            case 0:
            case 1:
                ok = ReadInts(reader, {&s.m_width, &s.m_height});
                break;
            case 2:
                ok = reader.ReadCString(s.m_cgName);
                break;
            case 3:
            case 10:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_width, &s.m_height, &s.m_r, &s.m_g, &s.m_b});
                break;
            case 4:
            case 6:
                ok = ReadInts(reader,
                              {&s.m_x, &s.m_y, &s.m_width, &s.m_height, &s.m_r, &s.m_g, &s.m_b, &s.m_a});
                break;
            case 5:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_width, &s.m_height, &s.m_a});
                break;
            case 7:
            case 8: {
                // The style goes through locals so that the constructor can clamp both colours,
                // and it is set only when the whole record was read.
                int type2 = 0, size = 0, r = 0, g = 0, b = 0, er = 0, eg = 0, eb = 0;
                float bold = 0.0f, edge = 0.0f;
                ok = ReadInts(reader, {&s.m_x, &s.m_y}) && reader.ReadCString(s.m_text) &&
                     ReadInts(reader, {&type2, &size, &r, &g, &b}) && reader.ReadFloat(bold) &&
                     ReadInts(reader, {&er, &eg, &eb}) && reader.ReadFloat(edge) &&
                     ReadInts(reader, {&s.m_characterSpacing, &s.m_lineSpacing});
                if (ok) {
                    s.m_style = CCharSpriteProperty(type2, size, r, g, b, bold, edge, er, eg, eb);
                }
                break;
            }
            case 9:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_width, &s.m_height, &s.m_r, &s.m_g, &s.m_b,
                                       &s.m_endR, &s.m_endG, &s.m_endB});
                break;
            case 11:
            case 12:
            case 13:
            case 14:
                ok = reader.ReadCString(s.m_cgName) &&
                     ReadInts(reader, {&s.m_cutX, &s.m_cutY, &s.m_cutWidth, &s.m_cutHeight, &s.m_x, &s.m_y,
                                       &s.m_width, &s.m_height, &s.m_flag});
                break;
            case 15:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_width, &s.m_height}) &&
                     reader.ReadBool(s.m_wholePicture);
                break;
            case 16:
            case 17:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_width, &s.m_height, &s.m_r, &s.m_g, &s.m_b}) &&
                     reader.ReadBool(s.m_wholePicture);
                break;
            case 18:
                ok = ReadInts(reader, {&s.m_x, &s.m_y, &s.m_x2, &s.m_y2, &s.m_r, &s.m_g, &s.m_b, &s.m_a});
                break;
            default:
                // An unknown type reads nothing and stays a step that does nothing.
                continue;
        }
        if (!ok) {
            return false;
        }
        // The type is set last, after its fields have been read, so a record cut short keeps the
        // default type.
        s.m_type = type;
    }
    // All four values are read before the picture is touched, so an image that ends here leaves
    // the old picture in place.
    std::int32_t clip[4] = {};
    for (std::int32_t& value : clip) {
        if (!reader.ReadInt(value)) {
            return false;
        }
    }
    // The steps run when the picture is first needed, not here: a damaged
    // image whose bytes happen to read as steps (each asking for a surface
    // up to the size cap) costs nothing while the rest of the state is
    // checked and refused. The old picture goes now, as a build would drop it.
    if (!m_steps.empty()) {
        m_picture.ReleaseSprite();
        m_buildPending = true;
        m_changed = true;
    }
    // Follows the rule of SetClipRect: a negative component keeps the previous clip, but the load
    // still succeeds.
    if (clip[0] >= 0 && clip[1] >= 0 && clip[2] >= 0 && clip[3] >= 0) {
        m_clipRect = CPixelRect(clip[0], clip[1], clip[2], clip[3]);
        m_changed = true;
    }
    return true;
}

}  // namespace partsengine
