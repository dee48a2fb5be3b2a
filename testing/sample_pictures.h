#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The first sample game's pictures, drawn by code: a title background of the
// game's size and two buttons. The CG archive maker and the end-to-end tests
// draw them from the same functions.
namespace testsupport {

struct SamplePicture {
    std::string name;  // the CG name the script asks for
    int width = 0;
    int height = 0;
    int x = 0;  // where the title screen puts it
    int y = 0;
    std::vector<std::uint32_t> argb;  // row by row, 0xAARRGGBB
};

inline constexpr int kSampleScreenWidth = 1280;
inline constexpr int kSampleScreenHeight = 720;

// Background "title_bg", then "button_start" and "button_quit".
std::vector<SamplePicture> SampleTitlePictures();

// Writes FOLDER/PREFIX + "CG.qpk" with the pictures as QNT files; false with
// the reason in `error`.
bool WriteSampleCGArchive(const std::string& folder, const std::string& prefix, std::string& error);

}  // namespace testsupport
