#pragma once

#include <string>
#include <vector>

#include "foundation/contracts/kolm0_ini_interface.h"
#include "main_system/volume_info.h"

namespace startup {

// The start-up settings of "VeltoStart.ini". The constructor sets the
// defaults; Load overwrites what the file names. Include files ("inc", and
// "inn" when present) listed in LoadDLL apply to this same object.
class CIniFile : public IKolm0Ini2 {
public:
    // Longest first token of an entry; longer ones fail the parse.
    static constexpr std::size_t kMaxKeySize = 1023;
    // Highest VolumeValancer index; a higher one is a malformed entry.
    static constexpr int kMaxVolumeInfoIndex = 0xFFFF;
    // Deepest nesting of include files; deeper counts as a cycle written with
    // different spellings of one path.
    static constexpr std::size_t kMaxIncludeDepth = 32;

    CIniFile();
    ~CIniFile() override = default;

    // Reads and applies the file. Errors are shown through the error box;
    // settings read before a failure stay.
    bool Load(const std::string& path);

    int GetVersion() override { return m_version; }
    const char* GetGameName() override { return m_gameName.c_str(); }
    const char* GetRegName() override { return m_regName.c_str(); }
    const char* GetCodeName() override { return m_codeName.c_str(); }
    const char* GetDLLFolder() override { return m_dllFolder.c_str(); }
    const char* GetLoadDLL(int index) override;
    const char* GetSaveFolder() override { return m_saveFolder.c_str(); }

    const std::string& GetBootName() const { return m_bootName; }
    const std::vector<std::string>& GetLoadDLLList() const { return m_loadDLL; }
    const std::vector<CVolumeInfo>& GetVolumeInfoList() const { return m_volumeInfo; }
    bool GetUseJoypad() const { return m_useJoypad; }
    int GetDefaultVolumeRate() const { return m_defaultVolumeRate; }
    // The game's screen size as written ("ViewWidth", "ViewHeight"); 0 when
    // the file does not say.
    int GetViewWidth() const { return m_viewWidth; }
    int GetViewHeight() const { return m_viewHeight; }

    // A negative index does nothing; an index past the end grows the list with
    // empty entries (value -1).
    void SetVolumeInfo(int index, const std::string& name, int value);

private:
    bool LoadEntries(const std::string& path);
    bool LoadIncludeItem(const std::string& path, const std::string& item);

    int m_version = 1;
    std::string m_gameName;
    std::string m_regName;
    std::string m_codeName;
    std::string m_bootName;
    std::string m_dllFolder;
    std::vector<std::string> m_loadDLL;
    std::vector<CVolumeInfo> m_volumeInfo;
    std::string m_saveFolder;
    bool m_useJoypad = false;
    int m_defaultVolumeRate = 100;
    int m_viewWidth = 0;
    int m_viewHeight = 0;

    // Files being loaded, outermost first: an include that is already open is a cycle.
    std::vector<std::string> m_openFiles;
};

}  // namespace startup
