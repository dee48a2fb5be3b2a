/*
 * Runs the one global sound engine and offers it to other subsystems through free functions.
 * Create replaces any earlier engine and calls Init, which gets its services from the main system,
 * opens the device and then opens the wave and music banks on it. Each bank function looks its
 * bank up anew through g_engine and reports failure with false, 0 or -1 when the bank is gone.
 * Finalize frees the resources but keeps the engine object, so a live engine with null banks is a
 * normal state.
 */
#include "sound/kiwi_sound_engine.h"

#include <new>

#include "data_files/exstore/main_ex_file.h"
#include "foundation/app.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "main_system/volume_valancer_interface.h"
#include "foundation/contracts/main_system_services.h"

namespace kiwi {

namespace {

// Owned here: Create and Destroy delete it. A non-null engine may still have null banks, after
// Finalize or a failed Init, so callers test both.
CKiwiSoundEngine* g_engine = nullptr;
// Kept outside the engine, so it can be set before Create and outlives each engine.
CDirectSound::DeviceOpener g_opener;

// The player's volume settings keep their listeners until the main system's
// next reset, also after the finalizer has deleted the banks. They are told
// through this process-long object, which passes each change on to the banks
// of the engine of the moment (wave bank first), so a late change finds no
// deleted bank.
class CVolumeForwarder : public IChangeVolumeCallback {
public:
    void OnVolumeChanged(int group, int volume) override {
        if (g_engine == nullptr)
            return;
        if (CTrelSound* wave = g_engine->GetWaveBank())
            wave->OnVolumeChanged(group, volume);
        if (CTrelSound* bgm = g_engine->GetBGMBank())
            bgm->OnVolumeChanged(group, volume);
    }
    void OnMuteChanged(int group, bool mute) override {
        if (g_engine == nullptr)
            return;
        if (CTrelSound* wave = g_engine->GetWaveBank())
            wave->OnMuteChanged(group, mute);
        if (CTrelSound* bgm = g_engine->GetBGMBank())
            bgm->OnMuteChanged(group, mute);
    }
};

CVolumeForwarder g_volumeForwarder;

// The cast is not checked at run time, so the id must be the one that belongs to Service. A null
// answer stays null.
template <typename Service>
Service* Query(IMainSystem* mainSystem, const GUID& id) {
    return static_cast<Service*>(mainSystem->QueryInterface(id));
}

}  // namespace

CKiwiSoundEngine::CKiwiSoundEngine() : m_finalizer(this) {}

CKiwiSoundEngine::~CKiwiSoundEngine() {
    m_finalizer.Forget();
    ReleaseResources();
}

// Every pointer is nulled after its release, so this may run twice, as when the destructor follows
// Finalize. m_initializing is left alone: after a failed Init the same engine refuses another try,
// and Create must make a new one.
void CKiwiSoundEngine::ReleaseResources() {
    delete m_bgm;
    m_bgm = nullptr;
    delete m_wave;
    m_wave = nullptr;
    if (m_device != nullptr)
        m_device->Release();
    m_device = nullptr;
    m_exWrapper.reset();
    if (m_ex != nullptr)
        m_ex->Release();
    m_ex = nullptr;
    m_initialized = false;
}

// m_finalized is never cleared again, so sound comes back only with the new object that Create
// makes.
void CKiwiSoundEngine::Finalize() {
    m_finalized = true;
    ReleaseResources();
}

// A repeated call after success returns true without new work. One made during a running Init, or
// after a failed one, returns false, because m_initializing is cleared only at the end of a
// complete start.
bool CKiwiSoundEngine::Init() {
    if (m_finalized)
        return false;
    if (m_initialized)
        return true;
    if (m_initializing)
        return false;
    m_initializing = true;

    IMainSystem* mainSystem = mainsystem::GetMainSystem();
    if (mainSystem == nullptr) {
        ReleaseResources();
        return false;
    }
    auto* timer = Query<ITimer>(mainSystem, mainsystem::kIID_ITimer);
    if (timer == nullptr)
        return false;  // the initialising flag stays set, as designed

    // Shared way out for the steps below: it frees whatever has been made so far, which works at
    // any point because members not yet made are null.
    const auto fail = [this] {
        ReleaseResources();
        return false;
    };

    // The main system hands the EX file out with a reference for us.
    auto* ex = Query<IEXFile>(mainSystem, mainex::kIID_MainEXFile);
    if (ex == nullptr)
        return fail();
    if (m_ex != nullptr)
        m_ex->Release();
    m_ex = ex;
    if (!m_exWrapper)
        m_exWrapper = std::make_unique<CEXFileWrapper>(m_ex);

    if (m_device != nullptr)
        m_device->Release();
    m_device = new CDirectSound();
    // Must come before the device's Init, which is when the device gets opened.
    if (g_opener)
        m_device->SetDeviceOpener(g_opener);
    m_device->Init(timer);  // no device is silent mode, not a failure

    // The banks start with the two flags as they stand now, so a change made before Init is not
    // lost. Each bank is stored in its member before Open, so that fail() deletes it when Open
    // fails.
    m_wave = new CTrelSound(CTrelSound::kWaveBank, 2, m_playInBackground, m_windowActive);
    if (!m_wave->Open(m_device, m_exWrapper.get()))
        return fail();
    m_bgm = new CTrelSound(CTrelSound::kMusicBank, 1, m_playInBackground, m_windowActive);
    if (!m_bgm->Open(m_device, m_exWrapper.get()))
        return fail();

    auto* volumes = Query<IVolumeValancer>(mainSystem, mainsystem::kIID_IVolumeValancer);
    if (volumes == nullptr)
        return fail();
    // The listener hears only of later changes, so the present values are pushed in first. Both
    // banks get every group, because a loaded entry can move its channel to a group other than the
    // bank's default.
    for (int group = 0; group < volumes->GetNumof(); ++group) {
        const int volume = volumes->GetVolume(group);
        const bool mute = volumes->GetMute(group);
        m_wave->OnVolumeChanged(group, volume);
        m_wave->OnMuteChanged(group, mute);
        m_bgm->OnVolumeChanged(group, volume);
        m_bgm->OnMuteChanged(group, mute);
    }
    // If the next query fails, the listener stays registered; fail() has nulled the banks by then,
    // so the forwarder passes nothing on.
    volumes->AddListener(&g_volumeForwarder);

    auto* callbacks = Query<ISetCallback>(mainSystem, mainsystem::kIID_ISetCallback);
    if (callbacks == nullptr)
        return fail();
    // Registered last, when no later step can fail.
    callbacks->Add(&m_finalizer);

    m_initialized = true;
    m_initializing = false;
    return true;
}

// The value is stored even without banks, for Init to hand on. Each bank gets the flag before
// UpdateVolumes, so that the update works with the new value.
void CKiwiSoundEngine::SetPlayInBackground(bool on) {
    if (on == m_playInBackground)
        return;
    m_playInBackground = on;
    for (CTrelSound* bank : {m_bgm, m_wave}) {
        if (bank == nullptr)
            continue;
        bank->SetPlayInBackground(on);
        bank->UpdateVolumes();
    }
}

void CKiwiSoundEngine::SetWindowActive(bool active) {
    if (active == m_windowActive)
        return;
    m_windowActive = active;
    for (CTrelSound* bank : {m_bgm, m_wave}) {
        if (bank == nullptr)
            continue;
        bank->SetWindowActive(active);
        bank->UpdateVolumes();
    }
}

// False can also mean that Init failed. The engine object then stays, and GetEngine returns it
// until Destroy or the next Create.
bool Create() {
    delete g_engine;
    g_engine = new (std::nothrow) CKiwiSoundEngine();
    return g_engine != nullptr && Init();
}

void Destroy() {
    delete g_engine;
    g_engine = nullptr;
}

bool Init() {
    return g_engine != nullptr && g_engine->Init();
}

CKiwiSoundEngine* GetEngine() {
    return g_engine;
}

void SetDeviceOpener(CDirectSound::DeviceOpener opener) {
    g_opener = std::move(opener);
}

CTrelSound* GetBGMBank() {
    return g_engine ? g_engine->GetBGMBank() : nullptr;
}

CTrelSound* GetWaveBank() {
    return g_engine ? g_engine->GetWaveBank() : nullptr;
}

void SetPlayInBackground(bool on) {
    if (g_engine != nullptr)
        g_engine->SetPlayInBackground(on);
}

void SetWindowActive(bool active) {
    if (g_engine != nullptr)
        g_engine->SetWindowActive(active);
}

namespace {

// Loads a sound without starting it. LoadEntry comes first because it sets the group and entry
// volume that decide the loudness. ISoundBuffer has no volume setter, so a fade over 0 ms does
// that job.
bool Prepare(CTrelSound* bank, int n, int number) {
    if (bank == nullptr)
        return false;
    CSoundChannel* channel = bank->GetChannel(n, true);
    if (channel == nullptr || !channel->LoadEntry(number))
        return false;
    // The computed volume at once; the channel volume stays as the script set it.
    channel->GetBuffer()->Fade(0, bank->CalcChannelVolume(channel), false);
    return true;
}

bool Stop(CTrelSound* bank, int n) {
    CSoundChannel* channel = bank ? bank->GetChannel(n, false) : nullptr;
    return channel != nullptr && channel->GetBuffer()->Stop();
}

}  // namespace

bool PrepareBGM(int n, int number) {
    return Prepare(GetBGMBank(), n, number);
}

bool PrepareWave(int n, int number) {
    return Prepare(GetWaveBank(), n, number);
}

bool StopBGM(int n) {
    return Stop(GetBGMBank(), n);
}

bool StopWave(int n) {
    return Stop(GetWaveBank(), n);
}

bool IsPlayingBGM(int n) {
    CTrelSound* bank = GetBGMBank();
    return bank != nullptr && bank->IsPlaying(n);
}

bool IsPlayingWave(int n) {
    CTrelSound* bank = GetWaveBank();
    return bank != nullptr && bank->IsPlaying(n);
}

// Call it after PrepareBGM: loading an entry that has a record in the info table sets the loop
// count from that record and would overwrite this one.
bool SetBGMLoopCount(int n, int count) {
    CTrelSound* bank = GetBGMBank();
    CSoundChannel* channel = bank ? bank->GetChannel(n, true) : nullptr;
    if (channel == nullptr)
        return false;
    channel->GetBuffer()->SetLoopCount(count);
    return true;
}

bool FadeBGM(int n, int time, int volume, int stopAfter) {
    CTrelSound* bank = GetBGMBank();
    return bank != nullptr && bank->Fade(n, time, volume, stopAfter != 0);
}

bool FadeWave(int n, int time, int volume, int stopAfter) {
    CTrelSound* bank = GetWaveBank();
    return bank != nullptr && bank->Fade(n, time, volume, stopAfter != 0);
}

int GetBGMPosition(int n) {
    CTrelSound* bank = GetBGMBank();
    return bank ? bank->GetPosition(n) : 0;
}

int GetBGMLength(int n) {
    CTrelSound* bank = GetBGMBank();
    return bank ? bank->GetLength(n) : 0;
}

int GetWaveLength(int n) {
    CTrelSound* bank = GetWaveBank();
    return bank ? bank->GetLength(n) : 0;
}

bool UnloadWave(int n) {
    CTrelSound* bank = GetWaveBank();
    return bank != nullptr && bank->UnloadChannel(n);
}

bool PlayWave(int n) {
    CTrelSound* bank = GetWaveBank();
    return bank != nullptr && bank->Play(n);
}

// Answers from the info table by sound number, so the sound need not be loaded. A record with
// group 5 gives 5; a group of -1 or no record gives 2; without the wave bank the result is 0.
int GetWaveEntryGroup(int number) {
    CTrelSound* bank = GetWaveBank();
    if (bank == nullptr)
        return 0;
    constexpr int kDefaultGroup = 2;
    const CTrelWAI* info = bank->GetInfo();
    const CWAIInfo* record = info ? info->Find(number) : nullptr;
    return record == nullptr || record->m_group == -1 ? kDefaultGroup : record->m_group;
}

int GetParentGroup(int group) {
    CTrelSound* bank = GetBGMBank();
    if (bank == nullptr)
        return -1;
    // g_engine needs no test of its own here: a non-null music bank can only have come from a live
    // engine.
    CEXFileWrapper* ex = g_engine->GetExWrapper();
    return ex ? ex->GetCellInt(common::SJ("親サウンドグループ番号"), common::SJ("Ｅ＿ＳＥボリューム計算"),
                               group)
              : -1;
}

}  // namespace kiwi
