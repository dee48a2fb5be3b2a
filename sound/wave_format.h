/*
 * Holds a wave format as six independent ints behind a reference count. The setters neither check
 * nor derive anything, so a caller that changes one field must bring the related ones into line
 * itself.
 */
#pragma once

#include "sound/wave_format_interface.h"

namespace kiwi {

// The format record: six ints, all 0 when made, read and written as they are.
class CWaveFormat : public IWaveFormat {
public:
    CWaveFormat() = default;
    ~CWaveFormat() override = default;

    int AddRef() override { return ++m_refCount; }
    int Release() override;

    int GetFormatTag() override { return m_formatTag; }
    int GetChannels() override { return m_channels; }
    int GetSamplesPerSec() override { return m_samplesPerSec; }
    int GetAvgBytesPerSec() override { return m_avgBytesPerSec; }
    int GetBlockAlign() override { return m_blockAlign; }
    int GetBitsPerSample() override { return m_bitsPerSample; }
    void SetFormatTag(int value) override { m_formatTag = value; }
    void SetChannels(int value) override { m_channels = value; }
    void SetSamplesPerSec(int value) override { m_samplesPerSec = value; }
    void SetAvgBytesPerSec(int value) override { m_avgBytesPerSec = value; }
    // For PCM this is channels times bytes per sample: 2 channels of 16 bits give 4, and at 44100
    // samples a second the byte rate is 176400.
    void SetBlockAlign(int value) override { m_blockAlign = value; }
    void SetBitsPerSample(int value) override { m_bitsPerSample = value; }

private:
    // The creator holds this first reference and gives it up with Release.
    int m_refCount = 1;
    int m_formatTag = 0;
    int m_channels = 0;
    int m_samplesPerSec = 0;
    int m_avgBytesPerSec = 0;
    int m_blockAlign = 0;
    int m_bitsPerSample = 0;
};

}  // namespace kiwi
