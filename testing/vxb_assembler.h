#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "testing/vxb_writer.h"

// A small assembler for test scripts. One instruction or directive a line;
// ';' starts a comment. The source is UTF-8; names and texts are stored as
// Shift-JIS.
//
//   .version N | .noversion      VERS (6 unless changed)
//   .keyc N   .gver N            KEYC, GVER
//   .main NAME  .msgf NAME  .ojmp NAME   function numbers by name
//   .group NAME                  OBJG
//   .global TYPE NAME [group=G]  GLOB
//   .gset NAME VALUE             GSET of a global (VALUE as an operand)
//   .struct NAME [ctor=F] [dtor=F]  .member TYPE NAME ...  .endstruct
//   .function RETTYPE NAME [scenario] [crc=N]   entry at the current address
//   .param TYPE NAME  .local TYPE NAME          locals of the last function or type
//   .functype RETTYPE NAME  .delegate RETTYPE NAME   FNCT, DELG records
//   .hll LIB RETTYPE FUNC [ARGTYPE ...]          HLL0 (libraries in first-use order)
//   .string NAME "text"  .file "text"  .message "text"
//   .switch NAME int|string [default=LABEL]  .case VALUE LABEL ...  .endswitch
//   .bytes B ...                raw code bytes (hex)
//   .source NAME                the source file the following lines belong to
//   .line N                     the next instruction begins line N (from 1) of it
//   LABEL:                      a code address
//   MNEMONIC OPERAND ...        an instruction with its operand count
//
// Types: void int float string bool functype delegate, array@T, ref:T,
// struct:NAME (also in array@ and ref: forms), #N for a raw code; a /N suffix
// gives the rank (arrays default to 1).
// Operands: integers (decimal or 0x), floats (1.5, -2.9, 3f) as their bits,
// "text" (the string-table index, interned), LABEL or a function name (its
// address), fn:NAME, st:NAME, gl:NAME, lc:NAME (local of the current
// function), mb:STRUCT.MEMBER, sw:NAME, ft:NAME, dg:NAME, and hll:LIB.FUNC,
// which gives two operands (library, function).
namespace testsupport {

// Where a source line begins in the code: the marks of ".source" and ".line".
struct SourceLineMark {
    std::string source;   // UTF-8, as written after .source
    std::int32_t line;    // from 0
    std::int32_t address;
};

class CVxbAssembler {
public:
    // False with `error` set ("line N: ...") when the source is wrong.
    bool Assemble(const std::string& source, VxbImage& image, std::string& error);

    // Addresses of labels and function entries after a successful Assemble.
    const std::map<std::string, std::int32_t>& GetLabels() const { return m_labels; }
    // The line marks in source order, after a successful Assemble.
    const std::vector<SourceLineMark>& GetLineMarks() const { return m_marks; }

private:
    std::map<std::string, std::int32_t> m_labels;
    std::vector<SourceLineMark> m_marks;
};

// Assembles a source file (host path) into a VXB file (host path).
bool AssembleFile(const std::string& sourcePath, const std::string& outputPath, std::string& error);

}  // namespace testsupport
