#pragma once

#include "data_files/qpk/qpk_interface.h"
#include "sound/sound_buffer_interface.h"
#include "sound/trel_wai.h"

namespace kiwi {

// One numbered channel of a bank: its buffer (owned by the device's list)
// and what decides its loudness: the channel volume the script set, the
// entry volume of the loaded sound and the sound group it belongs to.
class CSoundChannel {
public:
    // Takes a reference on the info table and the archive when present.
    CSoundChannel(int defaultGroup, CTrelWAI* info, ISoundBuffer* buffer, IQPKFile* archive);
    virtual ~CSoundChannel();
    CSoundChannel(const CSoundChannel&) = delete;
    CSoundChannel& operator=(const CSoundChannel&) = delete;

    // Loads the archive's entry "%05d" of the number into the buffer and takes
    // its settings from the info table (defaults without a record). The
    // volume is left for the caller to apply.
    bool LoadEntry(int number);

    ISoundBuffer* GetBuffer() const { return m_buffer; }
    int GetDefaultGroup() const { return m_defaultGroup; }
    int GetGroup() const { return m_group; }
    void SetGroup(int group) { m_group = group; }
    int GetChannelVolume() const { return m_channelVolume; }
    void SetChannelVolume(int volume) { m_channelVolume = volume; }
    int GetEntryVolume() const { return m_entryVolume; }
    void SetEntryVolume(int volume) { m_entryVolume = volume; }
    // -1 for a memory image or nothing.
    int GetLoadedNumber() const { return m_loadedNumber; }
    void SetLoadedNumber(int number) { m_loadedNumber = number; }

    // The archive entry name of a sound number ("00042"; six digits and more in full).
    static std::string EntryName(int number);

private:
    CTrelWAI* m_info;
    ISoundBuffer* m_buffer;
    int m_defaultGroup;
    int m_group;
    int m_channelVolume = 100;
    int m_entryVolume = 100;
    IQPKFile* m_archive;
    int m_loadedNumber = -1;
};

}  // namespace kiwi
