#pragma once

#include <cstdint>
#include <vector>

namespace partsengine::motionwalk {

// The walk of every value query: records in list order, a running answer
// that each finished record replaces. exactEnd gives a record's end answer at
// once when the time equals its end, without looking at later records.
template <typename Answer, typename Record, typename Inside, typename Finished>
Answer Walk(std::vector<Record>& records, std::int32_t time, Answer running, bool exactEnd, Inside inside,
            Finished finished) {
    for (Record& record : records) {
        if (time < record.m_start)
            return running;
        if (time < record.m_end)
            return inside(record);
        if (exactEnd && time == record.m_end)
            return finished(record);
        running = finished(record);
    }
    return running;
}

// to - from in int32 as the value queries take it (wrapping, never undefined).
inline std::int32_t Difference(std::int32_t to, std::int32_t from) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(to) - static_cast<std::uint32_t>(from));
}
inline std::int32_t Sum(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
// Float to int32 toward zero, saturating instead of undefined.
inline std::int32_t Trunc(float value) {
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

}  // namespace partsengine::motionwalk
