#pragma once

#include <string>

#include "parts/flat/flat_ref_counted.h"

namespace fileimage {
class CFileImageAnalyser;
}

namespace partsengine {

// A stop-motion sequence: its first image and how it steps.
class CFlatStopMotionData : public CFlatRefCounted {
public:
    // Image name, frames per image (at least 1, else false), play mode.
    static bool Read(CFlatStopMotionData& record, fileimage::CFileImageAnalyser& reader);

    std::string m_imageName;
    int m_framesPerImage = 1;
    int m_playMode = 0;  // 0 once and hold, 1 loop, 2 ping-pong
};

}  // namespace partsengine
