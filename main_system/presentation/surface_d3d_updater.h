#pragma once

#include "main_system/presentation/presentation_engine.h"
#include "platform/handles.h"

class IGraphEngine;
class IRenderTexture;
class IViewport;
class IVertexBuffer;
class IPixelShader;

namespace kolm0 {

class CDXSystem;

// Where the game picture lands in the client area: the largest picture of
// the game's ratio that fits (never smaller than the game), centred.
struct PictureLayout {
    int width = 0;
    int height = 0;
    int offsetX = 0;
    int offsetY = 0;
};
PictureLayout ComputePictureLayout(int gameWidth, int gameHeight, int displayWidth, int displayHeight);
// The smallest power of two not below value (1 for value <= 1).
int TextureSizeFor(int value);

// Draws the registered draw plug-ins each frame: straight to the back buffer
// at the game size, or (scaled) into a render texture that is then stretched
// onto the back buffer with bilinear filtering (mode 0) or the bicubic
// program (mode 1).
class CSurfaceD3DUpdater {
public:
    explicit CSurfaceD3DUpdater(CDXSystem* holder) : m_holder(holder) {}
    ~CSurfaceD3DUpdater();
    CSurfaceD3DUpdater(const CSurfaceD3DUpdater&) = delete;
    CSurfaceD3DUpdater& operator=(const CSurfaceD3DUpdater&) = delete;

    // Builds every object for these inputs; false (after its message) on failure.
    bool Build(int gameWidth, int gameHeight, bool scaled, int displayWidth, int displayHeight,
               platform::InstanceHandle instance, int filterMode);
    // True when the presenter has an engine and was built for these inputs.
    bool IsBuiltFor(bool scaled, int gameWidth, int gameHeight, int displayWidth, int displayHeight,
                    int filterMode) const;
    // Fills the vertex buffer again after a device rebuild (when it holds vertices).
    bool RefillVertexBuffer();
    // Draws one frame and presents it.
    bool Draw();
    // Releases every object and the engine reference; clears the sizes.
    void Release();

    bool HasEngine() const { return m_engine != nullptr; }
    const PictureLayout& GetPicture() const { return m_picture; }
    bool ClientToGame(int& x, int& y) const;
    bool GameToClient(int& x, int& y) const;

private:
    bool FillVertexBuffer();
    bool DrawScaled(IGraphEngine* engine);

    CDXSystem* m_holder;
    IPresentationEngine* m_engine = nullptr;
    IRenderTexture* m_renderTexture = nullptr;
    IViewport* m_viewport = nullptr;
    IVertexBuffer* m_vertexBuffer = nullptr;
    IPixelShader* m_pixelShader = nullptr;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    int m_textureWidth = 0;
    int m_textureHeight = 0;
    int m_displayWidth = 0;
    int m_displayHeight = 0;
    PictureLayout m_picture;
    bool m_scaled = false;
    int m_filterMode = 0;
};

}  // namespace kolm0
