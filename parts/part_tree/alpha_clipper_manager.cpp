/*
 * Keeps, saves and restores the use counts of alpha clipper numbers.
 */
#include "parts/part_tree/alpha_clipper_manager.h"

namespace partsengine {

// No change is noted, since the entry stays and Has answers as before.
void CAlphaClipperManager::RemoveUse(std::int32_t number) {
    auto it = m_counts.find(number);
    if (it != m_counts.end())
        --it->second;
}

std::int32_t CAlphaClipperManager::GetCount(std::int32_t number) const {
    // Looking up with operator[] would insert the number and thereby make it a clipper.
    auto it = m_counts.find(number);
    return it == m_counts.end() ? 0 : it->second;
}

void CAlphaClipperManager::Save(fileimage::CFileImageMaker& writer) const {
    writer.WriteInt(static_cast<std::int32_t>(m_counts.size()));
    for (const auto& [number, count] : m_counts) {
        writer.WriteInt(number);
        writer.WriteInt(count);
    }
}

bool CAlphaClipperManager::Load(fileimage::CFileImageAnalyser& reader) {
    m_counts.clear();
    // Noted before reading, because a failed load has already emptied the map.
    NoteChange();
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        std::int32_t uses = 0;
        // An entry takes 8 bytes, so an oversized count stops where the data ends.
        if (reader.GetRemaining() < 8 || !reader.ReadInt(number) || !reader.ReadInt(uses))
            return false;
        m_counts.emplace(number, uses);
    }
    return true;
}

}  // namespace partsengine
