// The ".pol" model reader. A file that reads must hand out every vertex,
// face and bone without reaching outside its tables; every index a face
// holds must lie inside the table it selects from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine3d/resources/pol_data.h"
#include "engine3d/groundwork/engine_error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    sealengine::CPOLData pol;
    pol.SetScale(0.0254f);
    const bool read = pol.Read(data, size);
    // The queue is global and outlives this call, so it is emptied before either return.
    sealengine::g_errorQueue.clear();
    if (!read) {
        // A refused file must leave no half-built model behind: objects, bones and materials must
        // all count zero.
        if (pol.GetObjectCount() != 0 || pol.GetBoneCount() != 0 || pol.GetMaterialCount() != 0)
            std::abort();
        return 0;
    }
    for (int o = 0; o < pol.GetObjectCount(); ++o) {
        const auto& object = pol.GetObjects()[o];
        const int vertices = pol.GetVertexCount(o);
        for (int v = 0; v < vertices; ++v) {
            float x, y, z;
            std::vector<int> bones;
            std::vector<float> weights;
            // Bones and weights are parallel lists, one pair for each weight the vertex stores, so
            // the three sizes must agree.
            if (!pol.GetVertex(o, v, x, y, z, bones, weights) || bones.size() != weights.size() ||
                bones.size() != object.vertices[v].weights.size())
                std::abort();
            // -1 passes beside the real indexes; in a model without bones it is the only value
            // that does.
            for (int bone : bones)
                if (bone < -1 || bone >= pol.GetBoneCount())
                    std::abort();
        }
        for (int f = 0; f < pol.GetFaceCount(o); ++f) {
            sealengine::CPOLData::Face face;
            if (!pol.GetFace(o, f, face))
                std::abort();
            for (int c = 0; c < 3; ++c) {
                if (face.vertex[c] < 0 || face.vertex[c] >= vertices)
                    std::abort();
                // Index 0 passes even when the object has no uvs. With 4 uvs, 0 to 3 pass and 4
                // aborts.
                for (int s = 0; s < 3; ++s)
                    if (face.uv[s][c] < 0 ||
                        (face.uv[s][c] > 0 && static_cast<std::size_t>(face.uv[s][c]) >= object.uvs.size()))
                        std::abort();
            }
        }
        sealengine::CPOLData::Face face;
        // Both neighbours of the valid range must be refused; without faces these are 0 and -1.
        if (pol.GetFace(o, pol.GetFaceCount(o), face) || pol.GetFace(o, -1, face))
            std::abort();
    }
    for (int b = 0; b < pol.GetBoneCount(); ++b) {
        sealengine::CSQT transform;
        int parent = 0;
        std::string name;
        // An id that occurs twice must not lead to the later bone: with ids 7, 3, 7, looking up
        // bone 0's id may not give 2.
        if (!pol.GetBone(b, transform, parent, name) || parent < -1 || parent >= pol.GetBoneCount() ||
            pol.FindBoneById(pol.GetBones()[b].id) > b)
            std::abort();
    }
    return 0;
}
