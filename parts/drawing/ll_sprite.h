#pragma once

#include "foundation/maths/vector_math.h"
#include "parts/drawing/pixel_rect.h"
#include "parts/drawing/sprite_hit_test.h"

#include <algorithm>
#include <string>

class ISurface;

namespace chipmunk {
class CSprite;
}

namespace partsengine {

class CPixelLibrary;
class CPartCamera;
class CSpriteEngineWrapper;
class CSurfaceSource;

// One engine sprite as a part sprite draws it. The handle owns its engine
// sprite's number: emptying or destroying the handle, or switching it to
// another record, deletes that number from the sprite engine. Content
// operations on an empty handle take the smallest free number; on a full
// one they reuse its number (CreateColorRect always takes a new one).
// Operations answer false when a service or the engine sprite they need is
// missing, and leave things as they were.
class CLLSprite {
public:
    // The three services are borrowed; any may be null.
    CLLSprite(CSpriteEngineWrapper* engine, CSurfaceSource* factory, CPixelLibrary* graph);
    // Not virtual: no kind derives from the handle, and a part sprite keeps
    // it (its record pointer first) within its own first cache line.
    ~CLLSprite();
    CLLSprite(const CLLSprite&) = delete;
    CLLSprite& operator=(const CLLSprite&) = delete;

    void ReleaseSprite();
    void AttachSprite(chipmunk::CSprite* sprite);
    chipmunk::CSprite* GetSprite() const { return m_sprite; }
    // The engine sprite's number, 0 when empty.
    int GetNumber() const;

    // Content. An empty name or path empties the handle and succeeds.
    bool SetCG(const std::string& name);
    bool SetFile(const std::string& path);
    bool SetCGRect(int x, int y, int width, int height, const std::string& name);
    // Then 0 keeps the picture, 1 flips it left to right, 2 top to bottom;
    // other types answer false with the picture loaded.
    bool LoadCG(const std::string& name, int transform);
    bool LoadFile(const std::string& path, int transform);
    bool CreateColorRect(int width, int height, int r, int g, int b, int a);
    bool CreateSurface(int width, int height);
    bool CreateDashRect(int width, int height);
    bool SetText(const std::string& text);
    bool SetSurface(ISurface* surface);

    // Surfaces (no reference for the caller except CreateSurfaceLike's).
    ISurface* GetSurface() const;
    ISurface* GetWritableSurface() const;
    ISurface* CreateSurfaceLike(ISurface* surface) const;

    bool FlipHorizontal();
    bool FlipVertical();
    bool StretchNearest(int width, int height);
    bool StretchBilinear(int width, int height);

    // Pixel primitives on the engine sprite's own surface; each area is
    // normalised (negative sizes grow left or up) and clipped first.
    bool FillColor(int x, int y, int width, int height, int r, int g, int b);
    bool FillAlpha(int x, int y, int width, int height, int alpha);
    bool BlendFill(int x, int y, int width, int height, int r, int g, int b, int rate);
    bool FillWithAlpha(int x, int y, int width, int height, int r, int g, int b, int a);
    // A source is read from its own (0, 0), never past its own size.
    bool BlendSurface(int x, int y, ISurface* source, int width, int height);
    bool CopySurface(int x, int y, ISurface* source, int width, int height);
    bool CopySurfaceColor(int x, int y, ISurface* source, int width, int height);
    bool Grayscale(int x, int y, int width, int height);
    bool AddColorFilter(int x, int y, int width, int height, int r, int g, int b);
    bool MultiplyColorFilter(int x, int y, int width, int height, int r, int g, int b);
    bool DrawLine(int x1, int y1, int x2, int y2, int r, int g, int b);
    bool DrawAlphaLine(int x1, int y1, int x2, int y2, int alpha);

    // Engine sprite state.
    bool SetMultiplyColor(int r, int g, int b);
    bool SetAddColor(int r, int g, int b);
    // How the colour setters store a colour in a record: r, g and b each
    // clamped to 0..255, the fourth channel given (add 0, multiply 255).
    static void StoreColour(int (&colour)[4], int r, int g, int b, int fourth) {
        colour[0] = std::clamp(r, 0, 255);
        colour[1] = std::clamp(g, 0, 255);
        colour[2] = std::clamp(b, 0, 255);
        colour[3] = fourth;
    }
    bool SetClipRect(const CPixelRect& rect);
    // Corners in pixels from the origin point (x, y), ordered left-top,
    // right-top, left-bottom, right-bottom; texture coordinates in pixels.
    bool SetQuad(const math::Vector3 corners[4], const CTexCoord texCoords[4], float x, float y,
                 const math::Matrix& model, const CPartCamera& projection);
    bool HitTest(int px, int py, bool pixelTest) const;

private:
    // The number an operation fills: the held one, or a free one (fresh).
    int TakeNumber(bool* fresh) const;
    // After a fill: attach the number's record, or forget a fresh number.
    bool FinishFill(int number, bool fresh, bool filled);
    // As FinishFill, but a failure also empties a handle that held a sprite.
    bool FinishReplace(int number, bool fresh, bool filled);
    bool ReplaceSurface(ISurface* surface);
    ISurface* CreateSurfaceOfKind(ISurface* model, int width, int height) const;
    bool Flip(bool horizontal);
    bool Stretch(int width, int height, bool bilinear);
    // The writable surface and the normalised area, when there is something to draw.
    ISurface* PrepareArea(int x, int y, int width, int height, CPixelRect* area) const;
    bool CombineArea(int x, int y, int width, int height, ISurface* source, int op);
    bool FilterArea(int x, int y, int width, int height, int r, int g, int b, bool add);

    chipmunk::CSprite* m_sprite = nullptr;
    CSpriteEngineWrapper* m_engine;
    CSurfaceSource* m_factory;
    CPixelLibrary* m_graph;
};

}  // namespace partsengine
