/*
 * Answers int, float, index and text queries from one list of records through the same walk. The
 * queries differ in where they round, in what a finished record leaves behind and in which record
 * owns a shared boundary time. Saving and loading go through the shared list image.
 */
#include "parts/motions/motion_data_int_list.h"

#include "parts/motions/motion_list_image.h"
#include "parts/motions/motion_walk.h"

namespace partsengine {

using motionwalk::Difference;
using motionwalk::Sum;
using motionwalk::Trunc;
using motionwalk::Walk;

std::int32_t CMotionDataIntList::GetValue(std::int32_t time) {
    if (m_records.empty())
        return 0;
    return Walk(
        m_records, time, m_records.front().m_from, true,
        [time](CMotionDataInt& r) {
            // The scaled difference is truncated before from is added: halfway from 10 to 5, -2.5
            // becomes -2 and the answer is 8. GetIndexValue truncates the sum 7.5 instead and
            // gives 7.
            return Sum(r.m_from, Trunc(static_cast<float>(Difference(r.m_to, r.m_from)) * r.GetRate(time)));
        },
        [](CMotionDataInt& r) { return r.m_to; });
}

float CMotionDataIntList::GetValueAsFloat(std::int32_t time) {
    if (m_records.empty())
        return 0.0f;
    return Walk(
        m_records, time, static_cast<float>(m_records.front().m_from), true,
        [time](CMotionDataInt& r) {
            return static_cast<float>(Difference(r.m_to, r.m_from)) * r.GetRate(time) +
                   static_cast<float>(r.m_from);
        },
        [](CMotionDataInt& r) { return static_cast<float>(r.m_to); });
}

std::int32_t CMotionDataIntList::GetIndexValue(std::int32_t time) {
    if (m_records.empty())
        return 0;
    // Without the exact end, a record that starts when the previous one ends answers at that time.
    // A lone record from 0 to 4 over 0 to 100 gives 3 at 75 and still 3 from 100 on.
    return Walk(
        m_records, time, m_records.front().m_from, false,
        [time](CMotionDataInt& r) {
            return Trunc(static_cast<float>(Difference(r.m_to, r.m_from)) * r.GetRate(time) +
                         static_cast<float>(r.m_from));
        },
        [](CMotionDataInt& r) { return Difference(r.m_to, 1); });
}

std::string CMotionDataIntList::GetText(std::int32_t time) {
    if (m_records.empty())
        return {};
    // The text is empty before the first start; later a finished record's text stays until the
    // next record starts.
    return Walk(
        m_records, time, std::string(), false, [](CMotionDataInt& r) { return r.m_text; },
        [](CMotionDataInt& r) { return r.m_text; });
}

void CMotionDataIntList::Save(fileimage::CFileImageMaker& writer) const {
    motionimage::Save(writer, m_records, m_saved);
}

bool CMotionDataIntList::Load(fileimage::CFileImageAnalyser& reader) {
    return motionimage::Load(reader, m_records, m_saved);
}

}  // namespace partsengine
