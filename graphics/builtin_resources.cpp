/*
 * Looks up data linked into the program in a small constant table, comparing type and id, and
 * returns a view of the bytes without copying them.
 */
#include "graphics/builtin_resources.h"

#include <cstddef>

#include "graphics/sprite_shader_keys.h"

namespace graphengine {

// Written at build time by pack-sprite-shaders.
extern const std::uint8_t kSpriteShaderArchive[];
extern const std::size_t kSpriteShaderArchiveSize;

namespace {

struct BuiltinResource {
    std::string_view type;
    int id;
    const std::uint8_t* bytes;
    // Held by address because the value is defined in another unit and isn't known when this one
    // compiles; the lookup reads it.
    const std::size_t* size;
};

const BuiltinResource kBuiltinResources[] = {
    {kSpriteShaderResourceType, kSpriteShaderResourceId, kSpriteShaderArchive, &kSpriteShaderArchiveSize},
};

}  // namespace

std::span<const std::uint8_t> FindBuiltinResource(platform::InstanceHandle, std::string_view type, int id) {
    for (const BuiltinResource& resource : kBuiltinResources) {
        if (resource.type == type && resource.id == id)
            return {resource.bytes, *resource.size};
    }
    return {};
}

}  // namespace graphengine
