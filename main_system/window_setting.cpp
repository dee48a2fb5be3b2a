/*
 * Keeps the window settings in one small binary file in the save-data folder. Save builds the
 * image in memory and writes it; Load reads the file back and hands the bytes to Parse, which has
 * to take the fields in exactly the order Save puts them. A missing file is no error for Load or
 * DeleteFile, so without one the object simply keeps the values it has.
 */
#include "main_system/window_setting.h"

#include <unistd.h>

#include <cstdint>
#include <vector>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/gui/user_notice.h"
#include "platform/file/host_path.h"

namespace kolm0 {

void CWindowSetting::SetSavedPlacement(int left, int top, int width, int height) {
    m_savedLeft = left;
    m_savedTop = top;
    m_savedWidth = width;
    m_savedHeight = height;
}

bool CWindowSetting::Load(const std::string& saveDataFolder) {
    const std::string path = GetPath(saveDataFolder);
    if (!filesystem::FileExists(path)) {
        return true;
    }
    std::vector<std::uint8_t> bytes;
    if (!filesystem::LoadFile(path, bytes)) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの読み込みに失敗しました").c_str(),
                             path.c_str());
        return false;
    }

    // A damaged file changes nothing: the fields go to a copy that is kept only when whole.
    CWindowSetting loaded = *this;
    // Bytes that do not parse give a plain false with no message box, unlike a file that cannot be
    // read at all.
    if (!loaded.Parse(bytes)) {
        return false;
    }
    *this = loaded;
    return true;
}

bool CWindowSetting::Parse(const std::vector<std::uint8_t>& bytes) {
    fileimage::CFileImageAnalyser reader(bytes);
    std::string tag;
    std::int32_t version = 0;
    // The unsigned comparison refuses negative versions together with too new ones: -1 becomes
    // 0xFFFFFFFF, which is above kVersion.
    if (!reader.ReadCString(tag) || tag != "KWS" || !reader.ReadInt(version) ||
        static_cast<std::uint32_t>(version) > static_cast<std::uint32_t>(kVersion)) {
        return false;
    }
    std::int32_t value = 0;
    const auto readFlag = [&reader, &value](bool& flag) {
        if (!reader.ReadInt(value))
            return false;
        flag = value != 0;
        return true;
    };

    if (!readFlag(m_desktopSizeFullScreen))
        return false;
    if (!reader.ReadInt(value))
        return false;
    m_filterMode = value;
    // Fields a version lacks take the values that version behaved with.
    m_vsync = false;
    m_restorePlacement = false;
    m_minimiseOnDeactivation = true;
    m_confirmReturnToTitle = true;
    m_confirmQuit = true;
    // Each version added its fields before the full-screen flag, so the tests must stay in rising
    // order. A version 2 file, for example, holds vertical sync and restore placement, then goes
    // straight on to the full-screen flag; minimising and both confirmations stay true.
    if (version >= 1 && !readFlag(m_vsync))
        return false;
    if (version >= 2 && !readFlag(m_restorePlacement))
        return false;
    if (version >= 3 && !readFlag(m_minimiseOnDeactivation))
        return false;
    // These two are single bytes in the file, while the other flags are whole integers, so they
    // cannot go through readFlag.
    if (version >= 4 && (!reader.ReadBool(m_confirmReturnToTitle) || !reader.ReadBool(m_confirmQuit)))
        return false;
    if (!readFlag(m_fullScreen))
        return false;
    for (int* field : {&m_savedLeft, &m_savedTop, &m_savedWidth, &m_savedHeight}) {
        if (!reader.ReadInt(value))
            return false;
        *field = value;
    }
    return true;
}

bool CWindowSetting::Save(const std::string& saveDataFolder) const {
    fileimage::CFileImageMaker image;
    image.WriteString("KWS");
    // A new field needs a higher kVersion, a default and a version test in Parse, at the same
    // place in the order as here.
    image.WriteInt(kVersion);
    image.WriteInt(m_desktopSizeFullScreen ? 1 : 0);
    image.WriteInt(m_filterMode);
    image.WriteInt(m_vsync ? 1 : 0);
    image.WriteInt(m_restorePlacement ? 1 : 0);
    image.WriteInt(m_minimiseOnDeactivation ? 1 : 0);
    image.GetVector().push_back(m_confirmReturnToTitle ? 1 : 0);
    image.GetVector().push_back(m_confirmQuit ? 1 : 0);
    image.WriteInt(m_fullScreen ? 1 : 0);
    image.WriteInt(m_savedLeft);
    image.WriteInt(m_savedTop);
    image.WriteInt(m_savedWidth);
    image.WriteInt(m_savedHeight);

    const std::string path = GetPath(saveDataFolder);
    if (!filesystem::SaveFile(image.GetVector(), path)) {
        usernotice::ErrorBox(common::SJ("セーブファイル【 %s 】\nの保存に失敗しました").c_str(),
                             platform::file::HostPathText(path).c_str());
        return false;
    }
    return true;
}

bool CWindowSetting::DeleteFile(const std::string& saveDataFolder) const {
    const std::string path = GetPath(saveDataFolder);
    if (!filesystem::FileExists(path)) {
        return true;
    }
    // The file layer has no delete; remove the host file it names.
    const std::string hostPath = platform::file::ResolvePath(path);
    // An empty host path means the name could not be resolved, and counts as a failure without
    // calling unlink.
    return !hostPath.empty() && ::unlink(hostPath.c_str()) == 0;
}

}  // namespace kolm0
