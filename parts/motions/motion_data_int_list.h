#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/motions/motion_data_int.h"

namespace partsengine {

// The int records of one animated value, in list order, and a stack of saved
// record lists. The queries differ in rounding and in what a finished record
// leaves behind (GetIndexValue: to - 1, the last number of a series).
class CMotionDataIntList {
public:
    CMotionDataIntList() = default;
    virtual ~CMotionDataIntList() = default;

    void Add(const CMotionDataInt& record) { m_records.push_back(record); }
    std::int32_t GetValue(std::int32_t time);
    float GetValueAsFloat(std::int32_t time);
    std::int32_t GetIndexValue(std::int32_t time);
    std::string GetText(std::int32_t time);

    void Save(fileimage::CFileImageMaker& writer) const;
    bool Load(fileimage::CFileImageAnalyser& reader);

    std::vector<CMotionDataInt> m_records;
    std::vector<std::vector<CMotionDataInt>> m_saved;
};

}  // namespace partsengine
