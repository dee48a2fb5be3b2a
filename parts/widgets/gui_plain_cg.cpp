/*
 * Draws the faces of plain controls, with an optional check or arrow mark, as steps of a
 * construction sprite instead of loading a picture. AddProcess picks a row of the builder table,
 * lays down the face with its gradient and bevel, then adds the mark. The steps build on one
 * another, so the order of the calls is the order of the layers. Shades come from the set colour
 * by fixed offsets.
 */
#include "parts/widgets/gui_plain_cg.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/contracts/surface_size.h"
#include "parts/sprites/construction_sprite.h"
#include "parts/part_tree/ll_parts.h"

namespace partsengine {

namespace {

// Channels are plain ints and may lie outside 0..255, as the offsets are not cut to a byte.
struct Rgb {
    int r, g, b;
};

// The face colour is kept as set, so the sum may leave the int range: it
// stops at the range's ends.
int Add(int value, int delta) {
    // The sum is formed in long long, where two ints cannot overflow. 250 + 10 stays 260 here.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(value) + delta, INT_MIN, INT_MAX));
}

Rgb Offset(int r, int g, int b, int delta) {
    return {Add(r, delta), Add(g, delta), Add(b, delta)};
}

void Line(CConstructionSprite& s, int x1, int y1, int x2, int y2, Rgb c) {
    s.AddLineStep(x1, y1, x2, y2, c.r, c.g, c.b, 255);
}

// Light on the top and left with dark on the bottom and right looks raised; exchanging the two
// looks sunken. Pictures under 8 pixels on either side get no frame.
void BevelFrame(CConstructionSprite& s, int w, int h, Rgb light, Rgb dark) {
    if (w < 8 || h < 8)
        return;
    s.AddRectangleStep(0, 0, w, 2, light.r, light.g, light.b);
    s.AddRectangleStep(0, h - 2, w, 2, dark.r, dark.g, dark.b);
    Line(s, 0, 2, 0, h - 2, light);
    Line(s, 1, 2, 1, h - 3, light);
    Line(s, w - 2, 2, w - 2, h - 3, dark);
    // Starts at row 1, inside the light strip drawn before, so the dark side cuts into the top
    // right corner.
    Line(s, w - 1, 1, w - 1, h - 3, dark);
}

void Face(CConstructionSprite& s, int w, int h, Rgb top, Rgb bottom, Rgb light, Rgb dark) {
    s.AddGradientStep(0, 0, w, h, top.r, top.g, top.b, bottom.r, bottom.g, bottom.b);
    BevelFrame(s, w, h, light, dark);
}

enum class Base { kNormal, kHover, kPressed, kDisabled };
enum class Mark { kNone, kCheck, kUp, kDown, kLeft, kRight };

// For a channel of 200, the normal face runs from 210 at the start of the gradient to 190 at its
// end, and the hover face from 240 to 220 with the same frame.
void AddBase(CConstructionSprite& s, int w, int h, Base base, int r, int g, int b) {
    switch (base) {
        case Base::kNormal:
            Face(s, w, h, Offset(r, g, b, 10), Offset(r, g, b, -10), Offset(r, g, b, 40), Offset(r, g, b, -90));
            break;
        case Base::kHover:
            Face(s, w, h, Offset(r, g, b, 40), Offset(r, g, b, 20), Offset(r, g, b, 40), Offset(r, g, b, -90));
            break;
        case Base::kPressed:
            // The darker colour goes in as light and the brighter one as dark, which turns the
            // bevel inward.
            Face(s, w, h, Offset(r, g, b, 0), Offset(r, g, b, -20), Offset(r, g, b, -50), Offset(r, g, b, 40));
            break;
        case Base::kDisabled:
            Face(s, w, h, {240, 240, 240}, {230, 230, 230}, {230, 230, 230}, {240, 240, 240});
            Face(s, w, h, Offset(r, g, b, 40), Offset(r, g, b, 30), Offset(r, g, b, 30), Offset(r, g, b, 40));
            break;
    }
}

// A stack of one-pixel lines whose apex is the first (up, left) or the last
// (down, right) row or column of the mark box.
void AddArrow(CConstructionSprite& s, int width, int height, Mark mark, bool shifted, Rgb c) {
    // The mark box is the middle 40 percent of the picture: for 100 by 50 it is 40 by 20 at (30,
    // 15). On a pressed face it moves one pixel right and down, along with the sunken look.
    const float x0 = static_cast<float>(width) * 0.3f + (shifted ? 1.0f : 0.0f);
    const float y0 = static_cast<float>(height) * 0.3f + (shifted ? 1.0f : 0.0f);
    const float w = static_cast<float>(width) * 0.4f;
    const float h = static_cast<float>(height) * 0.4f;
    if (mark == Mark::kUp || mark == Mark::kDown) {
        // Also keeps the division for k away from a height of zero.
        if (!(h > 0.0f))
            return;
        const float half = w * 0.5f;
        const float k = half / h;
        // One line a row: a tall mark adds thousands, made room for at once.
        s.ReserveSteps(static_cast<int>(std::ceil(h)));
        for (int i = 0; static_cast<float>(i) < h; ++i) {
            // Half the line's length, rounded to a whole pixel. In the 40 by 20 box k is 1, so row
            // 5 of an up arrow runs from x 55 to x 45 at y 20.
            const float f = static_cast<float>(static_cast<int>(static_cast<float>(i) * k + 0.5f));
            // A down arrow starts with its apex at the bottom, y 35 in that box, and each further
            // line lies one row higher.
            const float row = mark == Mark::kUp ? static_cast<float>(i) + y0 : h - static_cast<float>(i) + y0;
            Line(s, static_cast<int>(f + half + x0), static_cast<int>(row), static_cast<int>(half - f + x0),
                 static_cast<int>(row), c);
        }
        return;
    }
    if (!(w > 0.0f))
        return;
    // The same construction with rows and columns exchanged.
    const float half = h * 0.5f;
    const float k = half / w;
    s.ReserveSteps(static_cast<int>(std::ceil(w)));
    for (int i = 0; static_cast<float>(i) < w; ++i) {
        const float f = static_cast<float>(static_cast<int>(static_cast<float>(i) * k + 0.5f));
        const float column = mark == Mark::kLeft ? static_cast<float>(i) + x0 : w - static_cast<float>(i) + x0;
        Line(s, static_cast<int>(column), static_cast<int>(f + half + y0), static_cast<int>(column),
             static_cast<int>(half - f + y0), c);
    }
}

// A short stroke falling to the right, then a long one rising, each column
// a vertical line.
void AddCheck(CConstructionSprite& s, int width, int height, bool shifted, Rgb c) {
    const float x0 = static_cast<float>(width) * 0.2f + (shifted ? 1.0f : 0.0f);
    const float y0 = static_cast<float>(height) * 0.2f + (shifted ? 1.0f : 0.0f);
    const float w = static_cast<float>(width) * 0.6f;
    const float h = static_cast<float>(height) * 0.6f;
    const int length = static_cast<int>(h * 0.2f);
    const int c1 = static_cast<int>(w * 0.3f);
    // When the box is too narrow for a column, c1 is 0 and the body never runs, so nothing is
    // divided by zero. The long stroke relies on the same with c2.
    for (int i = 0; i < c1; ++i) {
        const float top = h * 0.5f + y0 + h * 0.3f * static_cast<float>(i) / static_cast<float>(c1);
        const int x = static_cast<int>(static_cast<float>(i) + x0);
        Line(s, x, static_cast<int>(top), x, static_cast<int>(top + static_cast<float>(length)), c);
    }
    const int c2 = static_cast<int>(w * 0.7f);
    const int xs = static_cast<int>(static_cast<float>(c1) + x0);
    for (int i = 0; i < c2; ++i) {
        // Starts at 0.8 of the box height, just where the short stroke ends (0.5 + 0.3), so the
        // two join. In a 100 by 100 picture that is y 68, rising towards 26.
        const float top = h * 0.8f + y0 - h * 0.7f * static_cast<float>(i) / static_cast<float>(c2);
        Line(s, xs + i, static_cast<int>(top), xs + i, static_cast<int>(top + static_cast<float>(length)), c);
    }
}

struct BuilderRow {
    Base m_base;
    Mark m_mark;
};

// The builder number is the index, so rows must keep their places. The check has no disabled row,
// so the arrows start at 7, 11, 15 and 19; number 8 is a hover face with an up arrow.
constexpr BuilderRow kBuilders[CGUIPlainCG::kBuilderCount] = {
    {Base::kNormal, Mark::kNone},   {Base::kHover, Mark::kNone},    {Base::kPressed, Mark::kNone},
    {Base::kDisabled, Mark::kNone}, {Base::kNormal, Mark::kCheck},  {Base::kHover, Mark::kCheck},
    {Base::kPressed, Mark::kCheck}, {Base::kNormal, Mark::kUp},     {Base::kHover, Mark::kUp},
    {Base::kPressed, Mark::kUp},    {Base::kDisabled, Mark::kUp},   {Base::kNormal, Mark::kDown},
    {Base::kHover, Mark::kDown},    {Base::kPressed, Mark::kDown},  {Base::kDisabled, Mark::kDown},
    {Base::kNormal, Mark::kLeft},   {Base::kHover, Mark::kLeft},    {Base::kPressed, Mark::kLeft},
    {Base::kDisabled, Mark::kLeft}, {Base::kNormal, Mark::kRight},  {Base::kHover, Mark::kRight},
    {Base::kPressed, Mark::kRight}, {Base::kDisabled, Mark::kRight},
};

}  // namespace

void CGUIPlainCG::AddProcess(CLLParts* sprites, int width, int height, int state) {
    // Cleared before the checks, so a refused build is not left marked as pending.
    m_needsRebuild = false;
    if (!sprites || m_builder < 0 || m_builder >= kBuilderCount)
        return;
    // Steps for a picture that cannot exist would only cost memory, and a
    // mark on a picture thousands of times wider than a screen would append
    // millions of lines: sizes from scripts and images stop here.
    surfacefactory::SurfaceSize size;
    if (width > kMaxSide || height > kMaxSide || !surfacefactory::ComputeSurfaceSize(width, height, size))
        return;
    // Asked for only after the size check, since this call makes the slot a construction: a
    // refused size leaves the slot as it was.
    CConstructionSprite* sprite = sprites->GetConstructionSprite(state);
    if (!sprite)
        return;
    const BuilderRow& row = kBuilders[m_builder];
    AddBase(*sprite, width, height, row.m_base, m_r, m_g, m_b);
    const bool shifted = row.m_base == Base::kPressed;
    const Rgb markColor = row.m_base == Base::kDisabled ? Rgb{180, 180, 180} : Rgb{0, 0, 0};
    if (row.m_mark == Mark::kCheck)
        AddCheck(*sprite, width, height, shifted, markColor);
    else if (row.m_mark != Mark::kNone)
        AddArrow(*sprite, width, height, row.m_mark, shifted, markColor);
}

}  // namespace partsengine
