/*
 * Keeps the named values in a map and turns them into a file image and back. The image is a count
 * followed by a name, a type number and a value for each entry; Save packs it under the magic and
 * Load unpacks it under the same one. A file that fails to load has its path remembered, and the
 * next Save uses that to keep a copy before overwriting. The free functions work on the single
 * object, which Create replaces and Destroy drops.
 */
#include "system_libraries/commonsystemdata/common_system_data.h"

#include <cstring>
#include <memory>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "system_libraries/packed_save_file.h"
#include "system_libraries/save_paths.h"
#include "platform/file/host_path.h"

namespace commonsystemdata {

namespace {

// Packing and unpacking must use the same magic, or saved files no longer load.
constexpr const char* kMagic = "CSD";

std::unique_ptr<CCommonSystemData> g_data;

}  // namespace

bool CCommonSystemData::Load() {
    if (m_fileName.empty())
        return true;
    // The name is a path the game's file is later written to.
    if (!savedata::IsWritablePath(m_fileName))
        return false;
    // A missing file is the normal first run: the store stays as it is and nothing is marked
    // damaged.
    if (!filesystem::FileExists(m_fileName))
        return true;
    std::vector<std::uint8_t> file;
    // The file exists, so an unreadable or zero-length one counts as damaged, not as absent.
    if (!filesystem::LoadFile(m_fileName, file) || file.empty()) {
        m_damagedPath = m_fileName;
        return usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                                    m_fileName.c_str());
    }
    std::vector<std::uint8_t> image;
    // Empty succeeds without touching the store, and only Image goes on to be parsed.
    switch (savedata::UnpackSaveFile(file, kMagic, image)) {
        case savedata::UnpackResult::Empty:
            return true;
        case savedata::UnpackResult::Bad:
            m_damagedPath = m_fileName;
            return false;
        case savedata::UnpackResult::Image:
            break;
    }
    if (ReadImage(image))
        return true;
    m_damagedPath = m_fileName;
    return false;
}

bool CCommonSystemData::ReadImage(const std::vector<std::uint8_t>& image) {
    // A load replaces the values set before it; it doesn't merge with them.
    m_store.clear();
    fileimage::CFileImageAnalyser reader(image);
    std::int32_t count = 0;
    if (!reader.ReadInt(count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        CProperty property;
        if (!reader.ReadCString(name) || !reader.ReadInt(property.m_type))
            return false;
        // Stays false for an unknown type. The size of such a value isn't known, so the entries
        // after it couldn't be found either.
        bool ok = false;
        switch (property.m_type) {
            case CProperty::kInt:
                ok = reader.ReadInt(property.m_int);
                break;
            case CProperty::kFloat:
                ok = reader.ReadFloat(property.m_float);
                break;
            case CProperty::kString:
                ok = reader.ReadCString(property.m_string);
                break;
            case CProperty::kFlag: {
                std::int32_t flag = 0;
                ok = reader.ReadInt(flag);
                property.m_flag = flag != 0;
                break;
            }
            default:
                break;
        }
        if (!ok)
            return false;
        // If a name occurs twice in the image, the later entry wins.
        m_store[name] = std::move(property);
    }
    return true;
}

bool CCommonSystemData::Save() {
    if (m_fileName.empty())
        return true;
    fileimage::CFileImageMaker writer;
    writer.WriteInt(static_cast<std::int32_t>(m_store.size()));
    // The map iterates in name order, so equal stores give equal images. The order of name, type
    // and value must match ReadImage.
    for (const auto& [name, property] : m_store) {
        writer.WriteString(name);
        writer.WriteInt(property.m_type);
        switch (property.m_type) {
            case CProperty::kInt:
                writer.WriteInt(property.m_int);
                break;
            // The float goes out as its four raw bytes, without conversion; on a little-endian
            // machine 1.0f becomes 00 00 80 3F.
            case CProperty::kFloat: {
                std::uint8_t bits[4];
                std::memcpy(bits, &property.m_float, 4);
                writer.GetVector().insert(writer.GetVector().end(), bits, bits + 4);
                break;
            }
            case CProperty::kString:
                writer.WriteString(property.m_string);
                break;
            default:
                writer.WriteInt(property.m_flag ? 1 : 0);
                break;
        }
    }
    std::vector<std::uint8_t> file;
    if (!savedata::PackSaveFile(writer.GetVector(), kMagic, file))
        return false;
    const std::string saveFailed = common::SJ("セーブファイル【 %s 】\nの保存に失敗しました");
    // Tested again here because Save can run without a Load, and the name may have been set since.
    if (!savedata::IsWritablePath(m_fileName))
        return usernotice::ErrorBox(saveFailed.c_str(), platform::file::HostPathText(m_fileName).c_str());
    // The copy is made only if the name is still the one that failed to load; after a change of
    // name, the damaged file isn't the one being replaced. Clearing the path makes this happen
    // once per failed load.
    if (!m_damagedPath.empty()) {
        // The player's file did not load: keep it before it is replaced.
        if (m_damagedPath == m_fileName)
            savedata::KeepDamagedFile(m_fileName);
        m_damagedPath.clear();
    }
    if (!filesystem::SaveFile(file, m_fileName))
        return usernotice::ErrorBox(saveFailed.c_str(), platform::file::HostPathText(m_fileName).c_str());
    return true;
}

bool CCommonSystemData::Set(const std::string& name, const CProperty& value) {
    auto it = m_store.find(name);
    // The first type stored under a name is fixed: after an int is set as "a", a string for "a" is
    // refused and the int stays.
    if (it != m_store.end() && it->second.m_type != value.m_type)
        return false;
    m_store[name] = value;
    return true;
}

const CProperty* CCommonSystemData::Get(const std::string& name, std::int32_t type) const {
    auto it = m_store.find(name);
    // The pointer leads into the map, so it must not be kept across a Load, which clears the
    // store, or past the life of the object.
    return it != m_store.end() && it->second.m_type == type ? &it->second : nullptr;
}

bool Create() {
    g_data.reset();
    g_data = std::make_unique<CCommonSystemData>();
    return true;
}

void Destroy() {
    g_data.reset();
}

CCommonSystemData* GetCommonSystemData() {
    return g_data.get();
}

bool Save() {
    // Having no object counts as success, since there is nothing to save.
    return !g_data || g_data->Save();
}

bool Load() {
    return !g_data || g_data->Load();
}

}  // namespace commonsystemdata
