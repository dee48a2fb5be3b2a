// The "SealEngine" library end to end: the real program, headless, runs a
// game made here (seal_engine_scene_game.vxa) over a 3D data archive. Its
// 3D layer's scene takes a static model, a skinned model with motions and
// collision shapes, and a line list; the script's boxes give counts, names
// and frames, and the ".bone" file it saves is read back here.
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "testing/mot_writer.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/test_game.h"

namespace {

namespace fs = std::filesystem;
using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;

// One upward triangle of the material.
Pol::Object Triangle(const std::string& name, int material, float y) {
    Pol::Object object;
    object.name = name;
    object.materialId = material;
    for (const auto& [x, z] : {std::pair{0.0f, 0.0f}, std::pair{40.0f, 0.0f}, std::pair{0.0f, 40.0f}}) {
        Pol::Vertex vertex;
        vertex.x = x;
        vertex.y = y;
        vertex.z = z;
        object.vertices.push_back(vertex);
        object.uvs[0].push_back({0.5f, -0.5f});
    }
    Pol::Face face;
    face.uv[0] = {0, 1, 2};
    object.faces.push_back(face);
    return object;
}

// Root - Bone1 - Bone2 up the y axis, and Tail beside the root; one triangle
// carried by the first three.
Pol::Model Figure() {
    Pol::Model model;
    Pol::Material skin;
    skin.name = "Skin";
    model.materials = {skin};
    const char* names[] = {"Root", "Bone1", "Bone2", "Tail"};
    const int parents[] = {-1, 0, 1, 0};
    const float positions[4][3] = {{0, 0, 0}, {0, 20, 0}, {0, 20, 0}, {10, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        Pol::Bone bone;
        bone.name = names[i];
        bone.id = i;
        bone.parentId = parents[i];
        bone.position = {positions[i][0], positions[i][1], positions[i][2]};
        model.bones.push_back(bone);
    }
    Pol::Object body = Triangle("Body", 0, 0);
    for (int i = 0; i < 3; ++i)
        body.vertices[static_cast<std::size_t>(i)].weights = {{i, 1.0f}};
    model.objects = {body};
    return model;
}

struct Shape {
    std::int32_t type;
    float a[3];
    float b[3];
    float radius;
    std::int32_t bone;
};

// A ".bone" image: "BON\0", version 0, the bones' settings (defaults: no
// swing, limits -180 and 180, damping 0.5, mass 1, collision factor 0.2),
// then the shapes.
Bytes BoneFile(const std::vector<Shape>& shapes) {
    Bytes bytes = {'B', 'O', 'N', 0};
    const auto put = [&](std::uint32_t value) {
        for (int k = 0; k < 4; ++k)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
    };
    const auto f = [&](float value) { put(std::bit_cast<std::uint32_t>(value)); };
    put(0);
    put(4);
    for (int i = 0; i < 4; ++i) {
        put(0);
        for (float limit : {-180.0f, -180.0f, -180.0f, 180.0f, 180.0f, 180.0f})
            f(limit);
        f(0.5f);
        f(1.0f);
        f(0.2f);
    }
    put(static_cast<std::uint32_t>(shapes.size()));
    for (const Shape& shape : shapes) {
        put(static_cast<std::uint32_t>(shape.type));
        for (float v : shape.a)
            f(v);
        for (float v : shape.b)
            f(v);
        f(shape.radius);
        put(static_cast<std::uint32_t>(shape.bone));
        put(0);
    }
    return bytes;
}

// Waits for the library's instance functions (creation, type, loading),
// which come from another branch; enabled once both are merged.
TEST(SealEngineSceneGame, DISABLED_ScriptFillsAScenePlaysMotionsAndSavesTheBoneFile) {
    testsupport::CTestGame game;
    ASSERT_TRUE(game.Ok());
    game.WriteSettings();
    const char* source = std::getenv("VELTORUN_SOURCE_DIR");
    std::ifstream script(fs::path(source ? source : ".") / "app/tests/seal_engine_scene_game.vxa");
    ASSERT_TRUE(script.good());
    ASSERT_TRUE(game.WriteScript(std::string(std::istreambuf_iterator<char>(script), {})));

    Pol::Model stage;
    for (const char* name : {"Stone", "Moss", "Slate"}) {
        Pol::Material material;
        material.name = name;
        stage.materials.push_back(material);
    }
    stage.objects = {Triangle("Rock", 0, 0), Triangle("Pane(alpha)", 1, 10), Triangle("Ground", 2, 20)};
    const auto motion = [](int keys) {
        return testsupport::CMOTWriter::Write(
            testsupport::CMOTWriter::Simple({"Root", "Bone1", "Bone2", "Tail"}, {-1, 0, 1, 0}, keys));
    };
    const std::vector<Shape> shapes = {{0, {0, 0.1f, 0}, {0, 0, 0}, 0.5f, 1}, {1, {0, 0, 0}, {0, 0.3f, 0}, 0.2f, 2}};
    using Entry = testsupport::CQDRWriter::Entry;
    const Bytes archive = testsupport::CQDRWriter::Write({
        Entry("Model\\Stage\\Stage.pol", Pol::Write(stage), 0),
        Entry("Model\\Figure\\Figure.pol", Pol::Write(Figure()), 0),
        Entry("Model\\Figure\\Walk.mot", motion(31)),
        Entry("Model\\Figure\\Run.mot", motion(21)),
        Entry("Model\\Figure\\Figure.pol.bone", BoneFile(shapes)),
    });
    fs::create_directories(game.GameHost("Data"));
    std::ofstream(game.GameHost("Data/3DData.red"), std::ios::binary)
        .write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
    // The model's folder, where the saved ".bone" file goes.
    fs::create_directories(game.GameHost("Model/Figure"));

    auto environment = game.Environment();
    environment["VELTORUN_HEADLESS"] = "1";
    const testsupport::ProgramResult result = testsupport::RunHostProgram(
        testsupport::BuiltProgram("veltorun"), {game.GameHost()}, game.GameHost(), environment, 60);
    ASSERT_FALSE(result.timedOut) << result.err;
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "layer 1",       "plugin 0",       "load stage 1", "load figure 1", "instances 0 1 2",
        "motion 1",      "next motion 1",  "track 2",      "materials 3",   "material Moss",
        "meshes 3",      "triangles 3",    "bones 4",      "bone Tail",     "stopped at 5",
        "blend 1",       "swap 1",         "mode 2",       "in loop 1",     "shapes 2",
        "shapes 3",      "saved 1",        "bone lines 1", "shape lines 1", "main関数の処理が終わりました"};
    EXPECT_EQ(result.Boxes(), expected) << result.err;

    // The shapes as the script left them: shape 1's radius 0.25, a third
    // shape on Tail with radius 0.5.
    std::vector<Shape> edited = shapes;
    edited[1].radius = 0.25f;
    edited.push_back({0, {0, 0, 0}, {0, 0, 0}, 0.5f, 3});
    std::ifstream saved(game.GameHost("Model/Figure/Figure.pol.bone"), std::ios::binary);
    ASSERT_TRUE(saved.good());
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(saved), {}), BoneFile(edited));
}

}  // namespace
