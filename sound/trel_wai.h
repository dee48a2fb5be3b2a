#pragma once

#include <map>
#include <string>

#include "foundation/contracts/interface.h"
#include "sound/wai_info.h"

namespace kiwi {

// A bank's info table: one record per sound number, read from a binary XXI
// table (".wai", wave bank) or a text XXI table (".bgi", music bank).
class CTrelWAI : public IInterface {
public:
    CTrelWAI() = default;
    CTrelWAI(const CTrelWAI&) = delete;
    CTrelWAI& operator=(const CTrelWAI&) = delete;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    // Wave table: version 1 or lower, 3 or 4 DWORD columns (loop count,
    // unused, group, volume). False, with the table unchanged, otherwise.
    bool LoadWAI(const std::string& path);
    // Music table: version 1 or lower; missing cells read 0 (loop count,
    // loop start, loop end, group, volume).
    bool LoadBGI(const std::string& path);

    // The record of the sound, null when it has none.
    const CWAIInfo* Find(int number) const;
    int GetLoopCount(int number) const;
    int GetGroup(int number) const;
    int GetVolume(int number) const;

protected:
    ~CTrelWAI() override = default;

private:
    bool Load(const std::string& path, bool wave);

    int m_refCount = 1;
    std::map<int, CWAIInfo> m_records;
};

}  // namespace kiwi
