#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// "VSFile": a sequence of tagged values (bool, int, float, string) written to
// a file of the script's choosing and read back in order. One file is open at
// a time; a file being written is built in memory and written whole at Close.
namespace vsfile {

class CVSFile {
public:
    static constexpr std::uint8_t kTagBool = 0;
    static constexpr std::uint8_t kTagInt = 1;
    static constexpr std::uint8_t kTagFloat = 2;
    static constexpr std::uint8_t kTagString = 3;

    CVSFile() = default;
    // Closes first: a file left open for writing is written now.
    virtual ~CVSFile();
    CVSFile(const CVSFile&) = delete;
    CVSFile& operator=(const CVSFile&) = delete;

    // False for a path outside the game folder and the save root, and when
    // the open file cannot be closed.
    bool OpenWrite(const std::string& path);
    bool OpenRead(const std::string& path);
    // A failed write keeps the data and the writing state for a later try.
    bool Close();

    bool WriteBool(std::int32_t value);
    bool WriteInt(std::int32_t value);
    bool WriteFloat(float value);
    bool WriteString(const std::string& value);

    // The tag is taken even when it does not match; false leaves `value` alone.
    bool ReadBool(std::int32_t& value);
    bool ReadInt(std::int32_t& value);
    bool ReadFloat(float& value);
    bool ReadString(std::string& value);

    bool IsWriting() const { return m_writing; }
    bool IsReading() const { return m_reading; }

private:
    bool TakeTag(std::uint8_t tag);

    std::unique_ptr<fileimage::CFileImageMaker> m_writer;
    std::vector<std::uint8_t> m_readBuffer;
    std::unique_ptr<fileimage::CFileImageAnalyser> m_reader;
    bool m_writing = false;
    bool m_reading = false;
    std::string m_fileName;
};

// Component creation (start and every reset): the old object goes (writing
// its open file) and a new one is made. Always true.
bool Create();
void Destroy();
CVSFile* GetVSFile();

// The script library "VSFile": its functions, operations 0 to 10, and their
// dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace vsfile
