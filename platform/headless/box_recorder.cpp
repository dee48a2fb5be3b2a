/*
 * Keeps the live recorders as a chain linked through m_previous, with g_active at its newest end.
 * Tests fill a recorder's queues through its public methods, while the functions in detail take
 * answers from the active recorder and append to its records. One mutex guards the chain and the
 * contents of every recorder.
 */
#include "platform/headless/box_recorder.h"

#include <mutex>

namespace platform::dialog {
namespace {

// A local static is built on first use, so a recorder constructed during static initialization
// still finds a working mutex.
std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

CBoxRecorder* g_active = nullptr;

}  // namespace

// Reaches the private members for the functions in detail. Nothing here locks: the caller must
// already hold Mutex(), which is not recursive.
struct RecorderAccess {
    static CBoxRecorder*& Previous(CBoxRecorder& r) { return r.m_previous; }
    static bool Take(CBoxRecorder& r, std::intptr_t& answer) {
        // Taken entries stay in the vector and only the index advances, so the queue is empty once
        // the index reaches the size. The output is left untouched then.
        if (r.m_nextAnswer >= r.m_answers.size())
            return false;
        answer = r.m_answers[r.m_nextAnswer++];
        return true;
    }
    static bool TakePath(CBoxRecorder& r, std::string& path) {
        if (r.m_nextPath >= r.m_paths.size())
            return false;
        path = r.m_paths[r.m_nextPath++];
        return true;
    }
    static bool TakeColour(CBoxRecorder& r, std::uint32_t& colour) {
        if (r.m_nextColour >= r.m_colours.size())
            return false;
        colour = r.m_colours[r.m_nextColour++];
        return true;
    }
    static bool TakeTyped(CBoxRecorder& r, int& id, std::string& text) {
        if (r.m_nextTyped >= r.m_typed.size())
            return false;
        id = r.m_typed[r.m_nextTyped].first;
        // The index advances only after both halves of the pair are read, so the id and the text
        // belong together.
        text = r.m_typed[r.m_nextTyped++].second;
        return true;
    }
    static void Add(CBoxRecorder& r, BoxRecord record) { r.m_records.push_back(std::move(record)); }
    static void AddDebug(CBoxRecorder& r, std::string text) { r.m_debugTexts.push_back(std::move(text)); }
};

CBoxRecorder::CBoxRecorder() {
    std::lock_guard<std::mutex> lock(Mutex());
    m_previous = g_active;
    g_active = this;
}

CBoxRecorder::~CBoxRecorder() {
    std::lock_guard<std::mutex> lock(Mutex());
    // Unlink wherever it stands, so that recorders destroyed out of order
    // still leave a sound chain.
    for (CBoxRecorder** link = &g_active; *link; link = &RecorderAccess::Previous(**link)) {
        // With A, B and C created in that order, destroying B sets C's m_previous to A, and
        // g_active stays C.
        if (*link == this) {
            *link = m_previous;
            break;
        }
    }
}

void CBoxRecorder::QueueAnswer(std::intptr_t answer) {
    std::lock_guard<std::mutex> lock(Mutex());
    m_answers.push_back(answer);
}

void CBoxRecorder::QueuePath(std::string sjisPath) {
    std::lock_guard<std::mutex> lock(Mutex());
    m_paths.push_back(std::move(sjisPath));
}

void CBoxRecorder::QueueColour(std::uint32_t colour) {
    std::lock_guard<std::mutex> lock(Mutex());
    m_colours.push_back(colour);
}

void CBoxRecorder::QueueTypedText(int id, std::string sjisText) {
    std::lock_guard<std::mutex> lock(Mutex());
    m_typed.emplace_back(id, std::move(sjisText));
    // The marker holds this text's place among the clicks. Both pushes happen under one lock, so
    // texts and markers keep the same order.
    m_answers.push_back(kAnswerType);
}

std::size_t CBoxRecorder::QueuedAnswers() const {
    std::lock_guard<std::mutex> lock(Mutex());
    // Counts what is left to take: three queued and one taken gives 2. A typed text counts as one
    // answer.
    return m_answers.size() - m_nextAnswer;
}

std::vector<BoxRecord> CBoxRecorder::Records() const {
    std::lock_guard<std::mutex> lock(Mutex());
    // Returns a copy made under the lock, so later recording does not change it.
    return m_records;
}

std::vector<std::string> CBoxRecorder::RecordedTexts() const {
    std::lock_guard<std::mutex> lock(Mutex());
    std::vector<std::string> texts;
    for (const BoxRecord& r : m_records)
        texts.push_back(r.text);
    return texts;
}

std::vector<std::string> CBoxRecorder::RecordedDebugTexts() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return m_debugTexts;
}

void CBoxRecorder::ClearRecorded() {
    std::lock_guard<std::mutex> lock(Mutex());
    m_records.clear();
    m_debugTexts.clear();
    m_answers.clear();
    // Each index must return to zero with its vector, or the unsigned subtraction in QueuedAnswers
    // would wrap. The recorder keeps its place in the chain.
    m_nextAnswer = 0;
    m_paths.clear();
    m_nextPath = 0;
    m_typed.clear();
    m_nextTyped = 0;
    m_colours.clear();
    m_nextColour = 0;
}

namespace detail {

bool RecorderActive() {
    std::lock_guard<std::mutex> lock(Mutex());
    return g_active != nullptr;
}

bool TakeQueuedAnswer(std::intptr_t& answer) {
    std::lock_guard<std::mutex> lock(Mutex());
    // Only the newest recorder is asked; when its queue is empty, the ones before it are not
    // tried.
    return g_active && RecorderAccess::Take(*g_active, answer);
}

bool TakeQueuedPath(std::string& sjisPath) {
    std::lock_guard<std::mutex> lock(Mutex());
    return g_active && RecorderAccess::TakePath(*g_active, sjisPath);
}

bool TakeQueuedColour(std::uint32_t& colour) {
    std::lock_guard<std::mutex> lock(Mutex());
    return g_active && RecorderAccess::TakeColour(*g_active, colour);
}

bool TakeQueuedTypedText(int& id, std::string& sjisText) {
    std::lock_guard<std::mutex> lock(Mutex());
    return g_active && RecorderAccess::TakeTyped(*g_active, id, sjisText);
}

void Record(BoxRecord record) {
    std::lock_guard<std::mutex> lock(Mutex());
    // Without an active recorder the record is dropped.
    if (g_active)
        RecorderAccess::Add(*g_active, std::move(record));
}

void RecordDebug(std::string utf8) {
    std::lock_guard<std::mutex> lock(Mutex());
    if (g_active)
        RecorderAccess::AddDebug(*g_active, std::move(utf8));
}

}  // namespace detail
}  // namespace platform::dialog
