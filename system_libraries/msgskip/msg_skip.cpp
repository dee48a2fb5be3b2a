/*
 * Remembers which messages the player has read, one bit each, and carries them from run to run in
 * a file. Create makes an empty object, and Init then sizes the bits and loads the file; until
 * Init has run, marking a message does nothing and no message counts as read. The two script
 * functions set and test single bits in memory, and only Save writes them out. Load and Save must
 * agree on the field order and the bit order.
 */
#include "system_libraries/msgskip/msg_skip.h"

#include <algorithm>
#include <memory>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "system_libraries/packed_save_file.h"
#include "platform/file/host_path.h"

namespace msgskip {

namespace {

std::unique_ptr<CMsgSkip> g_msgSkip;

}  // namespace

bool CMsgSkip::Init(std::int32_t messageCount, const std::string& path) {
    // A second call is ignored together with its arguments; another count or path needs a new
    // object from Create.
    if (m_initialised)
        return true;
    m_path = path;
    m_messageCount = messageCount;
    // Rounds up to whole bytes: 9 messages need 2. A count of zero or less leaves the vector
    // empty, which makes Load and Save do nothing and InRange refuse each message.
    m_bits.assign(messageCount > 0 ? (static_cast<std::size_t>(messageCount) + 7) / 8 : 0, 0);
    // The result is not needed here: after a failed load the object starts with no message read,
    // and m_loadFailed keeps the failure for Save.
    Load();
    m_initialised = true;
    return true;
}

bool CMsgSkip::Load() {
    if (m_bits.empty() || m_path.empty() || !filesystem::FileExists(m_path))
        return true;
    std::vector<std::uint8_t> file;
    if (!filesystem::LoadFile(m_path, file) || file.empty()) {
        m_loadFailed = true;
        return usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                                    m_path.c_str());
    }
    fileimage::CFileImageAnalyser reader(file);
    std::string magic;
    std::string note;
    std::int32_t version = 0;
    std::int32_t storedCount = 0;
    std::int32_t byteCount = 0;
    // The reads follow the file's layout: magic, version, note, message count, byte count, then
    // the bits. Note and bits of the object are replaced only after the whole header has passed.
    if (!reader.ReadCString(magic) || magic != "MSK" || !reader.ReadInt(version) || version != 0 ||
        !reader.ReadCString(note) || !reader.ReadInt(storedCount) || storedCount < 0 ||
        !reader.ReadInt(byteCount) || byteCount <= 0 ||
        reader.GetRemaining() < static_cast<std::size_t>(byteCount)) {
        m_loadFailed = true;
        return false;
    }
    m_note = note;
    const std::uint8_t* stored = reader.GetCursor();
    std::fill(m_bits.begin(), m_bits.end(), 0);
    // Copies only the messages both sides know. With 20 stored and 12 in the script it takes 2
    // bytes; with 10 stored and 100 in the script it also takes 2, and the rest stay unread.
    const std::size_t k = (static_cast<std::size_t>(std::min(storedCount, m_messageCount)) + 7) / 8;
    // A byte count too small for the stored message count would make the copy run past the stored
    // bits.
    if (k > m_bits.size() || k > static_cast<std::size_t>(byteCount)) {
        m_loadFailed = true;
        return false;
    }
    std::copy(stored, stored + k, m_bits.begin());
    return true;
}

bool CMsgSkip::Save() {
    if (m_bits.empty() || m_path.empty())
        return true;
    fileimage::CFileImageMaker writer;
    writer.WriteString("MSK");
    writer.WriteInt(0);
    // The note is written back as it was loaded, so saving does not lose it.
    writer.WriteString(m_note);
    writer.WriteInt(m_messageCount);
    writer.WriteInt(static_cast<std::int32_t>(m_bits.size()));
    writer.GetVector().insert(writer.GetVector().end(), m_bits.begin(), m_bits.end());
    if (m_loadFailed) {
        // The player's file did not load: keep it before it is replaced.
        savedata::KeepDamagedFile(m_path);
        // Cleared so that a later save does not back up the file written by this one.
        m_loadFailed = false;
    }
    if (!filesystem::SaveFile(writer.GetVector(), m_path))
        return usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの保存に失敗しました").c_str(),
                                    platform::file::HostPathText(m_path).c_str());
    return true;
}

bool CMsgSkip::InRange(std::int32_t message) const {
    return m_initialised && !m_bits.empty() && message >= 0 && message < m_messageCount;
}

void CMsgSkip::SetRead(std::int32_t message) {
    // The highest bit of a byte is its first message: message 10 is byte 1, mask 0x80 >> 2 = 0x20.
    // IsRead uses the same order, and so do the saved files, so it cannot change alone.
    if (InRange(message))
        m_bits[static_cast<std::size_t>(message) / 8] |= static_cast<std::uint8_t>(0x80 >> (message % 8));
}

bool CMsgSkip::IsRead(std::int32_t message) const {
    return InRange(message) && (m_bits[static_cast<std::size_t>(message) / 8] & (0x80 >> (message % 8))) != 0;
}

bool Create() {
    // The old object goes first, along with any marks that were not saved. The new one needs Init
    // before it takes marks.
    g_msgSkip.reset();
    g_msgSkip = std::make_unique<CMsgSkip>();
    return true;
}

void Destroy() {
    g_msgSkip.reset();
}

CMsgSkip* GetMsgSkip() {
    return g_msgSkip.get();
}

bool Init(std::int32_t messageCount, const std::string& path) {
    return !g_msgSkip || g_msgSkip->Init(messageCount, path);
}

bool Save() {
    return !g_msgSkip || g_msgSkip->Save();
}

namespace {

// Both fail without the library object.
bool SetReadCall(const kolm3vm::CLibraryCall& call) {
    if (!g_msgSkip)
        return false;
    g_msgSkip->SetRead(call.Int(0));
    return true;
}

bool IsReadCall(const kolm3vm::CLibraryCall& call) {
    if (!g_msgSkip)
        return false;
    // A number out of range is answered as unread; the call itself still succeeds.
    call.SetBool(g_msgSkip->IsRead(call.Int(0)));
    return true;
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "msgskip::SetRead", &SetReadCall},
    {1, "msgskip::IsRead", &IsReadCall},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace msgskip
