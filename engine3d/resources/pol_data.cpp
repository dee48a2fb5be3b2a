/*
 * Parses a POL model held in memory into materials, objects and bones, then hands them out by
 * index. Read drives the work with one cursor that it passes by reference to the material, object
 * and face readers; these return false or null at the first bad field, and Read then empties its
 * three lists. The version is stored before those readers run, because it decides which fields
 * exist and how wide they are. The scale must be set before Read, since positions are multiplied
 * while they are parsed. Bones come last in the data, so bone ids in the weights become indices
 * only at the end.
 */
#include "engine3d/resources/pol_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <unordered_map>

#include "engine3d/groundwork/engine_error.h"
#include "foundation/debug_printf.h"
#include "foundation/text/sjis_literal.h"

namespace sealengine {

// A bounds-checked cursor that remembers the first failure and where it was.
class CPOLData::Reader {
public:
    // Borrows the buffer, which must outlive the cursor. The offset starts at 0 and is never moved
    // past the size, so the subtraction of the two, used for each check below, cannot wrap.
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // Returns false in every case, so a reader can write "return Fail(...)". Only the pointer is
    // kept, so the reason must outlive the cursor; string literals do.
    bool Fail(const char* reason) {
        if (m_reason == nullptr) {
            m_reason = reason;
            m_failOffset = m_offset;
        }
        return false;
    }
    // Compares with the bytes left instead of adding to the offset, so a huge count cannot
    // overflow the test. With size 10 and offset 8, a 4-byte field finds 2 bytes left and fails at
    // offset 8, leaving both the output and the offset unchanged.
    bool Bytes(void* out, std::size_t count) {
        if (m_size - m_offset < count)
            return Fail("the data ends inside a field");
        std::memcpy(out, m_data + m_offset, count);
        m_offset += count;
        return true;
    }
    // The bytes are copied as they lie, so multi-byte numbers are taken in the host's byte order.
    bool U32(std::uint32_t& value) { return Bytes(&value, 4); }
    bool I32(int& value) {
        std::int32_t v = 0;
        if (!Bytes(&v, 4))
            return false;
        value = v;
        return true;
    }
    // Goes through a signed 16-bit value so that the sign survives the widening: the bytes FF FF
    // give -1, which ReadObject refuses as a weight count, and not 65535.
    bool I16(int& value) {
        std::int16_t v = 0;
        if (!Bytes(&v, 2))
            return false;
        value = v;
        return true;
    }
    bool F32(float& value) { return Bytes(&value, 4); }
    bool U8(std::uint8_t& value) { return Bytes(&value, 1); }
    // Looks for the zero only within the bytes left. The cursor steps past the zero as well, so an
    // empty text still uses one byte; this is why the minimum record sizes below count 1 for a
    // name.
    bool Text(std::string& text) {
        const void* end = std::memchr(m_data + m_offset, 0, m_size - m_offset);
        if (end == nullptr)
            return Fail("a text has no terminating zero");
        const std::size_t length = static_cast<const std::uint8_t*>(end) - (m_data + m_offset);
        text.assign(reinterpret_cast<const char*>(m_data + m_offset), length);
        m_offset += length + 1;
        return true;
    }
    // A count of records of at least minSize bytes each; a count that cannot
    // fit in the bytes left is refused before anything is sized by it.
    // Negative counts give 0 when the format says "none", else fail.
    bool Count(int& count, std::size_t minSize, bool negativeIsNone) {
        if (!I32(count))
            return false;
        if (count < 0) {
            if (!negativeIsNone)
                return Fail("a negative count");
            count = 0;
        }
        // Multiplied in 64 bits so that a large count cannot wrap to a small product. Ten records
        // of at least 13 bytes need 130 bytes, so with 100 left the count is refused. Passing does
        // not prove that the records fit, as their variable parts are checked when read.
        if (static_cast<std::uint64_t>(count) * minSize > m_size - m_offset)
            return Fail("a count larger than the data left");
        return true;
    }
    // For counts that do not go through Count: the 16-bit weight counts and the sub-material count
    // whose sign carries meaning.
    std::size_t Left() const { return m_size - m_offset; }
    const char* Reason() const { return m_reason; }
    std::size_t FailOffset() const { return m_failOffset; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    const char* m_reason = nullptr;
    std::size_t m_failOffset = 0;
};

// Can be called again on the same object, as the old lists are dropped first. A failure leaves the
// three lists empty, while the version keeps its new value if the failure came after the version
// check.
bool CPOLData::Read(const std::uint8_t* data, std::size_t size) {
    m_materials.clear();
    m_objects.clear();
    m_bones.clear();
    // Null data is read as an empty buffer with a real address, so the memory functions never get
    // a null pointer and the magic check fails in the ordinary way.
    static const std::uint8_t kNothing = 0;
    Reader reader(data != nullptr ? data : &kNothing, data != nullptr ? size : 0);
    auto fail = [&](const char* reason) {
        // The first, most precise reason recorded by the cursor wins.
        reader.Fail(reason);
        common::DebugPrintf("POL data: %s at offset %zu", reader.Reason(), reader.FailOffset());
        m_materials.clear();
        m_objects.clear();
        m_bones.clear();
        return false;
    };

    char magic[4];
    // Four bytes are compared, so the zero that ends the literal is part of the magic.
    if (!reader.Bytes(magic, 4) || std::memcmp(magic, "POL", 4) != 0)
        return fail("not a POL file (magic)");
    std::uint32_t version = 0;
    if (!reader.U32(version))
        return fail("no version");
    // Tested while still unsigned, so a value with the top bit set is also refused and cannot turn
    // into a negative version.
    if (version > 5)
        return fail("a version above 5");
    m_version = static_cast<int>(version);

    if (m_version <= 3) {
        if (!ReadMaterialsOld(reader))
            return fail("bad materials");
    } else {
        int count = 0;
        // The smallest record is 13 bytes: 1 for an empty name, and 4 each for the multi flag, the
        // texture count and the child count.
        if (!reader.Count(count, 13, true))
            return fail("bad materials");
        for (int i = 0; i < count; ++i) {
            // Depth counts from 1 here, so levels 1 to 32 are accepted and level 33 is refused.
            auto material = ReadMaterialNew(reader, 1);
            if (!material)
                return fail("bad materials");
            m_materials.push_back(std::move(material));
        }
    }

    int objectCount = 0;
    // Only 4 bytes are required for each entry, because an absent object consists of its marker
    // alone.
    if (!reader.Count(objectCount, 4, true))
        return fail("bad object count");
    for (int i = 0; i < objectCount; ++i) {
        std::uint32_t marker = 0;
        if (!reader.U32(marker))
            return fail("bad object marker");
        // An absent object adds nothing to the list, so later objects move up: with markers
        // absent, present, present, the file's second object gets index 0.
        if (marker == 0xFFFFFFFFu)
            continue;
        if (marker != 0)
            return fail("an object marker neither 0 nor 0xFFFFFFFF");
        Object object;
        if (!ReadObject(reader, object))
            return fail("bad object");
        if (m_version < 2) {
            // The trailing block of old files is read and discarded.
            std::uint32_t one = 0;
            if (!reader.U32(one))
                return fail("bad trailing block");
            if (one != 1)
                return fail("a trailing block not starting with 1");
            int entries = 0;
            if (!reader.Count(entries, 4, true))
                return fail("bad trailing block");
            for (int e = 0; e < entries; ++e) {
                std::uint32_t zero = 0;
                if (!reader.U32(zero))
                    return fail("bad trailing block");
                if (zero != 0)
                    return fail("a trailing entry marker that is not 0");
                // Must be parsed in full although it is thrown away: the record has no stored
                // length, so reading it is the only way to bring the cursor to the next one.
                Object discarded;
                if (!ReadObject(reader, discarded))
                    return fail("bad object in a trailing block");
            }
        }
        // Relies on the vertex indices checked in ReadFaces, since the sort looks up each corner's
        // height without a test of its own.
        SortFacesByLowestY(object);
        for (Vertex& vertex : object.vertices)
            LimitWeights(vertex);
        m_objects.push_back(std::move(object));
    }

    int boneCount = 0;
    // name 1, id 4, parent 4, position 12, rotation 16
    if (!reader.Count(boneCount, 37, true))
        return fail("bad bone count");
    m_bones.reserve(boneCount);
    for (int i = 0; i < boneCount; ++i) {
        Bone bone;
        float p[3], q[4];
        if (!reader.Text(bone.name) || !reader.I32(bone.id) || !reader.I32(bone.parentId) ||
            !reader.F32(p[0]) || !reader.F32(p[1]) || !reader.F32(p[2]) || !reader.F32(q[0]) ||
            !reader.F32(q[1]) || !reader.F32(q[2]) || !reader.F32(q[3]))
            return fail("bad bone");
        // Scaled by the same factor as the vertices, so that skeleton and mesh keep their
        // proportions; the rotation has no length to scale.
        bone.transform.m_translation = {p[0] * m_scale, p[1] * m_scale, p[2] * m_scale};
        bone.transform.m_rotation = {q[1], q[2], q[3], q[0]};  // stored w first
        m_bones.push_back(std::move(bone));
    }

    // Can run only now, as the bones follow the objects in the data. A model without bones may
    // have vertices without weights.
    if (!m_bones.empty()) {
        for (const Object& object : m_objects) {
            for (const Vertex& vertex : object.vertices) {
                if (vertex.weights.empty()) {
                    ReportEngineError(
                        common::SJ(
                            "ボーンが存在するPOLデータにおいて、ボーン関連づけが存在しない頂点が含まれて"
                            "いました\n\nオブジェクト名 = [%s]")
                            .c_str(),
                        object.name.c_str());
                    return fail("a vertex without bone weights in a model with bones");
                }
            }
        }
    }
    // Bone ids to indices (the first bone of an id, as FindBoneById).
    std::unordered_map<int, int> boneIndices;
    boneIndices.reserve(m_bones.size());
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        boneIndices.emplace(m_bones[i].id, static_cast<int>(i));
    for (Object& object : m_objects)
        for (Vertex& vertex : object.vertices)
            for (Weight& weight : vertex.weights) {
                const auto found = boneIndices.find(weight.boneId);
                // An id that no bone carries gives -1 and does not fail the file. With bone ids 5,
                // 9, 5 the weights for id 5 get index 0 and those for id 9 get index 1.
                weight.boneIndex = found != boneIndices.end() ? found->second : -1;
            }
    // Bytes that follow the last bone are not looked at.
    return true;
}

// The faces in the order of their lowest corner's y (the sort key), stable:
// faces with equal keys keep their file order. The keys are turned into
// unsigned integers of the same order (-0.0 as 0.0; a NaN after every
// number) and sorted with their positions by bytes, least significant
// first (each pass keeps the order of the one before), then the faces are
// gathered once.
void CPOLData::SortFacesByLowestY(Object& object) {
    std::vector<Face>& faces = object.faces;
    const std::size_t count = faces.size();
    std::vector<std::uint32_t> keys(count);
    bool sorted = true;
    for (std::size_t f = 0; f < count; ++f) {
        Face& face = faces[f];
        // The minimum is found with "less than", which is false for a NaN. The key is therefore
        // NaN only when the first corner's y is; a NaN in the second or third corner is passed
        // over.
        face.sortKey = std::min({object.vertices[face.vertex[0]].y, object.vertices[face.vertex[1]].y,
                                 object.vertices[face.vertex[2]].y});
        std::uint32_t key = 0xFFFFFFFFu;
        if (!std::isnan(face.sortKey)) {
            const float value = face.sortKey + 0.0f;  // -0.0 becomes 0.0
            std::memcpy(&key, &value, sizeof key);
            // Negative floats grow in bit value as they get smaller, so their bits are inverted,
            // while the others only get the top bit set. -2.0 (C0000000) becomes 3FFFFFFF, -1.0
            // (BF800000) becomes 407FFFFF and 1.0 (3F800000) becomes BF800000, which is the right
            // unsigned order.
            key = (key & 0x80000000u) != 0 ? ~key : key | 0x80000000u;
        }
        keys[f] = key;
        sorted = sorted && (f == 0 || keys[f - 1] <= key);
    }
    // Equal neighbours count as sorted. Lists of no face or one face leave here too, so order[0]
    // below exists.
    if (sorted)
        return;
    std::vector<std::uint32_t> order(count), next(count);
    for (std::size_t f = 0; f < count; ++f)
        order[f] = static_cast<std::uint32_t>(f);
    for (int shift = 0; shift < 32; shift += 8) {
        // The count for byte b goes into slot b + 1, so that after the running sum starts[b] is
        // the first output place for b. For the bytes 2, 0, 2 the sums give byte 0 place 0 and
        // byte 2 places 1 and 2. The extra slot is needed for byte 255.
        std::size_t starts[257] = {};
        for (std::uint32_t f : order)
            ++starts[(keys[f] >> shift & 0xFF) + 1];
        if (starts[(keys[order[0]] >> shift & 0xFF) + 1] == count)
            continue;  // every key has the same byte here
        for (int b = 0; b < 256; ++b)
            starts[b + 1] += starts[b];
        // Walks the present order from front to back and advances the place after each write; this
        // is what keeps equal bytes in the order of the earlier pass.
        for (std::uint32_t f : order)
            next[starts[keys[f] >> shift & 0xFF]++] = f;
        order.swap(next);
    }
    std::vector<Face> gathered;
    gathered.reserve(count);
    for (std::uint32_t f : order)
        gathered.push_back(faces[f]);
    faces = std::move(gathered);
}

bool CPOLData::ReadTextures(Reader& reader, std::vector<CPOLTexture>& textures) {
    int count = 0;
    // From version 3 on a texture takes at least 13 bytes: name 1, kind 4 and two floats of 4.
    // Before that it takes 5, and the two factors keep their default of 1.
    if (!reader.Count(count, m_version >= 3 ? 13 : 5, true))
        return false;
    textures.reserve(count);
    for (int i = 0; i < count; ++i) {
        CPOLTexture texture;
        if (!reader.Text(texture.m_name) || !reader.I32(texture.m_kind))
            return false;
        if (m_version >= 3 && (!reader.F32(texture.m_factor1) || !reader.F32(texture.m_factor2)))
            return false;
        textures.push_back(std::move(texture));
    }
    return true;
}

bool CPOLData::ReadMaterialsOld(Reader& reader) {
    int count = 0;
    // At least 9 bytes each: name 1, texture count 4, sub-material count 4.
    if (!reader.Count(count, 9, true))
        return false;
    for (int i = 0; i < count; ++i) {
        auto material = std::make_unique<CPOLMaterial>();
        int subCount = 0;
        if (!reader.Text(material->m_name) || !ReadTextures(reader, material->m_textures) ||
            !reader.I32(subCount))
            return false;
        // Any non-zero count makes a multi-material; only a positive one has sub-materials.
        material->m_multi = subCount != 0 ? 1 : 0;
        if (subCount > 0) {
            // A sub-material takes at least 5 bytes, name 1 and texture count 4. It has no count
            // of its own, so this layout is one level deep.
            if (static_cast<std::uint64_t>(subCount) * 5 > reader.Left())
                return reader.Fail("a count larger than the data left");
            for (int s = 0; s < subCount; ++s) {
                auto sub = std::make_unique<CPOLMaterial>();
                if (!reader.Text(sub->m_name) || !ReadTextures(reader, sub->m_textures))
                    return false;
                material->m_children.push_back(std::move(sub));
            }
        }
        m_materials.push_back(std::move(material));
    }
    return true;
}

// Reads one material and then its children in the order of the data, calling itself for each. Null
// means failure at this level or below; the part already built is freed with its owner, and the
// reason stays in the cursor.
std::unique_ptr<CPOLMaterial> CPOLData::ReadMaterialNew(Reader& reader, int depth) {
    if (depth > kMaxMaterialDepth) {
        reader.Fail("child materials nested deeper than 32 levels");
        return nullptr;
    }
    auto material = std::make_unique<CPOLMaterial>();
    int multi = 0, childCount = 0;
    if (!reader.Text(material->m_name) || !reader.I32(multi) || !ReadTextures(reader, material->m_textures) ||
        !reader.Count(childCount, 13, true))
        return nullptr;
    // Kept apart from the child count: a flag of 0 with three children gives a material that is
    // not multi but still has three children.
    material->m_multi = multi != 0 ? 1 : 0;
    for (int i = 0; i < childCount; ++i) {
        auto child = ReadMaterialNew(reader, depth + 1);
        if (!child)
            return nullptr;
        material->m_children.push_back(std::move(child));
    }
    return material;
}

bool CPOLData::ReadObject(Reader& reader, Object& object) {
    const bool v1 = m_version >= 1, v2 = m_version >= 2, v3 = m_version >= 3;
    int vertexCount = 0;
    // A vertex takes at least its position, 12 bytes, plus a weight count of 2 bytes from version
    // 2 on or 4 bytes before.
    if (!reader.Text(object.name) || !reader.I32(object.materialId) ||
        !reader.Count(vertexCount, 12 + (v2 ? 2 : 4), true))
        return false;
    object.vertices.resize(vertexCount);
    for (Vertex& vertex : object.vertices) {
        int weightCount = 0;
        if (!reader.F32(vertex.x) || !reader.F32(vertex.y) || !reader.F32(vertex.z))
            return false;
        vertex.x *= m_scale;
        vertex.y *= m_scale;
        vertex.z *= m_scale;
        if (v2 ? !reader.I16(weightCount) : !reader.I32(weightCount))
            return false;
        if (weightCount < 0)
            return reader.Fail("a negative weight count");
        // One weight is an id and a float: 2 + 4 bytes from version 2 on, 4 + 4 before. The check
        // comes ahead of the resize, so a false count cannot cause a large allocation.
        if (static_cast<std::uint64_t>(weightCount) * (v2 ? 6 : 8) > reader.Left())
            return reader.Fail("a count larger than the data left");
        vertex.weights.resize(weightCount);
        float sum = 0.0f;
        for (Weight& weight : vertex.weights) {
            if ((v2 ? !reader.I16(weight.boneId) : !reader.I32(weight.boneId)) || !reader.F32(weight.weight))
                return false;
            sum += weight.weight;
        }
        // Sums from 0.95 to 1.05 are taken as they are, so 0.5 and 0.48 stay unchanged while 1 and
        // 1 become 0.5 each. A zero or negative sum is left alone, since dividing by it would give
        // infinities or flip signs.
        if (weightCount > 0 && (sum < 0.95f || sum > 1.05f) && sum > 0.0f)
            for (Weight& weight : vertex.weights)
                weight.weight /= sum;
    }

    int uvCounts[3] = {0, 0, 0};
    for (int set = 0; set < 3; ++set) {
        // Version 0 has one UV set, versions 1 and 2 have two, and version 3 on has three.
        if ((set == 1 && !v1) || (set == 2 && !v3))
            break;
        if (!reader.Count(uvCounts[set], 8, false))
            return false;
        // The sets are joined into one table and the face indices refer to the whole of it. With 4
        // and 4 entries the second set occupies places 4 to 7, and no offset is added to the
        // indices read later.
        const std::size_t first = object.uvs.size();
        object.uvs.resize(first + uvCounts[set]);
        for (int i = 0; i < uvCounts[set]; ++i)
            if (!reader.F32(object.uvs[first + i].u) || !reader.F32(object.uvs[first + i].v))
                return false;
    }

    int colourCount = 0;
    if (!reader.Count(colourCount, v2 ? 4 : 12, false))
        return false;
    std::vector<std::uint32_t> colours(colourCount);
    for (std::uint32_t& colour : colours) {
        if (v2) {
            if (!reader.U32(colour))
                return false;
        } else {
            float rgb[3];
            if (!reader.F32(rgb[0]) || !reader.F32(rgb[1]) || !reader.F32(rgb[2]))
                return false;
            // Float colours carry no alpha, so the top byte is set to opaque. Red goes to bits 16
            // to 23, green to 8 to 15, blue to 0 to 7: (1.0, 0.5, 0.0) becomes 0xFFFF7F00, as
            // 127.5 is cut to 127. A NaN channel fails the first comparison and gives 0.
            colour = 0xFF000000u;
            for (int c = 0; c < 3; ++c) {
                // Truncated toward zero; out-of-range channels are clamped so
                // that the conversion stays defined.
                const float scaled = rgb[c] * 255.0f;
                const std::uint32_t byte =
                    scaled >= 1.0f ? (scaled < 255.0f ? static_cast<std::uint32_t>(scaled) : 255u) : 0u;
                colour |= byte << (16 - 8 * c);
            }
        }
    }
    std::vector<std::uint8_t> alphas, extras;
    int alphaCount = 0, extraCount = 0;
    if (v2) {
        if (!reader.Count(alphaCount, 1, false))
            return false;
        alphas.resize(alphaCount);
        for (std::uint8_t& a : alphas)
            if (!reader.U8(a))
                return false;
    }
    if (v3) {
        if (!reader.Count(extraCount, 1, false))
            return false;
        extras.resize(extraCount);
        for (std::uint8_t& e : extras)
            if (!reader.U8(e))
                return false;
    }
    object.hasUV2 = uvCounts[1] >= 1;
    // The third set counts as present only together with the extra bytes, though its indices are
    // read from the faces either way.
    object.hasUV3 = uvCounts[2] >= 1 && extraCount >= 1;
    return ReadFaces(reader, object, uvCounts[1], uvCounts[2], colours, alphas, extras);
}

bool CPOLData::ReadFaces(Reader& reader, Object& object, int uvCount2, int uvCount3,
                         const std::vector<std::uint32_t>& colours, const std::vector<std::uint8_t>& alphas,
                         const std::vector<std::uint8_t>& extras) {
    // Must match what the loop below reads, field by field. A face without optional parts has 19
    // values, 76 bytes; with the second and third UV sets, alphas and extras it has 31 values, 124
    // bytes.
    const std::size_t faceSize = 4 * (3 + 3 + (uvCount2 >= 1 ? 3 : 0) + (uvCount3 >= 1 ? 3 : 0) + 3 +
                                      (alphas.empty() ? 0 : 3) + (extras.empty() ? 0 : 3) + 9 + 1);
    int faceCount = 0;
    if (!reader.Count(faceCount, faceSize, true))
        return false;
    // Each face is made as it is read (a separate clearing pass over the
    // whole list would touch it twice).
    object.faces.reserve(static_cast<std::size_t>(faceCount));
    const std::size_t vertexCount = object.vertices.size(), uvCount = object.uvs.size();
    // Colour indices select nothing when the colour table is empty.
    constexpr std::size_t kUnchecked = SIZE_MAX;
    auto indices = [&](int(&out)[3], std::size_t limit, const char* reason) {
        for (int& index : out) {
            if (!reader.I32(index))
                return false;
            // The sign is tested before the cast, which would turn -1 into a huge number. A limit
            // of 0 refuses every index, so an object without UVs cannot have faces.
            if (limit != kUnchecked && (index < 0 || static_cast<std::size_t>(index) >= limit))
                return reader.Fail(reason);
        }
        return true;
    };
    for (int f = 0; f < faceCount; ++f) {
        Face& face = object.faces.emplace_back();
        int colourIndex[3], other[3];
        if (!indices(face.vertex, vertexCount, "a vertex index outside the table") ||
            !indices(face.uv[0], uvCount, "a UV index outside the table"))
            return false;
        // A set that is absent leaves its indices at 0. That is still a valid place, because the
        // first set has just proved that the UV table is not empty.
        if (uvCount2 >= 1 && !indices(face.uv[1], uvCount, "a UV index outside the table"))
            return false;
        if (uvCount3 >= 1 && !indices(face.uv[2], uvCount, "a UV index outside the table"))
            return false;
        // The three indices are present even when the colour table is empty, so they must be read
        // to keep the cursor in step; the corners then become opaque white.
        if (!indices(colourIndex, colours.empty() ? kUnchecked : colours.size(),
                     "a colour index outside the table"))
            return false;
        for (int c = 0; c < 3; ++c)
            face.colour[c] = colours.empty() ? 0xFFFFFFFFu : colours[colourIndex[c]];
        if (!alphas.empty()) {
            if (!indices(other, alphas.size(), "an alpha index outside the table"))
                return false;
            // Replaces the top byte and keeps the rest: 0xFF102030 with alpha 0x80 becomes
            // 0x80102030.
            for (int c = 0; c < 3; ++c)
                face.colour[c] = (face.colour[c] & 0x00FFFFFFu) | (std::uint32_t(alphas[other[c]]) << 24);
        }
        if (!extras.empty()) {
            if (!indices(other, extras.size(), "an extra-byte index outside the table"))
                return false;
            for (int c = 0; c < 3; ++c)
                face.extra[c] = extras[other[c]];
        }
        for (auto& normal : face.normal)
            for (float& n : normal)
                if (!reader.F32(n))
                    return false;
        if (!reader.I32(face.normalGroup))
            return false;
    }
    return true;
}

// Gives 0 for an object out of range. GetFace relies on this: its single test against the count
// also covers a bad object index. GetVertexCount serves GetVertex in the same way.
int CPOLData::GetFaceCount(int object) const {
    return object >= 0 && object < GetObjectCount() ? static_cast<int>(m_objects[object].faces.size()) : 0;
}

int CPOLData::GetVertexCount(int object) const {
    return object >= 0 && object < GetObjectCount() ? static_cast<int>(m_objects[object].vertices.size()) : 0;
}

// The two lists are not cleared, so a caller that reuses them must empty them between vertices. A
// bone index may be -1.
bool CPOLData::GetVertex(int object, int vertex, float& x, float& y, float& z, std::vector<int>& boneIndices,
                         std::vector<float>& weights) const {
    if (vertex < 0 || vertex >= GetVertexCount(object))
        return false;
    const Vertex& v = m_objects[object].vertices[vertex];
    x = v.x;
    y = v.y;
    z = v.z;
    for (const Weight& w : v.weights) {
        boneIndices.push_back(w.boneIndex);
        weights.push_back(w.weight);
    }
    return true;
}

bool CPOLData::GetFace(int object, int face, Face& out) const {
    if (face < 0 || face >= GetFaceCount(object))
        return false;
    const Face& f = m_objects[object].faces[face];
    // The full copy carries over the fields without corners, the normal group and the sort key.
    // The loop then reads from the stored face, not from the output it is overwriting: vertices 7,
    // 8, 9 come out as 9, 8, 7.
    out = f;
    for (int c = 0; c < 3; ++c) {
        const int from = 2 - c;
        out.vertex[c] = f.vertex[from];
        for (int s = 0; s < 3; ++s)
            out.uv[s][c] = f.uv[s][from];
        out.colour[c] = f.colour[from];
        out.extra[c] = f.extra[from];
        for (int k = 0; k < 3; ++k)
            out.normal[c][k] = f.normal[from][k];
    }
    return true;
}

bool CPOLData::GetBone(int index, CSQT& transform, int& parentIndex, std::string& name) const {
    if (index < 0 || index >= GetBoneCount())
        return false;
    const Bone& bone = m_bones[index];
    transform = bone.transform;
    // Searched at each call by the parent's id, so a parent may stand after its child in the list.
    parentIndex = FindBoneById(bone.parentId);
    name = bone.name;
    return true;
}

int CPOLData::FindBoneById(int id) const {
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        if (m_bones[i].id == id)
            return static_cast<int>(i);
    return -1;
}

void CPOLData::LimitWeights(Vertex& vertex) {
    std::vector<Weight>& weights = vertex.weights;
    if (weights.size() <= 4)
        return;
    // Ties keep the earlier weight.
    std::stable_sort(weights.begin(), weights.end(),
                     [](const Weight& a, const Weight& b) { return a.weight > b.weight; });
    weights.resize(4);
    float sum = 0.0f;
    for (const Weight& w : weights)
        sum += w.weight;
    if (sum > 0.0f) {
        const float factor = 1.0f / sum;
        for (Weight& w : weights)
            w.weight *= factor;
    }
}

}  // namespace sealengine
