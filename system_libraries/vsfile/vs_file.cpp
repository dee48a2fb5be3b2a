#include "system_libraries/vsfile/vs_file.h"

#include <cstring>

#include "foundation/file_functions.h"
#include "system_libraries/library_slots.h"
#include "system_libraries/save_paths.h"

namespace vsfile {

namespace {

std::unique_ptr<CVSFile> g_file;

void AppendBytes(fileimage::CFileImageMaker& writer, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    writer.GetVector().insert(writer.GetVector().end(), bytes, bytes + size);
}

}  // namespace

CVSFile::~CVSFile() {
    Close();
}

bool CVSFile::Close() {
    if (m_writing && m_writer && !filesystem::SaveFile(m_writer->GetVector(), m_fileName))
        return false;
    m_writing = false;
    m_reading = false;
    m_reader.reset();
    m_writer.reset();
    m_readBuffer.clear();
    return true;
}

bool CVSFile::OpenWrite(const std::string& path) {
    if (!savedata::IsWritablePath(path) || !Close())
        return false;
    m_writer = std::make_unique<fileimage::CFileImageMaker>();
    m_writer->WriteString("VSF");
    m_writer->WriteInt(0);
    m_fileName = path;
    m_writing = true;
    return true;
}

bool CVSFile::OpenRead(const std::string& path) {
    if (!Close())
        return false;
    if (!filesystem::LoadFile(path, m_readBuffer))
        return false;
    if (m_readBuffer.empty())
        return true;
    m_reader = std::make_unique<fileimage::CFileImageAnalyser>(m_readBuffer);
    std::string magic;
    std::int32_t version = 0;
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

bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result) {
    namespace slots = libraryslots;
    const auto number = static_cast<std::uint32_t>(function);
    if (number > 10 || !g_file)
        return false;
    CVSFile& file = *g_file;
    const kolm3vm::HLLCell* a = arguments;
    bool answer = false;
    switch (number) {
        case 0:
            answer = file.OpenWrite(slots::Text(a, 0));
            break;
        case 1:
            answer = file.OpenRead(slots::Text(a, 0));
            break;
        case 2:
            answer = file.Close();
            break;
        case 3:
            answer = file.WriteBool(slots::Int(a, 0));
            break;
        case 4:
            answer = file.WriteInt(slots::Int(a, 0));
            break;
        case 5:
            answer = file.WriteFloat(slots::Float(a, 0));
            break;
        case 6:
            answer = file.WriteString(slots::Text(a, 0));
            break;
        case 7:
        case 8: {
            std::int32_t value = 0;
            answer = number == 7 ? file.ReadBool(value) : file.ReadInt(value);
            if (answer)
                slots::SetRef(a, 0, value);
            break;
        }
        case 9: {
            float value = 0.0f;
            answer = file.ReadFloat(value);
            if (answer)
                slots::SetRef(a, 0, value);
            break;
        }
        default: {
            std::string value;
            answer = file.ReadString(value);
            if (answer)
                if (IString* out = slots::TextRef(a, 0))
                    out->Set(value.c_str());
            break;
        }
    }
    slots::SetResult(result, answer ? 1 : 0);
    return true;
}

}  // namespace vsfile
