/*
 * Turns script text into bytes with Windows line ends and writes them through one shared writer.
 * Calls arrive at the dispatcher, go through the function table to the free functions, and from
 * there to the writer object. Opening creates that object on demand, and only a successful close
 * or the teardown deletes it. Whether the last byte was a CR is remembered between writes to the
 * same file.
 */
#include "system_libraries/textfilewriter/text_file_writer.h"

#include <cstdint>
#include <memory>

#include "foundation/text/path_functions.h"
#include "system_libraries/fileoperation/script_write_path.h"

namespace textfilewriter {

namespace {

std::unique_ptr<CTextFileWriter>& Writer() {
    static std::unique_ptr<CTextFileWriter> writer;
    return writer;
}

}  // namespace

bool CTextFileWriter::Open(const std::string& path) {
    // Without this reset, a CR that ended the old file would keep an LF opening the new one from
    // getting its own CR.
    m_afterCR = false;
    m_file.Close();
    if (!fileoperation::IsWritableScriptPath(path))
        return false;
    return m_file.Create(path);
}

bool CTextFileWriter::Close() {
    m_afterCR = false;
    return m_file.Close();
}

std::string CTextFileWriter::Convert(const std::string& text, bool& afterCR) {
    std::string out;
    out.reserve(text.size() + text.size() / 8 + 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The byte after a lead byte is copied unexamined, so a trail byte equal to LF or CR is
        // not taken for a line end.
        if (common::IsLeadByte(c)) {
            out.push_back(text[i]);
            if (i + 1 < text.size())
                out.push_back(text[++i]);
            afterCR = false;
        } else if (c == '\r') {
            out.push_back('\r');
            afterCR = true;
        } else if (c == '\n') {
            // "a\r" then "\nb" gives "a\r\nb", as the flag survives the call; "\n\n" gives two
            // full CR LF pairs, as each LF clears it.
            if (!afterCR)
                out.push_back('\r');
            out.push_back('\n');
            afterCR = false;
        } else {
            out.push_back(text[i]);
            afterCR = false;
        }
    }
    return out;
}

bool CTextFileWriter::Write(const std::string& text) {
    // Checked before the empty text, so writing "" without a file still fails.
    if (!m_file.IsOpen())
        return false;
    if (text.empty())
        return true;
    const std::string bytes = Convert(text, m_afterCR);
    return m_file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

CTextFileWriter* GetWriter() {
    return Writer().get();
}

bool OpenTextFile(const std::string& path) {
    // The writer is made before the path is checked, so a refused open leaves one without a file.
    if (!Writer())
        Writer() = std::make_unique<CTextFileWriter>();
    return Writer()->Open(path);
}

bool CloseTextFile() {
    if (!Writer())
        return true;
    // A failed close keeps the writer, so the script can call close again.
    if (!Writer()->Close())
        return false;
    Writer().reset();
    return true;
}

bool WriteText(const std::string& text) {
    return Writer() && Writer()->Write(text);
}

void Destroy() {
    Writer().reset();
}

namespace {

// Every function answers with its operation's bool.
template <bool (*Operation)(const std::string&)>
void AnswerWithText(const kolm3vm::CLibraryCall& call) {
    call.SetBool(Operation(call.Text(0)));
}
template <bool (*Operation)()>
void Answer(const kolm3vm::CLibraryCall& call) {
    call.SetBool(Operation());
}

constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "textfilewriter::OpenTextFile", &AnswerWithText<&OpenTextFile>},
    {1, "textfilewriter::CloseTextFile", &Answer<&CloseTextFile>},
    {2, "textfilewriter::WriteText", &AnswerWithText<&WriteText>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace textfilewriter
