#pragma once

#include <memory>

#include "data_files/exstore/ex_file_interface.h"
#include "script_vm/hll_cell.h"
#include "script_vm/library_table.h"
#include "sound/direct_sound.h"
#include "sound/ex_file_wrapper.h"
#include "sound/finalizer.h"
#include "sound/trel_sound.h"

namespace kiwi {

// The sound engine component: one global object that owns the device and the
// two banks of a start, feeds the banks the player's group volumes and is
// finalized each time the script's run returns. Window thread only.
class CKiwiSoundEngine {
public:
    CKiwiSoundEngine();
    virtual ~CKiwiSoundEngine();
    CKiwiSoundEngine(const CKiwiSoundEngine&) = delete;
    CKiwiSoundEngine& operator=(const CKiwiSoundEngine&) = delete;

    bool Init();
    // The finalizer's release: the engine's resources go and a later Init fails.
    void Finalize();

    bool IsFinalized() const { return m_finalized; }
    bool GetPlayInBackground() const { return m_playInBackground; }
    void SetPlayInBackground(bool on);
    void SetWindowActive(bool active);

    CDirectSound* GetDevice() { return m_device; }
    // Either may be null (not created, or released).
    CTrelSound* GetBGMBank() { return m_bgm; }
    CTrelSound* GetWaveBank() { return m_wave; }
    CEXFileWrapper* GetExWrapper() { return m_exWrapper.get(); }

private:
    // Banks first (their channels use the device's buffers), then the device,
    // then the EX references.
    void ReleaseResources();

    bool m_initialized = false;
    bool m_finalized = false;
    bool m_initializing = false;
    bool m_playInBackground = true;
    bool m_windowActive = true;
    IEXFile* m_ex = nullptr;
    // Bound when it exists; it holds its own reference to the EX file.
    std::unique_ptr<CEXFileWrapper> m_exWrapper;
    CDirectSound* m_device = nullptr;
    CTrelSound* m_bgm = nullptr;
    CTrelSound* m_wave = nullptr;
    CFinalizer<CKiwiSoundEngine> m_finalizer;
};

// Component operations.
bool Create();
void Destroy();
bool Init();
// The engine, or null before Create and after Destroy.
CKiwiSoundEngine* GetEngine();
// How the next Init opens the sound device; unset: the host's output. For
// tools and tests (a manual device, or none for silent mode).
void SetDeviceOpener(CDirectSound::DeviceOpener opener);

// Engine operations for other subsystems; false or 0 without the bank.
void SetPlayInBackground(bool on);
// Called by the main window when the game window gains or loses focus.
void SetWindowActive(bool active);
bool PrepareBGM(int n, int number);
bool PrepareWave(int n, int number);
bool StopBGM(int n);
bool StopWave(int n);
bool IsPlayingBGM(int n);
bool IsPlayingWave(int n);
bool SetBGMLoopCount(int n, int count);
bool FadeBGM(int n, int time, int volume, int stopAfter);
bool FadeWave(int n, int time, int volume, int stopAfter);
int GetBGMPosition(int n);
int GetBGMLength(int n);
int GetWaveLength(int n);
bool UnloadWave(int n);
bool PlayWave(int n);
int GetWaveEntryGroup(int number);
int GetParentGroup(int group);
CTrelSound* GetBGMBank();
CTrelSound* GetWaveBank();

// The script library "KiwiSoundEngine": its functions and their dispatcher.
const kolm3vm::CLibraryTable& FunctionTable();
bool HLLDispatch(int function, kolm3vm::HLLCell* arguments, kolm3vm::HLLCell* result);

}  // namespace kiwi
