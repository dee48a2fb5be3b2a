// Sprite shader selection on the recording device: keys, constant
// registers and blend types of SetSpriteShader.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "graphics/sprite_shader.h"
#include "graphics/tests/engine_test_support.h"
#include "testing/sprite_pixel_model.h"

namespace {

using namespace platform::gpu;
using testsupport::SpriteShaderArgs;

// Calls SetSpriteShader on an engine over a recording device and checks what that device was told
// to do. A table maps arguments to two shader keys, a blend type and the constant registers to be
// uploaded. For each row the parameterised test builds a new engine, makes one call, and compares
// the shader cache and the log lines, filtered by prefix, with the row and with the CPU model. Two
// further tests cover a refused setter and the cache across a device loss.
struct SelectionCase;
// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the case name
// instead of the struct's bytes.
void PrintTo(const SelectionCase& c, std::ostream* out);

struct SelectionCase {
    const char* name;
    SpriteShaderArgs args;
    // In the rows this is 128, plus 1 when transformed and 2 when clipped; both together give 131.
    std::uint32_t vertexKey;
    // Draw type in the low two bits, then 4 for a translucent multiply colour, 8 for texture
    // alpha, 16 for an added colour, 32 for a tint and 64 for clipping. Draw type 3 with
    // everything set gives 3 + 4 + 8 + 16 + 32 + 64 = 127.
    std::uint32_t pixelKey;
    int blendType;                       // -1: the call fails
    // Vertex registers come before pixel registers because the test joins two filtered lists; the
    // order between the stages is not checked.
    std::vector<std::string> constants;  // registers uploaded, in order
};

void PrintTo(const SelectionCase& c, std::ostream* out) {
    *out << c.name;
}

// The clip rectangle and texture size are filled in even when clipped is false, so the unclipped
// rows also show that these values alone cause no upload.
SpriteShaderArgs SelectionArgs(int drawType, bool textureAlpha, std::uint32_t multiply, std::uint32_t add,
                               bool clipped, bool transformed = false) {
    SpriteShaderArgs args;
    args.transformed = transformed;
    args.drawType = drawType;
    args.textureAlpha = textureAlpha;
    args.multiplyColour = multiply;
    args.addColour = add;
    args.clipped = clipped;
    args.clipLeft = 10;
    args.clipTop = 20;
    args.clipRight = 110;
    args.clipBottom = 70;
    args.clipTextureWidth = 128;
    args.clipTextureHeight = 64;
    args.screenWidth = 640;
    args.screenHeight = 480;
    return args;
}

class ShaderSelectionTest : public ::testing::TestWithParam<SelectionCase> {
protected:
    void SetUp() override {
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        m_state->ClearLog();
    }
    bool Call(const SpriteShaderArgs& a) {
        return m_engine->SetSpriteShader(a.transformed, a.drawType, a.textureAlpha, a.multiplyColour,
                                         a.addColour, a.clipped, a.clipLeft, a.clipTop, a.clipRight,
                                         a.clipBottom, a.clipTextureWidth, a.clipTextureHeight, a.screenWidth,
                                         a.screenHeight);
    }
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : m_state->log)
            if (line.rfind(prefix, 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // The engine is given this state and the address of m_option, so both are declared before
    // m_engine and outlive it.
    std::shared_ptr<CRecordingState> m_state = std::make_shared<CRecordingState>();
    graphtest::CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
};

// The render states of each blend type: blending on, source, destination.
std::vector<std::string> BlendLines(int type) {
    // The columns are the values for render states 3, 4 and 5: type 1 gives "3 1", "4 4" and "5
    // 5". The type must be 0 to 7, so the test does not ask for the lines of -1.
    const int rows[8][3] = {{0, 1, 0}, {1, 4, 5}, {1, 1, 1}, {1, 4, 1},
                            {1, 9, 1}, {1, 0, 2}, {1, 0, 3}, {1, 5, 0}};
    const int* row = rows[type];
    return {"SetRenderState 3 " + std::to_string(row[0]), "SetRenderState 4 " + std::to_string(row[1]),
            "SetRenderState 5 " + std::to_string(row[2])};
}

TEST_P(ShaderSelectionTest, KeysRegistersAndBlendType) {
    const SelectionCase& c = GetParam();
    EXPECT_EQ(Call(c.args), c.blendType >= 0);
    const graphengine::CSpriteShader& shaders = m_engine->GetSpriteShaders();
    EXPECT_TRUE(shaders.HasVertexShader(c.vertexKey));
    EXPECT_TRUE(shaders.HasPixelShader(c.pixelKey));
    EXPECT_EQ(shaders.GetVertexShaderCount(), 1u);
    EXPECT_EQ(shaders.GetPixelShaderCount(), 1u);
    // Both shaders are applied even when the draw type is refused.
    EXPECT_EQ(Lines("SetVertexShader "), std::vector<std::string>{"SetVertexShader obj"});
    // The trailing space in the prefix keeps out the SetPixelShaderConstantF lines, which would
    // otherwise match too.
    EXPECT_EQ(Lines("SetPixelShader "), std::vector<std::string>{"SetPixelShader obj"});

    std::vector<std::string> constants = Lines("SetVertexShaderConstantF");
    for (const std::string& line : Lines("SetPixelShaderConstantF"))
        constants.push_back(line);
    EXPECT_EQ(constants, c.constants);
    std::vector<std::string> blend = Lines("SetRenderState ");
    EXPECT_EQ(blend, c.blendType >= 0 ? BlendLines(c.blendType) : std::vector<std::string>{});

    // The model the read-back tests use agrees.
    EXPECT_EQ(testsupport::SpritePixelKey(c.args), c.pixelKey);
    EXPECT_EQ(testsupport::SpriteBlendType(c.args).value_or(-1), c.blendType);
}

// These lines name registers, not values. In the rows, pixel register 0 goes with a tinted or
// translucent multiply colour, 1 with an added colour, and 2 and 3 with clipping.
const std::string kV0 = "SetVertexShaderConstantF 0 1";
const std::string kP0 = "SetPixelShaderConstantF 0 1";
const std::string kP1 = "SetPixelShaderConstantF 1 1";
const std::string kP2 = "SetPixelShaderConstantF 2 1";
const std::string kP3 = "SetPixelShaderConstantF 3 1";

// Draw type alone does not fix the blend type: draw type 0 gives 0 when opaque, but 1 with a
// translucent multiply colour, texture alpha or a clipper. Draw type 4 gives pixel key 4, the same
// as Alpha128, yet that call must fail and set no blend state.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShaderSelectionTest,
    ::testing::Values(
        SelectionCase{"OpaqueSprite", SelectionArgs(0, false, 0xFFFFFFFF, 0, false), 128, 0, 0, {}},
        SelectionCase{"Alpha128", SelectionArgs(0, false, 0x80FFFFFF, 0, false), 128, 4, 1, {kP0}},
        SelectionCase{"Tinted", SelectionArgs(0, false, 0xFF808080, 0, false), 128, 32, 0, {kP0}},
        SelectionCase{
            "AddTopByteIgnored", SelectionArgs(0, false, 0xFFFFFFFF, 0xFF000000, false), 128, 0, 0, {}},
        SelectionCase{"Added", SelectionArgs(1, false, 0xFFFFFFFF, 0x00010000, false), 128, 17, 2, {kP1}},
        SelectionCase{"AdditiveTextureAlpha", SelectionArgs(1, true, 0xFFFFFFFF, 0, false), 128, 9, 3, {}},
        SelectionCase{"MultiplyTinted", SelectionArgs(2, false, 0xFF00FFFF, 0, false), 128, 34, 5, {kP0}},
        SelectionCase{"ScreenOpaque", SelectionArgs(3, false, 0xFFFFFFFF, 0, false), 128, 3, 4, {}},
        SelectionCase{"Transformed", SelectionArgs(0, true, 0xFFFFFFFF, 0, false, true), 129, 8, 1, {}},
        SelectionCase{"Clipped", SelectionArgs(0, false, 0xFFFFFFFF, 0, true), 130, 64, 1, {kV0, kP2, kP3}},
        SelectionCase{"ClippedTransformedEverything",
                      SelectionArgs(3, true, 0x10203040, 0x00010203, true, true),
                      131,
                      127,
                      4,
                      {kV0, kP0, kP1, kP2, kP3}},
        SelectionCase{"DrawType4Fails", SelectionArgs(4, false, 0xFFFFFFFF, 0, false), 128, 4, -1, {}}),
    [](const auto& info) { return info.param.name; });

// The register values are held to the model by the read-back suite; a
// device that refuses an upload fails the call.
TEST(ShaderSelection, AFailedUploadFailsTheCall) {
    auto state = std::make_shared<CRecordingState>();
    graphtest::CTestDXOption option;
    graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(state, &option);
    ASSERT_TRUE(engine->CreateDevice());
    // Set after CreateDevice so that creation is not refused. The translucent multiply colour
    // needs pixel register 0; opaque white would upload no constant.
    state->failSetters = true;
    EXPECT_FALSE(engine->SetSpriteShader(false, 0, false, 0x80FFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 640, 480));
}

TEST(ShaderSelection, ARebuildReadsEveryKeyAgain) {
    auto state = std::make_shared<CRecordingState>();
    graphtest::CTestDXOption option;
    graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(state, &option);
    ASSERT_TRUE(engine->CreateDevice());
    ASSERT_TRUE(engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 640, 480));
    state->ClearLog();
    ASSERT_TRUE(engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 640, 480));
    EXPECT_EQ(state->Count("CreatePixelShader"), 0u);  // cached

    // The steps keep the order of a device recovery: wait for the reset, release, then restore.
    // Restoring leaves the pixel shader cache empty, and the next call builds the shaders again.
    state->device->SimulateLoss(CooperativeLevel::kNotReset);
    ASSERT_TRUE(engine->WaitForDeviceReset());
    ASSERT_TRUE(engine->ReleaseDeviceResources());
    ASSERT_TRUE(engine->RestoreDeviceResources());
    EXPECT_EQ(engine->GetSpriteShaders().GetPixelShaderCount(), 0u);
    state->ClearLog();
    ASSERT_TRUE(engine->SetSpriteShader(false, 0, false, 0xFFFFFFFF, 0, false, 0, 0, 0, 0, 1, 1, 640, 480));
    EXPECT_EQ(state->Count("CreatePixelShader"), 1u);
    EXPECT_EQ(state->Count("CreateVertexShader"), 1u);
}

}  // namespace
