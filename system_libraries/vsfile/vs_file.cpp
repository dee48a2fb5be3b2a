/*
 * Serves a script library that writes and reads a file of tagged values through one process-wide
 * object. A script call enters at HLLDispatch, is looked up by number in FunctionTable and reaches
 * g_file through OnFile, so Create has to run before the first call. Writes append a tag and a
 * value to an in-memory image that starts with a header; reads go through a loaded image whose
 * header has been checked, and must ask for the types in the order they were written. The writing
 * and reading flags decide which half of the operations is accepted.
 */
#include "system_libraries/vsfile/vs_file.h"

#include <cstring>

#include "foundation/files/file_functions.h"
#include "system_libraries/save_paths.h"

namespace vsfile {

namespace {

std::unique_ptr<CVSFile> g_file;

void AppendBytes(fileimage::CFileImageMaker& writer, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    writer.GetVector().insert(writer.GetVector().end(), bytes, bytes + size);
}

}  // namespace

// The answer of Close is dropped here, so when this last save fails the unsaved data goes with the
// object.
CVSFile::~CVSFile() {
    Close();
}

bool CVSFile::Close() {
    // Returning before any state is reset is what makes a retry possible. Until a save succeeds,
    // OpenWrite and OpenRead also answer false, because both need Close to succeed first.
    if (m_writing && m_writer && !filesystem::SaveFile(m_writer->GetVector(), m_fileName))
        return false;
    m_writing = false;
    m_reading = false;
    // The reader was made from m_readBuffer, so it goes before the buffer is emptied.
    m_reader.reset();
    m_writer.reset();
    m_readBuffer.clear();
    return true;
}

bool CVSFile::OpenWrite(const std::string& path) {
    // The path is tested before Close runs, so a refused path leaves the currently open file as it
    // was.
    if (!savedata::IsWritablePath(path) || !Close())
        return false;
    m_writer = std::make_unique<fileimage::CFileImageMaker>();
    // OpenRead checks for exactly this header, the text "VSF" and the integer 0; a change here
    // needs the same change there.
    m_writer->WriteString("VSF");
    m_writer->WriteInt(0);
    m_fileName = path;
    m_writing = true;
    return true;
}

bool CVSFile::OpenRead(const std::string& path) {
    // Closing comes before loading, so a file just written can be reopened under the same path
    // with its new contents. The previous file stays closed even if the load then fails.
    if (!Close())
        return false;
    if (!filesystem::LoadFile(path, m_readBuffer))
        return false;
    // An empty file opens successfully but gets no reader and no reading state, so each read from
    // it answers false.
    if (m_readBuffer.empty())
        return true;
    m_reader = std::make_unique<fileimage::CFileImageAnalyser>(m_readBuffer);
    std::string magic;
    std::int32_t version = 0;
    // On a bad header m_reading stays false, which makes TakeTag refuse all reads; the leftover
    // reader and buffer are dropped by the next Close.
    if (!m_reader->ReadCString(magic) || magic != "VSF" || !m_reader->ReadInt(version) || version != 0)
        return false;
    m_fileName = path;
    m_reading = true;
    return true;
}

bool CVSFile::WriteBool(std::int32_t value) {
    if (!m_writing)
        return false;
    m_writer->GetVector().push_back(kTagBool);
    // Only the low byte is kept: 1 reads back as 1, -1 as 255 and 256 as 0.
    m_writer->GetVector().push_back(static_cast<std::uint8_t>(value & 0xFF));
    return true;
}

bool CVSFile::WriteInt(std::int32_t value) {
    if (!m_writing)
        return false;
    m_writer->GetVector().push_back(kTagInt);
    m_writer->WriteInt(value);
    return true;
}

bool CVSFile::WriteFloat(float value) {
    if (!m_writing)
        return false;
    m_writer->GetVector().push_back(kTagFloat);
    // The float is stored as its bytes in memory, in the byte order of the machine.
    AppendBytes(*m_writer, &value, sizeof value);
    return true;
}

bool CVSFile::WriteString(const std::string& value) {
    if (!m_writing)
        return false;
    m_writer->GetVector().push_back(kTagString);
    m_writer->WriteString(value);
    return true;
}

// Consumes one byte and compares it. After a mismatch the reader stands on the value, not the tag:
// asking for a bool where an int is stored fails, and the next read takes the int's first byte as
// its tag.
bool CVSFile::TakeTag(std::uint8_t tag) {
    std::uint8_t read = 0;
    if (!m_reading || !m_reader || !m_reader->ReadBytes(&read, 1))
        return false;
    return read == tag;
}

bool CVSFile::ReadBool(std::int32_t& value) {
    std::uint8_t byte = 0;
    if (!TakeTag(kTagBool) || !m_reader->ReadBytes(&byte, 1))
        return false;
    value = byte;
    return true;
}

bool CVSFile::ReadInt(std::int32_t& value) {
    return TakeTag(kTagInt) && m_reader->ReadInt(value);
}

bool CVSFile::ReadFloat(float& value) {
    return TakeTag(kTagFloat) && m_reader->ReadFloat(value);
}

bool CVSFile::ReadString(std::string& value) {
    std::string text;
    if (!TakeTag(kTagString) || !m_reader->ReadCString(text))
        return false;
    value = std::move(text);
    return true;
}

bool Create() {
    // Resetting first saves the old object's open file before the new object is constructed; a
    // plain assignment would construct the new one first.
    g_file.reset();
    g_file = std::make_unique<CVSFile>();
    return true;
}

void Destroy() {
    g_file.reset();
}

CVSFile* GetVSFile() {
    return g_file.get();
}

namespace {

using kolm3vm::CLibraryCall;

// The operation's answer goes into the result cell; fails only without the
// library object.
template <bool (*Operation)(CVSFile&, const CLibraryCall&)>
bool OnFile(const CLibraryCall& call) {
    // Without the object the call itself fails and the result cell is not set; a refused operation
    // still returns true here, with false in the cell.
    if (!g_file)
        return false;
    call.SetBool(Operation(*g_file, call));
    return true;
}

bool OpenWrite(CVSFile& file, const CLibraryCall& call) {
    return file.OpenWrite(call.Text(0));
}

bool OpenRead(CVSFile& file, const CLibraryCall& call) {
    return file.OpenRead(call.Text(0));
}

bool Close(CVSFile& file, const CLibraryCall&) {
    return file.Close();
}

bool WriteBool(CVSFile& file, const CLibraryCall& call) {
    return file.WriteBool(call.Int(0));
}

bool WriteInt(CVSFile& file, const CLibraryCall& call) {
    return file.WriteInt(call.Int(0));
}

bool WriteFloat(CVSFile& file, const CLibraryCall& call) {
    return file.WriteFloat(call.Float(0));
}

bool WriteString(CVSFile& file, const CLibraryCall& call) {
    return file.WriteString(call.Text(0));
}

// The reads fill the reference of slot 0 only when they succeed.
bool ReadBool(CVSFile& file, const CLibraryCall& call) {
    std::int32_t value = 0;
    if (!file.ReadBool(value))
        return false;
    call.SetRefInt(0, value);
    return true;
}

bool ReadInt(CVSFile& file, const CLibraryCall& call) {
    std::int32_t value = 0;
    if (!file.ReadInt(value))
        return false;
    call.SetRefInt(0, value);
    return true;
}

bool ReadFloat(CVSFile& file, const CLibraryCall& call) {
    float value = 0.0f;
    if (!file.ReadFloat(value))
        return false;
    call.SetRefFloat(0, value);
    return true;
}

bool ReadString(CVSFile& file, const CLibraryCall& call) {
    std::string value;
    if (!file.ReadString(value))
        return false;
    call.SetRefText(0, value);
    return true;
}

// OnFile yields a separate function of the same signature for each operation, so the rows can hold
// plain function pointers.
constexpr kolm3vm::SLibraryFunction kFunctions[] = {
    {0, "vsfile::OpenWrite", &OnFile<&OpenWrite>},
    {1, "vsfile::OpenRead", &OnFile<&OpenRead>},
    {2, "vsfile::Close", &OnFile<&Close>},
    {3, "vsfile::WriteBool", &OnFile<&WriteBool>},
    {4, "vsfile::WriteInt", &OnFile<&WriteInt>},
    {5, "vsfile::WriteFloat", &OnFile<&WriteFloat>},
    {6, "vsfile::WriteString", &OnFile<&WriteString>},
    {7, "vsfile::ReadBool", &OnFile<&ReadBool>},
    {8, "vsfile::ReadInt", &OnFile<&ReadInt>},
    {9, "vsfile::ReadFloat", &OnFile<&ReadFloat>},
    {10, "vsfile::ReadString", &OnFile<&ReadString>},
};

}  // namespace

const kolm3vm::CLibraryTable& FunctionTable() {
    // Built on the first call and shared by later ones.
    static const kolm3vm::CLibraryTable table(kFunctions);
    return table;
}

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    return FunctionTable().Dispatch(function, arguments, result);
}

}  // namespace vsfile
