#pragma once

// The 3D benchmarks' ground: a POL model of one object, columns x rows unit
// quads (two triangles each) in the x-z plane, in file units (inches). With
// `room` the cells x 20-29, z 40-49 are raised by 0.5, so walls stand round
// them.
#include <array>
#include <cstdint>
#include <vector>

#include "testing/pol_writer.h"

namespace benchengine3d {

inline std::vector<std::uint8_t> GridModel(const char* meshName, int columns, int rows, bool room) {
    using Pol = testsupport::CPOLWriter;
    constexpr float kInch = 1.0f / 0.0254f;
    Pol::Object object;
    object.name = meshName;
    const auto raised = [&](int x, int z) { return room && x >= 20 && x < 30 && z >= 40 && z < 50; };
    for (int z = 0; z < rows; ++z)
        for (int x = 0; x < columns; ++x) {
            const float y = raised(x, z) ? 0.5f : 0.0f;
            const int base = static_cast<int>(object.vertices.size());
            const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (const auto& c : corners) {
                Pol::Vertex vertex;
                vertex.x = (static_cast<float>(x) + c[0]) * kInch;
                vertex.y = y * kInch;
                vertex.z = (static_cast<float>(z) + c[1]) * kInch;
                object.vertices.push_back(vertex);
                object.uvs[0].push_back({0.0f, 0.0f});
            }
            for (const auto& f : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
                Pol::Face face;
                face.vertex = {base + f[0], base + f[1], base + f[2]};
                face.uv[0] = face.vertex;
                object.faces.push_back(face);
            }
        }
    Pol::Model model;
    model.objects.push_back(object);
    return Pol::Write(model);
}

}  // namespace benchengine3d
