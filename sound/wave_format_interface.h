#pragma once

#include "foundation/contracts/interface.h"

// The PCM format of a sound: the six fields of a wave format record.
class IWaveFormat : public IInterface {
public:
    virtual int GetFormatTag() = 0;
    virtual int GetChannels() = 0;
    virtual int GetSamplesPerSec() = 0;
    virtual int GetAvgBytesPerSec() = 0;
    virtual int GetBlockAlign() = 0;
    virtual int GetBitsPerSample() = 0;
    virtual void SetFormatTag(int value) = 0;
    virtual void SetChannels(int value) = 0;
    virtual void SetSamplesPerSec(int value) = 0;
    virtual void SetAvgBytesPerSec(int value) = 0;
    virtual void SetBlockAlign(int value) = 0;
    virtual void SetBitsPerSample(int value) = 0;
};
