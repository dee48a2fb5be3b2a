/*
 * Keeps a list of background CG entries, each identified by a name or a number, and converts them
 * to and from a flat byte image. Save writes the count and then each entry's fields; Load reads
 * them back in the same order, so the two must change together, along with kMinEntryBytes.
 * GetEntry turns an index out of range into null, which the accessors check.
 */
#include "engine3d/scene/model/back_cg_model.h"

#include <cstdint>
#include <cstring>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

namespace sealengine {

namespace {

// The smallest saved entry: an empty name (its zero byte), the number, six
// floats and the show byte.
constexpr std::uint64_t kMinEntryBytes = 1 + 4 + 6 * 4 + 1;

void WriteFloat(fileimage::CFileImageMaker& maker, float value) {
    // The bits are copied unchanged, so the value is stored exactly rather than rounded to an
    // integer.
    std::int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    maker.WriteInt(bits);
}

}  // namespace

std::string CBackCGModel::GetName(int n) const {
    const CBackCGEntry* entry = GetEntry(n);
    return entry ? entry->m_name : std::string();
}

bool CBackCGModel::SetName(int n, const std::string& name) {
    CBackCGEntry* entry = GetEntry(n);
    if (!entry)
        return false;
    entry->m_name = name;
    // Name and number exclude each other: setting one resets the other, here to -1.
    entry->m_cgNumber = -1;
    return true;
}

bool CBackCGModel::SetCGNumber(int n, int number) {
    CBackCGEntry* entry = GetEntry(n);
    if (!entry)
        return false;
    entry->m_cgNumber = number;
    entry->m_name.clear();
    return true;
}

CBackCGEntry* CBackCGModel::GetEntry(int n) {
    return n >= 0 && static_cast<std::size_t>(n) < m_entries.size() ? &m_entries[n] : nullptr;
}

const CBackCGEntry* CBackCGModel::GetEntry(int n) const {
    return n >= 0 && static_cast<std::size_t>(n) < m_entries.size() ? &m_entries[n] : nullptr;
}

bool CBackCGModel::Save(fileimage::CFileImageMaker& maker) const {
    maker.WriteInt(static_cast<std::int32_t>(m_entries.size()));
    for (const CBackCGEntry& entry : m_entries) {
        maker.WriteString(entry.m_name);
        maker.WriteInt(entry.m_cgNumber);
        for (float value : {entry.m_alpha, entry.m_x, entry.m_y, entry.m_z, entry.m_scale, entry.m_offsetFactor})
            WriteFloat(maker, value);
        maker.GetVector().push_back(entry.m_show ? 1 : 0);
    }
    return true;
}

bool CBackCGModel::Load(fileimage::CFileImageAnalyser& analyser) {
    std::int32_t count = 0;
    if (!analyser.ReadInt(count))
        return false;
    // An entry takes at least 1 + 4 + 24 + 1 = 30 bytes, so a count of 10 with fewer than 300
    // bytes left is refused before the resize allocates for it. Negative counts are tested first,
    // as the cast would make them huge.
    if (count < 0 || static_cast<std::uint64_t>(count) * kMinEntryBytes > analyser.GetRemaining())
        return false;
    m_entries.resize(static_cast<std::size_t>(count));
    for (CBackCGEntry& entry : m_entries) {
        // A failure from here on leaves the list already resized and only partly read.
        if (!analyser.ReadCString(entry.m_name) || !analyser.ReadInt(entry.m_cgNumber))
            return false;
        for (float* value : {&entry.m_alpha, &entry.m_x, &entry.m_y, &entry.m_z, &entry.m_scale,
                             &entry.m_offsetFactor})
            if (!analyser.ReadFloat(*value))
                return false;
        if (!analyser.ReadBool(entry.m_show))
            return false;
    }
    return true;
}

}  // namespace sealengine
