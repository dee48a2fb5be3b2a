/*
 * Draws the game picture through Direct3D and converts points between the client area and the
 * picture. Build takes a reference of the engine, makes the device and the objects for one set of
 * sizes, and Draw uses them every frame. A scaled picture goes through two passes: the plug-ins
 * draw into an off-screen texture, then a four-vertex strip stretches it over the back buffer;
 * otherwise the plug-ins draw to the back buffer directly. The layout computed in Build places
 * both the strip and the converted points, so the two agree.
 */
#include "main_system/surface_d3d_updater.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "foundation/contracts/graph_engine_interface.h"
#include "main_system/bicubic_shader.h"
#include "main_system/dx_system.h"

namespace kolm0 {

namespace {

// Transformed position, colour, one texture coordinate.
struct QuadVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};
// FillVertexBuffer copies QuadVertex structs as raw bytes, so these entries and the struct have to
// change together. Build passes their count, 3, as a literal.
constexpr std::uint32_t kQuadKinds[] = {0, 4, 6};

// Nulling the pointer makes a second call harmless and lets the null tests elsewhere see that the
// object is gone.
template <typename T>
void ReleaseObject(T*& object) {
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

}  // namespace

// Finds the largest picture with the game's proportions that fits the display, but keeps the game
// size where that would mean shrinking. A 1280 x 720 game on 1920 x 1200 gives h = 1080, so 1920 x
// 1080 with offsetY 60. On 1920 x 1000 that height does not fit, so the height leads: w = 1777 and
// offsetX 71.
PictureLayout ComputePictureLayout(int gameWidth, int gameHeight, int displayWidth, int displayHeight) {
    PictureLayout layout{gameWidth, gameHeight, 0, 0};
    if (gameWidth <= 0 || gameHeight <= 0)
        return layout;
    // The product is taken in 64 bits because two large int sizes could overflow before the
    // division.
    const std::int64_t h = std::int64_t{displayWidth} * gameHeight / gameWidth;
    if (h <= displayHeight) {
        if (h >= gameHeight) {
            layout.width = displayWidth;
            layout.height = static_cast<int>(h);
        }
    } else {
        const std::int64_t w = std::int64_t{displayHeight} * gameWidth / gameHeight;
        if (w >= gameWidth) {
            layout.width = static_cast<int>(w);
            layout.height = displayHeight;
        }
    }
    // A picture larger than the display would give a negative margin; it is pinned to the top left
    // corner instead.
    layout.offsetX = std::max(0, (displayWidth - layout.width) / 2);
    layout.offsetY = std::max(0, (displayHeight - layout.height) / 2);
    return layout;
}

// Gives the smallest power of two not below the value: 1280 becomes 2048, 720 becomes 1024, and
// anything up to 1 becomes 1. The bound at 1 << 30 keeps the shift from overflowing an int.
int TextureSizeFor(int value) {
    int size = 1;
    while (size < value && size < (1 << 30))
        size <<= 1;
    return size;
}

CSurfaceD3DUpdater::~CSurfaceD3DUpdater() {
    Release();
}

// The device objects go first, while the reference taken in Build still keeps the engine that made
// them. m_scaled and m_filterMode keep their old values; IsBuiltFor tests m_engine before it looks
// at them.
void CSurfaceD3DUpdater::Release() {
    ReleaseObject(m_pixelShader);
    ReleaseObject(m_vertexBuffer);
    ReleaseObject(m_viewport);
    ReleaseObject(m_renderTexture);
    m_gameWidth = m_gameHeight = m_textureWidth = m_textureHeight = 0;
    m_displayWidth = m_displayHeight = 0;
    m_picture = PictureLayout{};
    if (m_engine != nullptr)
        m_engine->GetEngine()->Release();
    m_engine = nullptr;
}

bool CSurfaceD3DUpdater::IsBuiltFor(bool scaled, int gameWidth, int gameHeight, int displayWidth,
                                    int displayHeight, int filterMode) const {
    return m_engine != nullptr && m_scaled == scaled && m_gameWidth == gameWidth &&
           m_gameHeight == gameHeight && m_displayWidth == displayWidth && m_displayHeight == displayHeight &&
           m_filterMode == filterMode;
}

// Everything from an earlier build is dropped first. A failure part way leaves what was already
// made in the members, and the next Release frees it.
bool CSurfaceD3DUpdater::Build(int gameWidth, int gameHeight, bool scaled, int displayWidth,
                               int displayHeight, platform::InstanceHandle instance, int filterMode) {
    Release();
    IPresentationEngine* engine = m_holder->GetGraphEngine(instance, gameWidth, gameHeight);
    if (engine == nullptr)
        return false;
    // The reference is held on the inner graph engine, not on the presentation engine, and Release
    // gives it back through the same GetEngine call.
    engine->GetEngine()->AddRef();
    m_engine = engine;
    IGraphEngine* graph = engine->GetEngine();
    if (!graph->CreateDevice())
        return false;
    m_gameWidth = gameWidth;
    m_gameHeight = gameHeight;
    m_textureWidth = TextureSizeFor(gameWidth);
    m_textureHeight = TextureSizeFor(gameHeight);
    m_displayWidth = displayWidth;
    m_displayHeight = displayHeight;
    m_scaled = scaled;
    m_picture = ComputePictureLayout(gameWidth, gameHeight, displayWidth, displayHeight);

    // The texture sides are powers of two, so the viewport confines the plug-ins to the game-sized
    // corner: 1280 x 720 of 2048 x 1024, for example.
    if (scaled) {
        m_renderTexture = graph->CreateRenderTexture();
        if (m_renderTexture == nullptr || !m_renderTexture->Create(m_textureWidth, m_textureHeight, 1, 1,
                                                                   graph->GetAntiAliasingMode(), false)) {
            usernotice::ErrorBox(common::SJ("レンダリングターゲットの作成に失敗しました\n(%d x %d)").c_str(),
                                 m_textureWidth, m_textureHeight);
            return false;
        }
        m_viewport = graph->CreateViewport();
        if (m_viewport == nullptr)
            return false;
        m_viewport->Set(0, 0, static_cast<std::uint32_t>(gameWidth), static_cast<std::uint32_t>(gameHeight),
                        0.0f, 1.0f);
    }
    // FillVertexBuffer reads the sizes, m_scaled and m_picture, so they must be set before this
    // point.
    m_vertexBuffer = graph->CreateVertexBuffer();
    if (m_vertexBuffer == nullptr || !m_vertexBuffer->Create(4, kQuadKinds, 3, false) ||
        !FillVertexBuffer()) {
        usernotice::ErrorBox("%s", common::SJ("頂点バッファの作成に失敗しました").c_str());
        return false;
    }
    if (filterMode == 1 && graph->SupportsShaderModel30()) {
        const std::string& code = BicubicShaderSource();
        m_pixelShader = graph->CreatePixelShader();
        if (m_pixelShader == nullptr || !m_pixelShader->Create(code.data(), static_cast<int>(code.size()))) {
            usernotice::ErrorBox("%s", common::SJ("シェーダの読み込みに失敗しました").c_str());
            return false;
        }
    }
    // Stores the requested mode even when no shader could be made. IsBuiltFor compares requests,
    // so such a device is not rebuilt on every frame.
    m_filterMode = filterMode;
    return true;
}

bool CSurfaceD3DUpdater::FillVertexBuffer() {
    if (m_vertexBuffer == nullptr || m_textureWidth <= 0 || m_textureHeight <= 0)
        return false;
    const int width = m_scaled ? m_picture.width : m_gameWidth;
    const int height = m_scaled ? m_picture.height : m_gameHeight;
    // Direct3D's pixel centres: the device keeps that rule, so the quad moves
    // half a pixel up and left to land on whole pixels.
    const float x = static_cast<float>(std::max(0, (m_displayWidth - m_picture.width) / 2)) - 0.5f;
    const float y = static_cast<float>(std::max(0, (m_displayHeight - m_picture.height) / 2)) - 0.5f;
    const float right = x + static_cast<float>(width);
    const float bottom = y + static_cast<float>(height);
    // The texture coordinates stop where the game picture ends inside the larger texture: 1280 /
    // 2048 = 0.625 and 720 / 1024 = 0.703125.
    const float u = static_cast<float>(m_gameWidth) / static_cast<float>(m_textureWidth);
    const float v = static_cast<float>(m_gameHeight) / static_cast<float>(m_textureHeight);
    const QuadVertex quad[4] = {
        {x, y, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
        {right, y, 0.5f, 1.0f, 0xFFFFFFFFu, u, 0.0f},
        {x, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, v},
        {right, bottom, 0.5f, 1.0f, 0xFFFFFFFFu, u, v},
    };
    void* vertices = m_vertexBuffer->Lock();
    if (vertices == nullptr)
        return false;
    std::memcpy(vertices, quad, sizeof(quad));
    return m_vertexBuffer->Unlock();
}

// Having no buffer counts as success, so a device can be restored before anything was built.
bool CSurfaceD3DUpdater::RefillVertexBuffer() {
    if (m_vertexBuffer == nullptr || m_vertexBuffer->GetCount() <= 0)
        return true;
    return FillVertexBuffer();
}

// Without an engine or an active plug-in there is nothing to show, which is not a failure. The
// plug-ins are built before the scene begins.
bool CSurfaceD3DUpdater::Draw() {
    if (m_engine == nullptr || !m_engine->IsAnyPluginActive())
        return true;
    IGraphEngine* graph = m_engine->GetEngine();
    if (!m_engine->BuildAllPlugins())
        return false;
    graph->ResetRenderStates();
    if (m_scaled)
        return DrawScaled(graph);
    if (!graph->BeginScene())
        return false;
    // The three results are collected before they are combined: a short-circuit over the calls
    // would skip EndScene and Present after a failed plug-in and leave the scene open.
    const bool drawn = m_engine->DrawAllPlugins();
    const bool ended = graph->EndScene();
    const bool presented = graph->Present();
    return drawn && ended && presented;
}

bool CSurfaceD3DUpdater::DrawScaled(IGraphEngine* graph) {
    // The quad writes every pixel of a picture that fills the client area:
    // clearing its colour first would only add a pass over the back buffer.
    // The bars beside a smaller picture are cleared black.
    const bool filled = m_picture.width >= m_displayWidth && m_picture.height >= m_displayHeight;
    const bool cleared = filled ? graph->ClearDepth(1.0f) : graph->ClearTargetAndDepth(0, 1.0f);
    if (!cleared || !graph->BeginScene())
        return false;
    if (!m_renderTexture->BeginRender() || !m_viewport->Apply())
        return false;
    // The texture pass, the scene and the frame are still closed after a plug-in failure; their
    // results no longer matter because the answer is already false.
    if (!m_engine->DrawAllPlugins()) {
        m_renderTexture->EndRender();
        graph->EndScene();
        graph->Present();
        return false;
    }
    // The first pass ends here: the viewport and the render target must be put back before the
    // quad goes to the back buffer.
    if (!m_viewport->Restore() || !m_renderTexture->EndRender())
        return false;
    // Mode 1 without its program (no shader model 3.0) draws as mode 0.
    const bool bicubic = m_filterMode == 1 && m_pixelShader != nullptr;
    // With depth testing off, the quad at depth 0.5 is drawn whatever the depth buffer holds.
    if (!graph->SetDepthTest(false) || !graph->SetDepthWrite(false) ||
        !graph->SetSamplerFilter(0, bicubic ? 0 : 1, false) || !graph->SetTextureClamp(0, true) ||
        !graph->SetBlendType(0))
        return false;
    if (bicubic) {
        const float tw = static_cast<float>(m_textureWidth);
        const float th = static_cast<float>(m_textureHeight);
        // Constant 1 holds the last game column and row as texture coordinates, such as 1279 /
        // 2048 for a width of 1280.
        if (!m_pixelShader->Apply() || !m_pixelShader->SetConstantVector(0, tw, th, 0.0f, 0.0f) ||
            !m_pixelShader->SetConstantVector(1, static_cast<float>(m_gameWidth - 1) / tw,
                                              static_cast<float>(m_gameHeight - 1) / th, 0.0f, 0.0f))
            return false;
        // Fills constants 2 to 17 with the offsets of a 4 x 4 block of texels. Row -1, column -1
        // lands in 2 + 0 + 0 = 2, and row 2, column 2 in 2 + 12 + 3 = 17.
        for (int row = -1; row <= 2; ++row) {
            for (int column = -1; column <= 2; ++column) {
                if (!m_pixelShader->SetConstantVector(2 + 4 * (row + 1) + (column + 1),
                                                      static_cast<float>(column) / tw,
                                                      static_cast<float>(row) / th, 0.0f, 0.0f))
                    return false;
            }
        }
    } else if (!graph->UseFixedFunction(false, false, false)) {
        return false;
    }
    if (!m_renderTexture->SetToStage(0) || !m_vertexBuffer->SetStream() ||
        !m_vertexBuffer->DrawTriangleStrip())
        return false;
    if (bicubic && !graph->UseFixedFunction(false, false, false))
        return false;
    return graph->EndScene() && graph->Present();
}

// Points on the bars give false and leave x and y unchanged. With a 1920 x 1080 picture at offsetY
// 60 and a 1280 x 720 game, client (960, 600) becomes (640, 360).
bool CSurfaceD3DUpdater::ClientToGame(int& x, int& y) const {
    if (m_picture.width <= 0 || m_picture.height <= 0)
        return false;
    const int px = x - m_picture.offsetX;
    const int py = y - m_picture.offsetY;
    if (px < 0 || py < 0 || px >= m_picture.width || py >= m_picture.height)
        return false;
    x = static_cast<int>(std::int64_t{px} * m_gameWidth / m_picture.width);
    y = static_cast<int>(std::int64_t{py} * m_gameHeight / m_picture.height);
    return true;
}

// The range test is against the client area, not the game size. Both conversions round down, so a
// round trip can lose a pixel when enlarged: client x 1 maps to game 1 * 1280 / 1920 = 0 and back
// to 0.
bool CSurfaceD3DUpdater::GameToClient(int& x, int& y) const {
    if (m_gameWidth <= 0 || m_gameHeight <= 0)
        return false;
    const int cx = m_picture.offsetX + static_cast<int>(std::int64_t{x} * m_picture.width / m_gameWidth);
    const int cy = m_picture.offsetY + static_cast<int>(std::int64_t{y} * m_picture.height / m_gameHeight);
    if (cx < 0 || cy < 0 || cx >= m_displayWidth || cy >= m_displayHeight)
        return false;
    x = cx;
    y = cy;
    return true;
}

}  // namespace kolm0
