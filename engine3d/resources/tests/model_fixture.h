#pragma once

// Models for the drawing tests: POL files from the POL writer built into
// polygon models over a temp game folder whose archive holds the textures
// registered with the fake decoder, and the surface textures the drawables
// take their device textures from.


#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/resources/game_texture_manager.h"
#include "engine3d/resources/poly_data.h"
#include "engine3d/resources/resource_manager.h"
#include "engine3d/drawing/drawables/surface_texture_manager.h"
#include "engine3d/resources/tests/test_images.h"
#include "engine3d/groundwork/engine_error.h"
#include "foundation/threads/critical_section.h"
#include "graphics/graph.h"
#include "graphics/surface_factory.h"
#include "testing/mot_writer.h"
#include "testing/pol_writer.h"
#include "testing/qdr_writer.h"
#include "testing/temp_folder.h"

namespace modeltest {

using Pol = testsupport::CPOLWriter;
using Bytes = std::vector<std::uint8_t>;

inline std::vector<std::string> TakeErrors() {
    thread::CCriticalLock lock(&sealengine::g_errorQueueSection);
    std::vector<std::string> errors = sealengine::g_errorQueue;
    sealengine::g_errorQueue.clear();
    return errors;
}

inline Pol::Material Material(const std::string& name, const std::vector<std::string>& colourTextures = {}) {
    Pol::Material material;
    material.name = name;
    for (const std::string& texture : colourTextures)
        material.textures.push_back({texture, 1});
    return material;
}

inline Pol::Bone Bone(const std::string& name, int id, int parentId, std::array<float, 3> position = {}) {
    Pol::Bone bone;
    bone.name = name;
    bone.id = id;
    bone.parentId = parentId;
    bone.position = position;
    return bone;
}

// Faces are written counter-clockwise as seen from their front; reading
// reverses them into the drawing winding (clockwise in front), so culling
// counter-clockwise faces (cull mode 2) removes the back faces.

// A grid of (n + 1)² vertices in the x-y plane from (x0, y0) to (x1, y1)
// at depth z, facing -z, with n² quads of two faces; UVs run 0..1 (so the
// model never goes into a texture atlas) and every vertex has colour.
inline Pol::Object Grid(const std::string& name, int material, float x0, float y0, float x1, float y1, float z,
                        int n, std::uint32_t colour = 0xFFFFFFFFu) {
    Pol::Object object;
    object.name = name;
    object.materialId = material;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            Pol::Vertex vertex;
            vertex.x = x0 + (x1 - x0) * static_cast<float>(i) / static_cast<float>(n);
            vertex.y = y0 + (y1 - y0) * static_cast<float>(j) / static_cast<float>(n);
            vertex.z = z;
            object.vertices.push_back(vertex);
            // The stored v is the file's plus 1.0.
            object.uvs[0].push_back({static_cast<float>(i) / static_cast<float>(n),
                                     static_cast<float>(n - j) / static_cast<float>(n) - 1.0f});
            object.colours.push_back(colour);
        }
    auto at = [n](int i, int j) { return j * (n + 1) + i; };
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            for (const auto& tri : {std::array<int, 3>{at(i, j), at(i + 1, j + 1), at(i, j + 1)},
                                    std::array<int, 3>{at(i, j), at(i + 1, j), at(i + 1, j + 1)}}) {
                Pol::Face face;
                face.vertex = tri;
                face.uv[0] = tri;
                face.colour = tri;
                for (auto& normal : face.normal)
                    normal = {0, 0, -1};
                object.faces.push_back(face);
            }
    return object;
}

// A closed box centred at (cx, cy, cz) with half sizes (hx, hy, hz): six
// sides of two faces each, flat normals pointing out, colour per side.
inline Pol::Object Box(const std::string& name, int material, std::array<float, 3> centre,
                       std::array<float, 3> half, std::uint32_t colour = 0xFFFFFFFFu) {
    Pol::Object object;
    object.name = name;
    object.materialId = material;
    for (int k = 0; k < 8; ++k) {
        Pol::Vertex v;
        v.x = centre[0] + ((k & 1) ? half[0] : -half[0]);
        v.y = centre[1] + ((k & 2) ? half[1] : -half[1]);
        v.z = centre[2] + ((k & 4) ? half[2] : -half[2]);
        object.vertices.push_back(v);
    }
    object.uvs[0] = {{0, -1}, {1, -1}, {1, 0}, {0, 0}};
    object.colours = {colour};
    // Each side: its corners going round, seen from outside, and its normal.
    struct Side {
        std::array<int, 4> corners;
        std::array<float, 3> normal;
    };
    const Side sides[] = {
        {{0, 2, 3, 1}, {0, 0, -1}}, {{5, 7, 6, 4}, {0, 0, 1}}, {{4, 6, 2, 0}, {-1, 0, 0}},
        {{1, 3, 7, 5}, {1, 0, 0}},  {{2, 6, 7, 3}, {0, 1, 0}}, {{4, 0, 1, 5}, {0, -1, 0}},
    };
    for (const Side& side : sides)
        for (const auto& tri : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
            Pol::Face face;
            for (int c = 0; c < 3; ++c) {
                face.vertex[c] = side.corners[tri[c]];
                face.uv[0][c] = tri[c];
                face.normal[c] = side.normal;
            }
            face.colour = {0, 0, 0};
            object.faces.push_back(face);
        }
    return object;
}

// The static scene of the drawing tests (file units, 0.0254 m each): an
// opaque box, a translucent "(alpha)" pane before it, an additive "(alpha)" pane, a
// "(sprite)" leaf cut out by its texture's alpha and a collision floor.
// Materials 0 to 4 take the textures "wood", "glass", "glow", "leaf" (the
// caller registers them) and none.
inline Pol::Model StaticScene() {
    Pol::Model pol;
    pol.materials = {Material("Wood", {"wood.png"}), Material("Glass", {"glass.png"}),
                     Material("Glow", {"glow.png"}), Material("Leaf(sprite)", {"leaf.png"}), Material("Ground")};
    pol.objects = {Box("Box", 0, {-8, 0, 0}, {14, 14, 14}),
                   Grid("Glass(alpha)", 1, -20, -16, 6, 10, -20, 1),
                   Grid("Glow(alpha)", 2, 4, -22, 28, 2, -24, 1),
                   Grid("Leaf", 3, 6, 6, 28, 28, -18, 1),
                   Grid("collision", 4, -40, -40, 40, 40, 30, 1)};
    return pol;
}
inline const char* kStaticSceneProperties = "Mesh = \"Glow(alpha)\" BlendMode = Add";

// A column of `bones` chained bones along +y, `segment` file units apart:
// ring k of four vertices (half width `half`) at height k x segment belongs
// to bone k (the top ring to the last bone), the lower half of each segment
// blended with the bone below. Sides coloured by height; material 0. Bone
// k's rest record is its model-to-bone transform, the inverse of its bind
// pose: the rest position (0, -k x segment, 0), no turn (the instance's
// GetBindPoseMatrices hands it to the drawable as the inverse bind matrix).
inline Pol::Model SkinnedColumn(int bones, float segment, float half, const std::string& name = "Column") {
    Pol::Model pol;
    pol.materials = {Material("Skin", {"wood.png"})};
    for (int i = 0; i < bones; ++i)
        pol.bones.push_back(Bone(i == 0 ? "Root" : "Bone" + std::to_string(i), i, i - 1,
                                 {0, -static_cast<float>(i) * segment, 0}));
    Pol::Object object;
    object.name = name;
    const float corner[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int k = 0; k <= bones; ++k)
        for (int c = 0; c < 4; ++c) {
            Pol::Vertex v;
            v.x = corner[c][0];
            v.y = static_cast<float>(k) * segment;
            v.z = corner[c][1];
            const int bone = k < bones ? k : bones - 1;
            if (k > 0 && k < bones)
                v.weights = {{bone, 0.75f}, {bone - 1, 0.25f}};
            else
                v.weights = {{bone, 1.0f}};
            object.vertices.push_back(v);
        }
    for (int k = 0; k <= bones; ++k) {
        const auto t = static_cast<std::uint32_t>(255 * k / bones);
        object.colours.push_back(0xFF000000u | (t << 16) | ((255 - t) << 8) | 0x40u);
    }
    object.uvs[0] = {{0, -1}, {1, -1}, {1, 0}, {0, 0}};
    const float normals[4][3] = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    for (int k = 0; k < bones; ++k)
        for (int side = 0; side < 4; ++side) {
            const int a = 4 * k + side, b = 4 * k + (side + 1) % 4;
            const int quad[4] = {a, a + 4, b + 4, b};
            const int ring[4] = {k, k + 1, k + 1, k};
            for (const auto& tri : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{0, 3, 2}}) {
                Pol::Face face;
                for (int c = 0; c < 3; ++c) {
                    face.vertex[c] = quad[tri[c]];
                    face.uv[0][c] = tri[c];
                    face.colour[c] = ring[tri[c]];
                    face.normal[c] = {normals[side][0], normals[side][1], normals[side][2]};
                }
                object.faces.push_back(face);
            }
        }
    pol.objects = {object};
    return pol;
}

// A motion of `frames` keys for the column's bones (tracks in bone order):
// frame 0 is the bind pose; each bone then turns about z by
// degreesPerFrame x frame relative to its parent (the root too, unless
// rootTurns is false: then the column's foot stays upright and only its
// joints bend).
inline std::vector<std::uint8_t> BendMotion(int bones, float segment, int frames, float degreesPerFrame,
                                            bool rootTurns = true) {
    testsupport::CMOTWriter::Motion motion;
    motion.keyCount = frames;
    for (int i = 0; i < bones; ++i) {
        testsupport::CMOTWriter::Track track;
        track.name = i == 0 ? "Root" : "Bone" + std::to_string(i);
        track.id = i;
        track.parentId = i - 1;
        for (int f = 0; f < frames; ++f) {
            const float turn = i == 0 && !rootTurns ? 0.0f : degreesPerFrame;
            const float half = static_cast<float>(f) * turn * 3.1415927f / 360.0f;
            track.keys.push_back({{0, i == 0 ? 0.0f : segment, 0}, {std::cos(half), 0, 0, std::sin(half)}});
        }
        motion.tracks.push_back(track);
    }
    return testsupport::CMOTWriter::Write(motion);
}

// A test game folder, its archive of textures and the managers a model and
// its drawables need.
class ModelWorld {
public:
    // Each texture: a name ("Model\<name>.png") and its surface.
    explicit ModelWorld(const std::vector<std::pair<std::string, testsupport::CTestSurface*>>& textures = {}) {
        m_ok = m_folder.Ok();
        m_factory = new surfacefactory::CSurfaceFactory;
        m_decoder = new engine3dtest::FakeDecoder;
        std::vector<testsupport::CQDRWriter::Entry> entries;
        for (const auto& [name, surface] : textures) {
            m_decoder->Register(name, surface);
            const std::string image = "IMG" + name;
            entries.emplace_back("Model\\" + name + ".png", Bytes(image.begin(), image.end()));
        }
        const Bytes archive = testsupport::CQDRWriter::Write(entries);
        m_ok = m_ok && m_folder.Write("Data/3DData.red", std::string(archive.begin(), archive.end()));
        m_decoder->AddRef();  // the resource manager's
        m_resources = std::make_unique<sealengine::CResourceManager>(&m_graph, m_decoder, m_factory, nullptr);
        m_ok = m_ok && m_resources->OpenArchive(m_folder.SystemFolder());
        m_textures.SetResourceManager(m_resources.get());
    }
    ~ModelWorld() {
        for (sealengine::CPolyData* model : m_models)
            model->Release();
        m_surfaceTextures.Clear();
        m_textures.Clear();
        m_resources.reset();
        m_decoder->Release();
        m_factory->Release();
    }
    ModelWorld(const ModelWorld&) = delete;
    ModelWorld& operator=(const ModelWorld&) = delete;

    bool Ok() const { return m_ok; }

    // Builds the model (null when it fails); it lives as long as the world.
    sealengine::CPolyData* Build(const Pol::Model& model, const std::string& properties = "") {
        const Bytes bytes = Pol::Write(model);
        auto* data = new sealengine::CPolyData("Model", &m_textures, nullptr);
        if (!data->Create(bytes.data(), bytes.size(), properties.data(), properties.size(), "Model\\Model.pol",
                          m_factory, &m_graph)) {
            data->Release();
            return nullptr;
        }
        m_models.push_back(data);
        return data;
    }

    sealengine::CSurfaceTextureManager* SurfaceTextures() { return &m_surfaceTextures; }
    const std::string& Folder() { return m_folder.SystemFolder(); }
    sealengine::CResourceManager* Resources() { return m_resources.get(); }
    ISurfaceFactory* Factory() { return m_factory; }

private:
    bool m_ok = false;
    testsupport::TempFolder m_folder;
    ISurfaceFactory* m_factory = nullptr;
    engine3dtest::FakeDecoder* m_decoder = nullptr;
    graph::CGraph m_graph;
    std::unique_ptr<sealengine::CResourceManager> m_resources;
    sealengine::CGameTextureManager m_textures;
    sealengine::CSurfaceTextureManager m_surfaceTextures;
    std::vector<sealengine::CPolyData*> m_models;
};

}  // namespace modeltest
