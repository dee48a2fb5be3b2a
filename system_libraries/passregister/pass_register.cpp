/*
 * Keeps one register's ints and texts in step with its file. Load builds the path, reads and
 * unpacks the file and parses the image into a scratch register before the real sets change; Save
 * runs the other way, from sets to image to packed file. ReadImage and MakeImage must agree on the
 * order: a count and the ints, then a count and the texts. The loaded flag is set by the caller,
 * not by Load, and Save writes nothing until it is set.
 */
#include "system_libraries/passregister/pass_register.h"

#include "foundation/app.h"
#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/contracts/kolm0_ini_interface.h"
#include "foundation/contracts/kolmx_path_interface.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/path_functions.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "system_libraries/packed_save_file.h"
#include "system_libraries/save_paths.h"
#include "platform/file/host_path.h"

namespace passregister {

namespace {

constexpr const char* kMagic = "PSR";

// The folder is written only on success; a missing main system, settings interface or name gives
// false.
bool GetSaveFolderName(std::string& folder) {
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    auto* ini = mainSystem ? static_cast<IKolm0Ini2*>(mainSystem->QueryInterface(mainsystem::kIID_IKolm0Ini2))
                           : nullptr;
    const char* name = ini ? ini->GetSaveFolder() : nullptr;
    if (!name)
        return false;
    folder = name;
    return true;
}

}  // namespace

std::string CPassRegister::GetPath() const {
    // The path service is checked here because GetSaveRoot gives an empty text without it, and the
    // path would then begin at the save folder's bare name.
    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (!mainSystem || !mainSystem->QueryInterface(mainsystem::kIID_IKolmxPath))
        return {};
    std::string saveFolder;
    if (!GetSaveFolderName(saveFolder))
        return {};
    // The name comes from the script: it stays inside the save folder.
    std::string path;
    const std::string folder = savedata::GetSaveRoot() + common::AppendBackslash(saveFolder);
    if (!filesystem::JoinInsideFolder(folder, m_fileName, path))
        return {};
    return path;
}

bool CPassRegister::Load() {
    const std::string path = GetPath();
    if (path.empty())
        return false;
    if (!filesystem::FileExists(path))
        return true;
    std::vector<std::uint8_t> file;
    if (!filesystem::LoadFile(path, file))
        return usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                                    path.c_str());
    // A file of no bytes counts as a new register, whereas one with content that does not unpack
    // fails below.
    if (file.empty())
        return true;
    std::vector<std::uint8_t> image;
    switch (savedata::UnpackSaveFile(file, kMagic, image)) {
        case savedata::UnpackResult::Bad:
            return false;
        case savedata::UnpackResult::Empty:
            return true;
        case savedata::UnpackResult::Image:
            break;
    }
    // A register whose image does not parse stays as it was and unloaded.
    CPassRegister read;
    if (!read.ReadImage(image))
        return false;
    m_numbers.swap(read.m_numbers);
    m_texts.swap(read.m_texts);
    return true;
}

// Clears both sets first and fills them as it reads, so a failure halfway leaves a partial result.
// That is why Load calls it on a scratch object and swaps the sets over only on success.
bool CPassRegister::ReadImage(const std::vector<std::uint8_t>& image) {
    m_numbers.clear();
    m_texts.clear();
    if (image.empty())
        return true;
    fileimage::CFileImageAnalyser reader(image);
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    // The count is not used to reserve memory: one larger than the data ends at the first read
    // that fails, and a negative one reads no values.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t value = 0;
        if (!reader.ReadInt(value))
            return false;
        m_numbers.insert(value);
    }
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string text;
        if (!reader.ReadCString(text))
            return false;
        m_texts.insert(std::move(text));
    }
    return true;
}

// Sets are walked in sorted order, so equal content gives equal bytes whatever the order of
// adding. The ints 7 and 3 with the text "ab" become 2, 3, 7, 1, "ab".
std::vector<std::uint8_t> CPassRegister::MakeImage() const {
    fileimage::CFileImageMaker writer;
    writer.WriteInt(static_cast<std::int32_t>(m_numbers.size()));
    for (std::int32_t value : m_numbers)
        writer.WriteInt(value);
    writer.WriteInt(static_cast<std::int32_t>(m_texts.size()));
    for (const std::string& text : m_texts)
        writer.WriteString(text);
    return std::move(writer.GetVector());
}

bool CPassRegister::Save() {
    // Without this check, a register that was never read would replace its file with empty sets.
    if (!m_loaded)
        return true;
    const std::string path = GetPath();
    if (path.empty())
        return false;
    std::vector<std::uint8_t> file;
    if (!savedata::PackSaveFile(MakeImage(), kMagic, file))
        return false;
    // The save folder is made by the main system's first save of its own; a
    // register written before that would otherwise lose its change.
    filesystem::CreateFolder(common::GetFolder(path));
    if (!filesystem::SaveFile(file, path))
        return usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの保存に失敗しました").c_str(),
                                    platform::file::HostPathText(path).c_str());
    return true;
}

}  // namespace passregister
