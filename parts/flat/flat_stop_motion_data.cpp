/*
 * Reads one stop-motion record in stored order, stopping at the first failure; a rejected frame
 * count leaves the play mode unread.
 */
#include "parts/flat/flat_stop_motion_data.h"

#include "foundation/files/file_image_analyser.h"
#include "parts/flat/flat_text.h"

namespace partsengine {

bool CFlatStopMotionData::Read(CFlatStopMotionData& record, fileimage::CFileImageAnalyser& reader) {
    return ReadFlatText(reader, record.m_imageName) && reader.ReadInt(record.m_framesPerImage) &&
           record.m_framesPerImage >= 1 && reader.ReadInt(record.m_playMode);
}

}  // namespace partsengine
