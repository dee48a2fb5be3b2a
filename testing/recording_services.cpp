/*
 * Carries the calls made through the main system's interfaces into one shared owner object: Find
 * maps an id to an embedded object, and that object reads and writes the owner's fields. Requests
 * to change something are logged before the range or result check, so a refused call still leaves
 * its line in m_calls, while plain queries leave none. A test therefore sets the result fields
 * first, runs the code under test, and then looks at both the log and the fields.
 */
#include "testing/recording_services.h"

namespace testsupport {

// The embedded objects receive `this` before the owner is fully built, which works because their
// constructors only store the pointer. The three groups differ in level, default and flags so that
// a mixed-up index shows: group 1 is "SE" at 60, default 90, muted, and group 2 has a name stored
// but hasName false.
CRecordingServices::CRecordingServices()
    : m_volumes{{"BGM", 80, 100, false, true}, {"SE", 60, 90, true, true}, {"Voice", 40, 70, false, false}},
      m_volume(this),
      m_fullScreenObject(this),
      m_dxOption(this),
      m_windowSetting(this),
      m_cursorConfigObject(this),
      m_screensaver(this),
      m_mainWindow(this) {}

// The cast to the interface comes before the conversion to void*, because the caller turns the
// void* back into exactly that interface type. The pointer refers to a member of this object and
// is not the caller's to delete.
void* CRecordingServices::Find(const GUID& id) {
    using common::GUIDEquals;
    using namespace mainsystem;
    if (GUIDEquals(id, kIID_IVolumeValancer))
        return static_cast<IVolumeValancer*>(&m_volume);
    if (GUIDEquals(id, kIID_IFullScreen))
        return static_cast<IFullScreen*>(&m_fullScreenObject);
    if (GUIDEquals(id, kIID_IDXOption))
        return static_cast<IDXOption*>(&m_dxOption);
    if (GUIDEquals(id, kIID_IWindowSetting))
        return static_cast<IWindowSetting*>(&m_windowSetting);
    if (GUIDEquals(id, kIID_IMouseCursorConfig))
        return static_cast<IMouseCursorConfig*>(&m_cursorConfigObject);
    if (GUIDEquals(id, kIID_IDisableScreensaver))
        return static_cast<IDisableScreensaver*>(&m_screensaver);
    // This id is answered with an IMainWindow3 pointer, so that is the type a caller has to cast
    // back to.
    if (GUIDEquals(id, kIID_MainWindow4))
        return static_cast<IMainWindow3*>(&m_mainWindow);
    return nullptr;
}

// The one bounds check for all volume calls. The pointer goes into m_volumes and dies when that
// vector grows or shrinks, so callers use it at once and do not keep it.
CRecordingServices::Volume* CRecordingServices::CVolume::At(int index) {
    if (index < 0 || index >= static_cast<int>(m_owner->m_volumes.size()))
        return nullptr;
    return &m_owner->m_volumes[static_cast<std::size_t>(index)];
}

// Logs only: the number of groups stays m_volumes.size(), so after SetNumof(5) on the starting
// state GetNumof still answers 3.
void CRecordingServices::CVolume::SetNumof(int count) {
    m_owner->Log("SetNumof " + std::to_string(count));
}

void CRecordingServices::CVolume::SetName(int index, const char* name) {
    m_owner->Log("SetName " + std::to_string(index) + " " + (name ? name : "(null)"));
    // A null name is stored as an empty one and still sets hasName, so GetName then gives "" and
    // not null.
    if (Volume* v = At(index)) {
        v->name = name ? name : "";
        v->hasName = true;
    }
}

void CRecordingServices::CVolume::SetVolume(int index, int volume) {
    // The log keeps the requested level and the field the clamped one: SetVolume(1, 150) logs
    // "SetVolume 1 150" and stores 100, and -5 stores 0.
    m_owner->Log("SetVolume " + std::to_string(index) + " " + std::to_string(volume));
    if (Volume* v = At(index))
        v->volume = volume < 0 ? 0 : volume > 100 ? 100 : volume;
}

void CRecordingServices::CVolume::SetMute(int index, bool mute) {
    m_owner->Log("SetMute " + std::to_string(index) + " " + std::to_string(mute ? 1 : 0));
    if (Volume* v = At(index))
        v->mute = mute;
}

int CRecordingServices::CVolume::GetNumof() {
    return static_cast<int>(m_owner->m_volumes.size());
}

const char* CRecordingServices::CVolume::GetName(int index) {
    Volume* v = At(index);
    // Null stands for both a bad index and a group without a name. The text belongs to the stored
    // string and is valid until the name or the vector changes.
    return v && v->hasName ? v->name.c_str() : nullptr;
}

int CRecordingServices::CVolume::GetVolume(int index) {
    Volume* v = At(index);
    return v ? v->volume : 0;
}

int CRecordingServices::CVolume::GetDefaultVolume(int index) {
    Volume* v = At(index);
    return v ? v->defaultVolume : 0;
}

bool CRecordingServices::CVolume::GetMute(int index) {
    Volume* v = At(index);
    return v && v->mute;
}

bool CRecordingServices::CFullScreen::IsFullScreen() {
    return m_owner->m_fullScreen;
}

bool CRecordingServices::CFullScreen::EnterFullScreen() {
    m_owner->Log("EnterFullScreen");
    // With m_fullScreenResult false the switch is refused: the mode stays as it was and the caller
    // gets false, yet the request is in the log.
    if (m_owner->m_fullScreenResult)
        m_owner->m_fullScreen = true;
    return m_owner->m_fullScreenResult;
}

bool CRecordingServices::CFullScreen::LeaveFullScreen() {
    m_owner->Log("LeaveFullScreen");
    if (m_owner->m_fullScreenResult)
        m_owner->m_fullScreen = false;
    return m_owner->m_fullScreenResult;
}

bool CRecordingServices::CDXOption::SetOption(int index, int value) {
    m_owner->Log("SetOption " + std::to_string(index) + " " + std::to_string(value));
    if (index < 0 || index > 1 || !m_owner->m_optionResult)
        return false;
    m_owner->m_options[index] = value;
    return true;
}

bool CRecordingServices::CDXOption::GetOption(int index, int& value) {
    // On failure `value` is left untouched, so a caller that ignores the result keeps what it had
    // before.
    if (index < 0 || index > 1 || !m_owner->m_optionResult)
        return false;
    value = m_owner->m_options[index];
    return true;
}

bool CRecordingServices::CWindowSetting::Set(int kind, int value) {
    m_owner->Log("SetWindowSetting " + std::to_string(kind) + " " + std::to_string(value));
    // The accepted kinds 0 to 6 match the seven entries of m_windowSettings; this check, the one
    // in Get and the array size have to change together.
    if (kind < 0 || kind > 6)
        return false;
    m_owner->m_windowSettings[kind] = value;
    return true;
}

bool CRecordingServices::CWindowSetting::Get(int kind, int* value) {
    if (kind < 0 || kind > 6 || value == nullptr)
        return false;
    *value = m_owner->m_windowSettings[kind];
    return true;
}

bool CRecordingServices::CCursorConfig::Set(int kind, int value) {
    m_owner->Log("SetCursorConfig " + std::to_string(kind) + " " + std::to_string(value));
    // Kinds 0 to 2 match the three entries of m_cursorConfig.
    if (kind < 0 || kind > 2)
        return false;
    m_owner->m_cursorConfig[kind] = value;
    return true;
}

bool CRecordingServices::CCursorConfig::Get(int kind, int* value) {
    if (kind < 0 || kind > 2 || value == nullptr)
        return false;
    *value = m_owner->m_cursorConfig[kind];
    return true;
}

void CRecordingServices::CScreensaver::SetDisable(bool disable) {
    m_owner->Log("SetDisable " + std::to_string(disable ? 1 : 0));
    m_owner->m_screensaverDisabled = disable;
}

bool CRecordingServices::CMainWindow::ResetWindowPosition() {
    m_owner->Log("ResetWindowPosition");
    return true;
}

bool CRecordingServices::CMainWindow::UpdateScreen() {
    m_owner->Log("UpdateScreen");
    // The call is logged whichever result the test has chosen.
    return m_owner->m_updateResult;
}

void CRecordingServices::CMainWindow::SetFreeResize(bool on) {
    m_owner->Log("SetFreeResize " + std::to_string(on ? 1 : 0));
    m_owner->m_freeResize = on;
}

}  // namespace testsupport
