// Buffers, shaders, viewports and depth surfaces on the recording device:
// their descriptions, their registries and a device rebuild.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/graph_engine_impl.h"
#include "graphics/tests/engine_test_support.h"
#include "graphics/vertex_buffer.h"

namespace {

using namespace platform::gpu;
using graphtest::CTestDXOption;

// Every test gets its own engine with the device already made and the log cleared, so log counts
// leave out the calls of the set-up.
class EngineObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_state->ClearLog();
    }
    // A Lock and Unlock pair is enough to count as filled; no vertex data is written. A failing
    // ASSERT leaves this helper but not the test that called it.
    void Fill(IVertexBuffer* buffer) {
        ASSERT_NE(buffer->Lock(), nullptr);
        ASSERT_TRUE(buffer->Unlock());
    }
    // The steps must run in this order: the wait has to answer true, and the device objects are
    // released before they are made again. kNotReset is used because kLost makes
    // WaitForDeviceReset answer false. The log is not cleared here, so later counts still include
    // what was sent before the loss.
    void Rebuild() {
        m_state->device->SimulateLoss(CooperativeLevel::kNotReset);
        ASSERT_TRUE(m_engine->WaitForDeviceReset());
        ASSERT_TRUE(m_engine->ReleaseDeviceResources());
        ASSERT_TRUE(m_engine->RestoreDeviceResources());
    }
    // Members are destroyed in reverse order, so the engine goes first, while the options it holds
    // by pointer and the recording state still exist. Keep m_engine last.
    std::shared_ptr<CRecordingState> m_state = std::make_shared<CRecordingState>();
    CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
};

// A refused list expects stride 0, no declaration and FVF 0, so a failed Create must not leave
// half a layout behind.
struct BufferCase {
    std::vector<std::uint32_t> kinds;
    bool created;
    bool declaration;
    std::uint32_t stride;
    std::uint32_t fvf;
};

class EngineVertexBufferTest : public EngineObjectsTest, public ::testing::WithParamInterface<BufferCase> {};

TEST_P(EngineVertexBufferTest, KindListGivesLayout) {
    const BufferCase& c = GetParam();
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    EXPECT_EQ(buffer->Create(4, c.kinds.data(), static_cast<int>(c.kinds.size()), false), c.created);
    // The layout getters are called on the concrete class, which relies on the engine handing out
    // CVertexBuffer objects.
    auto* concrete = static_cast<graphengine::CVertexBuffer*>(buffer);
    EXPECT_EQ(concrete->GetStride(), c.stride);
    EXPECT_EQ(concrete->UsesDeclaration(), c.declaration);
    EXPECT_EQ(concrete->GetFvf(), c.fvf);
    EXPECT_EQ(buffer->IsCreated(), c.created);
    buffer->Release();
}

// The first list fits an FVF: 16 bytes of transformed position, 4 of colour and 8 of texture
// coordinates make 28. The second needs a declaration, so its FVF is 0 and its stride is 12 + 12 +
// 12 + 8 = 44. One unknown kind, 11 or 12, refuses the whole list even when the kinds before it
// are valid.
INSTANTIATE_TEST_SUITE_P(
    Lists, EngineVertexBufferTest,
    ::testing::Values(BufferCase{{0, 4, 6}, true, false, 28, kFvfXyzRhw | kFvfDiffuse | kFvfTex1},
                      BufferCase{{1, 2, 3, 6}, true, true, 44, 0}, BufferCase{{1, 11}, false, false, 0, 0},
                      BufferCase{{1, 3, 12}, false, false, 0, 0}));

TEST_F(EngineObjectsTest, FourVertexStripAndLineCounts) {
    const std::uint32_t kinds[] = {0, 4, 6};
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    ASSERT_TRUE(buffer->Create(4, kinds, 3, true));
    // Four vertices of 28 bytes make 112.
    EXPECT_EQ(m_state->Count("CreateVertexBuffer 112 dynamic"), 1u);
    Fill(buffer);
    ASSERT_TRUE(buffer->SetStream());
    ASSERT_TRUE(buffer->DrawTriangleStrip());
    ASSERT_TRUE(buffer->DrawLineList());
    // Four vertices give two primitives either way, the last number of both entries: a strip has 4
    // - 2 = 2 triangles and a line list 4 / 2 = 2 lines.
    EXPECT_EQ(m_state->Count("DrawPrimitive 1 0 2"), 1u);
    EXPECT_EQ(m_state->Count("DrawPrimitive 2 0 2"), 1u);
    // A second SetStream finds everything bound already.
    m_state->ClearLog();
    ASSERT_TRUE(buffer->SetStream());
    EXPECT_TRUE(m_state->log.empty());
    buffer->Release();
}

TEST_F(EngineObjectsTest, CountZeroDescribesWithoutABuffer) {
    const std::uint32_t kinds[] = {0, 4, 6};
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    // A count of zero succeeds without making a device buffer. Callers therefore can't take a true
    // result as proof that Lock will work; IsCreated tells the two apart.
    EXPECT_TRUE(buffer->Create(0, kinds, 3, false));
    EXPECT_FALSE(buffer->IsCreated());
    EXPECT_EQ(buffer->Lock(), nullptr);
    EXPECT_EQ(m_state->Count("CreateVertexBuffer"), 0u);
    buffer->Release();
}

TEST_F(EngineObjectsTest, StreamNeedsFillingBeforeAndAfterARebuild) {
    const std::uint32_t kinds[] = {0, 4, 6};
    IVertexBuffer* vertices = m_engine->CreateVertexBuffer();
    IIndexBuffer* indices = m_engine->CreateIndexBuffer();
    ASSERT_TRUE(vertices->Create(4, kinds, 3, false));
    ASSERT_TRUE(indices->Create(6, false));
    // Both buffers exist on the device here, yet binding is refused until they have been locked
    // and unlocked once.
    EXPECT_FALSE(vertices->SetStream());
    EXPECT_FALSE(indices->SetIndices());
    Fill(vertices);
    ASSERT_NE(indices->Lock(), nullptr);
    ASSERT_TRUE(indices->Unlock());
    EXPECT_TRUE(vertices->SetStream());
    EXPECT_TRUE(indices->SetIndices());

    Rebuild();
    // Every wrapper is still there, its buffers made again but empty.
    EXPECT_TRUE(vertices->IsCreated());
    EXPECT_FALSE(vertices->IsFilled());
    EXPECT_FALSE(indices->IsFilled());
    EXPECT_EQ(indices->GetCount(), 6);
    EXPECT_TRUE(indices->Is16Bit());
    EXPECT_FALSE(vertices->SetStream());
    EXPECT_FALSE(indices->SetIndices());
    // Both counts span the whole test, as the log was never cleared. The sizes are 4 * 28 = 112
    // bytes and 6 indices * 2 bytes = 12, the latter followed by the 16 bits of an index.
    EXPECT_EQ(m_state->Count("CreateVertexBuffer 112"), 2u);  // made, then made again
    EXPECT_EQ(m_state->Count("CreateIndexBuffer 12 16"), 2u);
    Fill(vertices);
    EXPECT_TRUE(vertices->SetStream());
    vertices->Release();
    indices->Release();
}

TEST_F(EngineObjectsTest, ShaderConstantsSkipRepeatsUntilTheNextApply) {
    const char code[] = "vec4 PixelMain() { return vec4(1.0); }";
    IPixelShader* shader = m_engine->CreatePixelShader();
    // sizeof counts the closing zero of the string as part of the code.
    ASSERT_TRUE(shader->Create(code, sizeof code));
    EXPECT_TRUE(shader->HasCode());
    ASSERT_TRUE(shader->Apply());
    EXPECT_TRUE(shader->SetConstantVector(0, 1, 2, 3, 4));
    // The register already holds these values, so the call answers true without reaching the
    // device. Apply forgets what was sent, which is why the same vector goes out again after the
    // next one.
    EXPECT_TRUE(shader->SetConstantVector(0, 1, 2, 3, 4));
    EXPECT_EQ(m_state->Count("SetPixelShaderConstantF 0 1"), 1u);
    ASSERT_TRUE(shader->Apply());
    EXPECT_TRUE(shader->SetConstantVector(0, 1, 2, 3, 4));
    EXPECT_EQ(m_state->Count("SetPixelShaderConstantF 0 1"), 2u);
    std::vector<float> four(4, 1.0f);
    // An empty array is refused and not treated as a successful no-op.
    EXPECT_FALSE(shader->SetConstantArray(2, four.data(), 0));
    // A failed Create also drops the code the shader held before, so a caller can't fall back on
    // the old shader.
    EXPECT_FALSE(shader->Create(code, 0));
    EXPECT_FALSE(shader->HasCode());
    shader->Release();
}

TEST_F(EngineObjectsTest, VertexShaderMatricesGoOneColumnARegister) {
    const char code[] = "vec4 VertexMain() { return vr_inPosition; }";
    IVertexShader* shader = m_engine->CreateVertexShader();
    ASSERT_TRUE(shader->Create(code, sizeof code));
    // Room for two matrices of 16 floats.
    std::vector<float> two(32, 1.0f);
    EXPECT_TRUE(shader->SetConstantMatrix(4, two.data()));
    EXPECT_TRUE(shader->SetConstantMatrixArray(8, two.data(), 2));
    EXPECT_FALSE(shader->SetConstantMatrixArray(8, two.data(), 0));
    // A matrix takes four registers of four floats, so two of them from register 8 are logged as
    // start 8, count 8. This entry is still the last one, which shows that the call with count 0
    // sent nothing.
    EXPECT_EQ(m_state->log.back(), "SetVertexShaderConstantF 8 8");
    EXPECT_EQ(m_state->Count("SetVertexShaderConstantF 4 4"), 1u);
    Rebuild();
    // One creation comes from Create and one from the rebuild, which makes the shader again from
    // code the wrapper kept.
    EXPECT_EQ(m_state->Count("CreateVertexShader " + std::to_string(sizeof code)), 2u);
    shader->Release();
}

struct ViewportCase {
    std::uint32_t x, width;
    bool applied;
    std::string sent;
};

// The screen is 640 wide. A viewport at 600 with width 100 is cut to 640 - 600 = 40, one at 700
// has nothing left and Apply refuses it, and one that fits exactly goes out unchanged.
TEST_F(EngineObjectsTest, ViewportsClipToTheScreen) {
    for (const ViewportCase& c :
         {ViewportCase{700, 100, false, ""}, ViewportCase{600, 100, true, "SetViewport 600 0 40 480"},
          ViewportCase{0, 640, true, "SetViewport 0 0 640 480"}}) {
        m_state->ClearLog();
        IViewport* viewport = m_engine->CreateViewport();
        viewport->Set(c.x, 0, c.width, 480, 0.0f, 1.0f);
        EXPECT_EQ(viewport->Apply(), c.applied) << c.x;
        if (c.applied) {
            EXPECT_EQ(m_state->log.front(), c.sent);
            // Applying twice without a Restore between is refused.
            EXPECT_FALSE(viewport->Apply());
            EXPECT_TRUE(viewport->Restore());
            EXPECT_EQ(m_state->log.back(), "SetViewport 0 0 640 480");
        }
        // Restore also answers true when nothing is applied: after the Restore above, or for the
        // viewport that was refused.
        EXPECT_TRUE(viewport->Restore());
        viewport->Release();
    }
}

TEST_F(EngineObjectsTest, DepthSurfacesEstimateAndComeBackAtTheirSize) {
    IDepthSurface* depth = m_engine->CreateDepthSurface();
    EXPECT_FALSE(depth->Create(300, 200, 5));
    ASSERT_TRUE(depth->Create(300, 200, 1));
    // The estimate rounds each side up to a power of two, 300 to 512 and 200 to 256, and takes 2
    // bytes a pixel. The surface itself keeps its true size, as the width check below shows.
    EXPECT_EQ(m_engine->GetVideoMemoryUse(), 512 * 256 * 2);
    ASSERT_TRUE(depth->Set());
    // As with viewports, a second Set is refused until Reset has brought back the screen's own 640
    // wide surface.
    EXPECT_FALSE(depth->Set());
    EXPECT_EQ(m_state->device->GetDepthStencilSurface()->GetWidth(), 300);
    ASSERT_TRUE(depth->Reset());
    EXPECT_EQ(m_state->device->GetDepthStencilSurface()->GetWidth(), 640);
    m_state->ClearLog();
    Rebuild();
    EXPECT_EQ(m_state->Count("CreateDepthStencilSurface 300x200 samples=2"), 1u);
    ASSERT_TRUE(depth->Set());
    EXPECT_EQ(m_state->device->GetDepthStencilSurface()->GetHeight(), 200);
    depth->Release();
}

// The registry holds a reference of its own, so Release by the user doesn't destroy a buffer.
// DropUnusedObjects later frees those that nobody else holds.
TEST_F(EngineObjectsTest, DropFreesOnlyWhatOnlyTheRegistryHolds) {
    const std::uint32_t kinds[] = {1};
    IVertexBuffer* kept = m_engine->CreateVertexBuffer();
    IVertexBuffer* dropped = m_engine->CreateVertexBuffer();
    IVertexBuffer* pickedUp = m_engine->CreateVertexBuffer();
    for (IVertexBuffer* buffer : {kept, dropped, pickedUp})
        ASSERT_TRUE(buffer->Create(10, kinds, 1, false));
    // Ten vertices of 12 bytes are 120 bytes a buffer.
    EXPECT_EQ(m_engine->GetVideoMemoryUse(), 3 * 120);
    dropped->Release();
    pickedUp->Release();
    EXPECT_EQ(m_engine->GetVertexBuffers().GetCount(), 3u);  // alive until the next drop
    // Taking a reference before the drop rescues a buffer that had already been released. After
    // the drop the pointer in dropped must not be touched.
    pickedUp->AddRef();
    m_engine->DropUnusedObjects();
    EXPECT_EQ(m_engine->GetVertexBuffers().GetCount(), 2u);
    EXPECT_EQ(m_engine->GetVideoMemoryUse(), 2 * 120);
    EXPECT_EQ(kept->GetCount(), 10);
    EXPECT_EQ(pickedUp->GetCount(), 10);
    kept->Release();
    pickedUp->Release();
}

TEST_F(EngineObjectsTest, SimulatedLossFailsDrawingUntilTheRebuild) {
    const std::uint32_t kinds[] = {0};
    IVertexBuffer* buffer = m_engine->CreateVertexBuffer();
    ASSERT_TRUE(buffer->Create(3, kinds, 1, false));
    Fill(buffer);
    m_state->device->SimulateLoss(CooperativeLevel::kLost);
    EXPECT_FALSE(m_engine->WaitForDeviceReset());  // one check, no wait
    EXPECT_FALSE(m_engine->BeginScene());
    EXPECT_FALSE(buffer->DrawTriangleList(0, 1));
    // A loss alone keeps the device object. It goes away in ReleaseDeviceResources.
    EXPECT_TRUE(m_engine->HasDevice());
    m_state->device->SimulateLoss(CooperativeLevel::kNotReset);
    // Even a device that is ready to be reset is not waited for while the window is minimised.
    m_state->minimised = true;
    EXPECT_FALSE(m_engine->WaitForDeviceReset());
    m_state->minimised = false;
    ASSERT_TRUE(m_engine->WaitForDeviceReset());
    ASSERT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_FALSE(m_engine->HasDevice());
    // The wrapper outlives its device buffer and remembers its count, which is what lets the
    // restore make it again at the same size.
    EXPECT_TRUE(buffer->IsCreated() == false && buffer->GetCount() == 3);
    ASSERT_TRUE(m_engine->RestoreDeviceResources());
    EXPECT_TRUE(m_engine->BeginScene());
    Fill(buffer);
    EXPECT_TRUE(buffer->DrawTriangleList(0, 1));
    buffer->Release();
}

}  // namespace
