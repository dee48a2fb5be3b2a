#pragma once

namespace kiwi {

// The settings of one sound of a bank, from one row of its info table.
class CWAIInfo {
public:
    CWAIInfo() = default;
    virtual ~CWAIInfo() = default;

    int m_loopCount = 1;
    // Read from wave tables, not used by the engine; 0 in music records.
    int m_waveColumn1 = 0;
    // Sample frames; 0 in wave records.
    int m_loopStart = 0;
    int m_loopEnd = 0;
    // -1: the bank's default group.
    int m_group = -1;
    int m_volume = 100;
};

}  // namespace kiwi
