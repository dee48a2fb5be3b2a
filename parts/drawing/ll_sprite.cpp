/*
 * Wraps one numbered sprite of the engine: fills it from pictures, text or surfaces, edits its
 * pixels and answers hit tests. The number is the key shared with the engine: a fill works on the
 * attached sprite's number or on a free one, and the result is then attached with a reference of
 * its own. Area edits draw into the writable surface, while flips and stretches build a new
 * surface and swap it in. The engine, the surface factory and the pixel library are not owned
 * here, and operations test those they need before starting.
 */
#include "parts/drawing/ll_sprite.h"

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/sprite.h"
#include "graphics/chipmunk/sprite_engine.h"
#include "graphics/graph_interface.h"
#include "parts/drawing/pixel_library.h"
#include "parts/drawing/pixel_area.h"
#include "parts/drawing/part_camera.h"
#include "parts/drawing/sprite_engine_wrapper.h"
#include "parts/drawing/sprite_geometry.h"
#include "parts/drawing/surface_source.h"

#include <algorithm>

namespace partsengine {

namespace {

int Clamp255(int v) {
    return std::clamp(v, 0, 255);
}

enum CombineOp { kBlend, kCopy, kCopyColour };

// The load transforms: 0 as loaded, 1 and 2 mirrored; 3 and 4 (a picture
// from a file only) stretched to its own size, nearest or bilinear.
bool ApplyLoadTransform(CLLSprite& sprite, int transform, bool stretches) {
    switch (transform) {
        case 0:
            return true;
        case 1:
            return sprite.FlipHorizontal();
        case 2:
            return sprite.FlipVertical();
        case 3:
            return stretches && sprite.StretchNearest(0, 0);
        case 4:
            return stretches && sprite.StretchBilinear(0, 0);
        default:
            return false;
    }
}

}  // namespace

CLLSprite::CLLSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph)
    : m_engine(engine), m_factory(factory), m_graph(graph) {}

CLLSprite::~CLLSprite() {
    ReleaseSprite();
}

// Gives up the reference and then deletes the number in the engine. The number is read first,
// because the sprite may be gone after Release, and the pointer is cleared before the engine is
// called.
void CLLSprite::ReleaseSprite() {
    if (!m_sprite) {
        return;
    }
    const int number = m_sprite->m_number;
    m_sprite->Release();
    m_sprite = nullptr;
    if (m_engine) {
        m_engine->DeleteSprite(number);
    }
}

// The early return matters: releasing the sprite already held would delete its number in the
// engine before the new reference was taken. The caller's own reference, if it has one, is left
// alone.
void CLLSprite::AttachSprite(chipmunk::CSprite* sprite) {
    if (sprite == m_sprite) {
        return;
    }
    ReleaseSprite();
    if (sprite) {
        sprite->AddRef();
    }
    m_sprite = sprite;
}

int CLLSprite::GetNumber() const {
    return m_sprite ? m_sprite->m_number : 0;
}

// Fresh means that the number is not attached yet, so a failed fill has to delete it again. Needs
// m_engine; the callers test it first.
int CLLSprite::TakeNumber(bool* fresh) const {
    *fresh = m_sprite == nullptr;
    return m_sprite ? m_sprite->m_number : m_engine->GetFreeNumber();
}

// Second half of a fill that TakeNumber began. Success attaches the sprite of that number, which
// changes nothing when it is the one already held. Failure deletes a fresh number, which no sprite
// here would ever release, but leaves an attached sprite in place.
bool CLLSprite::FinishFill(int number, bool fresh, bool filled) {
    if (filled) {
        if (chipmunk::CSprite* sprite = chipmunk::GetOrCreateSprite(number)) {
            AttachSprite(sprite);
            return true;
        }
    }
    if (fresh) {
        m_engine->DeleteSprite(number);
    }
    return false;
}

// As FinishFill, but a failure also drops the sprite that was attached before. Use it where a
// failed fill must leave the object empty, and FinishFill where the old sprite may stay.
bool CLLSprite::FinishReplace(int number, bool fresh, bool filled) {
    if (FinishFill(number, fresh, filled)) {
        return true;
    }
    ReleaseSprite();
    return false;
}

bool CLLSprite::SetCG(const std::string& name) {
    if (!m_engine) {
        return false;
    }
    // An empty name is a request to clear, so it succeeds and leaves no sprite. SetFile and
    // SetCGRect follow the same rule.
    if (name.empty()) {
        ReleaseSprite();
        return true;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    // The number is tested first, so when no free one is to be had neither the load nor the
    // clean-up runs.
    return number > 0 && FinishFill(number, fresh, m_engine->LoadSpriteCG(number, name));
}

bool CLLSprite::SetFile(const std::string& path) {
    if (!m_engine) {
        return false;
    }
    if (path.empty()) {
        ReleaseSprite();
        return true;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    // A failed load returns false with the earlier sprite still attached, as in SetCG.
    return number > 0 && FinishFill(number, fresh, m_engine->LoadSpriteFile(number, path));
}

bool CLLSprite::SetCGRect(int x, int y, int width, int height, const std::string& name) {
    if (!m_engine) {
        return false;
    }
    if (name.empty()) {
        ReleaseSprite();
        return true;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    return number > 0 &&
           FinishFill(number, fresh, m_engine->LoadSpriteCGRect(number, name, x, y, width, height));
}

bool CLLSprite::LoadCG(const std::string& name, int transform) {
    if (!SetCG(name)) {
        return false;
    }
    // After an empty name there is no sprite to transform, and a flip would turn the successful
    // clearing into a failure.
    if (name.empty()) {
        return true;
    }
    // The picture is loaded by now, so a transform that is refused returns false with the
    // untransformed picture attached. Passing false rules out 3 and 4.
    return ApplyLoadTransform(*this, transform, false);
}

bool CLLSprite::LoadFile(const std::string& path, int transform) {
    if (!SetFile(path)) {
        return false;
    }
    if (path.empty()) {
        return true;
    }
    return ApplyLoadTransform(*this, transform, true);
}

// Unlike the other fills, this one drops the old sprite before asking for a number, so the number
// counts as fresh and a failure after that point leaves the object empty. Bad sizes are refused
// earlier and keep the old sprite.
bool CLLSprite::CreateColorRect(int width, int height, int r, int g, int b, int a) {
    if (!m_engine || width <= 0 || height <= 0) {
        return false;
    }
    ReleaseSprite();
    const int number = m_engine->GetFreeNumber();
    return number > 0 &&
           FinishFill(number, true, chipmunk::CreateSpriteColorRect(number, width, height, r, g, b, a));
}

bool CLLSprite::CreateSurface(int width, int height) {
    if (!m_engine || width <= 0 || height <= 0) {
        return false;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    // Keeps the number of an attached sprite, so holders of that number see the new surface.
    return number > 0 && FinishReplace(number, fresh, chipmunk::CreateSpriteSurface(number, width, height));
}

bool CLLSprite::CreateDashRect(int width, int height) {
    if (!m_engine || width <= 0 || height <= 0) {
        return false;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    // The number comes last in this call, whereas the surface and colour rectangle calls take it
    // first.
    return number > 0 && FinishReplace(number, fresh, chipmunk::CreateSpriteDashRect(width, height, number));
}

bool CLLSprite::SetText(const std::string& text) {
    if (!m_engine) {
        return false;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    // An empty text is passed on like any other; it does not clear the sprite as an empty picture
    // name does.
    return number > 0 && FinishReplace(number, fresh, m_engine->SetSpriteText(number, text));
}

// A null surface is refused and leaves the present sprite alone, but a failed set drops it through
// FinishReplace.
bool CLLSprite::SetSurface(ISurface* surface) {
    if (!m_engine || !surface) {
        return false;
    }
    bool fresh = false;
    const int number = TakeNumber(&fresh);
    return number > 0 && FinishReplace(number, fresh, m_engine->SetSpriteSurface(number, surface));
}

ISurface* CLLSprite::GetSurface() const {
    if (!m_sprite || !m_engine) {
        return nullptr;
    }
    return m_engine->GetSpriteSurface(m_sprite->m_number);
}

// The pixel edits draw into this surface; flips, stretches and hit tests read through GetSurface.
// Ask again after work on other sprites instead of keeping the pointer, as FilterArea does.
ISurface* CLLSprite::GetWritableSurface() const {
    return m_sprite ? chipmunk::GetWritableSpriteSurface(m_sprite->m_number) : nullptr;
}

// Makes an empty surface with the same channels as the model but a size of its own. The caller
// owns the result and must release it or pass it to ReplaceSurface. A null model gives null, which
// lets callers pass on GetSurface unchecked.
ISurface* CLLSprite::CreateSurfaceOfKind(ISurface* model, int width, int height) const {
    if (!model || !m_factory) {
        return nullptr;
    }
    // Both channels are tested together first, since a surface with colour and alpha would also
    // satisfy the colour test below and lose its alpha.
    if (model->HasColour() && model->HasAlpha()) {
        return m_factory->CreateColourAlpha(width, height, model->GetBitsPerPixel());
    }
    if (model->HasColour()) {
        return m_factory->CreateColour(width, height, model->GetBitsPerPixel());
    }
    if (model->HasAlpha()) {
        return m_factory->CreateAlpha(width, height);
    }
    return nullptr;
}

ISurface* CLLSprite::CreateSurfaceLike(ISurface* surface) const {
    return surface ? CreateSurfaceOfKind(surface, surface->GetWidth(), surface->GetHeight()) : nullptr;
}

// Takes over the caller's reference and releases it whether or not the engine accepted the
// surface, so the caller must not use the pointer afterwards. Needs an engine and an attached
// sprite; Flip and Stretch test both.
bool CLLSprite::ReplaceSurface(ISurface* surface) {
    const bool done = m_engine->SetSpriteSurface(m_sprite->m_number, surface);
    surface->Release();
    return done;
}

// Mirrors into a second surface, so the source pixels stay intact while they are being read, and
// then swaps it in.
bool CLLSprite::Flip(bool horizontal) {
    if (!m_engine || !m_graph || !m_graph->GetGraph() || !m_sprite) {
        return false;
    }
    ISurface* source = GetSurface();
    ISurface* flipped = CreateSurfaceLike(source);
    // Also catches a missing source, because CreateSurfaceLike answers null for null; source is
    // not dereferenced before this test.
    if (!flipped) {
        return false;
    }
    if (horizontal) {
        m_graph->CopyMirrorX(flipped, source, source->GetWidth(), source->GetHeight());
    } else {
        m_graph->CopyMirrorY(flipped, source, source->GetWidth(), source->GetHeight());
    }
    return ReplaceSurface(flipped);
}

bool CLLSprite::FlipHorizontal() {
    return Flip(true);
}

bool CLLSprite::FlipVertical() {
    return Flip(false);
}

// Scales the whole source into a new surface of the given size: a 100 by 50 picture stretched to
// 200 by 25 is read over its full 100 by 50. Sizes of zero or less are refused.
bool CLLSprite::Stretch(int width, int height, bool bilinear) {
    if (!m_engine || !m_graph || !m_graph->GetGraph() || !m_sprite || width <= 0 || height <= 0) {
        return false;
    }
    ISurface* source = GetSurface();
    ISurface* stretched = CreateSurfaceOfKind(source, width, height);
    // A null source ends here as well, before its width and height are asked for.
    if (!stretched) {
        return false;
    }
    const float sw = static_cast<float>(source->GetWidth());
    const float sh = static_cast<float>(source->GetHeight());
    if (bilinear) {
        m_graph->GetGraph()->StretchBilinear(stretched, 0, 0, static_cast<float>(width),
                                             static_cast<float>(height), source, 0, 0, sw, sh);
    } else {
        m_graph->GetGraph()->StretchCopyRGBA(stretched, 0, 0, width, height, source, 0, 0, sw, sh);
    }
    return ReplaceSurface(stretched);
}

bool CLLSprite::StretchNearest(int width, int height) {
    return Stretch(width, height, false);
}

bool CLLSprite::StretchBilinear(int width, int height) {
    return Stretch(width, height, true);
}

// Common entry of the area edits: checks that drawing is possible and turns the requested
// rectangle into one normalised against the surface's size. Callers must draw with the resulting
// area, not with their own arguments, and must not use it when null comes back.
ISurface* CLLSprite::PrepareArea(int x, int y, int width, int height, CPixelRect* area) const {
    if (!m_graph || !m_graph->GetGraph() || !m_sprite) {
        return nullptr;
    }
    ISurface* surface = GetWritableSurface();
    if (!surface || !NormaliseArea(surface->GetWidth(), surface->GetHeight(), x, y, width, height, area)) {
        return nullptr;
    }
    return surface;
}

bool CLLSprite::FillColor(int x, int y, int width, int height, int r, int g, int b) {
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    // Colour values outside the byte range are clamped, not refused: 300 becomes 255 and -5
    // becomes 0.
    m_graph->GetGraph()->FillRGB(s, a.m_x, a.m_y, a.m_width, a.m_height, Clamp255(r), Clamp255(g),
                                 Clamp255(b));
    return true;
}

bool CLLSprite::FillAlpha(int x, int y, int width, int height, int alpha) {
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    m_graph->GetGraph()->FillAlpha(s, a.m_x, a.m_y, a.m_width, a.m_height, alpha);
    return true;
}

bool CLLSprite::BlendFill(int x, int y, int width, int height, int r, int g, int b, int rate) {
    // The rate is refused outside 0 to 255, unlike the colours, which are clamped. This happens
    // before the writable surface is requested.
    if (rate < 0 || rate > 255) {
        return false;
    }
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    m_graph->GetGraph()->BlendColourByRate(s, a.m_x, a.m_y, a.m_width, a.m_height, Clamp255(r), Clamp255(g),
                                           Clamp255(b), rate);
    return true;
}

// Sets colour and alpha in a single call, with the alpha clamped like the colours.
bool CLLSprite::FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int alpha) {
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    m_graph->GetGraph()->FillRect(s, a.m_x, a.m_y, a.m_width, a.m_height, Clamp255(r), Clamp255(g),
                                  Clamp255(b), Clamp255(alpha));
    return true;
}

// Shared body of the three surface operations; op selects how the source pixels are combined with
// the target.
bool CLLSprite::CombineArea(int x, int y, int width, int height, ISurface* source, int op) {
    if (!source) {
        return false;
    }
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    // The source is read from its own (0, 0): never more of it than it has.
    const int w = std::min(a.m_width, source->GetWidth());
    const int h = std::min(a.m_height, source->GetHeight());
    // A smaller source limits the work: an area 100 wide and a source 40 wide give w = 40, and the
    // other 60 columns stay unchanged. With nothing left to combine the call fails.
    if (w <= 0 || h <= 0) {
        return false;
    }
    IGraph* graph = m_graph->GetGraph();
    switch (op) {
        case kBlend:
            graph->BlendBySourceAlpha(s, a.m_x, a.m_y, source, 0, 0, w, h);
            break;
        case kCopy:
            graph->CopyRect(s, a.m_x, a.m_y, source, 0, 0, w, h);
            break;
        // Takes kCopyColour, the one value without a case of its own.
        default:
            graph->CopyRGB(s, a.m_x, a.m_y, source, 0, 0, w, h);
            break;
    }
    return true;
}

bool CLLSprite::BlendSurface(int x, int y, ISurface* source, int width, int height) {
    return CombineArea(x, y, width, height, source, kBlend);
}

bool CLLSprite::CopySurface(int x, int y, ISurface* source, int width, int height) {
    return CombineArea(x, y, width, height, source, kCopy);
}

bool CLLSprite::CopySurfaceColor(int x, int y, ISurface* source, int width, int height) {
    return CombineArea(x, y, width, height, source, kCopyColour);
}

// The pixels are changed directly and not through the graph, but PrepareArea still requires one.
bool CLLSprite::Grayscale(int x, int y, int width, int height) {
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    GrayscaleArea(s, a);
    return true;
}

// Lays a uniform colour over the area by addition or multiplication. The colour comes from a
// temporary sprite as large as this one, so source and target use the same coordinates: an area at
// (10, 20) reads the colour at (10, 20). The temporary's destructor gives its number back on each
// way out.
bool CLLSprite::FilterArea(int x, int y, int width, int height, int r, int g, int b, bool add) {
    CPixelRect a;
    ISurface* s = PrepareArea(x, y, width, height, &a);
    if (!s) {
        return false;
    }
    // A colour-only picture of the whole sprite, combined area for area.
    CLLSprite filter(m_engine, m_factory, m_graph);
    if (!filter.CreateSurface(s->GetWidth(), s->GetHeight()) ||
        !filter.FillColor(0, 0, s->GetWidth(), s->GetHeight(), r, g, b)) {
        return false;
    }
    // Owned by the temporary sprite, so it must not be released here and is valid only as long as
    // filter lives.
    ISurface* colour = filter.GetSurface();
    if (!colour) {
        return false;
    }
    // The temporary took a number of its own; the engine may have copied
    // this sprite's surface meanwhile, so ask again.
    s = GetWritableSurface();
    if (!s) {
        return false;
    }
    if (add) {
        m_graph->GetGraph()->AddSaturate(s, a.m_x, a.m_y, colour, a.m_x, a.m_y, a.m_width, a.m_height);
    } else {
        m_graph->GetGraph()->Multiply(s, a.m_x, a.m_y, colour, a.m_x, a.m_y, a.m_width, a.m_height);
    }
    return true;
}

bool CLLSprite::AddColorFilter(int x, int y, int width, int height, int r, int g, int b) {
    return FilterArea(x, y, width, height, r, g, b, true);
}

bool CLLSprite::MultiplyColorFilter(int x, int y, int width, int height, int r, int g, int b) {
    return FilterArea(x, y, width, height, r, g, b, false);
}

bool CLLSprite::DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b) {
    if (!m_graph || !m_graph->GetGraph() || !m_sprite) {
        return false;
    }
    ISurface* s = GetWritableSurface();
    if (!s) {
        return false;
    }
    // Clamped before narrowing, since a plain cast would wrap: 300 would become 44.
    const auto blue = static_cast<std::uint8_t>(Clamp255(b));
    const auto green = static_cast<std::uint8_t>(Clamp255(g));
    const auto red = static_cast<std::uint8_t>(Clamp255(r));
    // StepLine calls back with the pixels to set, and its answer becomes the result of the method.
    return StepLine(s->GetWidth(), s->GetHeight(), x1, y1, x2, y2, [&](int x, int y) {
        // The bytes are stored in the order blue, green, red; a fourth byte, where there is one,
        // keeps its value.
        std::uint8_t* p = s->GetPixelAddress(x, y);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    });
}

bool CLLSprite::DrawAlphaLine(int x1, int y1, int x2, int y2, int alpha) {
    if (!m_graph || !m_graph->GetGraph() || !m_sprite) {
        return false;
    }
    ISurface* s = GetWritableSurface();
    if (!s) {
        return false;
    }
    // Without an alpha channel there is nothing to change, which counts as success.
    if (!s->HasAlpha()) {
        return true;
    }
    const auto value = static_cast<std::uint8_t>(Clamp255(alpha));
    return StepLine(s->GetWidth(), s->GetHeight(), x1, y1, x2, y2, [&](int x, int y) {
        // A surface with separate alpha returns an address here. With null, the alpha is the
        // fourth byte of the pixel itself.
        std::uint8_t* a = s->GetAlphaAddress(x, y);
        (a ? *a : s->GetPixelAddress(x, y)[3]) = value;
    });
}

bool CLLSprite::SetMultiplyColor(int r, int g, int b) {
    if (!m_sprite) {
        return false;
    }
    // The fourth value is 255 here and 0 in SetAddColor: the neutral values for multiplying, with
    // 255 as one, and for adding. Both colours live in the sprite, so they are lost when it is
    // released.
    StoreColour(m_sprite->m_multiplyColour, r, g, b, 255);
    return true;
}

bool CLLSprite::SetAddColor(int r, int g, int b) {
    if (!m_sprite) {
        return false;
    }
    StoreColour(m_sprite->m_addColour, r, g, b, 0);
    return true;
}

bool CLLSprite::SetClipRect(const CPixelRect& rect) {
    if (!m_sprite) {
        return false;
    }
    // Stored as given, without a check against the surface; HitTest uses it for sprites that have
    // no quad.
    m_sprite->m_clipRect = chipmunk::CRect(rect.m_x, rect.m_y, rect.m_width, rect.m_height);
    return true;
}

// Projects the four corners and stores them with their texture coordinates, index by index, so
// both arrays must list the corners in the same order. From then on HitTest treats the sprite as a
// quad and ignores its position and clip rectangle.
bool CLLSprite::SetQuad(const math::Vector3 corners[4], const CTexCoord texCoords[4], float x, float y,
                        const math::Matrix& model, const CPartCamera& projection) {
    if (!m_sprite) {
        return false;
    }
    math::Vector4 clip[4];
    ProjectQuadToClip(model, corners, x, y, projection, clip);
    m_sprite->m_quadFlag = 1;
    for (int i = 0; i < 4; ++i) {
        // The w is kept beside x, y and z, so the perspective division is still to be done by
        // whoever reads the corners.
        m_sprite->m_corners[i] = {clip[i].x, clip[i].y, clip[i].z, clip[i].w};
        m_sprite->m_texCoords[i] = {texCoords[i].u, texCoords[i].v};
    }
    // The screen size of this projection is stored with the corners, which were computed for it.
    m_sprite->m_projectionWidth = projection.m_screenWidth;
    m_sprite->m_projectionHeight = projection.m_screenHeight;
    return true;
}

bool CLLSprite::HitTest(int px, int py, bool pixelTest) const {
    ISurface* surface = GetSurface();
    // Covers a missing sprite too, since GetSurface gives null without one; the uses of m_sprite
    // below depend on this test.
    if (!surface) {
        return false;
    }
    // Without a quad the test uses the sprite's position and clip rectangle.
    if (!m_sprite->m_quadFlag) {
        const chipmunk::CRect& clip = m_sprite->m_clipRect;
        return HitTestAxisAligned(surface, m_sprite->m_x, m_sprite->m_y, clip.m_x, clip.m_y, clip.m_width,
                                  clip.m_height, px, py, pixelTest);
    }
    CScreenCorner corners[4];
    CTexCoord tex[4];
    for (int i = 0; i < 4; ++i) {
        // Fills the screen position of corner i from the stored quad, so the test follows the
        // projected shape and not the flat rectangle.
        chipmunk::ProjectPoint(*m_sprite, i, corners[i].x, corners[i].y, corners[i].zw, corners[i].w);
        tex[i] = {m_sprite->m_texCoords[i].u, m_sprite->m_texCoords[i].v};
    }
    return HitTestQuad(corners, tex, surface, px, py, pixelTest);
}

}  // namespace partsengine
