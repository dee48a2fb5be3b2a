#pragma once

// A headless engine on an EGL pbuffer for the texture and sprite shader
// tests, and quads drawn the way the sprite renderer draws them: clip-space
// positions whose corners sit half a pixel up and left of the pixel edges,
// as every caller shifts them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "graphics/graph_engine.h"
#include "graphics/graph_engine_impl.h"
#include "graphics/tests/engine_test_support.h"
#include "platform/gpu/gl_gpu.h"
#include "testing/egl_test_context.h"
#include "testing/sprite_pixel_model.h"

namespace graphtest {

struct SpriteVertex {
    float x, y, z;  // clip space
    float u, v;
    float w, unused;  // TEXCOORD 1: the homogeneous w of transformed sprites
};

class SpriteGlTest : public ::testing::Test {
public:
    static constexpr int kWidth = 160;
    static constexpr int kHeight = 96;

protected:
    // Anti-aliasing mode of the engine's option (0 none, 1 two samples, ...)
    // and the window's size.
    void StartEngine(int antiAliasing = 0, int width = kWidth, int height = kHeight) {
        m_context = std::make_unique<testsupport::CEglTestContext>(width, height);
        if (!m_context->IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        m_option.m_values[0] = antiAliasing;
        platform::gpu::RegisterWindowContext(kTestWindow, m_context.get());
        m_registered = true;
        m_engine.reset(new graphengine::CGraphEngine(0, kTestWindow, &m_option, width, height));
        ASSERT_TRUE(m_engine->CreateDevice());
        m_engine->ResetRenderStates();
    }
    void SetUp() override { StartEngine(); }
    void TearDown() override { StopEngine(); }
    void StopEngine() {
        m_engine.reset();
        if (m_registered)
            platform::gpu::UnregisterWindowContext(kTestWindow);
        m_registered = false;
        m_context.reset();
    }

    // The engine's device (a rebuild makes a new one).
    platform::gpu::IGpuDevice* Device() { return m_engine->GetDevice(); }

    // The current target's pixels (bytes blue, green, red, alpha, top row first).
    std::vector<std::uint8_t> ReadTarget() {
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(Device()->ReadSurface(Device()->GetRenderTarget(), pixels));
        return pixels;
    }
    static testsupport::Pixel PixelAt(const std::vector<std::uint8_t>& pixels, int width, int x, int y) {
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }

    // A quad covering pixels (x, y) to (x + w, y + h) of a target of the
    // given size, with texture coordinates 0 to (u1, v1). Transformed quads
    // carry w per corner (left-top, right-top, left-bottom, right-bottom) with
    // the position multiplied by it.
    void DrawQuad(int x, int y, int w, int h, float u1, float v1, int targetWidth, int targetHeight,
                  const float* cornerW = nullptr) {
        auto cx = [&](float px) { return (px - 0.5f) / static_cast<float>(targetWidth) * 2.0f - 1.0f; };
        auto cy = [&](float py) { return 1.0f - (py - 0.5f) / static_cast<float>(targetHeight) * 2.0f; };
        const float l = cx(static_cast<float>(x)), r = cx(static_cast<float>(x + w));
        const float t = cy(static_cast<float>(y)), b = cy(static_cast<float>(y + h));
        std::vector<SpriteVertex> vertices = {
            {l, t, 0, 0, 0, 1, 0}, {r, t, 0, u1, 0, 1, 0}, {l, b, 0, 0, v1, 1, 0}, {r, b, 0, u1, v1, 1, 0}};
        if (cornerW != nullptr) {
            for (int i = 0; i < 4; ++i) {
                vertices[i].x *= cornerW[i];
                vertices[i].y *= cornerW[i];
                vertices[i].w = cornerW[i];
            }
        }
        const std::uint32_t kinds[] = {1, 6, 7};
        IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
        ASSERT_TRUE(buffer->Create(4, kinds, 3, false));
        void* data = buffer->Lock();
        ASSERT_NE(data, nullptr);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(SpriteVertex));
        ASSERT_TRUE(buffer->Unlock());
        ASSERT_TRUE(buffer->SetStream());
        ASSERT_TRUE(buffer->DrawTriangleStrip());
        buffer->Release();
    }

    // A whole texture drawn 1:1 at (x, y) of the target, point-sampled,
    // opaque (pixel key 0) or blended by its alpha (key 8).
    void DrawTexture(ITexture* texture, int x, int y, int targetWidth, int targetHeight,
                     bool textureAlpha = false) {
        ASSERT_TRUE(texture->SetToStage(0));
        ASSERT_TRUE(m_engine->SetSamplerFilter(0, 0, false));
        ASSERT_TRUE(m_engine->SetSpriteShader(false, 0, textureAlpha, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1,
                                              targetWidth, targetHeight));
        DrawQuad(x, y, texture->GetTextureWidth(), texture->GetTextureHeight(), 1.0f, 1.0f, targetWidth,
                 targetHeight);
    }

    std::unique_ptr<testsupport::CEglTestContext> m_context;
    CTestDXOption m_option;
    EnginePtr m_engine;
    bool m_registered = false;
};

}  // namespace graphtest
