/*
 * Fills a table of per-sound settings through an XXI loader and answers lookups by sound number.
 * Both public loaders go through Load, which checks the table's shape and normalises each row; the
 * getters go through Find and fall back to the defaults of CWAIInfo.
 */
#include "sound/trel_wai.h"

#include "data_files/xxi/xxi_loader_interface.h"

namespace kiwi {

int CTrelWAI::Release() {
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    // The count was copied to a local because the member is gone once the object deletes itself.
    return count;
}

bool CTrelWAI::LoadWAI(const std::string& path) {
    return Load(path, true);
}

bool CTrelWAI::LoadBGI(const std::string& path) {
    return Load(path, false);
}

bool CTrelWAI::Load(const std::string& path, bool wave) {
    IXXILoader* loader = xxi::CreateLoader(wave ? xxi::kIID_BinaryLoader : xxi::kIID_TextLoader);
    if (!loader)
        return false;
    const int columns = loader->Load(path.c_str()) ? loader->GetNumofDWORD() : -1;
    // A failed load gives -1 columns, which ends the test before the version is asked for.
    const bool usable = columns >= 0 && loader->GetVersion() <= 1 && (!wave || columns == 3 || columns == 4);
    if (!usable) {
        loader->Release();
        return false;
    }
    std::map<int, CWAIInfo> records;
    const int rows = loader->GetNumofLink();
    for (int row = 0; row < rows; ++row) {
        const auto cell = [&](int column) { return static_cast<int>(loader->GetDWORD(row, column)); };
        CWAIInfo info;
        info.m_loopCount = cell(0);
        if (wave) {
            info.m_waveColumn1 = cell(1);
            info.m_group = cell(2);
            const int volume = columns == 4 ? cell(3) : 100;
            // A wave row cannot be silent: a stored 0 or -5 becomes 100, while 1 stays 1.
            info.m_volume = volume < 1 ? 100 : volume;
        } else {
            info.m_loopStart = cell(1);
            info.m_loopEnd = cell(2);
            const int group = cell(3);
            // Positive groups fold into one: 5 becomes 1, while 0 and -1 stay as they are.
            info.m_group = group > 0 ? 1 : group;
            const int volume = cell(4);
            info.m_volume = volume <= 0 ? 100 : volume;
        }
        records.emplace(row, info);
    }
    loader->Release();
    // Replaces the old records whole, so none of a previous table remain.
    m_records = std::move(records);
    return true;
}

const CWAIInfo* CTrelWAI::Find(int number) const {
    const auto found = m_records.find(number);
    return found != m_records.end() ? &found->second : nullptr;
}

int CTrelWAI::GetLoopCount(int number) const {
    const CWAIInfo* info = Find(number);
    return info ? info->m_loopCount : 1;
}

int CTrelWAI::GetGroup(int number) const {
    const CWAIInfo* info = Find(number);
    return info ? info->m_group : -1;
}

int CTrelWAI::GetVolume(int number) const {
    const CWAIInfo* info = Find(number);
    return info ? info->m_volume : 100;
}

}  // namespace kiwi
