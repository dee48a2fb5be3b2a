#pragma once

#include <string>

#include "foundation/files/file.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"

// The "TextFileWriter" script library: one text file at a time, written with
// Windows line ends (a lone LF becomes CR LF). The writer is made by the
// first open and deleted by the close; the component teardown deletes one a
// script left open.
namespace textfilewriter {

class CTextFileWriter {
public:
    CTextFileWriter() = default;
    virtual ~CTextFileWriter() = default;

    // Closes an open file, then creates (or truncates) the file at the path;
    // a path outside the game and save folders is refused. True when open.
    bool Open(const std::string& path);
    // False when the close failed (the file then counts as still open).
    bool Close();
    // Writes the converted text in one call; false without an open file or
    // when not every byte was written.
    bool Write(const std::string& text);

    // The text with every LF that does not follow a CR preceded by one;
    // `afterCR` carries over between calls. Shift-JIS pairs pass unchanged.
    static std::string Convert(const std::string& text, bool& afterCR);

private:
    filesystem::CFile m_file;
    bool m_afterCR = false;
};

// The one writer, or null.
CTextFileWriter* GetWriter();

bool OpenTextFile(const std::string& path);
bool CloseTextFile();
bool WriteText(const std::string& text);

// The component teardown: deletes a writer that is still there.
void Destroy();

// The library's functions, ops 0 to 2, and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace textfilewriter
