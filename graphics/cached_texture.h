#pragma once

#include "foundation/contracts/device_object_interfaces.h"

namespace graphengine {

class CTexture;
class CTextureManager;

// The texture cache's read-only face of a surface's texture: every sprite
// that shows the surface shares it. Creating, refreshing and destroying are
// refused; the rest forwards to the inner texture, which the cache may swap
// for a mipmapped one while users hold this object.
class CCachedTexture final : public ITexture {
public:
    // Takes over one reference of the inner texture; count 1.
    CCachedTexture(CTextureManager* manager, CTexture* inner, bool mipmap);

    int AddRef() override { return ++m_count; }
    int Release() override;

    bool CreateFromSurface(ISurface*, bool) override { return false; }
    void Destroy() override {}
    bool Refresh() override { return false; }
    bool IsCreated() override;
    bool HasColour() override;
    bool HasAlpha() override;
    int GetTextureWidth() override;
    int GetTextureHeight() override;
    int GetWidth() override;
    int GetHeight() override;
    bool SetToStage(int stage) override;

    bool IsMipmapped() const { return m_mipmapped; }
    CTexture* GetInner() const { return m_inner; }
    // Swaps in a new inner texture (taking over one reference of it) and
    // releases the old one.
    void Replace(CTexture* inner, bool mipmap);

private:
    ~CCachedTexture() override;

    int m_count = 1;
    CTextureManager* m_manager;
    CTexture* m_inner;
    bool m_mipmapped;
};

}  // namespace graphengine
