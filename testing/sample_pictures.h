#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The first sample game's pictures, drawn by code: a title background of the
// game's size, two buttons, their faces under the cursor and the second
// screen's pictures. sample-cg-maker writes them into the game's archive.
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
// Every picture of the archive: the title's, the buttons under the cursor
// ("button_start_on", "button_quit_on"), the second screen's background
// "second_bg", the gauge "gauge_bar" and the moving pair "mover" and
// "mover_child".
std::vector<SamplePicture> SampleGamePictures();

// Writes FOLDER/PREFIX + "CG.qpk" with the pictures as QNT files; false with
// the reason in `error`.
bool WriteSampleCGArchive(const std::string& folder, const std::string& prefix, std::string& error);

}  // namespace testsupport
