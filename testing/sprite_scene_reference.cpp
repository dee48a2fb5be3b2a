/*
 * Replays a sprite list on the CPU into a frame of expected pixels. Visible sprites are sorted
 * into draw order, Place works out where each one lands and whether it maps texel for pixel, and
 * those that do are blended through ExpectedSpritePixel. The others change no pixel and only clear
 * the known flags over their bounding box. Each blend reads what earlier sprites left in the same
 * buffer, so the order decides the result.
 */
#include "testing/sprite_scene_reference.h"

#include <algorithm>
#include <cmath>

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/sprite_list.h"

namespace testsupport {

namespace {

using chipmunk::CSprite;

// Each component is cut to its low 8 bits, so 256 would pack as 0 and not as 255.
std::uint32_t Pack(int a, int r, int g, int b) {
    return (static_cast<std::uint32_t>(a) & 0xFFu) << 24 | (static_cast<std::uint32_t>(r) & 0xFFu) << 16 |
           (static_cast<std::uint32_t>(g) & 0xFFu) << 8 | (static_cast<std::uint32_t>(b) & 0xFFu);
}

// The surface's pixel as its texture holds it: alpha 255 without an alpha plane.
Pixel Texel(ISurface* surface, int x, int y) {
    const int w = surface->GetWidth(), h = surface->GetHeight();
    // The texture repeats the last row and column past the image.
    x = std::clamp(x, 0, w - 1);
    // The clamp needs a surface of at least 1x1, as its upper bound must not fall below 0.
    y = std::clamp(y, 0, h - 1);
    const std::uint8_t* p = surface->GetPixelAddress(x, y);
    return {p[0], p[1], p[2], surface->HasAlpha() ? p[3] : std::uint8_t{255}};
}

bool IsWhole(float value) {
    return value == std::trunc(value);
}

// Where a sprite lands on the frame, in whole pixels, and which texel the
// left-top pixel shows.
struct Placement {
    // The exact position and size count only when this is true. The box is filled either way,
    // because a sprite with a draw plugin is marked unknown even when its placement is modelled.
    bool modelled = false;
    int x0 = 0, y0 = 0, width = 0, height = 0;
    int sx = 0, sy = 0;
    // Bounding box to mark unknown when not modelled.
    int bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
};

// Quads get their position from projected corners, other sprites from m_x, m_y and the clip
// rectangle. A quad is modelled only if it is an upright rectangle on whole pixels whose texture
// coordinates advance one texel per pixel.
Placement Place(const CSprite& s, int ox, int oy) {
    Placement p;
    if (s.m_quadFlag == 1) {
        float xs[4], ys[4];
        bool flat = true;
        for (int i = 0; i < 4; ++i) {
            const CSprite::Corner& c = s.m_corners[i];
            // Avoids dividing by zero. Such a corner still fails the w = 1 test below, so the
            // substitute affects only the bounding box.
            const float w = c.w == 0.0f ? 1.0f : c.w;
            // Corners run from -1 to 1 across the projection, with 0 landing on the offset: width
            // 800, ox 400 and c.x 0.25 give 400 + 400 * 0.25 = 500. The y term is subtracted
            // because corner y points up and frame rows run down.
            xs[i] = static_cast<float>(ox) + static_cast<float>(s.m_projectionWidth) * 0.5f * c.x / w;
            ys[i] = static_cast<float>(oy) - static_cast<float>(s.m_projectionHeight) * 0.5f * c.y / w;
            flat = flat && c.w == 1.0f && IsWhole(xs[i]) && IsWhole(ys[i]);
        }
        p.bx0 = static_cast<int>(std::floor(*std::min_element(xs, xs + 4))) - 1;
        p.by0 = static_cast<int>(std::floor(*std::min_element(ys, ys + 4))) - 1;
        p.bx1 = static_cast<int>(std::ceil(*std::max_element(xs, xs + 4))) + 1;
        p.by1 = static_cast<int>(std::ceil(*std::max_element(ys, ys + 4))) + 1;
        const CSprite::TexCoord* t = s.m_texCoords;
        // The corner order is left-top, right-top, left-bottom, right-bottom.
        const bool rect = xs[0] == xs[2] && xs[1] == xs[3] && ys[0] == ys[1] && ys[2] == ys[3];
        // Texture coordinates are in texels here, so their differences can be compared directly
        // with the pixel size.
        const bool oneToOne = t[1].u - t[0].u == xs[1] - xs[0] && t[2].v - t[0].v == ys[2] - ys[0] &&
                              t[0].u == t[2].u && t[0].v == t[1].v && IsWhole(t[0].u) && IsWhole(t[0].v);
        if (flat && rect && oneToOne && xs[1] > xs[0] && ys[2] > ys[0]) {
            p.modelled = true;
            p.x0 = static_cast<int>(xs[0]);
            p.y0 = static_cast<int>(ys[0]);
            p.width = static_cast<int>(xs[1] - xs[0]);
            p.height = static_cast<int>(ys[2] - ys[0]);
            p.sx = static_cast<int>(t[0].u);
            p.sy = static_cast<int>(t[0].v);
        }
        return p;
    }
    int width = s.m_width, height = s.m_height;
    // One positive side is enough to turn the clip rectangle on. With width 32 and height 0 the
    // height becomes 0 and the sprite draws nothing.
    if (s.m_clipRect.m_width > 0 || s.m_clipRect.m_height > 0) {
        p.sx = s.m_clipRect.m_x;
        p.sy = s.m_clipRect.m_y;
        width = std::min(s.m_clipRect.m_width, s.m_width);
        height = std::min(s.m_clipRect.m_height, s.m_height);
    }
    const float x = static_cast<float>(ox) + s.m_x, y = static_cast<float>(oy) + s.m_y;
    // The box has a pixel to spare on each side, and its far edges are exclusive. For x = 10.5 and
    // width 4 it runs from 9 to 16, which marks columns 9 to 15.
    p.bx0 = static_cast<int>(std::floor(x)) - 1;
    p.by0 = static_cast<int>(std::floor(y)) - 1;
    p.bx1 = static_cast<int>(std::ceil(x)) + width + 1;
    p.by1 = static_cast<int>(std::ceil(y)) + height + 1;
    // Stretched sprites (drawn size other than the surface's) are not modelled.
    const bool stretched = (s.m_clipRect.m_width <= 0 && s.m_clipRect.m_height <= 0) &&
                           (s.m_width != s.m_surface->GetWidth() || s.m_height != s.m_surface->GetHeight());
    if (IsWhole(x) && IsWhole(y) && !stretched) {
        p.modelled = true;
        p.x0 = static_cast<int>(x);
        p.y0 = static_cast<int>(y);
        p.width = std::max(width, 0);
        p.height = std::max(height, 0);
    }
    return p;
}

}  // namespace

ReferenceFrame RenderReferenceScene(const chipmunk::CSpriteList& sprites, int offsetX, int offsetY, int width,
                                    int height, std::uint32_t clear) {
    ReferenceFrame frame;
    frame.width = width;
    frame.height = height;
    const Pixel background{static_cast<std::uint8_t>(clear), static_cast<std::uint8_t>(clear >> 8),
                           static_cast<std::uint8_t>(clear >> 16), static_cast<std::uint8_t>(clear >> 24)};
    frame.pixels.assign(static_cast<std::size_t>(width) * height, background);
    // Flags only ever go from true to false, so a pixel stays unknown even if a modelled sprite
    // later covers it.
    frame.known.assign(frame.pixels.size(), true);

    // Sprites without a surface must be dropped here, since Place and the drawing loop use
    // m_surface unchecked. The pointers are borrowed from the list.
    std::vector<const CSprite*> order;
    for (const auto& [number, sprite] : sprites.GetMap())
        if (sprite->m_surface != nullptr && sprite->m_shown && sprite->m_alpha > 0)
            order.push_back(sprite);
    // Lower depth, then lower y, then lower x is drawn first. The sort is stable, so sprites equal
    // in all three keep the map's order and the later one ends on top.
    std::stable_sort(order.begin(), order.end(), [](const CSprite* a, const CSprite* b) {
        if (a->m_depth != b->m_depth)
            return a->m_depth < b->m_depth;
        if (a->m_y != b->m_y)
            return a->m_y < b->m_y;
        return a->m_x < b->m_x;
    });

    for (const CSprite* s : order) {
        const Placement place = Place(*s, offsetX, offsetY);
        if (!place.modelled || s->m_drawPlugin != nullptr) {
            for (int y = std::max(place.by0, 0); y < std::min(place.by1, height); ++y)
                for (int x = std::max(place.bx0, 0); x < std::min(place.bx1, width); ++x)
                    frame.known[static_cast<std::size_t>(y) * width + x] = false;
            continue;
        }
        SpriteShaderArgs args;
        args.transformed = s->m_quadFlag == 1;
        args.drawType = s->m_drawFilter;
        args.textureAlpha = s->m_surface->HasAlpha();
        args.multiplyColour =
            Pack(s->m_alpha, s->m_multiplyColour[0], s->m_multiplyColour[1], s->m_multiplyColour[2]);
        args.addColour = Pack(s->m_addColour[3], s->m_addColour[0], s->m_addColour[1], s->m_addColour[2]);
        args.screenWidth = width;
        args.screenHeight = height;
        // The clipper is looked up in the whole list and not in the draw order, so a hidden or
        // fully transparent sprite can still clip.
        const CSprite* clipper =
            s->m_alphaClipperNumber != -1 ? sprites.Find(s->m_alphaClipperNumber) : nullptr;
        // A clipper that is not found or has no surface leaves args.clipped false, and the sprite
        // is drawn unclipped.
        if (clipper != nullptr && clipper->m_surface == nullptr)
            clipper = nullptr;
        int clipX = 0, clipY = 0;
        if (clipper != nullptr) {
            args.clipped = true;
            clipX = offsetX + static_cast<int>(clipper->m_x);
            clipY = offsetY + static_cast<int>(clipper->m_y);
            args.clipLeft = static_cast<float>(clipX);
            args.clipTop = static_cast<float>(clipY);
            args.clipRight = args.clipLeft + static_cast<float>(clipper->m_surface->GetWidth());
            args.clipBottom = args.clipTop + static_cast<float>(clipper->m_surface->GetHeight());
        }
        for (int j = 0; j < place.height; ++j) {
            const int y = place.y0 + j;
            if (y < 0 || y >= height)
                continue;
            // Pixels off the frame are skipped one by one, which keeps texels in step: with x0 =
            // -3, column 0 shows texel sx + 3.
            for (int i = 0; i < place.width; ++i) {
                const int x = place.x0 + i;
                if (x < 0 || x >= width)
                    continue;
                const Pixel texel = Texel(s->m_surface, place.sx + i, place.sy + j);
                // Outside the clipper, Texel clamps the position to its edge, so the read stays in
                // range. SpritePixelProgram then discards the pixel by the clip rectangle.
                const std::uint8_t clipperAlpha = clipper != nullptr
                                                      ? Texel(clipper->m_surface, x - clipX, y - clipY).a
                                                      : std::uint8_t{255};
                Pixel& target = frame.pixels[static_cast<std::size_t>(y) * width + x];
                target = ExpectedSpritePixel(args, texel, clipperAlpha, target, x, y);
            }
        }
    }
    return frame;
}

}  // namespace testsupport
