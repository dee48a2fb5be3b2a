/*
 * Works out the game folder first, because the file that chooses the save root lies below it, then
 * builds the save root from the chosen mode and the game name.
 */
#include "main_system/kolmx_path.h"

#include "foundation/files/file_functions.h"
#include "foundation/files/file_path.h"
#include "foundation/text/path_functions.h"
#include "main_system/save_folder_setting.h"

namespace kolm0 {

bool CKolmxPath::Init(const std::string& gameName) {
    filesystem::CFilePath game;
    game.SetBaseFolder();
    game.AddLastBackslash();
    m_gamePath = game.GetPath();
    m_dataPath = m_gamePath;
    // Cleared so that a failed repeat call does not leave the previous save root.
    m_savePath.clear();

    // A damaged choice file leaves mode 0, the documents folder.
    CSaveFolderSetting setting;
    setting.Load(m_gamePath + "InstallInfo\\SaveFolderSetting.ini");
    const int mode = setting.GetMode();
    // The game name is not used in this mode, so it cannot make the call fail.
    if (mode == 2) {
        m_savePath = m_gamePath;
        return true;
    }

    filesystem::CFilePath root;
    if (mode == 1) {
        root.SetAppDataFolder();
    } else {
        root.SetMyDocumentsFolder();
    }
    root.Append("Marovek");
    std::string folder;
    if (!filesystem::JoinInsideFolder(root.GetPath(), gameName, folder)) {
        return false;
    }
    // The folder is created without a trailing separator, but the stored path ends in one so that
    // file names can be appended.
    folder = common::RemoveLastBackslash(folder);
    filesystem::CreateFolder(folder);
    m_savePath = common::AppendBackslash(folder);
    return true;
}

}  // namespace kolm0
