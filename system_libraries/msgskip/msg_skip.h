#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// "MsgSkip": one bit per message of the compiled script, set once the player
// has read it, kept in "<prefix>MsgSkip.msk" in the save folder. The main
// system sizes and loads the bits once the script is loaded and saves them at
// every reset and at the end of the program.
namespace msgskip {

class CMsgSkip {
public:
    virtual ~CMsgSkip() = default;

    // Once: sizes the bits for the count and loads the file; always true.
    bool Init(std::int32_t messageCount, const std::string& path);
    // False for a file that cannot be read or is damaged (bits as before), or
    // one whose bits do not cover the messages (bits cleared). A file that
    // did not load is kept as "<file>.bak" before the next save replaces it.
    bool Load();
    bool Save();

    void SetRead(std::int32_t message);
    bool IsRead(std::int32_t message) const;

    bool m_initialised = false;
    std::string m_path;
    std::int32_t m_messageCount = 0;
    std::vector<std::uint8_t> m_bits;
    std::string m_note;

private:
    bool InRange(std::int32_t message) const;

    bool m_loadFailed = false;
};

// Component creation (start and every reset): a new object. Always true.
bool Create();
void Destroy();
CMsgSkip* GetMsgSkip();
// The main system's calls; true without an object.
bool Init(std::int32_t messageCount, const std::string& path);
bool Save();

// The script library "MsgSkip": its functions, operations 0 and 1, and their
// dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace msgskip
