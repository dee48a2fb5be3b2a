/*
 * Answers a float's value at a given time by walking its records, and hands saving and loading to
 * the shared list image.
 */
#include "parts/motions/motion_data_float_list.h"

#include "parts/motions/motion_list_image.h"
#include "parts/motions/motion_walk.h"

namespace partsengine {

float CMotionDataFloatList::GetValue(std::int32_t time) {
    if (m_records.empty())
        return 0.0f;
    // A move from 0 to 10 over 100 to 200 without a curve gives 0 before 100, 2.5 at 125 and 10 at
    // 200, even if the next record starts at 200.
    return motionwalk::Walk(
        m_records, time, m_records.front().m_from, true,
        [time](CMotionDataFloat& r) { return r.m_from + (r.m_to - r.m_from) * r.GetRate(time); },
        [](CMotionDataFloat& r) { return r.m_to; });
}

void CMotionDataFloatList::Save(fileimage::CFileImageMaker& writer) const {
    motionimage::Save(writer, m_records, m_saved);
}

bool CMotionDataFloatList::Load(fileimage::CFileImageAnalyser& reader) {
    return motionimage::Load(reader, m_records, m_saved);
}

}  // namespace partsengine
