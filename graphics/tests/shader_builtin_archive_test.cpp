/*
 * Checks the sprite shader archive that is built in as a resource. The first test walks the raw
 * index and then reads each key through CShaderArchive; the second looks for the defines that the
 * bits of a key should have put into the shader text. A key is therefore both a name and a set of
 * flags, with the vertex keys placed after the pixel keys.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/builtin_resources.h"
#include "graphics/shader_archive.h"
#include "graphics/sprite_shader_keys.h"

namespace {

using namespace graphengine;

// Copies the bytes because the offset need not be aligned for an int32. The caller must make sure
// that four bytes follow the offset.
std::int32_t Int32At(std::span<const std::uint8_t> bytes, std::size_t offset) {
    std::int32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::string AsText(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(ShaderBuiltinArchive, ResourceSLK143HoldsOneZlibProgramPerKey) {
    std::span<const std::uint8_t> resource =
        FindBuiltinResource(0, kSpriteShaderResourceType, kSpriteShaderResourceId);
    ASSERT_GT(resource.size(), kShaderArchiveHeaderSize);
    EXPECT_TRUE(FindBuiltinResource(0, "SLK", 144).empty());
    EXPECT_TRUE(FindBuiltinResource(0, "SLX", 143).empty());

    // Every entry of the built-in archive is zlib-packed, keys 0 to 131 once each.
    ASSERT_EQ(Int32At(resource, 12), static_cast<std::int32_t>(kSpriteShaderCount));
    std::vector<int> seen(kSpriteShaderCount, 0);
    for (std::uint32_t i = 0; i < kSpriteShaderCount; ++i) {
        std::size_t record = 16 + i * kShaderArchiveEntrySize;
        EXPECT_EQ(Int32At(resource, record), kShaderEntryZlib);
        std::int32_t key = Int32At(resource, record + 16);
        // Both bounds are asserted before the key is used as an index, where a negative one would
        // become a huge offset. With as many entries as counters, a repeated key also leaves
        // another counter at 0.
        ASSERT_GE(key, 0);
        ASSERT_LT(key, static_cast<std::int32_t>(kSpriteShaderCount));
        ++seen[static_cast<std::size_t>(key)];
    }
    EXPECT_EQ(seen, std::vector<int>(kSpriteShaderCount, 1));

    CShaderArchive archive;
    ASSERT_TRUE(archive.LoadMemory(resource.data(), resource.size()));
    std::vector<std::uint8_t> code;
    for (std::uint32_t key = 0; key < kSpriteShaderCount; ++key) {
        ASSERT_TRUE(archive.Read(key, code)) << key;
        std::string text = AsText(code);
        bool vertex = key >= kSpriteVertexKeyBase;
        EXPECT_NE(text.find(vertex ? "vec4 VertexMain()" : "vec4 PixelMain()"), std::string::npos) << key;
    }
    EXPECT_FALSE(archive.Read(kSpriteShaderCount, code));
}

// The flags of a key reach its program as defines.
TEST(ShaderBuiltinArchive, EachPixelKeyCarriesItsFlags) {
    std::span<const std::uint8_t> resource =
        FindBuiltinResource(0, kSpriteShaderResourceType, kSpriteShaderResourceId);
    CShaderArchive archive;
    ASSERT_TRUE(archive.LoadMemory(resource.data(), resource.size()));
    std::vector<std::uint8_t> code;
    // The keys cover no bits (0), single bits (4 and 32), all seven bits (127) and a mix: 83 is 64
    // + 16 + 3, so DRAW_TYPE must be 3 with two higher bits set.
    for (std::uint32_t key : {0u, 4u, 32u, 127u, 83u}) {
        ASSERT_TRUE(archive.Read(key, code));
        std::string text = AsText(code);
        // Looks for the define with its value and line end, so a flag that is off must be present
        // as 0 and not merely missing.
        auto has = [&](const char* name, bool on) {
            return text.find(std::string("#define ") + name + (on ? " 1\n" : " 0\n")) != std::string::npos;
        };
        EXPECT_NE(text.find("#define DRAW_TYPE " + std::to_string(key & 3) + "\n"), std::string::npos) << key;
        EXPECT_TRUE(has("TRANSLUCENT", key & kSpritePixelTranslucent)) << key;
        EXPECT_TRUE(has("TEXTURE_ALPHA", key & kSpritePixelTextureAlpha)) << key;
        EXPECT_TRUE(has("ADDED", key & kSpritePixelAdded)) << key;
        EXPECT_TRUE(has("TINTED", key & kSpritePixelTinted)) << key;
        EXPECT_TRUE(has("CLIPPED", key & kSpritePixelClipped)) << key;
    }
    for (std::uint32_t bits = 0; bits < kSpriteVertexKeyCount; ++bits) {
        ASSERT_TRUE(archive.Read(kSpriteVertexKeyBase + bits, code));
        std::string text = AsText(code);
        EXPECT_NE(text.find(std::string("#define TRANSFORMED ") + ((bits & 1) ? "1" : "0")),
                  std::string::npos);
        EXPECT_NE(text.find(std::string("#define CLIPPED ") + ((bits & 2) ? "1" : "0")), std::string::npos);
    }
}

}  // namespace
