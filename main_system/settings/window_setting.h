#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolm0 {

// The player's window settings, kept in "WindowSetting.sav" in the save-data
// folder. The main window loads and deletes the file at creation and writes it
// at the orderly end, so a crashed run starts next time with the defaults.
class CWindowSetting {
public:
    // Written version; older ones load with the defaults of the fields they lack.
    static constexpr int kVersion = 4;

    CWindowSetting() = default;
    virtual ~CWindowSetting() = default;

    // saveDataFolder ends with a backslash. A missing file keeps the defaults
    // and succeeds; a file that cannot be read is reported and fails; a damaged
    // one (other tag, newer version, too short) fails silently and changes nothing.
    bool Load(const std::string& saveDataFolder);
    // Replaces the file whole or not at all; a failure is reported.
    bool Save(const std::string& saveDataFolder) const;
    // Deletes the file when it exists as a file; true when none is left.
    bool DeleteFile(const std::string& saveDataFolder) const;

    bool GetDesktopSizeFullScreen() const { return m_desktopSizeFullScreen; }
    void SetDesktopSizeFullScreen(bool value) { m_desktopSizeFullScreen = value; }
    // 0 bilinear, 1 bicubic shader.
    int GetFilterMode() const { return m_filterMode; }
    void SetFilterMode(int value) { m_filterMode = value; }
    bool GetVSync() const { return m_vsync; }
    void SetVSync(bool value) { m_vsync = value; }
    bool GetRestorePlacement() const { return m_restorePlacement; }
    void SetRestorePlacement(bool value) { m_restorePlacement = value; }
    bool GetMinimiseOnDeactivation() const { return m_minimiseOnDeactivation; }
    void SetMinimiseOnDeactivation(bool value) { m_minimiseOnDeactivation = value; }
    bool GetConfirmReturnToTitle() const { return m_confirmReturnToTitle; }
    void SetConfirmReturnToTitle(bool value) { m_confirmReturnToTitle = value; }
    bool GetConfirmQuit() const { return m_confirmQuit; }
    void SetConfirmQuit(bool value) { m_confirmQuit = value; }
    bool GetFullScreen() const { return m_fullScreen; }
    void SetFullScreen(bool value) { m_fullScreen = value; }
    // Outer window position (-1, -1 when none was saved) and client size (0, 0).
    int GetSavedLeft() const { return m_savedLeft; }
    int GetSavedTop() const { return m_savedTop; }
    int GetSavedWidth() const { return m_savedWidth; }
    int GetSavedHeight() const { return m_savedHeight; }
    void SetSavedPlacement(int left, int top, int width, int height);

private:
    bool Parse(const std::vector<std::uint8_t>& bytes);
    std::string GetPath(const std::string& saveDataFolder) const { return saveDataFolder + m_fileName; }

    bool m_desktopSizeFullScreen = true;
    int m_filterMode = 0;
    bool m_vsync = false;
    bool m_restorePlacement = false;
    bool m_minimiseOnDeactivation = true;
    bool m_confirmReturnToTitle = true;
    bool m_confirmQuit = true;
    bool m_fullScreen = false;
    int m_savedLeft = -1;
    int m_savedTop = -1;
    int m_savedWidth = 0;
    int m_savedHeight = 0;
    std::string m_fileName = "WindowSetting.sav";
};

}  // namespace kolm0
