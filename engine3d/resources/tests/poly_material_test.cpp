/*
 * Checks how materials load, dump, count and drop their textures, and which flags a mesh starts
 * with. The fixture packs small fake images into an archive in a temporary folder and opens it
 * with a resource manager. A texture manager draws on that, and materials load from it by folder
 * and file name. Each texture entry carries a kind number, and the tests pin down what a kind
 * leads to. Load errors collect in a global queue, so it is emptied around each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine3d/resources/game_texture.h"
#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/poly_material_list.h"
#include "engine3d/resources/poly_mesh.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/text/sjis_literal.h"
#include "graphics/surface_factory.h"
#include "platform/headless/box_recorder.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace engine3dtest {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Entry = testsupport::CQDRWriter::Entry;
using sealengine::CPolyMaterial;
using sealengine::CPolyTexture;
using Texts = std::vector<std::string>;

CTestSurface* Image(int width, int height, bool alpha) {
    auto* surface = new CTestSurface(width, height, true, alpha, 32);
    surface->Set(0, 0, 0xFF102030u);
    return surface;
}

// Material textures in a temp game folder's 3D archive, under "Model\".
class PolyMaterialTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.Ok());
        sealengine::g_errorQueue.clear();
        m_factory = new surfacefactory::CSurfaceFactory;
        m_decoder = new FakeDecoder;  // the test's reference
        // This image has no alpha of its own, so alpha found later on c.png can only come from the
        // mask in ca.png, which has the same 256 x 128 size.
        m_decoder->Register("colour", Image(256, 128, false));
        m_decoder->Register("small", Image(4, 2, true));
        m_decoder->Register("mask", Image(256, 128, true));
        // A body is IMG plus a registered image name, which ties each file to its picture: c.png
        // gives the 256 x 128 image, while l.png, n.png and na.png share the 4 x 2 one.
        const std::vector<Entry> entries = {
            Entry("Model\\c.png", B("IMGcolour")), Entry("Model\\ca.png", B("IMGmask")),
            Entry("Model\\l.png", B("IMGsmall")),  Entry("Model\\n.png", B("IMGsmall")),
            Entry("Model\\na.png", B("IMGsmall")),
        };
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        ASSERT_TRUE(m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end())));
        m_decoder->AddRef();  // the manager's
        m_resources = std::make_unique<sealengine::CResourceManager>(nullptr, m_decoder, m_factory, nullptr);
        ASSERT_TRUE(m_resources->OpenArchive(m_folder.SystemFolder()));
        m_manager.SetResourceManager(m_resources.get());
    }
    // Order matters: the texture manager holds a plain pointer to the resource manager, so it is
    // cleared while that object still exists.
    void TearDown() override {
        m_manager.Clear();
        m_resources.reset();
        m_decoder->Release();
        m_factory->Release();
        sealengine::g_errorQueue.clear();
    }

    testsupport::TempFolder m_folder;
    platform::dialog::CBoxRecorder m_recorder;
    ISurfaceFactory* m_factory = nullptr;
    FakeDecoder* m_decoder = nullptr;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_manager;
};

// The kind picks the slot: 1 goes to the colour frames, 7 to the light map, 8 to the normal map.
// Kinds 6 and 11 name alpha companions and add no frame of their own, so six entries give a single
// frame.
TEST_F(PolyMaterialTest, LoadTexturesByKind) {
    CPolyMaterial material("Skin", 0,
                           {{"c.png", 1, 0.5f, 2.0f},
                            {"ca.png", 6, 1, 1},
                            {"l.png", 7, 1, 1},
                            {"n.png", 8, 1, 1},
                            {"na.png", 11, 1, 1},
                            {"other.png", 3, 1, 1}});
    ASSERT_TRUE(material.LoadTextures("Model", &m_manager));
    ASSERT_EQ(material.m_textures.GetFrames().size(), 1u);
    EXPECT_EQ(material.m_textures.GetFrames()[0]->GetName(), "Model\\c.png");
    EXPECT_TRUE(material.m_textures.GetFrames()[0]->GetSourceSurface()->HasAlpha());  // from its alpha map
    ASSERT_NE(material.m_lightMap, nullptr);
    EXPECT_EQ(material.m_lightMap->GetName(), "Model\\l.png");
    ASSERT_NE(material.m_normalMap, nullptr);
    EXPECT_TRUE(material.HasNormalMap());
    EXPECT_EQ(material.GetTextureName(11), "na.png");
    EXPECT_EQ(material.GetTextureName(2), "");
    // The pair is that of the c.png entry, the only one with factors other than 1 and 1.
    EXPECT_EQ(material.GetTextureFactors(), std::make_pair(0.5f, 2.0f));
    // After the material's name come three groups of four lines, each with width, height, 1 and
    // file name: 256, 128, 1, c.png, then 4, 2, 1 for the light map and again for the normal map.
    // The file names lack the folder.
    EXPECT_EQ(material.DumpText(0), "Skin\n256\n128\n1\nc.png\n4\n2\n1\nl.png\n4\n2\n1\nn.png\n");
    // other.png is not in the archive, so an empty queue shows that its kind 3 entry is passed
    // over, not tried.
    EXPECT_TRUE(sealengine::g_errorQueue.empty());

    // Loading again releases what the first load held.
    ASSERT_TRUE(material.LoadTextures("Model", &m_manager));
    EXPECT_EQ(material.m_lightMap->GetRefCount(), 2);  // the manager's and the material's

    // Without entries: nothing loads, nothing fails.
    CPolyMaterial plain("Plain", 0, {});
    ASSERT_TRUE(plain.LoadTextures("Model", &m_manager));
    EXPECT_TRUE(plain.m_textures.GetFrames().empty());
    EXPECT_EQ(plain.m_lightMap, nullptr);
    EXPECT_EQ(plain.m_normalMap, nullptr);
    EXPECT_FALSE(plain.HasNormalMap());
    EXPECT_EQ(plain.GetTextureFactors(), std::make_pair(1.0f, 1.0f));
}

// A missing file fails the load and leaves a message with its full archive path. If a normal map
// has a kind 11 companion, one message names both paths, even though na.png itself exists.
TEST_F(PolyMaterialTest, FailedTexturesNameTheirPaths) {
    struct Case {
        std::vector<CPolyTexture> entries;
        Texts messages;
    };
    const Case cases[] = {
        {{{"gone.png", 7, 1, 1}},
         {common::SJ("ライトマップテクスチャ【 Model\\gone.png 】\nの読み込みに失敗しました")}},
        {{{"gone.png", 8, 1, 1}},
         {common::SJ("法線テクスチャ【 Model\\gone.png 】\nの読み込みに失敗しました")}},
        {{{"gone.png", 8, 1, 1}, {"na.png", 11, 1, 1}},
         {common::SJ("法線テクスチャ【 Model\\gone.png / Model\\na.png 】\nの読み込みに失敗しました")}},
    };
    for (const Case& c : cases) {
        sealengine::g_errorQueue.clear();
        CPolyMaterial material("M", 0, c.entries);
        EXPECT_FALSE(material.LoadTextures("Model", &m_manager));
        const auto& queue = sealengine::g_errorQueue;
        ASSERT_FALSE(queue.empty());
        EXPECT_EQ(queue.back(), c.messages.back());
    }
    // A failing sub-material fails its parent.
    CPolyMaterial parent("P", 1, {{"c.png", 1, 1, 1}});
    parent.m_subMaterials.push_back(
        std::make_unique<CPolyMaterial>("S", 0, std::vector<CPolyTexture>{{"x.png", 1, 1, 1}}));
    // The parent's own c.png is present; the failure comes from x.png one level down.
    EXPECT_FALSE(parent.LoadTextures("Model", &m_manager));
}

TEST_F(PolyMaterialTest, ListDumpsRemovesAndCountsMemory) {
    sealengine::CPolyMaterialList list;
    auto a = std::make_unique<CPolyMaterial>("A", 1, std::vector<CPolyTexture>{});
    a->m_subMaterials.push_back(std::make_unique<CPolyMaterial>("B", 0, std::vector<CPolyTexture>{}));
    CPolyMaterial* sub = a->m_subMaterials[0].get();
    list.m_materials[5] = std::move(a);
    // Three texture groups of four lines, all blank when nothing is loaded: 3 x 4 = 12 line
    // breaks.
    const std::string empty12(12, '\n');
    EXPECT_EQ(list.DumpText(), "A\n" + empty12 + ">B\n" + empty12);

    // One 256 x 128 texture shared by three materials counts once.
    for (int i : {1, 2}) {
        list.m_materials[i] =
            std::make_unique<CPolyMaterial>("C", 0, std::vector<CPolyTexture>{{"c.png", 1, 1, 1}});
        ASSERT_TRUE(list.m_materials[i]->LoadTextures("Model", &m_manager));
    }
    auto withLight = std::make_unique<CPolyMaterial>("D", 0, std::vector<CPolyTexture>{{"c.png", 7, 1, 1}});
    ASSERT_TRUE(withLight->LoadTextures("Model", &m_manager));
    // This assignment destroys material B, which sub still points to, so sub has to be fetched
    // again before its next use.
    list.m_materials[5]->m_subMaterials[0] = std::move(withLight);
    sub = list.m_materials[5]->m_subMaterials[0].get();
    // 196608 is 6 for each of the 256 x 128 = 32768 pixels. Counting the texture once per material
    // would give 589824.
    EXPECT_EQ(list.GetTextureMemory(), 196608);
    EXPECT_FALSE(list.HasNormalMap());

    // Removing: a sub-material leaves a null entry, a top-level one its index.
    EXPECT_TRUE(list.Remove(sub));
    // Code that walks sub-materials must expect null slots; the last dump in this test still meets
    // this one under index 5.
    EXPECT_EQ(list.m_materials[5]->m_subMaterials.size(), 1u);
    EXPECT_EQ(list.m_materials[5]->m_subMaterials[0], nullptr);
    CPolyMaterial* first = list.m_materials[1].get();
    EXPECT_TRUE(list.Remove(first));
    EXPECT_EQ(list.m_materials.count(1), 0u);
    EXPECT_FALSE(list.Remove(first));
    EXPECT_EQ(list.DumpText().substr(0, 2), "C\n");  // index 2 now leads
}

// The marker is matched by case: (sprite) sets the flag, (Sprite) does not. The mesh gets the flag
// as its last constructor argument, not from the material's name.
TEST_F(PolyMaterialTest, SpriteMaterialsMarkTheirMeshes) {
    CPolyMaterial sprite("Leaf(sprite)", 0, {});
    CPolyMaterial plain("Leaf(Sprite)", 0, {});
    EXPECT_TRUE(sprite.m_sprite);
    EXPECT_FALSE(plain.m_sprite);
    sealengine::CPolyMesh mesh(0, 0, false, false, sprite.m_sprite);
    EXPECT_TRUE(mesh.m_sprite);
    // The defaults a mesh is made with.
    EXPECT_TRUE(mesh.m_receivesShadow);
    EXPECT_TRUE(mesh.m_depthWrite);
    EXPECT_TRUE(mesh.m_lighting);
    EXPECT_TRUE(mesh.m_mergeAllowed);
    EXPECT_FALSE(mesh.m_heightDetection);
    EXPECT_EQ(mesh.m_parallaxScale, 0.1f);
    // The fourth component is 0 until a SpecularColor property sets the colour and raises it to 1.
    EXPECT_EQ(mesh.m_specularColour[3], 0.0f);
    EXPECT_EQ(mesh.m_mergedCount, 0);
}

}  // namespace
}  // namespace engine3dtest
