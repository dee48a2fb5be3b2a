#pragma once

#include "foundation/contracts/guid.h"
#include "foundation/contracts/interface.h"
#include "foundation/contracts/main_system_interfaces.h"
#include "foundation/contracts/surface_interface.h"

// A decoded image: the surface a format decoder made, with the origin the
// image file gives (0, 0 for the formats that carry none).
class ICGSurface : public ISurface {
public:
    // Unused by the system; answers 0.
    virtual int GetReserved(int) = 0;
    virtual int GetOriginX() = 0;
    virtual int GetOriginY() = 0;

protected:
    ~ICGSurface() override = default;
};

// Turns the bytes of an image file held in memory into a decoded image.
class IDecodeCG : public IInterface {
public:
    // A new decoded image holding one reference for the caller, or null. The
    // input is only read.
    virtual ICGSurface* Decode(const void* data, int size) = 0;

protected:
    ~IDecodeCG() override = default;
};

class IDecodeCG2 : public IDecodeCG {
public:
    // 0 PMS, 1 BMP, 2 QNT, 3 JPEG, 4 QMX, 5 PNG, 6 TGA, -1 not recognised.
    virtual int DetectFormat(const void* data, int size) = 0;

protected:
    ~IDecodeCG2() override = default;
};

namespace decodecg {

// Both ids hand out the same object with the full IDecodeCG2 layout.
inline constexpr GUID kIID_IDecodeCG = common::MakeGUID("{49DFC85D-8828-4A86-958C-4A6B37DF1FE9}");
inline constexpr GUID kIID_IDecodeCG2 = kolm0::kIID_IDecodeCG2;

enum FormatCode : int {
    kFormatUnknown = -1,
    kFormatPMS = 0,
    kFormatBMP = 1,
    kFormatQNT = 2,
    kFormatJPEG = 3,
    kFormatQMX = 4,
    kFormatPNG = 5,
    kFormatTGA = 6,
};

}  // namespace decodecg
