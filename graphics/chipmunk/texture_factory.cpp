/*
 * Turns a surface into a counted texture object by asking the graphics engine's cache for its
 * texture and rounding the surface's size up to powers of two.
 */
#include "graphics/chipmunk/texture_factory.h"

#include <new>

#include "foundation/contracts/surface_interface.h"
#include "graphics/chipmunk/texture.h"
#include "foundation/contracts/graph_engine_interface.h"

namespace chipmunk {

int NextPowerOfTwo(int n) {
    int power = 1;
    // 300 gives 512, and 512 stays 512. The cap at 1 << 30 stops the shift before it reaches the
    // sign bit.
    while (power < n && power < (1 << 30))
        power <<= 1;
    return power;
}

CTexture* CTextureFactory::Create(IGraphEngine* engine, ISurface* surface, bool mipmap) {
    if (engine == nullptr || surface == nullptr)
        return nullptr;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    if (width <= 0 || height <= 0)
        return nullptr;
    int cachedWidth = width, cachedHeight = height;
    ITexture* texture = engine->GetCachedTexture(surface, mipmap, true, cachedWidth, cachedHeight);
    if (texture == nullptr)
        return nullptr;
    auto* made = new (std::nothrow)
        CTexture(texture, NextPowerOfTwo(width), NextPowerOfTwo(height), width, height, mipmap);
    // No object took over the texture's reference, so it is returned here.
    if (made == nullptr)
        texture->Release();
    return made;
}

}  // namespace chipmunk
