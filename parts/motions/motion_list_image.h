#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

// The save image shared by the two motion lists: records, then the stack of
// saved record lists. Counts are bounded by the bytes left before anything is
// sized, so a damaged count cannot make the reader allocate gigabytes.
namespace partsengine::motionimage {

// text NUL, curve NUL, from, to, start, end.
inline constexpr std::size_t kMinRecordBytes = 18;
inline constexpr std::size_t kMinListBytes = 4;

inline std::int32_t ToBits(float value) {
    return std::bit_cast<std::int32_t>(value);
}
inline std::int32_t ToBits(std::int32_t value) {
    return value;
}
inline void FromBits(std::int32_t bits, float& value) {
    value = std::bit_cast<float>(bits);
}
inline void FromBits(std::int32_t bits, std::int32_t& value) {
    value = bits;
}

template <typename Record>
void SaveRecords(fileimage::CFileImageMaker& writer, const std::vector<Record>& records) {
    writer.WriteInt(static_cast<std::int32_t>(records.size()));
    for (const Record& record : records) {
        writer.WriteString(record.m_text);
        writer.WriteString(record.m_curve.GetName());
        writer.WriteInt(ToBits(record.m_from));
        writer.WriteInt(ToBits(record.m_to));
        writer.WriteInt(record.m_start);
        writer.WriteInt(record.m_end);
    }
}

template <typename Record>
void Save(fileimage::CFileImageMaker& writer, const std::vector<Record>& records,
          const std::vector<std::vector<Record>>& saved) {
    SaveRecords(writer, records);
    writer.WriteInt(static_cast<std::int32_t>(saved.size()));
    for (const std::vector<Record>& list : saved)
        SaveRecords(writer, list);
}

// A count that the remaining bytes can hold; 0 or below reads as empty.
inline bool ReadCount(fileimage::CFileImageAnalyser& reader, std::size_t minBytes, std::size_t& count) {
    std::int32_t value = 0;
    if (!reader.ReadInt(value))
        return false;
    count = value > 0 ? static_cast<std::size_t>(value) : 0;
    return count <= reader.GetRemaining() / minBytes;
}

template <typename Record>
bool LoadRecords(fileimage::CFileImageAnalyser& reader, std::vector<Record>& records) {
    std::size_t count = 0;
    if (!ReadCount(reader, kMinRecordBytes, count))
        return false;
    records.assign(count, Record());
    for (Record& record : records) {
        std::string curveName;
        std::int32_t from = 0;
        std::int32_t to = 0;
        if (!reader.ReadCString(record.m_text) || !reader.ReadCString(curveName))
            return false;
        record.m_curve.SetName(curveName);
        if (!reader.ReadInt(from) || !reader.ReadInt(to) || !reader.ReadInt(record.m_start) ||
            !reader.ReadInt(record.m_end))
            return false;
        FromBits(from, record.m_from);
        FromBits(to, record.m_to);
    }
    return true;
}

template <typename Record>
bool Load(fileimage::CFileImageAnalyser& reader, std::vector<Record>& records,
          std::vector<std::vector<Record>>& saved) {
    if (!LoadRecords(reader, records))
        return false;
    std::size_t count = 0;
    if (!ReadCount(reader, kMinListBytes, count))
        return false;
    saved.assign(count, {});
    for (std::vector<Record>& list : saved)
        if (!LoadRecords(reader, list))
            return false;
    return true;
}

}  // namespace partsengine::motionimage
