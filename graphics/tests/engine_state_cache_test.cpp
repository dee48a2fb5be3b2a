// The state cache and the state setters on the recording device: what
// reaches the device and what the cache keeps back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "graphics/graph_engine_impl.h"
#include "graphics/tests/engine_test_support.h"
#include "graphics/vertex_element_kinds.h"

namespace {

using namespace platform::gpu;
using graphtest::CTestDXOption;

// Builds the log entry of one render state call, so the expected logs can name states instead of
// repeating their numbers.
std::string RS(RenderState state, std::uint32_t value) {
    return "SetRenderState " + std::to_string(static_cast<int>(state)) + " " + std::to_string(value);
}

class EngineStateCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
        ASSERT_TRUE(m_engine->CreateDevice());
        // Empties the cache, so the first setter of a test reaches the device whatever value it
        // carries. The log is cleared afterwards because the reset itself sends states.
        m_engine->ResetRenderStates();
        m_state->ClearLog();
    }
    // Adds up the four kinds of state call the cache can pass on. The blank after SetTexture keeps
    // SetTextureStageState entries, which have their own count, from being counted twice.
    std::size_t DeviceStateCalls() const {
        return m_state->Count("SetRenderState") + m_state->Count("SetSamplerState") +
               m_state->Count("SetTextureStageState") + m_state->Count("SetTexture ");
    }
    std::shared_ptr<CRecordingState> m_state = std::make_shared<CRecordingState>();
    CTestDXOption m_option;
    graphtest::EnginePtr m_engine;
};

TEST_F(EngineStateCacheTest, BlendTypeTwiceSendsItsThreeStatesOnce) {
    ASSERT_TRUE(m_engine->SetBlendType(1));
    ASSERT_TRUE(m_engine->SetBlendType(1));
    // The whole log is compared, so this fixes the order of the three states as well as the
    // absence of a second round.
    EXPECT_EQ(m_state->log,
              (std::vector<std::string>{
                  RS(RenderState::kAlphaBlendEnable, 1),
                  RS(RenderState::kSrcBlend, static_cast<std::uint32_t>(Blend::kSrcAlpha)),
                  RS(RenderState::kDestBlend, static_cast<std::uint32_t>(Blend::kInvSrcAlpha))}));
}

TEST_F(EngineStateCacheTest, AfterAResetTheOpaqueBlendIsSentAgain) {
    ASSERT_TRUE(m_engine->SetBlendType(0));
    // The reset forgets the cached values, so blend type 0 has to send all three states again
    // although they were the last blend values set by the engine's caller.
    m_engine->ResetRenderStates();
    m_state->ClearLog();
    ASSERT_TRUE(m_engine->SetBlendType(0));
    EXPECT_EQ(m_state->log, (std::vector<std::string>{
                                RS(RenderState::kAlphaBlendEnable, 0),
                                RS(RenderState::kSrcBlend, static_cast<std::uint32_t>(Blend::kOne)),
                                RS(RenderState::kDestBlend, static_cast<std::uint32_t>(Blend::kZero))}));
}

// The reset ends by switching depth test and depth writes off directly on the device. Because the
// cache doesn't learn of it, the next setter sends its value even if the device already has it.
TEST_F(EngineStateCacheTest, ResetSendsDepthPastTheCacheAndEmptiesIt) {
    m_engine->ResetRenderStates();
    const std::vector<std::string> expectedTail{RS(RenderState::kZEnable, 0),
                                                RS(RenderState::kZWriteEnable, 0)};
    ASSERT_GE(m_state->log.size(), 2u);
    // Just the last two entries are compared, so states may be added to the reset as long as these
    // two stay at its end, in this order.
    EXPECT_EQ(std::vector<std::string>(m_state->log.end() - 2, m_state->log.end()), expectedTail);
    // The cache did not keep them: the same values go out again.
    m_state->ClearLog();
    EXPECT_TRUE(m_engine->SetDepthTest(false));
    EXPECT_EQ(m_state->log, std::vector<std::string>{RS(RenderState::kZEnable, 0)});
}

// The call is stored as a function of the engine, so one test body can cover setters with
// different parameters.
struct RejectedCase {
    const char* name;
    std::function<bool(graphengine::CGraphEngine&)> call;
};

class EngineRejectedKindTest : public EngineStateCacheTest,
                               public ::testing::WithParamInterface<RejectedCase> {};

// The answer alone is not enough: a setter that sent some states before noticing the bad kind
// would leave the device half changed.
TEST_P(EngineRejectedKindTest, AnswersFalseAndSendsNothing) {
    EXPECT_FALSE(GetParam().call(*m_engine));
    EXPECT_EQ(DeviceStateCalls(), 0u);
}

// The values lie just outside a setter's table, such as -1 and 8 for blend types. The limits
// differ between setters: colour operation 8 is valid, as a later test shows, while alpha
// operation 8 is refused. The names become part of the test names, so they must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EngineRejectedKindTest,
    ::testing::Values(RejectedCase{"BlendType8", [](auto& e) { return e.SetBlendType(8); }},
                      RejectedCase{"BlendTypeMinus1", [](auto& e) { return e.SetBlendType(-1); }},
                      RejectedCase{"ColourOp9", [](auto& e) { return e.SetColourOp(0, 9); }},
                      RejectedCase{"AlphaOp8", [](auto& e) { return e.SetAlphaOp(0, 8); }},
                      RejectedCase{"SamplerFilter5", [](auto& e) { return e.SetSamplerFilter(0, 5, false); }},
                      RejectedCase{"CullMode3", [](auto& e) { return e.SetCullMode(3); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineStateCacheTest, NullTextureOnANeverBoundStageSendsNothing) {
    auto& cache = m_engine->GetStateCache();
    auto texture = m_state->device->CreateTexture(4, 4, 1, TextureFormat::kA8R8G8B8, false, false);
    m_state->ClearLog();
    // A stage nothing was bound to counts as holding null already. Of the four calls in this test
    // two reach the device: the first binding of the texture and its removal.
    EXPECT_TRUE(cache.SetTexture(3, nullptr));
    EXPECT_EQ(m_state->log.size(), 0u);
    EXPECT_TRUE(cache.SetTexture(3, texture.get()));
    EXPECT_TRUE(cache.SetTexture(3, texture.get()));
    EXPECT_TRUE(cache.SetTexture(3, nullptr));
    EXPECT_EQ(m_state->log, (std::vector<std::string>{"SetTexture 3 obj", "SetTexture 3 null"}));
}

TEST_F(EngineStateCacheTest, DeviceErrorLeavesTheCachedValue) {
    m_state->failSetters = true;
    // The setter fails on the device, so the cache must not take over the value. If it did, the
    // second call would be skipped as a repeat and the device would never get the state.
    EXPECT_FALSE(m_engine->SetLighting(false));
    m_state->failSetters = false;
    m_state->ClearLog();
    EXPECT_TRUE(m_engine->SetLighting(false));
    EXPECT_EQ(m_state->log, std::vector<std::string>{RS(RenderState::kLighting, 0)});
}

TEST_F(EngineStateCacheTest, SettersWithoutADeviceAnswerFalse) {
    CTestDXOption option;
    // This engine never gets a CreateDevice call, unlike the one from the fixture.
    auto engine = graphtest::MakeRecordingEngine(m_state, &option);
    EXPECT_FALSE(engine->SetDepthTest(true));
    EXPECT_FALSE(engine->SetWorldMatrix(std::vector<float>(16, 0.0f).data()));
    EXPECT_TRUE(engine->SetBlendType(1));  // table setters answer for their table only
}

struct StageCase {
    int kind;
    std::vector<std::string> sent;  // stage 0
};

// Besides the operation, just the arguments it reads are sent: selecting argument 1 or 2 sends
// that one, while modulate sends both.
TEST_F(EngineStateCacheTest, ColourOperationsSetOperationAndTheirArguments) {
    auto stage = [](StageState s, std::uint32_t v) {
        return "SetTextureStageState 0 " + std::to_string(static_cast<int>(s)) + " " + std::to_string(v);
    };
    auto op = [](StageOp o) { return static_cast<std::uint32_t>(o); };
    const std::vector<StageCase> cases = {
        {1,
         {stage(StageState::kColorOp, op(StageOp::kSelectArg1)), stage(StageState::kColorArg1, kArgTexture)}},
        {3,
         {stage(StageState::kColorOp, op(StageOp::kSelectArg2)), stage(StageState::kColorArg2, kArgTFactor)}},
        {8,
         {stage(StageState::kColorOp, op(StageOp::kModulate)),
          stage(StageState::kColorArg1, kArgCurrent | kArgAlphaReplicate),
          stage(StageState::kColorArg2, kArgCurrent)}},
    };
    for (const StageCase& c : cases) {
        // Starts each case from an empty cache, so the full list is sent whatever the case before
        // it left behind.
        m_engine->ResetRenderStates();
        m_state->ClearLog();
        EXPECT_TRUE(m_engine->SetColourOp(0, c.kind));
        EXPECT_EQ(m_state->log, c.sent) << "kind " << c.kind;
    }
}

// Of the four combinations, blending is switched on in the one where alpha is set and both other
// flags are clear. Either flag overrides alpha, and without alpha there is no blending at all.
TEST_F(EngineStateCacheTest, UseFixedFunctionChoosesVertexAlphaOnlyWithoutTheFlags) {
    struct Case {
        bool a, alpha, c;
        bool blended;
    };
    for (const Case& c : {Case{false, true, false, true}, Case{true, true, false, false},
                          Case{false, true, true, false}, Case{false, false, false, false}}) {
        m_engine->ResetRenderStates();
        m_state->ClearLog();
        EXPECT_TRUE(m_engine->UseFixedFunction(c.a, c.alpha, c.c));
        EXPECT_EQ(m_state->Count(RS(RenderState::kAlphaBlendEnable, 1)), c.blended ? 1u : 0u);
        // The entry must appear exactly once: kSelectArg2 in the blended case and kDisable in the
        // others, so the stage is set explicitly even when blending is off.
        EXPECT_EQ(m_state->Count(
                      "SetTextureStageState 0 3 " +
                      std::to_string(static_cast<int>(c.blended ? StageOp::kSelectArg2 : StageOp::kDisable))),
                  1u);
    }
}

struct KindListCase {
    std::vector<std::uint32_t> kinds;
    std::uint32_t stride;
};

class EngineKindListTest : public EngineStateCacheTest, public ::testing::WithParamInterface<KindListCase> {};

TEST_P(EngineKindListTest, StrideOfTheList) {
    // Starts at a value no list gives, so the refused list proves that a failure writes 0 to the
    // stride and doesn't just leave it alone.
    std::uint32_t stride = 99;
    auto declaration = m_engine->GetStateCache().GetVertexDeclaration(GetParam().kinds, stride);
    EXPECT_EQ(stride, GetParam().stride);
    // A null declaration and stride 0 go together, so a caller may test either.
    EXPECT_EQ(declaration != nullptr, GetParam().stride != 0);
}

// Strides are sums over the kinds: {1, 2, 6} and {1, 3, 6} are both 12 + 12 + 8 = 32. The cache
// answers {0, 4, 6} with a declaration too, although a vertex buffer made from that list uses an
// FVF. Kind 10 is accepted and 11 is not.
INSTANTIATE_TEST_SUITE_P(Lists, EngineKindListTest,
                         ::testing::Values(KindListCase{{0, 4, 6}, 28}, KindListCase{{1, 2, 6}, 32},
                                           KindListCase{{1, 3, 6}, 32},
                                           KindListCase{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 88},
                                           KindListCase{{1, 11}, 0}));

TEST_F(EngineStateCacheTest, BuffersOfOneListShareADeclarationUntilBothAreGone) {
    const std::uint32_t kinds[] = {1, 3, 6};
    IVertexBuffer* a = m_engine->CreateVertexBuffer();
    IVertexBuffer* b = m_engine->CreateVertexBuffer();
    ASSERT_TRUE(a->Create(3, kinds, 3, false));
    ASSERT_TRUE(b->Create(3, kinds, 3, false));
    // The second buffer finds the declaration of the first by its kind list, so the device makes
    // one and the cache holds one.
    EXPECT_EQ(m_state->Count("CreateVertexDeclaration"), 1u);
    auto& cache = m_engine->GetStateCache();
    EXPECT_EQ(cache.GetDeclarationCount(), 1u);
    a->Release();
    b->Release();
    // The order matters. Released buffers live on in the registry until this call and keep their
    // declaration in use, so the cache can let go of it only afterwards.
    m_engine->DropUnusedObjects();
    cache.DropUnusedDeclarations();
    EXPECT_EQ(cache.GetDeclarationCount(), 0u);
}

}  // namespace
