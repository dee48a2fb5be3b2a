/*
 * Turns a model description into file bytes in one forward pass: header, materials, objects, then
 * bones. Out owns the growing buffer and the version, which decides field widths and which tables
 * exist. Counts go out ahead of their items, and nothing is patched afterwards, so the order of
 * calls is the file layout. Where a count has an override, only the written number changes; the
 * items still come from the vectors, which is how a count and its data are made to disagree.
 */
#include "testing/pol_writer.h"

#include <cstring>

namespace testsupport {
namespace {

class Out {
public:
    explicit Out(std::uint32_t version) : m_version(version) {}
    // Appends the bytes as they lie in memory, so numbers take the byte order of the machine that
    // runs the test. Empty tables pass a size of 0 and add nothing.
    void Raw(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        m_bytes.insert(m_bytes.end(), b, b + n);
    }
    void I32(std::int32_t v) { Raw(&v, 4); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void I16(std::int16_t v) { Raw(&v, 2); }
    void F32(float v) { Raw(&v, 4); }
    // The extra byte is the terminator that c_str() guarantees, so an empty string still writes
    // one zero byte.
    void Text(const std::string& t) { Raw(t.c_str(), t.size() + 1); }
    // i16 from version 2, else i32
    void Small(std::int32_t v) {
        // The narrowing keeps the low 16 bits: a bone id of 70000 is written as 4464 from version
        // 2 on, and in full before that.
        if (m_version >= 2)
            I16(static_cast<std::int16_t>(v));
        else
            I32(v);
    }

    void Textures(const std::vector<CPOLWriter::Texture>& textures) {
        I32(static_cast<std::int32_t>(textures.size()));
        for (const auto& t : textures) {
            Text(t.name);
            I32(t.kind);
            if (m_version >= 3) {
                F32(t.factor1);
                F32(t.factor2);
            }
        }
    }
    void MaterialNew(const CPOLWriter::Material& m) {
        Text(m.name);
        I32(m.multi);
        Textures(m.textures);
        I32(m.subCount.value_or(static_cast<std::int32_t>(m.children.size())));
        // Each child is a complete record with its own textures and children, so the tree is
        // written depth first to whatever depth it has.
        for (const auto& c : m.children)
            MaterialNew(c);
    }
    void MaterialOld(const CPOLWriter::Material& m) {
        Text(m.name);
        Textures(m.textures);
        I32(m.subCount.value_or(static_cast<std::int32_t>(m.children.size())));
        // One level only: a sub-material is a name and its textures, with no count of its own, so
        // this form does not recurse.
        for (const auto& c : m.children) {
            Text(c.name);
            Textures(c.textures);
        }
    }
    void Object(const CPOLWriter::Object& o, bool withTrailing) {
        Text(o.name);
        I32(o.materialId);
        I32(o.vertexCount.value_or(static_cast<std::int32_t>(o.vertices.size())));
        for (const auto& v : o.vertices) {
            F32(v.x);
            F32(v.y);
            F32(v.z);
            Small(v.weightCount.value_or(static_cast<std::int32_t>(v.weights.size())));
            for (const auto& w : v.weights) {
                Small(w.boneId);
                F32(w.weight);
            }
        }
        for (int set = 0; set < 3; ++set) {
            // Version 0 writes one coordinate table, versions 1 and 2 write two, and version 3 on
            // writes three. A table that exists but has no pairs still writes its count of 0.
            if ((set == 1 && m_version < 1) || (set == 2 && m_version < 3))
                break;
            const auto count = static_cast<std::int32_t>(o.uvs[set].size());
            I32(set == 0 ? o.uvCount1.value_or(count) : count);
            for (const auto& uv : o.uvs[set]) {
                F32(uv[0]);
                F32(uv[1]);
            }
        }
        // From version 2 a colour is one 32-bit number and an alpha table follows. Before that a
        // colour is three floats and there is no alpha table, so o.alphas should stay empty there,
        // as the faces below look at it whatever the version.
        if (m_version >= 2) {
            I32(o.colourCount.value_or(static_cast<std::int32_t>(o.colours.size())));
            for (auto c : o.colours)
                U32(c);
            I32(o.alphaCount.value_or(static_cast<std::int32_t>(o.alphas.size())));
            Raw(o.alphas.data(), o.alphas.size());
        } else {
            I32(o.colourCount.value_or(static_cast<std::int32_t>(o.floatColours.size())));
            for (const auto& c : o.floatColours)
                for (float f : c)
                    F32(f);
        }
        if (m_version >= 3) {
            I32(o.extraCount.value_or(static_cast<std::int32_t>(o.extras.size())));
            Raw(o.extras.data(), o.extras.size());
        }
        I32(o.faceCount.value_or(static_cast<std::int32_t>(o.faces.size())));
        // A face with only the first coordinate set and no alphas or extras takes 76 bytes: 12
        // each for vertex, uv and colour indices, 36 for normals and 4 for the group.
        for (const auto& f : o.faces) {
            for (auto i : f.vertex)
                I32(i);
            for (int set = 0; set < 3; ++set) {
                // Set 0 writes its indices even when it has no pairs. The later sets go by their
                // vector, not by the version, so the caller must leave empty the sets that the
                // chosen version has no table for.
                if (set > 0 && o.uvs[set].empty())
                    continue;
                for (auto i : f.uv[set])
                    I32(i);
            }
            for (auto i : f.colour)
                I32(i);
            if (!o.alphas.empty())
                for (auto i : f.alpha)
                    I32(i);
            if (!o.extras.empty())
                for (auto i : f.extra)
                    I32(i);
            for (const auto& n : f.normal)
                for (float v : n)
                    F32(v);
            I32(f.normalGroup);
        }
        if (withTrailing && m_version < 2) {
            U32(o.trailingOne);
            I32(static_cast<std::int32_t>(o.trailingObjects.size()));
            for (const auto& t : o.trailingObjects) {
                // The marker comes from the outer object; the trailing object's own marker is not
                // consulted and its body follows in any case. Passing false stops the nesting
                // here, so trailing objects of a trailing object are not written.
                U32(o.trailingMarker);
                Object(t, false);
            }
        }
    }

    std::vector<std::uint8_t> m_bytes;
    std::uint32_t m_version;
};

}  // namespace

std::vector<std::uint8_t> CPOLWriter::Write(const Model& model) {
    Out out(model.version);
    out.Text(model.magic);
    out.U32(model.version);
    out.I32(model.materialCount.value_or(static_cast<std::int32_t>(model.materials.size())));
    for (const auto& m : model.materials) {
        if (model.version >= 4)
            out.MaterialNew(m);
        else
            out.MaterialOld(m);
    }
    out.I32(model.objectCount.value_or(static_cast<std::int32_t>(model.objects.size())));
    for (const auto& o : model.objects) {
        out.U32(o.marker);
        // Any nonzero marker leaves the slot without a body, yet the slot still counts towards the
        // object count above.
        if (o.marker == 0)
            out.Object(o, true);
    }
    out.I32(model.boneCount.value_or(static_cast<std::int32_t>(model.bones.size())));
    for (const auto& b : model.bones) {
        out.Text(b.name);
        out.I32(b.id);
        out.I32(b.parentId);
        for (float p : b.position)
            out.F32(p);
        for (float q : b.rotationWXYZ)
            out.F32(q);
    }
    return out.m_bytes;
}

}  // namespace testsupport
