#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "foundation/contracts/device_object_interfaces.h"
#include "graphics/engine_object.h"
#include "graphics/texture_upload.h"
#include "platform/gpu/gpu_device.h"

namespace graphengine {

// A surface uploaded into a power-of-two A8R8G8B8 texture. The texture keeps
// the surface (one reference) so that its owner can refresh it after changing
// the pixels and so that it can be made again after a device rebuild.
class CTexture final : public CEngineObject<ITexture, CTexture> {
public:
    // What one band of a strip upload holds at most (a level row more when
    // a row is wider).
    static constexpr std::size_t kBandBytes = std::size_t{256} << 10;

    explicit CTexture(CGraphEngine* engine) : CEngineObject(engine) {}

    bool CreateFromSurface(ISurface* surface, bool mipmap) override;
    void Destroy() override;
    bool Refresh() override;
    bool IsCreated() override { return m_texture != nullptr; }
    bool HasColour() override { return m_hasColour; }
    bool HasAlpha() override { return m_hasAlpha; }
    int GetTextureWidth() override { return m_textureWidth; }
    int GetTextureHeight() override { return m_textureHeight; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    bool SetToStage(int stage) override;

    void OnIdle();
    void ReleaseDeviceObjects();
    bool RestoreDeviceObjects();
    std::uint64_t GetMemoryUse() const { return m_estimate; }
    bool IsMipmapped() const { return m_mipmapped; }
    platform::gpu::IGpuTexture* GetDeviceTexture() const { return m_texture.get(); }

private:
    friend class CEngineObject<ITexture, CTexture>;
    ~CTexture() override;

    bool MakeDeviceTexture(int width, int height, bool hasColour, bool hasAlpha, bool mipmap);
    // Writes the surface into level 0 as the mode says (texture_upload.h).
    bool UploadLevel0(ISurface& surface, TextureUploadMode mode);
    bool UploadLevel0Locked(ISurface& surface, TextureUploadMode mode);
    void DropDeviceTexture();
    // Mip-level colouring of every level, while the engine's switch is on.
    bool ColourLevels();

    std::unique_ptr<platform::gpu::IGpuTexture> m_texture;
    ISurface* m_surface = nullptr;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_hasColour = false;
    bool m_hasAlpha = false;
    bool m_mipmapped = false;
    bool m_created = false;
    bool m_marginCleared = false;
    std::uint64_t m_estimate = 0;
};

}  // namespace graphengine
