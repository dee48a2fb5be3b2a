#pragma once

#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/motions/motion_data_float.h"

namespace partsengine {

// The float records of one animated value, in list order (the owner sorts
// them by start time before a motion), and a stack of saved record lists.
class CMotionDataFloatList {
public:
    CMotionDataFloatList() = default;
    virtual ~CMotionDataFloatList() = default;

    void Add(const CMotionDataFloat& record) { m_records.push_back(record); }
    float GetValue(std::int32_t time);

    void Save(fileimage::CFileImageMaker& writer) const;
    // False on a short or damaged image; what was read before stays.
    bool Load(fileimage::CFileImageAnalyser& reader);

    std::vector<CMotionDataFloat> m_records;
    std::vector<std::vector<CMotionDataFloat>> m_saved;  // last = top
};

}  // namespace partsengine
