#pragma once

#include "foundation/contracts/compression_interface.h"
#include "foundation/contracts/guid.h"

namespace nutria {

// Ids of the compression objects; a compressor's id chooses its level.
inline constexpr GUID kIID_ZlibDecompressor = common::MakeGUID("{EDC55CD4-613C-43B9-A515-EC5472F5690C}");
inline constexpr GUID kIID_ZlibCompressorDefault = common::MakeGUID("{F5AAE46B-53A2-40DF-B6DE-BAD5E407EA57}");
inline constexpr GUID kIID_ZlibCompressorFastest = common::MakeGUID("{E581A213-2231-48E6-890D-7C536605BE7C}");
inline constexpr GUID kIID_ZlibCompressorSmallest =
    common::MakeGUID("{06B99829-AC15-40B4-BB0A-A5A49846A261}");
inline constexpr GUID kIID_ZlibCompressorStored = common::MakeGUID("{4365362D-691A-4819-BEEF-09AF1FF7EEC6}");

// A new object with the count 1 for one of the ids above (an IDecompressor for
// kIID_ZlibDecompressor, an ICompressor for the others; cast accordingly), null
// for any other id or when memory runs out.
IInterface* CreateZlibObject(const GUID& id);

// A new decompressor with the count 1, or null when memory runs out.
IDecompressor* CreateZlibDecompressor();

}  // namespace nutria
