#pragma once

#include <cstdint>
#include <map>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/change_count.h"

namespace partsengine {

// Use counts of the part numbers that serve as alpha clippers. Entries are
// never removed: a part counts as a clipper while its number has an entry,
// whatever the count.
class CAlphaClipperManager {
public:
    CAlphaClipperManager() = default;
    virtual ~CAlphaClipperManager() = default;

    bool Has(std::int32_t number) const { return m_counts.count(number) != 0; }
    // A new entry starts at 0 and becomes 1.
    void AddUse(std::int32_t number) {
        ++m_counts[number];
        NoteChange();
    }
    // Only an entry that exists loses one use.
    void RemoveUse(std::int32_t number);
    std::int32_t GetCount(std::int32_t number) const;
    const std::map<std::int32_t, std::int32_t>& GetCounts() const { return m_counts; }

    // Count, then number and count of each entry in ascending number order.
    void Save(fileimage::CFileImageMaker& writer) const;
    // Empties the map first. A count of 0 or with the top bit set is empty;
    // a number read twice keeps its first count. False on short data.
    bool Load(fileimage::CFileImageAnalyser& reader);

private:
    std::map<std::int32_t, std::int32_t> m_counts;
};

}  // namespace partsengine
