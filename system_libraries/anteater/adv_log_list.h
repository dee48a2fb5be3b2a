#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system_libraries/anteater/adv_log.h"

namespace anteater {

// The back-log: entries oldest first, the last the current one (never none).
// While recording is off, texts, lines, ends and values are ignored.
class CADVLogList {
public:
    static constexpr std::int32_t kMaxEntries = 1000;
    static constexpr std::int32_t kNoKey = -99;

    CADVLogList() = default;
    virtual ~CADVLogList() = default;

    // One new entry; recording on; the last key stays.
    void Reset();
    // A key other than the last one ends the current entry first.
    void AddText(const std::string& text, std::int32_t key);
    void NewLine();
    // Starts a new entry when the current one holds a byte of text, then
    // drops the oldest entries beyond the maximum.
    void EndEntry();
    void AddValue(std::int32_t value);
    void SetRecording(bool on) { m_recording = on; }
    bool IsRecording() const { return m_recording; }

    // Entries, less a current entry that holds only an empty line.
    std::int32_t GetCount() const;
    // Indexes outside the entries, lines or values give 0 or an empty text.
    std::int32_t GetLineCount(std::int32_t entry) const;
    std::string GetLine(std::int32_t entry, std::int32_t line) const;
    std::int32_t GetValueCount(std::int32_t entry) const;
    std::int32_t GetValue(std::int32_t entry, std::int32_t index) const;

    // The back-log image ("ADL", version 0).
    std::vector<std::int32_t> MakeImage() const;
    // Reads a whole image; a wrong header, a count below 0, an image that
    // ends early or goes on after the last key gives false and changes
    // nothing. A loaded back-log starts with one new entry before the stored
    // ones; the maximum is not applied.
    bool LoadImage(const std::vector<std::int32_t>& image);

    const std::vector<CADVLog>& Entries() const { return m_entries; }

private:
    const CADVLog* Entry(std::int32_t entry) const;

    std::vector<CADVLog> m_entries{CADVLog()};
    bool m_recording = true;
    std::int32_t m_lastKey = kNoKey;
};

}  // namespace anteater
