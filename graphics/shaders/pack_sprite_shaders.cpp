// Build step: packs the sprite shader templates into the program's built-in
// shader archive, one zlib entry per key, and writes it as a C++ byte array.
//   pack-sprite-shaders OUTPUT.cpp SPRITE.vert SPRITE.frag
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/shader_archive_writer.h"
#include "graphics/sprite_shader_keys.h"

namespace {

bool ReadText(const char* path, std::string& text) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return static_cast<bool>(file) || file.eof();
}

std::string Define(const char* name, unsigned value) {
    return std::string("#define ") + name + " " + std::to_string(value) + "\n";
}

std::vector<std::uint8_t> Program(const std::string& defines, const std::string& body) {
    // The device puts its prelude (version, inputs, registers) in front; #line
    // keeps the compiler's line numbers those of the template.
    std::string text = defines + "#line 1\n" + body;
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

int Fail(const char* what) {
    std::fprintf(stderr, "pack-sprite-shaders: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace graphengine;
    if (argc != 4) {
        std::fprintf(stderr, "usage: pack-sprite-shaders OUTPUT.cpp SPRITE.vert SPRITE.frag\n");
        return 2;
    }
    std::string vertexBody;
    std::string pixelBody;
    if (!ReadText(argv[2], vertexBody) || !ReadText(argv[3], pixelBody)) {
        std::fprintf(stderr, "pack-sprite-shaders: cannot read the templates\n");
        return 1;
    }

    std::vector<ShaderArchiveEntry> entries;
    for (std::uint32_t key = 0; key < kSpritePixelKeyCount; ++key) {
        std::string defines = Define("DRAW_TYPE", key & kSpritePixelDrawTypeMask) +
                              Define("TRANSLUCENT", (key & kSpritePixelTranslucent) ? 1 : 0) +
                              Define("TEXTURE_ALPHA", (key & kSpritePixelTextureAlpha) ? 1 : 0) +
                              Define("ADDED", (key & kSpritePixelAdded) ? 1 : 0) +
                              Define("TINTED", (key & kSpritePixelTinted) ? 1 : 0) +
                              Define("CLIPPED", (key & kSpritePixelClipped) ? 1 : 0);
        entries.push_back(ZlibShaderEntry(key, Program(defines, pixelBody)));
        if (entries.back().data.empty())
            return Fail("cannot compress a pixel program");
    }
    for (std::uint32_t bits = 0; bits < kSpriteVertexKeyCount; ++bits) {
        std::string defines = Define("TRANSFORMED", (bits & kSpriteVertexTransformed) ? 1 : 0) +
                              Define("CLIPPED", (bits & kSpriteVertexClipped) ? 1 : 0);
        entries.push_back(ZlibShaderEntry(kSpriteVertexKeyBase + bits, Program(defines, vertexBody)));
        if (entries.back().data.empty())
            return Fail("cannot compress a vertex program");
    }
    std::vector<std::uint8_t> archive = WriteShaderArchive(entries);

    std::ostringstream out;
    out << "// Written by pack-sprite-shaders from graphics/shaders/; do not edit.\n"
           "#include <cstddef>\n#include <cstdint>\n\n"
           "namespace graphengine {\n\n"
           "extern const std::uint8_t kSpriteShaderArchive[];\n"
           "extern const std::size_t kSpriteShaderArchiveSize;\n\n"
           "const std::uint8_t kSpriteShaderArchive[] = {";
    for (std::size_t i = 0; i < archive.size(); ++i)
        out << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(archive[i]) << ",";
    out << "\n};\nconst std::size_t kSpriteShaderArchiveSize = sizeof kSpriteShaderArchive;\n\n"
           "}  // namespace graphengine\n";

    // Written whole to a temporary name first, so a failed step leaves no half file for the build.
    std::string target = argv[1];
    std::string temporary = target + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file) {
            std::fprintf(stderr, "pack-sprite-shaders: cannot write %s\n", temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), target.c_str()) != 0) {
        std::fprintf(stderr, "pack-sprite-shaders: cannot write %s\n", target.c_str());
        return 1;
    }
    return 0;
}
