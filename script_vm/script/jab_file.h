#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script_vm/script/function.h"
#include "script_vm/script/jab_records.h"
#include "script_vm/script/message_text_list.h"
#include "script_vm/script/vm_func_list.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace kolm3vm {

// The loaded compiled script: code, records and tables. Read once; nothing of
// a partly read file is kept.
class CJabFile {
public:
    // Bytes after the code block that always hold 0xFF: an instruction that
    // starts inside the block reads its operands without leaving the buffer,
    // and a fetch at or past the end meets an opcode no instruction has.
    static constexpr std::size_t kCodePadding = 16;
    static constexpr std::size_t kHeaderSize = 16;
    // Parameter cells a call can carry.
    static constexpr std::int32_t kMaxParamCells = 256;

    CJabFile();
    virtual ~CJabFile() = default;
    CJabFile(const CJabFile&) = delete;
    CJabFile& operator=(const CJabFile&) = delete;

    // Reads the file; every failure shows its message and answers false.
    bool Load(const std::string& path);
    // The same over a file image already in memory; path names it in messages.
    bool LoadImage(const std::string& path, const std::uint8_t* bytes, std::size_t size);

    // Code block: base, size; the buffer runs kCodePadding bytes further.
    const std::uint8_t* GetCode() const { return m_code.data(); }
    std::uint32_t GetCodeSize() const { return m_codeSize; }

    const CFunction* GetFunction(std::int32_t number) const {
        if (static_cast<std::uint32_t>(number) >= m_functionCount)
            return nullptr;
        return m_functions.data() + number;
    }
    std::int32_t GetFunctionCount() const { return static_cast<std::int32_t>(m_functions.size()); }
    const std::vector<CFunction>& GetFunctions() const { return m_functions; }
    bool FindFunction(const std::string& name, std::int32_t& number) const;
    std::int32_t FindFunctionNumber(const std::string& name) const;
    const CFunction* FindFunctionByAddress(std::int32_t codeOffset) const;
    const CFunction* GetFunctionType(std::int32_t number) const;
    const CFunction* GetDelegateType(std::int32_t number) const;

    const CStructDef* GetStruct(std::int32_t number) const;
    std::int32_t GetStructCount() const { return static_cast<std::int32_t>(m_structs.size()); }
    std::int32_t FindStruct(const std::string& name) const;
    std::int32_t FindOwnerIndex(const std::string& structName) const;

    const std::vector<CGlobalVariable>& GetGlobals() const { return m_globals; }
    const std::vector<CGlobalInit>& GetGlobalInits() const { return m_globalInits; }

    const CHLLLibrary* GetLibrary(std::int32_t number) const;
    std::int32_t GetLibraryCount() const { return static_cast<std::int32_t>(m_libraries.size()); }
    const CHLLFunction* GetLibraryFunction(std::int32_t library, std::int32_t function) const;

    const CSwitchTable* GetSwitch(std::int32_t number) const;
    // String switches only: the address of the case with that text, else the
    // default; false for another kind, or no case and no default.
    bool FindStringCase(const CSwitchTable& table, const std::string& text, std::int32_t& address) const;

    const COwnerEntry* GetOwnerEntry(std::int32_t index) const;
    std::int32_t GetOwnerCount() const { return static_cast<std::int32_t>(m_owners.size()); }
    std::int32_t GetFirstStructOwnerIndex() const { return m_firstStructOwner; }
    std::int32_t GetGlobalOwnerIndex() const { return m_globalOwner; }

    // Constant n of the string table; null when it does not exist.
    const char* GetString(std::int32_t number) const;
    std::int32_t GetStringCount() const { return static_cast<std::int32_t>(m_stringOffsets.size()); }
    bool GetFileName(std::int32_t number, std::string& text) const;
    std::string GetMessage(std::int32_t number) const { return m_messages.GetMessage(number); }
    std::int32_t GetMessageCount() const { return static_cast<std::int32_t>(m_messages.GetCount()); }
    std::int32_t FindGroup(const std::string& name) const;
    const std::vector<std::string>& GetGroupNames() const { return m_groups; }

    std::int32_t GetKeyCode() const { return m_keyCode; }
    std::int32_t GetVersion() const { return m_version; }
    std::int32_t GetMainFunction() const { return m_mainFunction; }
    std::int32_t GetMessageFunction() const { return m_messageFunction; }
    std::int32_t GetScenarioJumpFunction() const { return m_scenarioJump; }
    std::int32_t GetGameVersion() const { return m_gameVersion; }

    CVMFuncList& GetFuncList() { return m_funcList; }

    // Reads one FUNC record; false for a short or malformed record.
    bool ReadFunction(CFunction& record, fileimage::CFileImageAnalyser& reader, std::int32_t number);
    // Reads one FNCT or DELG record (no entry address, no CRC).
    bool ReadFunctionType(CFunction& record, fileimage::CFileImageAnalyser& reader, std::int32_t number);
    bool BindLibraries();

private:
    void Clear();
    bool ReadChunks(const std::string& path, fileimage::CFileImageAnalyser& reader);
    bool ReadVariables(std::vector<CVariable>& variables, std::int32_t count,
                       fileimage::CFileImageAnalyser& reader);
    bool ReadCode(fileimage::CFileImageAnalyser& reader);
    bool ReadFunctions(fileimage::CFileImageAnalyser& reader);
    bool ReadGlobals(fileimage::CFileImageAnalyser& reader);
    bool ReadGlobalInits(fileimage::CFileImageAnalyser& reader);
    bool ReadStructs(fileimage::CFileImageAnalyser& reader);
    bool ReadMessages(fileimage::CFileImageAnalyser& reader);
    bool ReadLibraries(fileimage::CFileImageAnalyser& reader);
    bool ReadSwitches(fileimage::CFileImageAnalyser& reader);
    bool ReadTexts(fileimage::CFileImageAnalyser& reader, std::vector<std::uint32_t>& offsets,
                   std::string& pool);
    bool ReadTypes(fileimage::CFileImageAnalyser& reader, std::vector<CFunction>& types);
    bool ReadGroups(fileimage::CFileImageAnalyser& reader);
    // Code addresses, parameter counts and struct nesting that the running
    // machine relies on.
    bool Validate() const;
    bool PrepareStringSwitches();
    void BuildOwnerTable();

    std::vector<std::uint8_t> m_code;
    std::uint32_t m_codeSize = 0;
    CMessageTextList m_messages;
    std::vector<std::uint32_t> m_stringOffsets;
    std::string m_stringPool;
    std::vector<std::uint32_t> m_fileNameOffsets;
    std::string m_fileNamePool;
    std::vector<CFunction> m_functions;
    std::uint32_t m_functionCount = 0;  // m_functions.size(), for the call path
    std::vector<CFunction> m_functionTypes;
    std::vector<CFunction> m_delegateTypes;
    std::vector<CStructDef> m_structs;
    std::vector<CHLLLibrary> m_libraries;
    std::vector<CGlobalVariable> m_globals;
    std::vector<CGlobalInit> m_globalInits;
    std::vector<COwnerEntry> m_owners;
    std::vector<CSwitchTable> m_switches;
    std::vector<std::string> m_groups;
    // Keys view the names in m_functions.
    std::unordered_map<std::string_view, std::int32_t> m_functionNumbers;
    std::unordered_map<std::string, std::int32_t> m_structNumbers;
    // (entry, function number), sorted by entry.
    std::vector<std::pair<std::int32_t, std::int32_t>> m_functionsByAddress;
    std::unordered_map<std::string, std::int32_t> m_structOwners;
    std::int32_t m_keyCode = 0;
    std::int32_t m_version = 0;
    std::int32_t m_mainFunction = -1;
    std::int32_t m_messageFunction = -1;
    std::int32_t m_scenarioJump = 0;
    std::int32_t m_gameVersion = 100;
    std::int32_t m_firstStructOwner = 0;
    std::int32_t m_globalOwner = 0;
    CVMFuncList m_funcList;
};

}  // namespace kolm3vm
