/*
 * Checks how a draw list orders and draws its entries, who owns them, what a fresh draw parameter
 * block holds, and which texture filter level the renderer picks for a device. The list tests use
 * a fake drawable with fixed sort values that writes its name and pass to a shared vector when
 * drawn. The list stores raw pointers and takes no reference, so the drawables in a test must
 * outlive their use through it. The filter test needs a recording device whose capabilities are
 * set before the engine is made.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine3d/drawing/draw_instance_list.h"
#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/renderer.h"
#include "graphics/tests/engine_test_support.h"

namespace {

using sealengine::CDrawInstance;
using sealengine::CDrawInstanceList;
using sealengine::CRenderer;

class CFakeDrawable : public CDrawInstance {
public:
    CFakeDrawable(std::string name, bool translucent, float depth, std::uintptr_t material,
                  std::uintptr_t texture, std::vector<std::string>* drawn = nullptr, bool* deleted = nullptr)
        : m_name(std::move(name)),
          m_translucent(translucent),
          m_depth(depth),
          m_material(material),
          m_texture(texture),
          m_drawn(drawn),
          m_deleted(deleted) {}
    ~CFakeDrawable() override {
        if (m_deleted)
            *m_deleted = true;
    }

    bool Draw(int pass, CRenderer*, IGraphEngine*) override {
        if (m_drawn)
            m_drawn->push_back(m_name + ":" + std::to_string(pass));
        // The name doubles as a switch: an entry called "fails" still records its draw and then
        // reports failure.
        return m_name != "fails";
    }
    bool IsTranslucent() override { return m_translucent; }
    float GetDepth() override { return m_depth; }
    // Stage 0 gives the material key and other stages the texture key.
    std::uintptr_t GetSortKey(int stage) override { return stage == 0 ? m_material : m_texture; }

    std::string m_name;
    bool m_translucent;
    float m_depth;
    std::uintptr_t m_material, m_texture;
    std::vector<std::string>* m_drawn;
    bool* m_deleted;
};

std::vector<std::string> Names(const CDrawInstanceList& list) {
    std::vector<std::string> names;
    // The downcast is unchecked and holds because these tests put nothing but fakes into the list.
    for (CDrawInstance* instance : list.m_list)
        names.push_back(static_cast<CFakeDrawable*>(instance)->m_name);
    return names;
}

struct Drawable {
    const char* name;
    bool translucent;
    float depth;
    std::uintptr_t material, texture;
};

struct SortCase {
    const char* what;
    std::vector<Drawable> drawables;
    std::vector<std::string> expected;
};

TEST(DrawListTest, SortsIntoDrawOrder) {
    const SortCase cases[] = {
        {"opaque before translucent, translucent farthest first",
         {{"t-near", true, 1.0f, 0, 0}, {"o", false, 0.0f, 5, 5}, {"t-far", true, 9.0f, 0, 0}},
         {"o", "t-far", "t-near"}},
        {"same material key: texture key decides",
         {{"b", false, 0, 7, 2}, {"a", false, 0, 7, 1}},
         {"a", "b"}},
        {"different material keys: texture keys not looked at",
         {{"b", false, 0, 9, 1}, {"a", false, 0, 3, 8}},
         {"a", "b"}},
        {"material key 0 compares by texture key only",
         {{"m0t9", false, 0, 0, 9}, {"m5t2", false, 0, 5, 2}},
         {"m5t2", "m0t9"}},
        {"keys compare unsigned",
         {{"high", false, 0, ~std::uintptr_t{0}, 0}, {"low", false, 0, 1, 0}},
         {"low", "high"}},
        {"equal translucent depths keep their order",
         {{"first", true, 2.0f, 0, 0}, {"second", true, 2.0f, 0, 0}, {"third", true, 2.0f, 0, 0}},
         {"first", "second", "third"}},
        {"equal opaque drawables keep their order",
         {{"x", false, 0, 4, 4}, {"y", false, 0, 4, 4}},
         {"x", "y"}},
    };
    for (const SortCase& test : cases) {
        // These pointers own the drawables, and the list below borrows them. Being declared first,
        // they are destroyed after the list.
        std::vector<std::unique_ptr<CFakeDrawable>> drawables;
        CDrawInstanceList list;
        for (const Drawable& d : test.drawables) {
            drawables.push_back(
                std::make_unique<CFakeDrawable>(d.name, d.translucent, d.depth, d.material, d.texture));
            list.m_list.push_back(drawables.back().get());
        }
        list.Sort();
        // The cases with equal keys pass only if the sort is stable, because their expected order
        // is the order of insertion.
        EXPECT_EQ(Names(list), test.expected) << test.what;
    }
    CDrawInstanceList empty;
    empty.Sort();
    EXPECT_TRUE(empty.m_list.empty());
}

TEST(DrawListTest, DrawStopsAtTheFirstFailure) {
    std::vector<std::string> drawn;
    CFakeDrawable first("first", false, 0, 0, 0, &drawn), fails("fails", false, 0, 0, 0, &drawn),
        third("third", false, 0, 0, 0, &drawn);
    CDrawInstanceList list;
    // The entries live on the stack, which works because drawing and destroying the list release
    // nothing.
    list.m_list = {&first, &fails, &third};
    EXPECT_FALSE(list.Draw(4, nullptr, nullptr));
    // The failing entry was called and "third" was not, so the loop ends with the failure and
    // hands it to the caller.
    EXPECT_EQ(drawn, (std::vector<std::string>{"first:4", "fails:4"}));

    drawn.clear();
    list.m_list = {&first, &third};
    EXPECT_TRUE(list.Draw(1, nullptr, nullptr));
    EXPECT_EQ(drawn, (std::vector<std::string>{"first:1", "third:1"}));
}

TEST(DrawListTest, DrawablesAreCountedAndTheListHoldsNoReference) {
    bool deleted = false;
    auto* drawable = new CFakeDrawable("d", false, 0, 0, 0, nullptr, &deleted);
    {
        CDrawInstanceList list;
        list.m_list.push_back(drawable);
    }
    EXPECT_FALSE(deleted);
    // A new drawable starts with one reference held by its creator. AddRef makes it 2, and the two
    // releases return 1 and then 0, where the object deletes itself.
    EXPECT_EQ(drawable->AddRef(), 2);
    EXPECT_EQ(drawable->Release(), 1);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(drawable->Release(), 0);
    EXPECT_TRUE(deleted);
}

TEST(DrawListTest, DrawParameterDefaults) {
    const sealengine::CDrawParam param;
    // The world matrix starts as the identity, so a drawable that sets none is drawn where its
    // vertices are.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(param.m_world.m[row][column], row == column ? 1.0f : 0.0f);
    EXPECT_EQ(param.m_boneMatrices, nullptr);
    EXPECT_TRUE(param.m_lit);
    EXPECT_FALSE(param.m_skinned || param.m_receivesShadow || param.m_depthOutput || param.m_skyDome);
    EXPECT_EQ(param.m_colorA[3], 1.0f);
    EXPECT_EQ(param.m_colorB[0], 0.0f);
    EXPECT_EQ(param.m_colorAAlpha, 1.0f);
    EXPECT_FLOAT_EQ(param.m_bumpScale1, 0.1f);
    EXPECT_FLOAT_EQ(param.m_bumpScale2, 0.1f);
    EXPECT_EQ(param.m_lappingTextureFactor2, 1.0f);
    EXPECT_EQ(param.m_specularColor[2], 1.0f);
    EXPECT_EQ(param.m_specularColor[3], 0.0f);
    EXPECT_EQ(param.m_specularPower, 0.0f);
    EXPECT_EQ(param.m_grayscale, 0.0f);
}

TEST(RendererTest, TextureFilteringFallsToWhatTheDeviceGives) {
    struct FilterCase {
        bool supported;
        int maxAnisotropy;
        int levels[6];  // for the qualities 0 to 5
    };
    // Qualities 2, 3 and 4 need a maximum anisotropy of 4, 8 and 16 and step down to what the
    // device reaches: with a maximum of 8, quality 4 gives level 3. Quality 5 stays 5 whatever the
    // maximum, but without anisotropic support anything above 0 becomes 1.
    const FilterCase cases[] = {
        {true, 1, {0, 1, 1, 1, 1, 5}},  {true, 4, {0, 1, 2, 2, 2, 5}},   {true, 8, {0, 1, 2, 3, 3, 5}},
        {true, 16, {0, 1, 2, 3, 4, 5}}, {false, 16, {0, 1, 1, 1, 1, 1}}, {false, 1, {0, 1, 1, 1, 1, 1}},
    };
    for (const FilterCase& test : cases) {
        auto state = std::make_shared<platform::gpu::CRecordingState>();
        // The capabilities go in before the device is created and before ReadFilterCaps copies
        // them into the renderer.
        state->caps.maxAnisotropy = test.maxAnisotropy;
        state->caps.anisotropicFilter = test.supported;
        graphtest::CTestDXOption option;
        graphtest::EnginePtr engine = graphtest::MakeRecordingEngine(state, &option);
        ASSERT_TRUE(engine->CreateDevice());
        CRenderer renderer;
        renderer.ReadFilterCaps(engine.get());
        EXPECT_EQ(renderer.m_anisotropicSupported, test.supported);
        EXPECT_EQ(renderer.m_maxAnisotropy, test.maxAnisotropy);
        for (int quality = 0; quality <= 5; ++quality)
            EXPECT_EQ(renderer.FilterLevel(quality), test.levels[quality])
                << "max " << test.maxAnisotropy << " supported " << test.supported << " quality " << quality;
    }
}

}  // namespace
