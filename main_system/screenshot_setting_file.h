#pragma once

#include <functional>
#include <string>

#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"

// The two screenshot settings files share one layout: a NUL-ended tag, the
// version 0, then the value.
namespace kolm0 {

// Reads the file, checks its tag and version, then lets readValue read the
// value. False when the file cannot be read, its head differs or readValue
// fails.
bool LoadScreenshotSettingFile(const std::string& path, const std::string& tag,
                               const std::function<bool(fileimage::CFileImageAnalyser&)>& readValue);
// Writes the tag, version 0 and what writeValue adds; the file is replaced
// whole or not at all.
bool SaveScreenshotSettingFile(const std::string& path, const std::string& tag,
                               const std::function<void(fileimage::CFileImageMaker&)>& writeValue);

}  // namespace kolm0
