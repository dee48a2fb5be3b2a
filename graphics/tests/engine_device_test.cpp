// Device creation, rebuilds, capabilities and the plug-in list on the
// recording adapter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/tests/engine_test_support.h"
#include "platform/headless/box_recorder.h"

namespace {

using namespace platform::gpu;
using graphtest::CTestDXOption;

constexpr const char* kAntiAliasingWarning =
    "このビデオカードでは、指定されたアンチエイリアシングモードは\n対応していない可能性があります";

class EngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine remembers reported sample counts outside any single instance. Without this
        // reset, a warning shown in one test would be missing in the next.
        graphengine::CGraphEngine::ForgetReportedSampleCounts();
        m_engine = graphtest::MakeRecordingEngine(m_state, &m_option);
    }
    // Keeps only log lines that begin with "CreateDevice"; rfind with position 0 can match nowhere
    // but at the start.
    std::vector<std::string> Created() const {
        std::vector<std::string> lines;
        for (const std::string& line : m_state->log)
            if (line.rfind("CreateDevice", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // Restoring is skipped when releasing fails, so a false result can come from either half.
    bool Rebuild() { return m_engine->ReleaseDeviceResources() && m_engine->RestoreDeviceResources(); }

    platform::dialog::CBoxRecorder m_boxes;
    std::shared_ptr<CRecordingState> m_state = std::make_shared<CRecordingState>();
    CTestDXOption m_option;
    // Declared last and therefore destroyed first, while the option object it points to, the
    // recording state and the box recorder still exist.
    graphtest::EnginePtr m_engine;
};

TEST_F(EngineDeviceTest, CreatesOnceWithTheBestProcessingModeAndTheOptions) {
    // Slot 0 selects anti-aliasing, where 2 gives samples=4 in the log, and slot 1 appears there
    // as the interval.
    m_option.m_values[0] = 2;  // four samples
    m_option.m_values[1] = 1;
    m_state->failingDeviceCreations = 1;  // the pure device is refused
    ASSERT_TRUE(m_engine->CreateDevice());
    // The second call finds the device already made and succeeds without another attempt, so the
    // log holds just the refused mode 0 and the accepted mode 1.
    ASSERT_TRUE(m_engine->CreateDevice());
    EXPECT_TRUE(m_engine->HasDevice());
    EXPECT_EQ(Created(), (std::vector<std::string>{"CreateDevice 0 samples=4 interval=1",
                                                   "CreateDevice 1 samples=4 interval=1"}));
    EXPECT_EQ(m_state->Count("SetRenderState " +
                             std::to_string(static_cast<int>(RenderState::kMultiSampleAntiAlias))),
              1u);
    EXPECT_TRUE(m_boxes.RecordedTexts().empty());
}

TEST_F(EngineDeviceTest, ProcessingModesFollowTheCaps) {
    m_state->caps.pureDevice = false;
    // Making every attempt fail forces the engine through its whole list of modes, which exposes
    // the order. Without pure device support it starts at 1; without hardware transform only 2 is
    // left. With samples already 0 there is no second round.
    m_state->failAllDeviceCreations = true;
    EXPECT_FALSE(m_engine->CreateDevice());
    EXPECT_EQ(Created(), (std::vector<std::string>{"CreateDevice 1 samples=0 interval=0",
                                                   "CreateDevice 2 samples=0 interval=0"}));
    m_state->ClearLog();
    m_state->caps.hardwareTransform = false;
    EXPECT_FALSE(m_engine->CreateDevice());
    EXPECT_EQ(Created(), std::vector<std::string>{"CreateDevice 2 samples=0 interval=0"});
}

TEST_F(EngineDeviceTest, UnsupportedSampleCountWarnsOnceOverRebuilds) {
    // The unsupported count falls back to samples=0 on all three creations, yet the warning
    // appears once. The option itself keeps its value 3, and asking about support afterwards shows
    // no further box.
    m_option.m_values[0] = 3;  // eight samples; the adapter has 2 and 4
    ASSERT_TRUE(m_engine->CreateDevice());
    ASSERT_TRUE(Rebuild());
    ASSERT_TRUE(Rebuild());
    EXPECT_EQ(m_boxes.RecordedTexts(), std::vector<std::string>{kAntiAliasingWarning});
    for (const std::string& line : Created())
        EXPECT_EQ(line, "CreateDevice 0 samples=0 interval=0");
    EXPECT_EQ(Created().size(), 3u);
    EXPECT_EQ(m_engine->GetAntiAliasingMode(), 3);
    EXPECT_FALSE(m_engine->SupportsAntiAliasing(3));
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);
}

TEST_F(EngineDeviceTest, FailureWithAntiAliasingTriesOnceMoreWithout) {
    m_option.m_values[0] = 1;
    // Modes 0, 1 and 2 fail with anti-aliasing on. The engine then writes 0 into the option and
    // starts again at mode 0, making the fourth attempt the one that succeeds.
    m_state->failingDeviceCreations = 3;  // every mode of the first attempt
    ASSERT_TRUE(m_engine->CreateDevice());
    EXPECT_EQ(m_option.m_values[0], 0);
    EXPECT_EQ(Created().size(), 4u);
    EXPECT_EQ(Created().back(), "CreateDevice 0 samples=0 interval=0");

    CTestDXOption option;
    option.m_values[0] = 1;
    auto state = std::make_shared<CRecordingState>();
    state->failAllDeviceCreations = true;
    auto engine = graphtest::MakeRecordingEngine(state, &option);
    EXPECT_FALSE(engine->CreateDevice());
    // Three modes in each of two rounds make six attempts, but the failure is reported once, after
    // both rounds. The box recorder is shared, so this also shows the first engine reported
    // nothing.
    EXPECT_EQ(state->Count("CreateDevice"), 6u);
    EXPECT_EQ(m_boxes.RecordedTexts(), std::vector<std::string>{"Direct3DDevice9の作成に失敗しました"});
}

// One row per way creation can fail: setUp bends the recording state, and message is the only box
// expected. A plain function pointer is enough because the lambdas capture nothing.
struct FailureCase {
    const char* name;
    void (*setUp)(CRecordingState&);
    const char* message;
};

class EngineCreationFailureTest : public EngineDeviceTest,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EngineCreationFailureTest, ShowsItsMessageAndAnswersFalse) {
    GetParam().setUp(*m_state);
    EXPECT_FALSE(m_engine->CreateDevice());
    // Matters most for the shader model row, where nothing makes device creation itself fail; the
    // engine must still end up without a device.
    EXPECT_FALSE(m_engine->HasDevice());
    EXPECT_EQ(m_boxes.RecordedTexts(), std::vector<std::string>{GetParam().message});
}

// The name of each row becomes part of the test name, so it must be unique and purely
// alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Failures, EngineCreationFailureTest,
    ::testing::Values(FailureCase{"Caps", [](CRecordingState& s) { s.capsFail = true; },
                                  "Direct3Dデバイス情報の取得に失敗しました"},
                      FailureCase{"NoDevice", [](CRecordingState& s) { s.failAllDeviceCreations = true; },
                                  "Direct3DDevice9の作成に失敗しました"},
                      FailureCase{"ShaderModel", [](CRecordingState& s) { s.caps.pixelShaderModel = 14; },
                                  "シェーダモデル2.0非対応の環境では動作しません"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineDeviceTest, NoAdapterOrNoWindow) {
    CTestDXOption option;
    // A factory returning null stands for a system without an adapter and produces a message. The
    // engine without a window fails silently, so the box count below stays at 1.
    graphtest::EnginePtr noAdapter(new graphengine::CGraphEngine(
        0, graphtest::kTestWindow, &option, 640, 480, [](platform::WindowHandle) { return nullptr; }));
    EXPECT_FALSE(noAdapter->CreateDevice());
    EXPECT_EQ(m_boxes.RecordedTexts(), std::vector<std::string>{"IDirect3D9の作成に失敗しました"});
    graphtest::EnginePtr noWindow(new graphengine::CGraphEngine(0, platform::kNoWindow, &option, 640, 480));
    EXPECT_FALSE(noWindow->CreateDevice());
    EXPECT_EQ(m_boxes.RecordedTexts().size(), 1u);
}

TEST_F(EngineDeviceTest, CapabilitiesWithAndWithoutADevice) {
    // Before a device exists the answers are conservative: only mode 0 is supported, anisotropy is
    // 1, and shader model 3.0 and render formats are refused.
    EXPECT_TRUE(m_engine->SupportsAntiAliasing(0));
    EXPECT_FALSE(m_engine->SupportsAntiAliasing(5));
    EXPECT_EQ(m_engine->GetMaxAnisotropy(), 1);
    EXPECT_FALSE(m_engine->SupportsShaderModel30());
    EXPECT_FALSE(m_engine->SupportsRenderTextureFormat(1));
    EXPECT_TRUE(m_engine->UsesHalfPixelOffset());
    ASSERT_TRUE(m_engine->CreateDevice());
    EXPECT_TRUE(m_engine->SupportsAntiAliasing(2));
    EXPECT_TRUE(m_engine->SupportsShaderModel30());
    EXPECT_TRUE(m_engine->SupportsAnisotropicFilter());
    EXPECT_EQ(m_engine->GetMaxAnisotropy(), 16);
    EXPECT_TRUE(m_engine->SupportsRenderTextureFormat(4));
    EXPECT_FALSE(m_engine->SupportsRenderTextureFormat(5));
    // Changing the caps after creation alters the next answer, so the engine does not keep an
    // earlier result. Lowering the vertex model alone is enough to lose 3.0, while 2.0 remains.
    m_state->caps.vertexShaderModel = 20;
    EXPECT_FALSE(m_engine->SupportsShaderModel30());
    EXPECT_TRUE(m_engine->SupportsShaderModel20());
}

// Both halves of a rebuild succeed when no device was ever made, and restoring must not create one
// as a side effect.
TEST_F(EngineDeviceTest, RestoreWithoutAMadeDeviceRecreatesNothing) {
    EXPECT_TRUE(m_engine->ReleaseDeviceResources());
    EXPECT_TRUE(m_engine->RestoreDeviceResources());
    EXPECT_EQ(m_state->Count("CreateDevice"), 0u);
    EXPECT_FALSE(m_engine->HasDevice());
}

// Writes its calls into a log shared with other plug-ins, so the order across them is visible. The
// flags set the answers, and the constant reference counts suit objects on the stack.
class CRecordingPlugin final : public IDXPlugin {
public:
    CRecordingPlugin(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool Build() override { return Note("Build", m_build); }
    bool Draw() override { return Note("Draw", m_draw); }
    void ReleaseResources() override { Note("ReleaseResources", true); }
    // Not logged, so activity queries leave the expected call list unchanged.
    bool NeedsDevice() override { return m_needsDevice; }
    bool Note(const char* what, bool answer) {
        m_log.push_back(m_name + " " + what);
        return answer;
    }
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_build = true, m_draw = true, m_needsDevice = false;
};

TEST_F(EngineDeviceTest, PluginsAreListedOnceAndWalkedInOrder) {
    std::vector<std::string> calls;
    CRecordingPlugin a(calls, "a"), b(calls, "b");
    EXPECT_FALSE(m_engine->IsAnyPluginActive());
    // Building an empty list counts as success.
    EXPECT_TRUE(m_engine->BuildAllPlugins());
    EXPECT_FALSE(m_engine->RemovePlugin(&a));
    EXPECT_TRUE(m_engine->AddPlugin(&a));
    EXPECT_FALSE(m_engine->AddPlugin(&a));
    EXPECT_TRUE(m_engine->AddPlugin(&b));
    EXPECT_FALSE(m_engine->IsAnyPluginActive());
    b.m_needsDevice = true;
    EXPECT_TRUE(m_engine->IsAnyPluginActive());

    EXPECT_TRUE(m_engine->BuildAllPlugins());
    EXPECT_TRUE(m_engine->DrawAllPlugins());
    // A failing plug-in ends the walk, so the second round logs "a Build" and "a Draw" with
    // nothing from b. Releasing resources has no answer to stop on and reaches both.
    a.m_build = false;
    a.m_draw = false;
    EXPECT_FALSE(m_engine->BuildAllPlugins());
    EXPECT_FALSE(m_engine->DrawAllPlugins());
    m_engine->ReleaseAllPlugins();
    EXPECT_EQ(calls, (std::vector<std::string>{"a Build", "b Build", "a Draw", "b Draw", "a Build", "a Draw",
                                               "a ReleaseResources", "b ReleaseResources"}));
    // The plug-ins are locals and die before the fixture's engine, so they are taken off its list
    // first.
    EXPECT_TRUE(m_engine->RemovePlugin(&a));
    EXPECT_TRUE(m_engine->RemovePlugin(&b));
}

TEST_F(EngineDeviceTest, BuildDropsObjectsNobodyUses) {
    ASSERT_TRUE(m_engine->CreateDevice());
    // Releasing the caller's reference does not remove the viewport at once. It stays listed until
    // the next build sweeps out unused objects, even with no plug-in present.
    m_engine->CreateViewport()->Release();
    EXPECT_EQ(m_engine->GetViewports().GetCount(), 1u);
    EXPECT_TRUE(m_engine->BuildAllPlugins());
    EXPECT_EQ(m_engine->GetViewports().GetCount(), 0u);
}

}  // namespace
