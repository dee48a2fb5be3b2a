/*
 * Collects script text into a bounded list of entries and turns that list into a flat int image
 * and back. Writers work on the last entry, and a change of key or an explicit end opens the next
 * one. Readers go through Entry(), which turns a bad index into null. The list must never be
 * empty, because the writers call back() on it unchecked.
 */
#include "system_libraries/anteater/adv_log_list.h"

#include "system_libraries/anteater/image_reader.h"

namespace anteater {

namespace {

constexpr std::int32_t kLogHeader[5] = {'A', 'D', 'L', 0, 0};

}  // namespace

void CADVLogList::Reset() {
    // The kept key does no harm to the fresh entry: a first text with another key calls EndEntry,
    // which finds no text and adds nothing.
    m_entries.assign(1, CADVLog());
    m_recording = true;
}

void CADVLogList::AddText(const std::string& text, std::int32_t key) {
    if (!m_recording)
        return;
    // Keys 1, 1, 2 put the first two texts on the same line and the third in a new entry. With
    // kNoKey as the last key there is nothing to close.
    if (m_lastKey != kNoKey && key != m_lastKey)
        EndEntry();
    m_lastKey = key;
    m_entries.back().m_lines.back() += text;
}

void CADVLogList::NewLine() {
    if (m_recording)
        m_entries.back().m_lines.emplace_back();
}

void CADVLogList::EndEntry() {
    if (!m_recording)
        return;
    bool hasText = false;
    // Values do not count as text, so an entry with only values stays current and the next text
    // joins it.
    for (const std::string& line : m_entries.back().m_lines)
        hasText = hasText || !line.empty();
    if (!hasText)
        return;
    m_entries.emplace_back();
    // Usually one entry goes, 1001 becoming 1000, but a loaded list may be longer: with 1202
    // entries the oldest 202 go at once.
    if (m_entries.size() > static_cast<std::size_t>(kMaxEntries))
        m_entries.erase(m_entries.begin(), m_entries.end() - kMaxEntries);
}

void CADVLogList::AddValue(std::int32_t value) {
    if (m_recording)
        m_entries.back().m_values.push_back(value);
}

std::int32_t CADVLogList::GetCount() const {
    const std::int32_t count = static_cast<std::int32_t>(m_entries.size());
    // Two empty lines give the current entry a line count of 1, so it is counted; a single empty
    // line gives 0 and it is not.
    return GetLineCount(count - 1) == 0 ? count - 1 : count;
}

const CADVLog* CADVLogList::Entry(std::int32_t entry) const {
    if (entry < 0 || static_cast<std::size_t>(entry) >= m_entries.size())
        return nullptr;
    return &m_entries[entry];
}

std::int32_t CADVLogList::GetLineCount(std::int32_t entry) const {
    const CADVLog* log = Entry(entry);
    if (!log || log->m_lines.empty())
        return 0;
    const std::int32_t count = static_cast<std::int32_t>(log->m_lines.size());
    // Only one trailing empty line is left out: "a", "", "" counts as 2.
    return log->m_lines.back().empty() ? count - 1 : count;
}

std::string CADVLogList::GetLine(std::int32_t entry, std::int32_t line) const {
    const CADVLog* log = Entry(entry);
    // The test is against the stored lines, so the uncounted last line can be asked for too and
    // reads as empty.
    if (!log || line < 0 || static_cast<std::size_t>(line) >= log->m_lines.size())
        return std::string();
    return log->m_lines[line];
}

std::int32_t CADVLogList::GetValueCount(std::int32_t entry) const {
    const CADVLog* log = Entry(entry);
    return log ? static_cast<std::int32_t>(log->m_values.size()) : 0;
}

std::int32_t CADVLogList::GetValue(std::int32_t entry, std::int32_t index) const {
    const CADVLog* log = Entry(entry);
    if (!log || index < 0 || static_cast<std::size_t>(index) >= log->m_values.size())
        return 0;
    return log->m_values[index];
}

std::vector<std::int32_t> CADVLogList::MakeImage() const {
    std::vector<std::int32_t> image(std::begin(kLogHeader), std::end(kLogHeader));
    // The raw size, not GetCount(), since the current entry is written even when it is empty.
    image.push_back(static_cast<std::int32_t>(m_entries.size()));
    for (const CADVLog& log : m_entries) {
        image.push_back(static_cast<std::int32_t>(log.m_lines.size()));
        for (const std::string& line : log.m_lines)
            AppendText(image, line);
        image.push_back(static_cast<std::int32_t>(log.m_values.size()));
        image.insert(image.end(), log.m_values.begin(), log.m_values.end());
    }
    image.push_back(m_recording ? 1 : 0);
    image.push_back(m_lastKey);
    return image;
}

bool CADVLogList::LoadImage(const std::vector<std::int32_t>& image) {
    CImageReader reader(image);
    std::int32_t entryCount = 0;
    if (!reader.Header(kLogHeader) || !reader.Count(entryCount))
        return false;
    // Parsed whole before anything is replaced; the lists grow as elements
    // are read, so a large count in a short image costs nothing.
    std::vector<CADVLog> entries(1);
    for (std::int32_t i = 0; i < entryCount; ++i) {
        CADVLog log;
        std::int32_t lineCount = 0;
        if (!reader.Count(lineCount))
            return false;
        // A new CADVLog already has one empty line, which would otherwise stand before the stored
        // ones.
        log.m_lines.clear();
        for (std::int32_t line = 0; line < lineCount; ++line) {
            std::string text;
            if (!reader.Text(text))
                return false;
            log.m_lines.push_back(std::move(text));
        }
        // Every entry keeps a current line.
        if (log.m_lines.empty())
            log.m_lines.emplace_back();
        std::int32_t valueCount = 0;
        // Checking the remaining ints here is what lets the loop below ignore the result of Int.
        if (!reader.Count(valueCount) || reader.Left() < static_cast<std::size_t>(valueCount))
            return false;
        for (std::int32_t value = 0; value < valueCount; ++value) {
            std::int32_t v = 0;
            reader.Int(v);
            log.m_values.push_back(v);
        }
        entries.push_back(std::move(log));
    }
    std::int32_t recording = 0;
    std::int32_t lastKey = 0;
    if (!reader.Int(recording) || !reader.Int(lastKey) || !reader.AtEnd())
        return false;
    // The last entry read becomes the current one, so later text with the restored key continues
    // its last line.
    m_entries = std::move(entries);
    m_recording = recording != 0;
    m_lastKey = lastKey;
    return true;
}

}  // namespace anteater
