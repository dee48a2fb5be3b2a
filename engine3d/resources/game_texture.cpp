/*
 * Holds one loaded image and, at lower quality settings, a smaller copy averaged from it. The load
 * functions drop both surfaces, fetch a new source from the resource manager and pass it to
 * ApplyReduction, which builds the copy when level plus bias is 1 or more; GetSurface chooses by
 * the same sum. Resource manager and level must therefore be set before loading, and a level
 * changed later needs another ApplyReduction. The texture owns one reference to each surface it
 * holds.
 */
#include "engine3d/resources/game_texture.h"

#include <cstring>

#include "engine3d/resources/crc.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/text/string_functions.h"

namespace sealengine {

namespace {

// Area averaging of a 32-bit source into a 32-bit destination: each
// destination byte is the overlap-weighted sum of the source bytes it
// covers, divided by the source's width times height.
bool AreaAverage(ISurface* source, ISurface* destination) {
    if (source->GetBitsPerPixel() != 32 || destination->GetBitsPerPixel() != 32)
        return false;
    // 64-bit because the weights of one destination pixel add up to a * b, and times 255 that
    // outgrows 32 bits: 8192 x 8192 gives 17,112,760,320.
    const std::int64_t a = source->GetWidth(), b = source->GetHeight();
    const std::int64_t c = destination->GetWidth(), d = destination->GetHeight();
    for (std::int64_t y = 0; y < d; ++y) {
        std::uint8_t* row = destination->GetPixelAddress(0, static_cast<int>(y));
        const std::int64_t top = y * b, bottom = (y + 1) * b;
        for (std::int64_t x = 0; x < c; ++x) {
            // Both widths are laid on a common scale of a * c units, so overlaps stay whole
            // numbers: a destination pixel is a units wide, a source pixel c. Going from 5 to 2
            // pixels, destination pixel 0 spans 0 to 5 and takes source pixels 0, 1 and 2 with
            // weights 2, 2 and 1.
            const std::int64_t left = x * a, right = (x + 1) * a;
            std::uint64_t sums[4] = {0, 0, 0, 0};
            for (std::int64_t sy = top / d; sy < b && sy * d < bottom; ++sy) {
                const std::int64_t vertical = std::min(bottom, (sy + 1) * d) - std::max(top, sy * d);
                const std::uint8_t* sourceRow = source->GetPixelAddress(0, static_cast<int>(sy));
                for (std::int64_t sx = left / c; sx < a && sx * c < right; ++sx) {
                    const std::int64_t weight =
                        vertical * (std::min(right, (sx + 1) * c) - std::max(left, sx * c));
                    for (int byte = 0; byte < 4; ++byte)
                        sums[byte] += static_cast<std::uint64_t>(weight) * sourceRow[sx * 4 + byte];
                }
            }
            for (int byte = 0; byte < 4; ++byte)
                row[x * 4 + byte] = static_cast<std::uint8_t>(sums[byte] / static_cast<std::uint64_t>(a * b));
        }
    }
    return true;
}

}  // namespace

CGameTexture::CGameTexture(int reductionBias) : m_reductionBias(reductionBias) {}

CGameTexture::~CGameTexture() {
    ReleaseSurfaces();
}

int CGameTexture::AddRef() {
    return m_refs.Increment();
}

int CGameTexture::Release() {
    const int count = m_refs.Decrement();
    if (count <= 0) {
        delete this;
        return 0;
    }
    return count;
}

int CGameTexture::GetRefCount() {
    return m_refs.Count();
}

void CGameTexture::ReleaseSurfaces() {
    if (m_reducedSurface) {
        m_reducedSurface->Release();
        m_reducedSurface = nullptr;
    }
    if (m_sourceSurface) {
        m_sourceSurface->Release();
        m_sourceSurface = nullptr;
    }
}

bool CGameTexture::IsPowerOfTwoSize(ISurface* surface) {
    if (!surface)
        return false;
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 96 & 95 is 64. Zero
    // would pass that test too, hence the checks above 0.
    return width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

void CGameTexture::SetSourceSurface(CResourceSurface* surface) {
    // The new reference is taken before the old ones go, so passing the surface already held
    // cannot destroy it in between. The reduced copy is not rebuilt here: with a shift of 1 or
    // more, GetSurface gives null until ApplyReduction runs.
    if (surface)
        surface->AddRef();
    ReleaseSurfaces();
    m_sourceSurface = surface;
}

void CGameTexture::UpdateNameCrc() {
    m_nameCrc = m_name.empty() ? 0 : CCRC().Compute(m_name);
}

ISurface* CGameTexture::GetSurface() const {
    return m_reductionLevel + m_reductionBias < 1 ? static_cast<ISurface*>(m_sourceSurface)
                                                  : m_reducedSurface;
}

bool CGameTexture::Load(CResourceSurface* source, const std::string& name, bool test, const char* message) {
    if (!source)
        return false;
    // The reference that came with the source passes to the texture without an AddRef; if the
    // reduction fails, it stays here until the next ReleaseSurfaces.
    m_sourceSurface = source;
    if (!ApplyReduction(source))
        return false;
    if (test && !IsPowerOfTwoSize(source))
        ReportEngineError(common::SJ(message).c_str(), name.c_str());
    m_name = name;
    m_nameCrc = name.empty() ? 0 : CCRC().Compute(name);
    return true;
}

bool CGameTexture::LoadTexture(const std::string& name, bool test) {
    if (!m_resourceManager)
        return false;
    ReleaseSurfaces();
    return Load(m_resourceManager->GetSurface(name), name, test,
                "テクスチャ [%s]\nは２の累乗サイズではありません");
}

bool CGameTexture::LoadTextureWithAlphaMap(const std::string& name, const std::string& alphaName, bool test) {
    if (!m_resourceManager)
        return false;
    ReleaseSurfaces();
    return Load(m_resourceManager->GetSurfaceWithAlphaMap(name, alphaName), name, test,
                "テクスチャ [%s]\nは２の累乗サイズではありません");
}

bool CGameTexture::LoadNormalTexture(const std::string& name) {
    if (!m_resourceManager)
        return false;
    ReleaseSurfaces();
    return Load(m_resourceManager->GetInverseAlphaSurface(name), name, true,
                "法線テクスチャ [%s]\nは２の累乗サイズではありません");
}

bool CGameTexture::LoadNormalTextureWithAlphaMap(const std::string& name, const std::string& alphaName) {
    if (!m_resourceManager)
        return false;
    ReleaseSurfaces();
    return Load(m_resourceManager->GetInverseAlphaSurfaceWithAlphaMap(name, alphaName), name, true,
                "法線テクスチャ [%s]\nは２の累乗サイズではありません");
}

bool CGameTexture::LoadCGTexture(int number) {
    if (!m_resourceManager)
        return false;
    ReleaseSurfaces();
    // Number 12 asks for CG\CG00012.png. This path does not go through Load, so the size is not
    // tested.
    CResourceSurface* source = m_resourceManager->GetSurface(common::FormatString("CG\\CG%05d.png", number));
    if (!source)
        return false;
    m_sourceSurface = source;
    return ApplyReduction(source);
}

bool CGameTexture::ApplyReduction(ISurface* source) {
    if (m_reducedSurface) {
        m_reducedSurface->Release();
        m_reducedSurface = nullptr;
    }
    // With a bias of -1, level 1 gives a shift of 0 and the source is used at full size; level 2
    // halves each side.
    const int shift = m_reductionLevel + m_reductionBias;
    if (shift <= 0)
        return true;
    if (!source || !m_resourceManager || !m_resourceManager->GetSurfaceFactory())
        return false;
    // A level set by a script may be any number: past 30 every side is 1.
    const int width = shift >= 31 ? 1 : std::max(1, source->GetWidth() >> shift);
    // The floor of 1 keeps thin images valid: 256 x 2 at a shift of 2 becomes 64 x 1.
    const int height = shift >= 31 ? 1 : std::max(1, source->GetHeight() >> shift);
    ISurfaceFactory* factory = m_resourceManager->GetSurfaceFactory();
    // The copy has 32 bits because AreaAverage accepts no other depth; a coloured source of
    // another depth makes the call fail.
    m_reducedSurface = source->HasColour() && source->HasAlpha()
                           ? factory->CreateColourAlpha(width, height, 32)
                           : factory->CreateColour(width, height, 32);
    if (!m_reducedSurface)
        return false;
    return !source->HasColour() || AreaAverage(source, m_reducedSurface);
}

}  // namespace sealengine
