#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine3d/library/library_families.h"
#include "engine3d/library/seal_engine_library.h"
#include "engine3d/scene/model/instance.h"
#include "engine3d/scene/tests/module_fixture.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/string_wrapper.h"
#include "foundation/contracts/main_system_interfaces.h"

// The program's "SealEngine" module over the module fixture's fakes, in debug
// mode, with one plug-in (number 1; slot 0 released) and an archive of:
// "Model\Figure" (a skinned column Root - Bone1 - Bone2 with a fourth bone
// "Tail" under the root, material "Skin", motions "Walk" (31 frames) and "Run"
// (21), a ".bone" file with a sphere and a capsule), "Model\Stage" (static:
// materials "Stone", "Moss", "Slate" over the textures "stone.png" 16 x 8 and
// "moss.png" 4 x 4, "Slate" sharing the stone; meshes "Rock", "Pane(alpha)"
// and the height mesh "Ground"), the effect "Fx\Empty" without emitters, and
// models and effects under names that would leave the game folder.
namespace motionmodeltest {

using kolm3vm::HLLCell;
using Pol = testsupport::CPOLWriter;

class Text : public IString {
public:
    explicit Text(std::string text) : m_text(std::move(text)) {}
    const char* Get() override { return m_text.c_str(); }
    void Set(const char* text) override { m_text = text; }
    const std::string& Value() const { return m_text; }

private:
    std::string m_text;
};

inline HLLCell I(std::int32_t value) {
    return static_cast<HLLCell>(static_cast<std::uint32_t>(value));
}
inline HLLCell F(float value) {
    return static_cast<HLLCell>(std::bit_cast<std::uint32_t>(value));
}
template <typename T>
HLLCell P(T* pointer) {
    return reinterpret_cast<HLLCell>(pointer);
}
inline HLLCell S(Text& text) {
    return reinterpret_cast<HLLCell>(static_cast<IString*>(&text));
}
inline float AsFloat(HLLCell cell) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(cell));
}
inline std::int32_t AsInt(HLLCell cell) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(cell));
}

constexpr HLLCell kUntouched = 0xABCDEF12u;

// Bone settings and shapes of a ".bone" image (its documented layout).
struct BoneFileShape {
    std::int32_t type;
    float a[3];
    float b[3];
    float radius;
    std::int32_t bone;
};

inline std::vector<std::uint8_t> BoneFile(int bones, const std::vector<BoneFileShape>& shapes) {
    fileimage::CFileImageMaker maker;
    const auto f = [&](float value) { maker.WriteInt(std::bit_cast<std::int32_t>(value)); };
    for (char c : {'B', 'O', 'N', '\0'})
        maker.GetVector().push_back(static_cast<std::uint8_t>(c));
    maker.WriteInt(0);
    maker.WriteInt(bones);
    for (int i = 0; i < bones; ++i) {
        maker.WriteInt(0);
        for (int k = 0; k < 3; ++k)
            f(-180.0f);
        for (int k = 0; k < 3; ++k)
            f(180.0f);
        f(0.5f);
        f(1.0f);
        f(0.2f);
    }
    maker.WriteInt(static_cast<std::int32_t>(shapes.size()));
    for (const BoneFileShape& shape : shapes) {
        maker.WriteInt(shape.type);
        for (float v : shape.a)
            f(v);
        for (float v : shape.b)
            f(v);
        f(shape.radius);
        maker.WriteInt(shape.bone);
        maker.WriteInt(0);
    }
    return maker.GetVector();
}

class MotionModelFixture : public scenetest::ModuleFixture {
protected:
    static constexpr int kPlugin = 1;

    std::vector<testsupport::CQDRWriter::Entry> ExtraEntries() override {
        using Entry = testsupport::CQDRWriter::Entry;
        using modeltest::Box;
        using modeltest::Grid;
        using modeltest::Material;
        std::vector<Entry> entries = SceneViewFixture::ExtraEntries();
        Pol::Model figure = modeltest::SkinnedColumn(3, 20, 6, "Figure");
        figure.materials = {Material("Skin")};
        figure.bones.push_back(modeltest::Bone("Tail", 3, 0, {10, 0, 0}));
        const scenetest::Bytes figureBytes = Pol::Write(figure);
        const auto motion = [](int keys) {
            return testsupport::CMOTWriter::Write(
                testsupport::CMOTWriter::Simple({"Root", "Bone1", "Bone2", "Tail"}, {-1, 0, 1, 0}, keys));
        };
        Pol::Model stage;
        stage.materials = {Material("Stone", {"stone.png"}), Material("Moss", {"moss.png"}),
                           Material("Slate", {"stone.png"})};
        Pol::Object ground = scenetest::Square("Ground", 0, 0, 10 * scenetest::kInch, 2 * scenetest::kInch);
        ground.materialId = 2;
        stage.objects = {Box("Rock", 0, {-8, 0, 0}, {14, 14, 14}), Grid("Pane(alpha)", 1, -20, -16, 6, 10, -20, 1),
                         ground};
        const std::string properties = "Mesh = \"Ground\" HeightDetection = true";
        const scenetest::Bytes effect = scenetest::Text("ループ開始フレーム = 5");
        entries.insert(
            entries.end(),
            {Entry("Model\\Figure\\Figure.pol", figureBytes, 0), Entry("Model\\Figure\\Walk.mot", motion(31)),
             Entry("Model\\Figure\\Run.mot", motion(21)),
             Entry("Model\\Figure\\Figure.pol.bone",
                   BoneFile(4, {{0, {0, 0.1f, 0}, {0, 0, 0}, 0.5f, 1}, {1, {0, 0, 0}, {0, 0.3f, 0}, 0.2f, 2}})),
             Entry("Model\\Stage\\Stage.pol", Pol::Write(stage), 0),
             Entry("Model\\Stage\\Stage.opr", scenetest::Bytes(properties.begin(), properties.end())),
             Entry("Model\\Stage\\stone.png", B("IMGstone")), Entry("Model\\Stage\\moss.png", B("IMGmoss")),
             Entry("Fx\\Empty\\Empty.3de", effect)});
        for (const char* outside : {"..\\x", "C:\\x", "\\x"}) {
            const std::string name = std::string(outside) + "\\x";
            entries.emplace_back(name + ".pol", figureBytes, 0);
            entries.emplace_back(name + ".3de", effect);
        }
        return entries;
    }

    void SetUp() override {
        ModuleFixture::SetUp();
        m_module.reset();
        m_decoder->Register("stone", new engine3dtest::CTestSurface(16, 8, true, false, 32));
        m_decoder->Register("moss", new engine3dtest::CTestSurface(4, 4, true, false, 32));
        m_system.interfaces.emplace_back(mainsystem::kIID_IDebugMode, static_cast<IDebugMode*>(&m_debugMode));
        ASSERT_TRUE(sealengine::Create(&m_supplier));
        ASSERT_EQ(Call(0), 0u);
        ASSERT_EQ(Call(0), 1u);
        ASSERT_EQ(Call(1, {0}), 1u);
    }
    void TearDown() override {
        sealengine::Destroy();
        ModuleFixture::TearDown();
    }

    HLLCell Call(int function, std::vector<HLLCell> arguments = {}) {
        arguments.resize(std::max<std::size_t>(arguments.size(), 12), 0);
        HLLCell result = kUntouched;
        EXPECT_TRUE(sealengine::HLLDispatch(function, arguments.data(), &result)) << function;
        return result;
    }
    // The call's int or float result, for rows that give one.
    std::int32_t CallInt(int function, std::vector<HLLCell> arguments) {
        return AsInt(Call(function, std::move(arguments)));
    }
    float CallFloat(int function, std::vector<HLLCell> arguments) {
        return AsFloat(Call(function, std::move(arguments)));
    }

    sealengine::CSealModel& Scene() { return sealengine::EngineAt(kPlugin)->GetModel(); }
    // A new instance of the scene, made through the scene classes, loaded at
    // once (or in the background) under the name when one is given.
    int NewInstance(int type, const std::string& name = std::string(), bool background = false) {
        sealengine::CSealModel& scene = Scene();
        const int n = scene.m_instances.Add(&scene.m_ground);
        sealengine::CInstance* instance = scene.m_instances.GetInstance(n);
        instance->SetType(type);
        instance->SetBackground(background);
        if (!name.empty()) {
            EXPECT_TRUE(instance->Load(name)) << name;
        }
        return n;
    }
    sealengine::CInstance& At(int n) { return *Scene().m_instances.GetInstance(n); }
    std::string GameFile(const std::string& relative) { return m_folder.Read(relative); }
};

}  // namespace motionmodeltest
