#pragma once

#include <string>

#include "foundation/contracts/kolmx_path_interface.h"

namespace kolm0 {

// The game folder and the save root (IKolmxPath). The save root follows the
// installer's "InstallInfo\SaveFolderSetting.ini": the documents folder
// (default) or the application-data folder, each with "Marovek" and the game
// name below it, or the game folder itself.
class CKolmxPath : public IKolmxPath {
public:
    CKolmxPath() = default;
    ~CKolmxPath() override = default;

    // Takes the game folder from the base folder. False only when the game
    // name would leave its parent folder (a ".." segment, a drive prefix or a
    // leading separator); the save root then stays empty.
    bool Init(const std::string& gameName);

    const char* GetGamePath() override { return m_gamePath.c_str(); }
    const char* GetDataPath() override { return m_dataPath.c_str(); }
    const char* GetSavePath() override { return m_savePath.c_str(); }

private:
    std::string m_gamePath;
    std::string m_dataPath;
    std::string m_savePath;
};

}  // namespace kolm0
