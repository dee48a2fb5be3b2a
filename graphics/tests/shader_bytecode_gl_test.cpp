// Direct3D 9 byte code drawn by the OpenGL device (llvmpipe): each draw's
// pixels are predicted from what Direct3D 9 gives the shader (vertex
// colours, binormals, vPos, vFace, dsy, oDepth, texkill, constants).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/tests/shader_bytecode_cases.h"
#include "graphics/tests/shader_tokens.h"
#include "platform/gpu/gl_gpu.h"
#include "platform/gpu/shader_glsl.h"
#include "testing/egl_test_context.h"
#include "testing/shader_assembler.h"

namespace {

using namespace shadertokens;
using namespace platform::gpu;

// A position already in clip space, 16 bytes, read as one kFloat4 at offset 0 and passed on
// unchanged by the vertex shaders that use it.
struct SbClipVertex {
    float x, y, z, w;
};

// The field order is tied to the vertex declaration in the test that uses it: position at 0,
// colour at 16, binormal at 20, 36 bytes in all. Moving a field means changing those offsets too.
struct SbAttributeVertex {
    float x, y, z, w;
    std::uint32_t colour;
    float binormal[4];
};

// Laid out as kFvfXyzRhw | kFvfDiffuse | kFvfTex1 demands: position with rhw, then colour, then
// one pair of texture coordinates. DrawTlQuad relies on this order, as no declaration describes
// it.
struct SbTlVertex {
    float x, y, z, rhw;
    std::uint32_t colour;
    float u, v;
};

// Gives each test a fresh device and a 64 × 64 target. Members are destroyed in reverse order, so
// the device goes first, then the GPU, then the context they were made from. Shaders and textures
// local to a test go earlier still, which is why the tests unbind them before they end.
class ShaderBytecodeGlTest : public ::testing::Test {
protected:
    static constexpr int kSize = 64;

    // A machine without EGL skips the test instead of failing it. Culling is turned off so that
    // back-facing triangles are drawn too, and lighting and depth testing so that they can't alter
    // or hide what a shader writes; a test that needs depth turns it on itself.
    void SetUp() override {
        if (!m_context.IsValid())
            GTEST_SKIP() << "no EGL context on this machine";
        m_gpu = CreateOpenGLGpu(&m_context);
        ASSERT_NE(m_gpu, nullptr);
        m_device = m_gpu->CreateDevice(VertexProcessing::kHardware, PresentParameters{});
        ASSERT_NE(m_device, nullptr);
        m_device->SetRenderState(RenderState::kCullMode, static_cast<std::uint32_t>(Cull::kNone));
        m_device->SetRenderState(RenderState::kLighting, 0);
        m_device->SetRenderState(RenderState::kZEnable, 0);
    }

    // A refused shader is reported with the device's log but still returned as null, since ASSERT
    // can't be used in a function that returns a value. Callers therefore assert the pointer
    // before binding it.
    std::unique_ptr<IGpuShader> VertexShader(const std::vector<std::uint8_t>& code) {
        auto shader = m_device->CreateVertexShader(code.data(), code.size());
        EXPECT_NE(shader, nullptr) << m_device->GetShaderLog();
        return shader;
    }
    std::unique_ptr<IGpuShader> PixelShader(const std::vector<std::uint8_t>& code) {
        auto shader = m_device->CreatePixelShader(code.data(), code.size());
        EXPECT_NE(shader, nullptr) << m_device->GetShaderLog();
        return shader;
    }

    // Draws the vertices from a fresh buffer.
    template <class Vertex>
    void Draw(const std::vector<Vertex>& vertices, Primitive primitive, std::uint32_t primitives) {
        auto buffer =
            m_device->CreateVertexBuffer(static_cast<std::uint32_t>(vertices.size() * sizeof(Vertex)), false);
        ASSERT_NE(buffer, nullptr);
        void* data = buffer->Lock(false);
        ASSERT_NE(data, nullptr);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(Vertex));
        ASSERT_TRUE(buffer->Unlock());
        ASSERT_TRUE(m_device->SetStreamSource(buffer.get(), sizeof(Vertex)));
        ASSERT_TRUE(m_device->DrawPrimitive(primitive, 0, primitives));
        // The buffer is destroyed on return, so the stream must not keep pointing at it. A failed
        // ASSERT leaves this function only; the test that called it goes on.
        ASSERT_TRUE(m_device->SetStreamSource(nullptr, 0));
    }

    // A pre-transformed quad over columns [left, right) of the whole height,
    // its texture u running from u0 at the left edge to u1 at the right.
    void DrawTlQuad(float left, float right, float z, float u0, float u1) {
        ASSERT_TRUE(m_device->SetVertexDeclaration(nullptr));
        ASSERT_TRUE(m_device->SetFvf(kFvfXyzRhw | kFvfDiffuse | kFvfTex1));
        // Direct3D 9 puts pixel centres on whole coordinates, so the edges move by half a pixel to
        // fall between pixels: left 0 and right 64 become -0.5 and 63.5, which covers columns 0 to
        // 63. Without the shift the edges would run through pixel centres and u would be half a
        // pixel off.
        const float l = left - 0.5f, r = right - 0.5f, t = -0.5f, b = kSize - 0.5f;
        Draw(std::vector<SbTlVertex>{{l, t, z, 1, 0xFFFFFFFF, u0, 0.5f},
                                     {r, t, z, 1, 0xFFFFFFFF, u1, 0.5f},
                                     {l, b, z, 1, 0xFFFFFFFF, u0, 0.5f},
                                     {r, b, z, 1, 0xFFFFFFFF, u1, 0.5f}},
             Primitive::kTriangleStrip, 2);
    }

    // 0xAARRGGBB of a pixel read back (bytes blue, green, red, alpha).
    static std::uint32_t At(const std::vector<std::uint8_t>& pixels, int x, int y) {
        // Needs tightly packed rows of kSize pixels, the size that Read checks. The alpha byte is
        // cast before its shift because 0xFF << 24 does not fit an int.
        const std::uint8_t* p = pixels.data() + (static_cast<std::size_t>(y) * kSize + x) * 4;
        return static_cast<std::uint32_t>(p[0]) | p[1] << 8 | p[2] << 16 |
               static_cast<std::uint32_t>(p[3]) << 24;
    }
    std::vector<std::uint8_t> Read(IGpuSurface* surface) {
        std::vector<std::uint8_t> pixels;
        EXPECT_TRUE(m_device->ReadSurface(surface, pixels));
        EXPECT_EQ(pixels.size(), static_cast<std::size_t>(kSize * kSize * 4));
        return pixels;
    }

    testsupport::CEglTestContext m_context{kSize, kSize};
    std::unique_ptr<IGpu> m_gpu;
    std::unique_ptr<IGpuDevice> m_device;
};

// Colour channels of two 0x..RRGGBB values differ by at most one step.
::testing::AssertionResult SbNear(std::uint32_t actual, std::uint32_t expected) {
    // Goes through blue, green and red and leaves out the alpha byte. The tolerance absorbs
    // rounding: 0.5 is 127.5 of 255 and may be read back as 0x7F or 0x80.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((actual >> shift) & 0xFF),
                  e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 1) {
            char text[64];
            std::snprintf(text, sizeof text, "0x%06X is not 0x%06X", actual & 0xFFFFFFu, expected);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(ShaderBytecodeGlTest, ColourTypedInputReadsRedGreenBlueAndBinormalHasItsOwnLocation) {
    // Sends colour and binormal to separate outputs: v1 to the diffuse output, which colourPs
    // reads as v0, and v2 to texture coordinate 1, which binormalPs reads as t1. Each pixel shader
    // then shows its value as the pixel's colour.
    const auto vs = VertexShader(CCode(Vs(2, 0))
                                     .Dcl(kPosition, 0, Dst(kV, 0))
                                     .Dcl(kColor, 0, Dst(kV, 1))
                                     .Dcl(kBinormalUsage, 0, Dst(kV, 2))
                                     .I(kMov, {Dst(kRast, 0), Src(kV, 0)})
                                     .I(kMov, {Dst(kAttr, 0), Src(kV, 1)})
                                     .I(kMov, {Dst(kOut, 1), Src(kV, 2)})
                                     .End());
    const auto colourPs = PixelShader(
        CCode(Ps(2, 0)).I(kDcl, {0x80000000u, Dst(kV, 0)}).I(kMov, {Dst(kOC, 0), Src(kV, 0)}).End());
    const auto binormalPs = PixelShader(
        CCode(Ps(2, 0)).I(kDcl, {0x80000000u, Dst(kA, 1)}).I(kMov, {Dst(kOC, 0), Src(kA, 1)}).End());
    ASSERT_TRUE(vs && colourPs && binormalPs);
    auto declaration =
        m_device->CreateVertexDeclaration({{0, ElementType::kFloat4, ElementUsage::kPosition, 0},
                                           {16, ElementType::kColor, ElementUsage::kColor, 0},
                                           {20, ElementType::kFloat4, ElementUsage::kBinormal, 0}});
    ASSERT_TRUE(m_device->SetVertexDeclaration(declaration.get()));
    ASSERT_TRUE(m_device->SetVertexShader(vs.get()));
    ASSERT_TRUE(m_device->Clear(1, 0xFF000000, 1.0f));
    // In memory, low byte first, this is 20 40 FF 80: blue, green, red, alpha. The shader must see
    // red first; handing it the bytes in memory order would give 0x2040FF instead of 0xFF4020.
    const std::uint32_t colour = 0x80FF4020;  // red FF, green 40, blue 20
    // Builds a strip from top left, top right, bottom left and bottom right. The outer edges lie
    // beyond the clip range and x = 0 is the middle, so the two calls fill columns 0 to 31 and 32
    // to 63.
    auto quad = [&](float left, float right) {
        std::vector<SbAttributeVertex> v;
        for (float y : {2.0f, -2.0f})
            for (float x : {left, right})
                v.push_back({x, y, 0.5f, 1.0f, colour, {0.25f, 0.5f, 0.75f, 1.0f}});
        return v;
    };
    ASSERT_TRUE(m_device->SetPixelShader(colourPs.get()));
    Draw(quad(-2.0f, 0.0f), Primitive::kTriangleStrip, 2);
    ASSERT_TRUE(m_device->SetPixelShader(binormalPs.get()));
    Draw(quad(0.0f, 2.0f), Primitive::kTriangleStrip, 2);
    const auto pixels = Read(m_device->GetBackBuffer());
    EXPECT_TRUE(SbNear(At(pixels, 8, 32), 0xFF4020));
    // The binormal 0.25, 0.5, 0.75 times 255 is 63.75, 127.5 and 191.25, or 40 80 BF in hex.
    EXPECT_TRUE(SbNear(At(pixels, 56, 32), 0x4080BF));
    ASSERT_TRUE(m_device->SetVertexShader(nullptr));
    ASSERT_TRUE(m_device->SetPixelShader(nullptr));
}

// vPos counts pixel centres on integers with rows from the top, dsy runs down
// the rows and vFace is positive for clockwise triangles, on a render texture
// (rows top first) and on the window's back buffer (rows bottom first).
TEST_F(ShaderBytecodeGlTest, PixelPositionRowDerivativeAndFaceFollowDirect3D) {
    const auto vs = VertexShader(CCode(Vs(3, 0))
                                     .Dcl(kPosition, 0, Dst(kV, 0))
                                     .Dcl(kPosition, 0, Dst(kOut, 0))
                                     .I(kMov, {Dst(kOut, 0), Src(kV, 0)})
                                     .End());
    // Packs position, derivative and face into one colour. Red and green are vPos.x and vPos.y
    // over 255, so their bytes are the column and the row. Blue starts at 0.5, gains 0.25 times
    // dsy of vPos.y, which is 1 when rows count downwards, then 0.125 times vFace. A front face
    // gives 0.875, or 223, and a back face 0.625, or 159. With the derivative's sign turned round,
    // a front face would give 0.375, about 96.
    const auto ps =
        PixelShader(CCode(Ps(3, 0))
                        .Def(0, 1.0f / 255.0f, 1.0f / 255.0f, 0.25f, 0.125f)
                        .Def(1, 0.0f, 0.0f, 0.5f, 1.0f)
                        .I(kDcl, {0x80000000u, Dst(kMisc, 0, 0x3)})
                        .I(kDcl, {0x80000000u, Dst(kMisc, 1, 0x1)})
                        .I(kMul, {Dst(kR, 0, 0x3), Src(kMisc, 0), Src(kC, 0)})
                        .I(kDsy, {Dst(kR, 1), Src(kMisc, 0, "y")})
                        .I(kMad, {Dst(kR, 0, 0x4), Src(kR, 1, "x"), Src(kC, 0, "z"), Src(kC, 1, "z")})
                        .I(kMad, {Dst(kR, 0, 0x4), Src(kMisc, 1, "x"), Src(kC, 0, "w"), Src(kR, 0)})
                        .I(kMov, {Dst(kR, 0, 0x8), Src(kC, 1, "w")})
                        .I(kMov, {Dst(kOC, 0), Src(kR, 0)})
                        .End());
    ASSERT_TRUE(vs && ps);
    auto declaration =
        m_device->CreateVertexDeclaration({{0, ElementType::kFloat4, ElementUsage::kPosition, 0}});
    auto target = m_device->CreateTexture(kSize, kSize, 1, TextureFormat::kA8R8G8B8, true, false);
    ASSERT_NE(target, nullptr);
    // Screen (sx, sy) as clip coordinates of the 64 × 64 target.
    auto at = [](float sx, float sy) {
        // Clip y points up while screen y points down, hence the reversed sign: (0, 0) becomes
        // (-1, 1) and (64, 64) becomes (1, -1).
        return SbClipVertex{sx / 32.0f - 1.0f, 1.0f - sy / 32.0f, 0.5f, 1.0f};
    };
    const std::vector<SbClipVertex> triangles = {
        at(0, 0),  at(32, 0), at(0, 64),    // clockwise on screen: a front face
        at(64, 0), at(32, 0), at(64, 64)};  // counter-clockwise: a back face
    // The back buffer comes last, so the device no longer draws into the local texture when that
    // is destroyed at the end of the test. Both surfaces are held to the same expected pixels.
    for (IGpuSurface* surface : {target->GetSurfaceLevel0(), m_device->GetBackBuffer()}) {
        SCOPED_TRACE(surface == m_device->GetBackBuffer() ? "back buffer" : "render texture");
        ASSERT_TRUE(m_device->SetRenderTarget(surface));
        ASSERT_TRUE(m_device->Clear(1, 0xFF000000, 1.0f));
        ASSERT_TRUE(m_device->SetVertexDeclaration(declaration.get()));
        ASSERT_TRUE(m_device->SetVertexShader(vs.get()));
        ASSERT_TRUE(m_device->SetPixelShader(ps.get()));
        Draw(triangles, Primitive::kTriangleList, 2);
        const auto pixels = Read(surface);
        // Blue: 0.5 + 0.25 dsy(vPos.y) + 0.125 vFace.
        for (auto [x, y] : {std::pair{4, 8}, {10, 20}, {2, 50}})
            EXPECT_TRUE(SbNear(At(pixels, x, y), static_cast<std::uint32_t>(x << 16 | y << 8 | 223)))
                << x << "," << y;
        for (auto [x, y] : {std::pair{60, 8}, {50, 20}, {62, 50}})
            EXPECT_TRUE(SbNear(At(pixels, x, y), static_cast<std::uint32_t>(x << 16 | y << 8 | 159)))
                << x << "," << y;
    }
    ASSERT_TRUE(m_device->SetVertexShader(nullptr));
    ASSERT_TRUE(m_device->SetPixelShader(nullptr));
}

// A 2.0 pixel shader behind the fixed-function vertex stage of pre-transformed
// draws: texkill drops the pixels whose coordinate has a negative x, y or z; oDepth
// replaces the depth the depth test compares.
TEST_F(ShaderBytecodeGlTest, TexkillAndDepthOutputBehindPretransformedVertices) {
    auto texture = m_device->CreateTexture(1, 1, 1, TextureFormat::kA8R8G8B8, false, false);
    ASSERT_NE(texture, nullptr);
    // Stored as blue, green, red, alpha, so the pixel is read back as 0x336699.
    const std::uint8_t texel[4] = {0x99, 0x66, 0x33, 0xFF};
    ASSERT_TRUE(texture->Write(0, Rect{0, 0, 1, 1}, texel, 4));
    const auto killPs = PixelShader(CCode(Ps(2, 0))
                                        .I(kDcl, {0x80000000u, Dst(kA, 0)})
                                        .DclSampler(2, 0)
                                        .I(kTexKill, {Dst(kA, 0)})
                                        .I(kTex, {Dst(kR, 0), Src(kA, 0), Src(kS, 0)})
                                        .I(kMov, {Dst(kOC, 0), Src(kR, 0)})
                                        .End());
    // Colour c0; depth c1.x when it writes oDepth.
    auto flat = [&](bool depth) {
        CCode code(Ps(2, 0));
        code.I(kMov, {Dst(kOC, 0), Src(kC, 0)});
        if (depth)
            code.I(kMov, {Dst(kODepth, 0, 0x1), Src(kC, 1, "x")});
        return PixelShader(code.End());
    };
    const auto depthPs = flat(true), colourPs = flat(false);
    ASSERT_TRUE(killPs && depthPs && colourPs);

    ASSERT_TRUE(m_device->SetTexture(0, texture.get()));
    ASSERT_TRUE(m_device->Clear(3, 0xFF000000, 1.0f));
    ASSERT_TRUE(m_device->SetPixelShader(killPs.get()));
    // u runs from -1 to 1 over 64 columns. At column 10 it is -1 + 10.5 / 32, about -0.67, so the
    // pixel is dropped and stays black; at column 50 it is about 0.58 and the texel shows.
    DrawTlQuad(0, kSize, 0.5f, -1.0f, 1.0f);
    auto pixels = Read(m_device->GetBackBuffer());
    EXPECT_TRUE(SbNear(At(pixels, 10, 30), 0x000000));
    EXPECT_TRUE(SbNear(At(pixels, 50, 30), 0x336699));
    ASSERT_TRUE(m_device->SetTexture(0, nullptr));

    // Only x, y and z are tested: a negative w keeps the pixel.
    const auto killTempPs = PixelShader(CCode(Ps(2, 0))
                                            .I(kMov, {Dst(kR, 0), Src(kC, 2)})
                                            .I(kTexKill, {Dst(kR, 0)})
                                            .I(kMov, {Dst(kOC, 0), Src(kC, 0)})
                                            .End());
    ASSERT_TRUE(killTempPs);
    ASSERT_TRUE(m_device->Clear(1, 0xFF000000, 1.0f));
    ASSERT_TRUE(m_device->SetPixelShader(killTempPs.get()));
    const float white[4] = {1, 1, 1, 1};
    ASSERT_TRUE(m_device->SetPixelShaderConstantF(0, white, 1));
    // The left half is drawn with only w negative and must turn white, the right half with only z
    // negative and must stay black. Both vectors go into c2, which the shader copies to r0 before
    // texkill.
    const float negativeW[4] = {0.5f, 0.5f, 0.5f, -1.0f}, negativeZ[4] = {0.5f, 0.5f, -0.5f, 1.0f};
    ASSERT_TRUE(m_device->SetPixelShaderConstantF(2, negativeW, 1));
    DrawTlQuad(0, kSize / 2, 0.5f, 0, 1);
    ASSERT_TRUE(m_device->SetPixelShaderConstantF(2, negativeZ, 1));
    DrawTlQuad(kSize / 2, kSize, 0.5f, 0, 1);
    pixels = Read(m_device->GetBackBuffer());
    EXPECT_TRUE(SbNear(At(pixels, 10, 30), 0xFFFFFF));
    EXPECT_TRUE(SbNear(At(pixels, 50, 30), 0x000000));

    m_device->SetRenderState(RenderState::kZEnable, 1);
    m_device->SetRenderState(RenderState::kZWriteEnable, 1);
    m_device->SetRenderState(RenderState::kZFunc, static_cast<std::uint32_t>(CompareFunc::kLessEqual));
    ASSERT_TRUE(m_device->Clear(3, 0xFF000000, 1.0f));
    auto colour = [&](float r, float g, float b, float depth) {
        // Fills two registers in one call: c0 with the colour and c1 with the depth in its x.
        // colourPs doesn't read c1, so the depth of 0 passed with green and blue has no effect.
        const float values[8] = {r, g, b, 1.0f, depth, 0.0f, 0.0f, 0.0f};
        ASSERT_TRUE(m_device->SetPixelShaderConstantF(0, values, 2));
    };
    colour(1, 0, 0, 0.3f);
    ASSERT_TRUE(m_device->SetPixelShader(depthPs.get()));
    DrawTlQuad(0, kSize, 0.9f, 0, 1);  // its pixels' depth becomes 0.3
    // The green quad's 0.5 lies between the 0.9 of the red quad's vertices and the 0.3 its shader
    // wrote. If oDepth were ignored, 0.5 would pass against 0.9 and the left half would turn
    // green.
    colour(0, 1, 0, 0);
    ASSERT_TRUE(m_device->SetPixelShader(colourPs.get()));
    DrawTlQuad(0, kSize, 0.5f, 0, 1);  // behind 0.3: nothing
    colour(0, 0, 1, 0);
    DrawTlQuad(kSize / 2, kSize, 0.2f, 0, 1);  // in front on the right
    pixels = Read(m_device->GetBackBuffer());
    EXPECT_TRUE(SbNear(At(pixels, 10, 30), 0xFF0000));
    EXPECT_TRUE(SbNear(At(pixels, 50, 30), 0x0000FF));
    ASSERT_TRUE(m_device->SetPixelShader(nullptr));
}

// A subroutine runs a loop over constants addressed through aL (one replaced
// by def, four past the register file reading 0); rcp and log of zero give
// Direct3D's infinities; a false predicate keeps a write from happening.
TEST_F(ShaderBytecodeGlTest, LoopsSubroutinesRelativeConstantsAndZeroRules) {
    // Each colour channel proves its own rules. Red is the sum of the loop, where i0 gives 8
    // rounds with aL from 220 to 227. Green: rcp of 0 is infinity, min with 1 makes it 1, and the
    // move of 0 under !p0.x must not happen, since 0 < 1 sets p0.x. Blue: log of 0 is minus
    // infinity, which is below -1e30, so slt gives 1.
    const auto ps =
        PixelShader(CCode(Ps(3, 0))
                        .DefI(0, 8, 220, 1, 0)
                        .Def(221, 0.2f, 0.2f, 0.2f, 0.2f)
                        .Def(10, 0.0f, 1.0f, -1e30f, 0.0f)
                        .I(kMov, {Dst(kR, 0), Src(kC, 10, "x")})
                        .I(kCall, {Src(kL, 3)})
                        .I(kRcp, {Dst(kR, 1, 0x1), Src(kC, 10, "x")})
                        .I(kMin, {Dst(kR, 1, 0x2), Src(kR, 1, "x"), Src(kC, 10, "y")})
                        .I(kLog, {Dst(kR, 2, 0x1), Src(kC, 10, "x")})
                        .I(kSlt, {Dst(kR, 2, 0x4), Src(kR, 2, "x"), Src(kC, 10, "z")})
                        .I(kSetP, {Dst(kP, 0, 0x1), Src(kC, 10, "x"), Src(kC, 10, "y")}, 4)
                        .I(kMov, {Dst(kR, 1, 0x2), Src(kP, 0, "x", 13), Src(kC, 10, "x")}, 0, true)
                        .I(kMov, {Dst(kOC, 0, 0x1), Src(kR, 0, "x")})
                        .I(kMov, {Dst(kOC, 0, 0x2), Src(kR, 1, "y")})
                        .I(kMov, {Dst(kOC, 0, 0x4), Src(kR, 2, "z")})
                        .I(kMov, {Dst(kOC, 0, 0x8), Src(kC, 10, "y")})
                        .I(kRet, {})
                        .I(kLabel, {Src(kL, 3)})
                        .I(kLoop, {Src(kAL, 0), Src(kI, 0)})
                        .I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kC, 0) | kRelative, Src(kAL, 0)})
                        .I(kEndLoop, {})
                        .I(kRet, {})
                        .End());
    ASSERT_TRUE(ps);
    // Sets c220 to c223 to 0.1 each. The shader's own def of c221 must win over this; otherwise
    // the sum would be 0.4 and red 0x66.
    std::vector<float> tenths(4 * 4, 0.1f);
    ASSERT_TRUE(m_device->SetPixelShaderConstantF(220, tenths.data(), 4));
    ASSERT_TRUE(m_device->Clear(1, 0xFF000000, 1.0f));
    ASSERT_TRUE(m_device->SetPixelShader(ps.get()));
    DrawTlQuad(0, kSize, 0.5f, 0, 1);
    const auto pixels = Read(m_device->GetBackBuffer());
    // 0.1 + 0.2 + 0.1 + 0.1 + 4 × 0 = 0.5 of red.
    EXPECT_TRUE(SbNear(At(pixels, 20, 20), 0x80FFFF));
    ASSERT_TRUE(m_device->SetPixelShader(nullptr));
}

// Model 3.0 outputs written and inputs read through aL: the vertex shader
// fills TEXCOORD0 and 1 from c0 and c1 in a loop, the pixel shader sums them
// in a loop.
TEST_F(ShaderBytecodeGlTest, RelativeOutputsAndInputsOfModel3) {
    // i0 gives two rounds with aL at 0 and 1, so o1 receives c0 and o2 receives c1. The output
    // index is aL + 1 because o0 is the position.
    const auto vs = VertexShader(testsupport::AssembleShaderBytes(R"(vs_3_0
        defi i0, 2, 0, 1, 0
        def c0, 0.25, 0, 0, 0
        def c1, 0, 0.5, 0, 1
        dcl_position v0
        dcl_position o0
        dcl_texcoord0 o1
        dcl_texcoord1 o2
        mov o0, v0
        loop aL, i0
        mov o[aL + 1], c[aL]
        endloop
    )"));
    const auto ps = PixelShader(testsupport::AssembleShaderBytes(R"(ps_3_0
        defi i0, 2, 0, 1, 0
        def c2, 0, 0, 0, 0
        dcl_texcoord0 v0
        dcl_texcoord1 v1
        mov r0, c2
        loop aL, i0
        add r0, r0, v[aL]
        endloop
        mov oC0, r0
    )"));
    ASSERT_TRUE(vs && ps);
    auto declaration =
        m_device->CreateVertexDeclaration({{0, ElementType::kFloat4, ElementUsage::kPosition, 0}});
    ASSERT_TRUE(m_device->SetVertexDeclaration(declaration.get()));
    ASSERT_TRUE(m_device->SetVertexShader(vs.get()));
    ASSERT_TRUE(m_device->SetPixelShader(ps.get()));
    // Cleared to full blue, so the expected blue of 0 shows that the quad was drawn over it.
    ASSERT_TRUE(m_device->Clear(1, 0xFF0000FF, 1.0f));
    Draw(std::vector<SbClipVertex>{{-2, 2, 0.5f, 1}, {2, 2, 0.5f, 1}, {-2, -2, 0.5f, 1}, {2, -2, 0.5f, 1}},
         Primitive::kTriangleStrip, 2);
    const auto pixels = Read(m_device->GetBackBuffer());
    // The two inputs add up to (0.25, 0.5, 0, 1), which is 0x408000. Losing either one would leave
    // red or green at 0.
    EXPECT_TRUE(SbNear(At(pixels, 32, 32), 0x408000));
    ASSERT_TRUE(m_device->SetVertexShader(nullptr));
    ASSERT_TRUE(m_device->SetPixelShader(nullptr));
}

// What the writer makes of every instruction, modifier and texture read
// compiles in both stages that have it (values are the per-instruction
// table's business).
TEST_F(ShaderBytecodeGlTest, EveryInstructionAndModifierCompiles) {
    // One row for each instruction: opcode, number of sources, write mask and the stages to try it
    // in. The mask is narrower where an instruction writes fewer components, such as 3 (x and y)
    // for sincos. The derivatives kDsx and kDsy exist in pixel shaders only.
    const struct {
        int opcode, sources, mask;
        bool vertex, pixel;
    } ops[] = {
        {kMov, 1, 15, true, true}, {kAdd, 2, 15, true, true},  {kSub, 2, 15, true, true},
        {kMad, 3, 15, true, true}, {kMul, 2, 15, true, true},  {kRcp, 1, 15, true, true},
        {kRsq, 1, 15, true, true}, {kDp3, 2, 15, true, true},  {kDp4, 2, 15, true, true},
        {kMin, 2, 15, true, true}, {kMax, 2, 15, true, true},  {kSlt, 2, 15, true, true},
        {kSge, 2, 15, true, true}, {kExp, 1, 15, true, true},  {kLog, 1, 15, true, true},
        {kLit, 1, 15, true, true}, {17, 2, 15, true, true},    {18, 3, 15, true, true},
        {kFrc, 1, 15, true, true}, {kM4x4, 2, 15, true, true}, {21, 2, 7, true, true},
        {22, 2, 15, true, true},   {23, 2, 7, true, true},     {24, 2, 3, true, true},
        {kPow, 2, 15, true, true}, {33, 2, 7, true, true},     {34, 1, 15, true, true},
        {35, 1, 15, true, true},   {kNrm, 1, 15, true, true},  {kSinCos, 1, 3, true, true},
        {78, 1, 15, true, true},   {79, 1, 15, true, true},    {kCmp, 3, 15, true, true},
        {90, 3, 15, true, true},   {kDsx, 1, 15, false, true}, {kDsy, 1, 15, false, true},
    };
    const char* swizzles[] = {"xyzw", "wzyx", "y", "zxwy"};
    for (const auto& op : ops) {
        for (const bool vertex : {true, false}) {
            if (!(vertex ? op.vertex : op.pixel))
                continue;
            CCode code(vertex ? Vs(3, 0) : Ps(3, 0));
            if (vertex)
                code.Dcl(kPosition, 0, Dst(kOut, 0));
            // Source 0 is r1 with modifier 11 (absolute value), source 1 is c4 without a modifier
            // and source 2 is r3 with modifier 1 (negation), each with its own swizzle. Source 1
            // is a constant register, from which the matrix instructions go on to the registers
            // after c4 for their further rows.
            std::vector<std::uint32_t> parameters{Dst(kR, 0, op.mask, 1)};
            for (int i = 0; i < op.sources; ++i)
                parameters.push_back(i == 1 ? Src(kC, 4, swizzles[i])
                                            : Src(kR, 1 + i, swizzles[i], i == 0 ? 11 : 1));
            // The token is put together by hand: the opcode in the low bits and the number of
            // parameter tokens from bit 24 up. For example, kMad has a destination and three
            // sources, so its count is 4.
            code.Raw(static_cast<std::uint32_t>(op.opcode) | static_cast<std::uint32_t>(parameters.size())
                                                                 << 24);
            for (std::uint32_t p : parameters)
                code.Raw(p);
            // Passes the result on to the position or the colour, so that the shader writes the
            // output its stage needs.
            code.I(kMov, {vertex ? Dst(kOut, 0) : Dst(kOC, 0), Src(kR, 0)});
            const auto bytes = code.End();
            auto shader = vertex ? m_device->CreateVertexShader(bytes.data(), bytes.size())
                                 : m_device->CreatePixelShader(bytes.data(), bytes.size());
            EXPECT_NE(shader, nullptr)
                << "opcode " << op.opcode << (vertex ? " vs: " : " ps: ") << m_device->GetShaderLog();
        }
    }
    // Every source modifier but not, a shift, a predicated write, the 2.0
    // sincos, and each texture read.
    CCode modifiers(Ps(2, 1));
    // Stops at 12 because 13, the not, applies to predicates; the test of loops and subroutines
    // uses it there. Each round adds to r0 again, so one shader holds all the modifiers.
    for (int modifier = 0; modifier <= 12; ++modifier)
        modifiers.I(kAdd, {Dst(kR, 0), Src(kR, 0), Src(kA, 0, "xyzw", modifier)});
    // Continues the same shader with forms the table above doesn't reach. Sincos takes two extra
    // constants here, as model 2 asks for, and the last argument of the three kTex reads, 0, 1 and
    // 2, selects the plain, projected and biased read.
    modifiers.I(kMul, {Dst(kR, 1, 15, 0, 1), Src(kR, 0), Src(kC, 0)})
        .I(kSetP, {Dst(kP, 0), Src(kR, 0), Src(kC, 0)}, 5)
        .I(kMov, {Dst(kR, 1, 5), Src(kP, 0, "xyzw"), Src(kR, 0)}, 0, true)
        .I(kSinCos, {Dst(kR, 2, 3), Src(kR, 1, "x"), Src(kC, 1), Src(kC, 2)})
        .DclSampler(2, 3)
        .I(kTex, {Dst(kR, 3), Src(kA, 0), Src(kS, 3)}, 0)
        .I(kTex, {Dst(kR, 4), Src(kA, 0), Src(kS, 3, "wzyx")}, 1)
        .I(kTex, {Dst(kR, 5), Src(kA, 0), Src(kS, 3)}, 2)
        .I(kAdd, {Dst(kOC, 0), Src(kR, 3), Src(kR, 4)});
    auto bytes = modifiers.End();
    EXPECT_NE(m_device->CreatePixelShader(bytes.data(), bytes.size()), nullptr) << m_device->GetShaderLog();
    bytes = CCode(Ps(3, 0))
                .DclSampler(2, 7)
                .I(kTexLdl, {Dst(kR, 0), Src(kR, 1), Src(kS, 7)})
                .I(93, {Dst(kR, 1), Src(kR, 1), Src(kS, 7), Src(kR, 2), Src(kR, 3)})
                .I(kAdd, {Dst(kOC, 0), Src(kR, 0), Src(kR, 1)})
                .End();
    EXPECT_NE(m_device->CreatePixelShader(bytes.data(), bytes.size()), nullptr) << m_device->GetShaderLog();
    // A declaration with an empty write mask (the fuzzer's corpus had one).
    bytes = CCode(Vs(2, 0)).Dcl(kPosition, 0, Dst(kV, 0, 0)).I(kMov, {Dst(kRast, 0), Src(kV, 0)}).End();
    EXPECT_NE(m_device->CreateVertexShader(bytes.data(), bytes.size()), nullptr) << m_device->GetShaderLog();
    for (const SbAssembledCase& c : SbAssembledCases()) {
        bytes = testsupport::AssembleShaderBytes(c.text);
        auto shader = c.text[0] == 'v' ? m_device->CreateVertexShader(bytes.data(), bytes.size())
                                       : m_device->CreatePixelShader(bytes.data(), bytes.size());
        EXPECT_NE(shader, nullptr) << c.text << m_device->GetShaderLog();
    }
}

TEST_F(ShaderBytecodeGlTest, RefusedByteCodeLeavesTheReasonInTheShaderLog) {
    // Declares sampler 0 with texture type 3, a cube, which the translator is expected to refuse.
    const auto cube = CCode(Ps(2, 0)).DclSampler(3, 0).End();
    std::string body, reason;
    // Translates the same code directly to learn the exact reason, so the test needs no copy of
    // its wording. The device must then log that text unchanged.
    ASSERT_FALSE(shader::TranslateShader(cube.data(), cube.size(), false, body, reason));
    EXPECT_EQ(m_device->CreatePixelShader(cube.data(), cube.size()), nullptr);
    EXPECT_EQ(m_device->GetShaderLog(), reason);
    // Here the stage is wrong: the version token says pixel shader, but a vertex shader is asked
    // for. The log must now hold this reason, although the cube's was there before.
    const auto pixelForVertex = CCode(Ps(3, 0)).End();
    EXPECT_EQ(m_device->CreateVertexShader(pixelForVertex.data(), pixelForVertex.size()), nullptr);
    EXPECT_NE(m_device->GetShaderLog().find("a pixel shader given to create a vertex shader"),
              std::string::npos);
}

}  // namespace
