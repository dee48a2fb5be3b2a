/*
 * Checks how a draw's settings and a renderer's settings become the option set and integer key
 * that select a shader. The key tests fill a CDrawParam and a CRenderParam, let
 * CShaderParam::Build reduce them to the options that survive, then compare keys or fields.
 * Further tests pin the bit layout that GetOptionBits packs and the prelude text that is decoded
 * back from a key. The last test covers the separate table that maps filter file names to keys and
 * back. In all these keys the low three bits hold a kind and bit 3 marks shader model 30.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine3d/drawing/draw_param.h"
#include "engine3d/drawing/render_param.h"
#include "engine3d/drawing/shaders/shader_number.h"
#include "engine3d/drawing/shader_param.h"
#include "foundation/contracts/device_object_interfaces.h"

namespace {

using sealengine::CDrawParam;
using sealengine::CRenderParam;
using sealengine::CShaderParam;

// A texture that only answers whether it has alpha (all Build asks).
class FakeTexture final : public ITexture {
public:
    explicit FakeTexture(bool alpha) : m_alpha(alpha) {}
    // The reference count is a constant, because the two instances below are globals that no
    // Release may destroy.
    int AddRef() override { return 1; }
    int Release() override { return 1; }
    bool CreateFromSurface(ISurface*, bool) override { return true; }
    void Destroy() override {}
    bool Refresh() override { return true; }
    bool IsCreated() override { return true; }
    bool HasColour() override { return true; }
    bool HasAlpha() override { return m_alpha; }
    int GetTextureWidth() override { return 1; }
    int GetTextureHeight() override { return 1; }
    int GetWidth() override { return 1; }
    int GetHeight() override { return 1; }
    bool SetToStage(int) override { return true; }
    bool m_alpha;
};

// Kept at namespace scope so the captureless lambdas in the case tables can take their addresses.
FakeTexture g_alphaTexture(true);
FakeTexture g_plainTexture(false);

// Everything a draw can ask for, and a renderer that allows it all.
void AllOn(CDrawParam& d, CRenderParam& r) {
    // The base texture is a precondition for several of the others: with it null, light map,
    // lapping, environment mapping and bump all drop out whatever is set here.
    d.m_baseTexture = &g_alphaTexture;
    d.m_normalMap = &g_alphaTexture;
    d.m_lightMapTexture = &g_alphaTexture;
    d.m_lappingTexture1 = &g_alphaTexture;
    d.m_lappingTexture2 = &g_alphaTexture;
    // This flag alone does not choose a bump mode; the bumpSetting argument of Build supplies it,
    // and a draw without the flag ignores that argument.
    d.m_bumpMapping = true;
    d.m_receivesShadow = true;
    d.m_depthOutput = true;
    d.m_softFogEdge = true;
    d.m_skinned = true;
    d.m_environmentMapping = true;
    d.m_specularPower = 8.0f;
    d.m_depthOffset = true;
    d.m_grayscale = 0.5f;
    r.m_shadowsOn = true;
    r.m_fogLevel = 1;
    r.m_lightMapLevel = 1;
    r.m_specularLevel = 1;
    r.m_softFogEdgeLevel = 1;
    // Must be nonzero, since the soft edge is dropped when only its level is set. Lighting is not
    // set in this function: it relies on the default-constructed parameters being lit, as the
    // expected 0x80 in the simplest cases shows.
    r.m_softFogEdgeDistance = 2.0f;
}

// One row of the Build table. The set function edits default-constructed parameters, so a row
// lists just its differences from the defaults, and the remaining members are the other arguments
// of Build and its expected results.
struct BuildCase {
    const char* what;
    std::function<void(CDrawParam&, CRenderParam&)> set;
    // Render modes 0 and 1 make Build return false, and 3 gives the same key as 2. The bump
    // setting lands in bits 17 and 18 of the key: 1 is plain bump, 2 parallax, 3 relief.
    int renderMode, bumpSetting;
    bool sm3;
    bool built;
    // Expected key including kind 3 in the low bits. For example 0x93 is lighting (0x80), base
    // texture (0x10) and kind 3. It is not read when built is false.
    std::uint32_t vertexKey;
};

TEST(ShaderParamTest, OptionSetsAndKeys) {
    const BuildCase cases[] = {
        {"lit textured draw", [](CDrawParam& d, CRenderParam&) { d.m_baseTexture = &g_alphaTexture; }, 2, 0,
         true, true, 0x93},
        {"render mode 3 builds as 2", [](CDrawParam& d, CRenderParam&) { d.m_baseTexture = &g_alphaTexture; }, 3,
         0, true, true, 0x93},
        {"render mode 1 fails", [](CDrawParam&, CRenderParam&) {}, 1, 0, true, false, 0},
        {"render mode 0 fails", [](CDrawParam&, CRenderParam&) {}, 0, 0, true, false, 0},
        {"nothing lit, nothing textured", [](CDrawParam& d, CRenderParam&) { d.m_lit = false; }, 2, 0, true, true,
         0x03},
        {"lighting off in the renderer", [](CDrawParam&, CRenderParam& r) { r.m_lightingLevel = 0; }, 2, 0, true,
         true, 0x03},
        // Without lighting, fog, specular and bump are off whatever the settings.
        {"unlit drops fog, specular and bump",
         [](CDrawParam& d, CRenderParam& r) {
             AllOn(d, r);
             d.m_lit = false;
             // The soft edge also clears bump, so it is turned off here to leave missing lighting
             // as the reason that bump is absent. With bump and specular gone too, nothing asks
             // for 3.0 and bit 3 stays clear although the device supports it.
             d.m_softFogEdge = false;
         },
         2, 3, true, true,
         0x10 | 2 << 5 | 1 << 8 | 1 << 9 | 1 << 12 | 1 << 14 | 1 << 19 | 1 << 20 | 1 << 21 | 3},
        // Without a base texture, light map, lapping, environment and bump are off.
        {"untextured drops light map, lapping, environment and bump",
         [](CDrawParam& d, CRenderParam& r) {
             AllOn(d, r);
             d.m_baseTexture = nullptr;
             // Specular and the soft edge would each raise the key to 3.0 by themselves. With both
             // removed, the clear bit 3 shows that a bump request dropped for want of a texture
             // does not raise it.
             d.m_specularPower = 0.0f;
             d.m_softFogEdge = false;
         },
         2, 1, true, true, 1 << 7 | 1 << 9 | 1 << 13 | 1 << 14 | 1 << 19 | 1 << 20 | 1 << 21 | 3},
        // Shader model 3.0 only with the device and bump, specular or soft edge.
        {"specular on a 3.0 device",
         [](CDrawParam& d, CRenderParam& r) {
             // Gives 0x40008B: specular in bit 22, lighting in bit 7, the 3.0 mark in bit 3 and
             // kind 3.
             d.m_specularPower = 4.0f;
             r.m_specularLevel = 1;
         },
         2, 0, true, true, 0x8 | 1 << 7 | 1 << 22 | 3},
        {"specular dropped without 3.0",
         [](CDrawParam& d, CRenderParam& r) {
             // Same settings as the row above, but with sm3 false both bit 22 and bit 3 vanish and
             // the build still succeeds. Specular is given up rather than failing the draw.
             d.m_specularPower = 4.0f;
             r.m_specularLevel = 1;
         },
         2, 0, false, true, 1 << 7 | 3},
        {"soft fog edge dropped without 3.0",
         [](CDrawParam& d, CRenderParam& r) {
             d.m_softFogEdge = true;
             r.m_softFogEdgeLevel = 1;
             r.m_softFogEdgeDistance = 1.0f;
         },
         2, 0, false, true, 1 << 7 | 3},
        {"soft fog edge needs a distance",
         [](CDrawParam& d, CRenderParam& r) {
             // The distance keeps its default, so neither bit 16 nor bit 3 appears even on a 3.0
             // device.
             d.m_softFogEdge = true;
             r.m_softFogEdgeLevel = 1;
         },
         2, 0, true, true, 1 << 7 | 3},
        {"bump keeps 2.0 on a 2.0 device",
         [](CDrawParam& d, CRenderParam&) {
             // Unlike specular and the soft edge, bump survives without 3.0: mode 2 stays in bits
             // 17 and 18 while bit 3 is clear.
             d.m_baseTexture = &g_alphaTexture;
             d.m_bumpMapping = true;
         },
         2, 2, false, true, 0x10 | 1 << 7 | 2 << 17 | 3},
        // Parallax and relief fall back to plain bump without a height.
        {"relief without normal-map alpha",
         [](CDrawParam& d, CRenderParam&) {
             d.m_baseTexture = &g_alphaTexture;
             d.m_bumpMapping = true;
             // Setting 3 becomes mode 1, giving 0x2009B. The fallback is still bump, so the 3.0
             // bit remains set.
             d.m_normalMap = &g_plainTexture;
         },
         2, 3, true, true, 0x8 | 0x10 | 1 << 7 | 1 << 17 | 3},
        {"parallax with normal-map alpha",
         [](CDrawParam& d, CRenderParam&) {
             d.m_baseTexture = &g_alphaTexture;
             d.m_bumpMapping = true;
             d.m_normalMap = &g_alphaTexture;
         },
         2, 2, true, true, 0x8 | 0x10 | 1 << 7 | 2 << 17 | 3},
        {"bump setting unused without the draw's flag",
         [](CDrawParam& d, CRenderParam&) { d.m_baseTexture = &g_alphaTexture; }, 2, 3, true, true, 0x93},
        {"shadow needs the renderer's switch",
         [](CDrawParam& d, CRenderParam&) { d.m_receivesShadow = true; }, 2, 0, true, true, 0x83},
        {"light map needs its texture", [](CDrawParam& d, CRenderParam& r) {
             // The renderer allows light maps and the base texture is present, so the missing
             // light map texture is the one thing that keeps bit 12 clear.
             d.m_baseTexture = &g_alphaTexture;
             r.m_lightMapLevel = 1;
         },
         2, 0, true, true, 0x93},
        {"lapping: first only", [](CDrawParam& d, CRenderParam&) {
             // Lapping is a two-bit mode, not a count of textures: 1 means the first alone, 2
             // both, 3 the second alone. This row gives 0xB3.
             d.m_baseTexture = &g_alphaTexture;
             d.m_lappingTexture1 = &g_alphaTexture;
         },
         2, 0, true, true, 0x93 | 1 << 5},
        {"lapping: second only", [](CDrawParam& d, CRenderParam&) {
             // Mode 3 in bits 5 and 6 gives 0xF3.
             d.m_baseTexture = &g_alphaTexture;
             d.m_lappingTexture2 = &g_alphaTexture;
         },
         2, 0, true, true, 0x93 | 3 << 5},
        {"edge needs the renderer's edge pass", [](CDrawParam& d, CRenderParam&) { d.m_edge = true; }, 2, 0, true,
         true, 0x83},
        {"debug display 3 is kept in the key", [](CDrawParam&, CRenderParam& r) { r.m_debugDisplay = 3; }, 2, 0,
         true, true, 0x83 | 3 << 10},
    };
    for (const BuildCase& c : cases) {
        CDrawParam draw;
        CRenderParam render;
        // Runs on fresh objects for each row, so no setting carries over from an earlier one.
        c.set(draw, render);
        CShaderParam option;
        EXPECT_EQ(option.Build(draw, render, c.renderMode, c.bumpSetting, c.sm3), c.built) << c.what;
        // After a refused build the option's contents are not part of the contract, so nothing
        // more is compared.
        if (!c.built)
            continue;
        EXPECT_EQ(option.GetVertexKey(), c.vertexKey) << c.what << std::hex << " got 0x" << option.GetVertexKey();
        // A pixel key differs from its vertex key by bit 2 alone, which turns kind 3 into kind 7;
        // the option bits are identical.
        EXPECT_EQ(option.GetPixelKey(), c.vertexKey | 4) << c.what;
        // Build stores 0, not 20, when 3.0 is not needed, whereas a default-constructed option
        // holds 20.
        EXPECT_EQ(option.m_shaderModel, (c.vertexKey & 8) != 0 ? 30 : 0) << c.what;
    }
    EXPECT_EQ(CShaderParam().m_shaderModel, 20);
}

// Each override alone: everything on, then the one option that clears others.
TEST(ShaderParamTest, EachOverrideAlone) {
    struct Override {
        const char* what;
        std::function<void(CDrawParam&, CRenderParam&)> set;
        std::function<void(const CShaderParam&)> check;
    };
    // Each check names the fields that must be cleared and, in most rows, some that must survive,
    // so an override that clears too much also fails.
    const Override overrides[] = {
        {"sky dome clears lighting and texture", [](CDrawParam& d, CRenderParam&) { d.m_skyDome = true; },
         [](const CShaderParam& o) {
             EXPECT_TRUE(o.m_skyDome);
             EXPECT_FALSE(o.m_lighting);
             EXPECT_FALSE(o.m_texture);
         }},
        {"soft fog edge clears bump", [](CDrawParam&, CRenderParam&) {},
         [](const CShaderParam& o) {
             // AllOn already asks for the soft edge, so the set function is empty. Relief and a
             // normal map with alpha are requested as well, which makes the bump mode of 0 the
             // work of the soft edge.
             EXPECT_TRUE(o.m_softFogEdge);
             EXPECT_EQ(o.m_bumpMode, 0);
             EXPECT_TRUE(o.m_lighting);
             EXPECT_TRUE(o.m_texture);
             EXPECT_TRUE(o.m_fog);
         }},
        {"edge clears lighting and texture",
         [](CDrawParam& d, CRenderParam& r) {
             // Both switches are needed; the draw's flag alone leaves the option off, as the Build
             // table shows.
             d.m_edge = true;
             r.m_edge = true;
         },
         [](const CShaderParam& o) {
             EXPECT_TRUE(o.m_edge);
             EXPECT_FALSE(o.m_lighting);
             EXPECT_FALSE(o.m_texture);
         }},
        {"debug 2 clears bump, fog, texture and soft edge",
         [](CDrawParam& d, CRenderParam& r) {
             // Otherwise the soft edge would already have cleared bump, and the bump check would
             // say nothing about debug 2.
             d.m_softFogEdge = false;
             r.m_debugDisplay = 2;
         },
         [](const CShaderParam& o) {
             EXPECT_EQ(o.m_debugDisplay, 2);
             EXPECT_EQ(o.m_bumpMode, 0);
             EXPECT_FALSE(o.m_fog);
             EXPECT_FALSE(o.m_texture);
             EXPECT_TRUE(o.m_lighting);
             EXPECT_TRUE(o.m_shadow);
         }},
        {"debug 3 clears fog, light map, environment and soft edge",
         [](CDrawParam&, CRenderParam& r) { r.m_debugDisplay = 3; },
         [](const CShaderParam& o) {
             EXPECT_FALSE(o.m_fog);
             EXPECT_FALSE(o.m_lightMap);
             EXPECT_FALSE(o.m_environmentMapping);
             EXPECT_FALSE(o.m_softFogEdge);
             EXPECT_TRUE(o.m_texture);
             // The soft edge cleared bump before debug 3 cleared the soft edge.
             EXPECT_EQ(o.m_bumpMode, 0);
             EXPECT_EQ(o.m_textureLapping, 2);
         }},
    };
    for (const Override& o : overrides) {
        CDrawParam draw;
        CRenderParam render;
        AllOn(draw, render);
        o.set(draw, render);
        CShaderParam option;
        // A fatal assertion, because the checks would be meaningless on an option that failed to
        // build. It ends the whole test, so later overrides are not run.
        ASSERT_TRUE(option.Build(draw, render, 2, 3, true)) << o.what;
        // Must come before the check: the expectations inside the lambdas carry no label, and this
        // trace adds the row's name to their failures.
        SCOPED_TRACE(o.what);
        o.check(option);
    }
}

// Sets one option at a time, bypassing Build, and expects exactly its own bits. Multi-bit fields
// use their highest value so that their full width is covered.
TEST(ShaderParamTest, KeyBitsPerOption) {
    struct Bit {
        std::function<void(CShaderParam&)> set;
        std::uint32_t bits;
    };
    const Bit bits[] = {
        {[](CShaderParam& o) { o.m_shaderModel = 30; }, 1u << 3},
        {[](CShaderParam& o) { o.m_texture = true; }, 1u << 4},
        {[](CShaderParam& o) { o.m_textureLapping = 3; }, 3u << 5},
        {[](CShaderParam& o) { o.m_lighting = true; }, 1u << 7},
        {[](CShaderParam& o) { o.m_environmentMapping = true; }, 1u << 8},
        {[](CShaderParam& o) { o.m_depthOutput = true; }, 1u << 9},
        {[](CShaderParam& o) { o.m_debugDisplay = 3; }, 3u << 10},
        {[](CShaderParam& o) { o.m_lightMap = true; }, 1u << 12},
        {[](CShaderParam& o) { o.m_fog = true; }, 1u << 13},
        {[](CShaderParam& o) { o.m_skinning = true; }, 1u << 14},
        {[](CShaderParam& o) { o.m_skyDome = true; }, 1u << 15},
        {[](CShaderParam& o) { o.m_softFogEdge = true; }, 1u << 16},
        {[](CShaderParam& o) { o.m_bumpMode = 3; }, 3u << 17},
        {[](CShaderParam& o) { o.m_depthOffset = true; }, 1u << 19},
        {[](CShaderParam& o) { o.m_shadow = true; }, 1u << 20},
        {[](CShaderParam& o) { o.m_grayscale = true; }, 1u << 21},
        {[](CShaderParam& o) { o.m_specular = true; }, 1u << 22},
        {[](CShaderParam& o) { o.m_edge = true; }, 1u << 23},
    };
    std::uint32_t all = 0;
    for (const Bit& b : bits) {
        CShaderParam option;
        // Replaces the default of 20, so that the model plays no part in the expected bits except
        // in the row that sets it to 30.
        option.m_shaderModel = 0;
        b.set(option);
        EXPECT_EQ(option.GetOptionBits(), b.bits);
        EXPECT_EQ(all & b.bits, 0u) << "bits shared";
        all |= b.bits;
    }
    // Together the rows fill bits 3 to 23 with no gap. The low three bits stay out because they
    // belong to the kind, which GetOptionBits does not include.
    EXPECT_EQ(all, 0xFFFFF8u);
}

// The prelude decodes every option back from the key, in its order.
TEST(ShaderParamTest, PreludeRoundTripsTheKey) {
    namespace key = sealengine::shaderkey;
    CShaderParam option;
    option.m_shaderModel = 30;
    option.m_bumpMode = 2;
    option.m_textureLapping = 3;
    option.m_debugDisplay = 1;
    option.m_softFogEdge = true;
    option.m_edge = true;
    const std::uint32_t k = option.GetPixelKey();
    // The comparison is exact, so reordering, renaming or respacing a constant fails here. Options
    // that are off are still written out as 0, while the define on the last line appears just for
    // the soft edge.
    EXPECT_EQ(key::Prelude(k),
              "const int nShaderModel = 30;\nconst int nShadowMode = 0;\nconst int nBumpMode = 2;\n"
              "const int nSpecularMode = 0;\nconst int nFog = 0;\nconst int nLightMap = 0;\nconst int nZ = 0;\n"
              "const int nLighting = 0;\nconst int nSoftFogEdge = 1;\nconst int TextureLapping = 3;\n"
              "const int nTexture = 0;\nconst int nDebug = 1;\nconst int nVertexOperation = 0;\n"
              "const int nEnvMapping = 0;\nconst int SkyDome = 0;\nconst int ZOffset = 0;\n"
              "const int Grayscale = 0;\nconst int Edge = 1;\n#define SOFTFOGEDGE\n");
    // Every key of the 24 option bits packs back to itself.
    for (std::uint32_t bits : {0x000000u, 0xFFFFF8u, 0x5A5A58u, 0xA5A5A0u, 0x123458u}) {
        std::uint32_t packed = 0;
        for (const key::Option& o : key::kPreludeOrder) {
            int value = key::OptionValue(bits, o);
            // The model is the one option whose decoded value is not its raw bits: it reads as 30
            // when bit 3 is set and has to be turned back into 1. In 0x5A5A58 the low byte is
            // rebuilt from 8 for the model, 0x10 for texture and 2 << 5 for lapping.
            if (o.shift == 3)
                value = value == 30 ? 1 : 0;
            packed |= static_cast<std::uint32_t>(value) << o.shift;
        }
        EXPECT_EQ(packed, bits);
    }
    // The search is case sensitive, so the constant nSoftFogEdge, which is written even when it is
    // 0, does not match.
    EXPECT_EQ(key::Prelude(0x3).find("SOFTFOGEDGE"), std::string::npos);
}

TEST(ShaderNumberTest, FilterKeysForEveryNameUnderBothModels) {
    // The order matters: a name's position, counted from 1, is its number in the key. Inserting or
    // moving an entry would change the keys after it.
    const char* names[] = {"ps_brightness.fx", "ps_pcf3x3.fx",    "ps_shadeoff3.fx",  "ps_shadeoff5.fx",
                           "ps_shadeoff7.fx",  "ps_shadeoff9.fx", "ps_shadeoff11.fx", "ps_shadeoff.fx",
                           "ps_ssao.fx",       "ps_dof.fx",       "ps_shadeoff3w.fx", "ps_shadeoff5w.fx",
                           "ps_shadeoff11w.fx", "ps_shadeoff15w.fx", "ps_shadeoff5g.fx"};
    sealengine::CShaderNumber table;
    for (std::uint32_t n = 1; n <= 15; ++n) {
        const std::string name = names[n - 1];
        // The number sits above the low four bits, with kind 5 below it. Model 30 adds 8 for bit
        // 3, hence 13 in the next check.
        EXPECT_EQ(table.GetKey(name, 20), n * 16 + 5) << name;
        EXPECT_EQ(table.GetKey(name, 30), n * 16 + 13) << name;
        // GetName ignores the model bit, so both keys lead back to the same file.
        EXPECT_EQ(table.GetName(n * 16 + 5), name);
        EXPECT_EQ(table.GetName(n * 16 + 13), name);
    }
    // The name is ninth in the list: 9 * 16 + 5 is 0x95, and 0x9D with the model bit. Model 0 is
    // treated like 20.
    EXPECT_EQ(table.GetKey("ps_ssao.fx", 20), 0x95u);
    EXPECT_EQ(table.GetKey("ps_ssao.fx", 30), 0x9Du);
    EXPECT_EQ(table.GetKey("ps_ssao.fx", 0), 0x95u);
    // An unknown name yields 0, which cannot collide with a real key because those always carry
    // kind 5. Matching is case sensitive, as the next line shows.
    EXPECT_EQ(table.GetKey("ps_missing.fx", 20), 0u);
    EXPECT_EQ(table.GetKey("PS_SSAO.FX", 20), 0u);
    // Not filter keys: a vertex key of kind 1, other kinds, number 0, bits
    // above the number.
    for (std::uint32_t key : {0x91u, 0x97u, 0x96u, 0x05u, 0x195u, 0x2u})
        EXPECT_EQ(table.GetName(key), "") << std::hex << key;
}

}  // namespace
