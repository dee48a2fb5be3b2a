/*
 * Loads numbered archive entries into a channel's buffer and takes the group, entry volume and
 * loop settings that go with them from the info table.
 */
#include "sound/sound_channel.h"

#include "foundation/text/string_functions.h"

namespace kiwi {

CSoundChannel::CSoundChannel(int defaultGroup, CTrelWAI* info, ISoundBuffer* buffer, IQPKFile* archive)
    : m_info(info),
      m_buffer(buffer),
      m_defaultGroup(defaultGroup),
      m_group(defaultGroup),
      m_archive(archive) {
    if (m_info)
        m_info->AddRef();
    if (m_archive)
        m_archive->AddRef();
}

CSoundChannel::~CSoundChannel() {
    if (m_archive)
        m_archive->Release();
    if (m_info)
        m_info->Release();
}

// LoadEntry finds a sound by this string alone, so the format must match the archive's entry
// names.
std::string CSoundChannel::EntryName(int number) {
    return common::FormatString("%05d", number);
}

// A failed load returns before the group, entry volume and loaded number are touched, so they
// still describe the previous sound.
bool CSoundChannel::LoadEntry(int number) {
    if (!m_archive || !m_buffer)
        return false;
    IMemory* entry = m_archive->Load(EntryName(number).c_str());
    if (!entry)
        return false;
    const bool loaded = entry->GetBuffer() &&
                        m_buffer->Load(entry->GetBuffer(), static_cast<std::uint32_t>(entry->GetSize()));
    // Released before the result is tested, so that a failed load gives its reference back too.
    entry->Release();
    if (!loaded)
        return false;
    const CWAIInfo* info = m_info ? m_info->Find(number) : nullptr;
    if (info) {
        m_group = info->m_group == -1 ? m_defaultGroup : info->m_group;
        // A record volume of 0 or below counts as unset and becomes 100, so a record cannot mute
        // its sound.
        m_entryVolume = info->m_volume > 0 ? info->m_volume : 100;
        m_buffer->SetLoopCount(info->m_loopCount);
        m_buffer->SetLoopRange(static_cast<std::uint32_t>(info->m_loopStart),
                               static_cast<std::uint32_t>(info->m_loopEnd));
    } else {
        // Loop count and range stay as Load left them.
        m_group = m_defaultGroup;
        m_entryVolume = 100;
    }
    m_loadedNumber = number;
    return true;
}

}  // namespace kiwi
