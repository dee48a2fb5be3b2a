// sample-flat-maker FOLDER PREFIX: writes the sample game's Flat archive,
// PREFIX + "Flat.qpk", holding "title_loop": four coloured squares circling
// the middle of a 160 x 160 part, turning and pulsing, at 30 frames a
// second. A script key on frame 59 jumps back to 0, so the animation loops
// for as long as it is shown.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "testing/flat_writer.h"
#include "testing/image_writers.h"
#include "testing/qpk_writer.h"

namespace {

using namespace testsupport;

constexpr int kFrames = 60;
constexpr double kPi = 3.14159265358979323846;

FlatBytes Square(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    FlatBytes rgba;
    for (int i = 0; i < 16 * 16; ++i)
        rgba.insert(rgba.end(), {r, g, b, 255});
    return WritePNG(16, 16, 6, 8, rgba);
}

FlatBytes TitleLoop() {
    CFlatWriter w(7);
    FlatHeader header;
    header.frameRate = 30;
    header.partWidth = 160;
    header.partHeight = 160;
    w.AddHeader(header);
    const char* names[4] = {"red", "gold", "green", "blue"};
    const std::uint8_t colours[4][3] = {{220, 60, 60}, {240, 190, 40}, {60, 190, 90}, {70, 110, 230}};
    std::vector<FlatEntry> entries;
    for (int i = 0; i < 4; ++i)
        entries.push_back(w.Image(names[i], Square(colours[i][0], colours[i][1], colours[i][2])));
    w.AddLibrary(entries);
    std::vector<FlatLayer> layers;
    for (int i = 0; i < 4; ++i) {
        FlatLayer layer = FlatGraphicLayer(names[i], 0, kFrames);
        for (int frame = 0; frame < kFrames; ++frame) {
            // Frame 59 is never shown (its key jumps to 0): one turn over 0 .. 58.
            const double turn = static_cast<double>(frame) / (kFrames - 1);
            const double angle = 2.0 * kPi * (turn + i / 4.0);
            FlatGraphicKey& key = layer.keys[static_cast<std::size_t>(frame)];
            key.x = static_cast<float>(std::round(80.0 + 50.0 * std::cos(angle)));
            key.y = static_cast<float>(std::round(80.0 + 50.0 * std::sin(angle)));
            key.originX = 8;
            key.originY = 8;
            key.rotation = {0.0f, 0.0f, static_cast<float>(std::round(360.0 * turn * 2.0))};
            key.alpha = static_cast<std::int32_t>(std::lround(190.0 + 65.0 * std::cos(2.0 * angle)));
        }
        layers.push_back(layer);
    }
    FlatLayer script;
    script.kind = 5;
    script.count = kFrames;
    script.scriptKeys = {{kFrames - 1, {1, 0, 0}}};
    layers.push_back(script);
    w.AddTimeLine(FlatTimeLine(layers));
    return w.Build();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample-flat-maker FOLDER PREFIX\n");
        return 2;
    }
    CQPKWriter archive;
    archive.Add("title_loop", TitleLoop());
    const std::string path = std::string(argv[1]) + "/" + argv[2] + "Flat.qpk";
    if (!archive.Save(path)) {
        std::fprintf(stderr, "sample-flat-maker: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
