// player-check: the checks of scripts/try-as-player.sh, which tries the sample
// game in a real X window as a player would.
//
//   player-check picture REFERENCE.png ACTUAL.png [CHANNEL_TOLERANCE MAX_PIXELS [X Y W H]]
//     the pictures match when they have one size and at most MAX_PIXELS pixels
//     (default 24) have a colour channel more than CHANNEL_TOLERANCE (default
//     16) away: the end-to-end tests' rule. X Y W H leave a rectangle out of
//     the comparison: a picture that moves with the clock, which a real-time
//     run catches at any phase
//   player-check tone RECORDING.raw HERTZ MIN_AMPLITUDE
//     the recording (16-bit stereo at 44100 Hz, SDL's disk audio driver) holds
//     the pitch at MIN_AMPLITUDE of full scale or louder
//   player-check close WINDOW_ID
//     asks the X window to close as a window manager's close button does
//     (WM_DELETE_WINDOW); `xdotool windowclose` destroys the window instead
//
// Prints one line with what it measured; exit status 0 when the check holds, 1
// when it does not, 2 on bad arguments or unreadable files.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "testing/recorded_output.h"

namespace {

int Picture(int argc, char** argv) {
    if (argc != 4 && argc != 6 && argc != 10)
        return -1;
    const int tolerance = argc == 6 ? std::atoi(argv[4]) : 16;
    const long maxPixels = argc == 6 ? std::atol(argv[5]) : 24;
    testsupport::RgbaPicture reference;
    testsupport::RgbaPicture actual;
    if (!testsupport::ReadRgbaPng(argv[2], reference) || !testsupport::ReadRgbaPng(argv[3], actual)) {
        std::printf("cannot read %s or %s\n", argv[2], argv[3]);
        return 2;
    }
    if (reference.width != actual.width || reference.height != actual.height) {
        std::printf("size %dx%d, the reference is %dx%d\n", actual.width, actual.height, reference.width,
                    reference.height);
        return 1;
    }
    if (argc == 10) {
        const int left = std::atoi(argv[6]), top = std::atoi(argv[7]);
        const int right = left + std::atoi(argv[8]), bottom = top + std::atoi(argv[9]);
        for (int y = std::max(top, 0); y < std::min(bottom, actual.height); ++y)
            for (int x = std::max(left, 0); x < std::min(right, actual.width); ++x)
                for (int c = 0; c < 4; ++c) {
                    const std::size_t at = (static_cast<std::size_t>(y) * actual.width + x) * 4 + c;
                    actual.rgba[at] = reference.rgba[at];
                }
    }
    const std::size_t differing = testsupport::DifferingPixels(reference, actual, tolerance);
    std::printf("%zu pixels differ by more than %d (at most %ld allowed)\n", differing, tolerance, maxPixels);
    return differing <= static_cast<std::size_t>(maxPixels) ? 0 : 1;
}

int Tone(int argc, char** argv) {
    if (argc != 5)
        return -1;
    const auto left = testsupport::ReadLeftChannel(argv[2]);
    constexpr double kRate = 44100.0;
    if (left.size() < kRate / 10) {
        std::printf("%zu samples recorded, too few\n", left.size());
        return 1;
    }
    const double hertz = std::atof(argv[3]);
    const double least = std::atof(argv[4]);
    const double loudest = testsupport::LoudestToneAt(left, kRate, hertz);
    std::printf("%.0f Hz at %.3f of full scale over %.1f s (at least %.3f)\n", hertz, loudest,
                static_cast<double>(left.size()) / kRate, least);
    return loudest >= least ? 0 : 1;
}

int Close(int argc, char** argv) {
    if (argc != 3)
        return -1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("no X display\n");
        return 2;
    }
    const Window window = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
    XCloseDisplay(display);
    std::printf("WM_DELETE_WINDOW %s to window %s\n", sent != 0 ? "sent" : "not sent", argv[2]);
    return sent != 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    int status = -1;
    if (command == "picture")
        status = Picture(argc, argv);
    else if (command == "tone")
        status = Tone(argc, argv);
    else if (command == "close")
        status = Close(argc, argv);
    if (status < 0) {
        std::fprintf(stderr,
                     "usage: player-check picture REFERENCE.png ACTUAL.png [CHANNEL_TOLERANCE MAX_PIXELS [X Y W H]]\n"
                     "       player-check tone RECORDING.raw HERTZ MIN_AMPLITUDE\n"
                     "       player-check close WINDOW_ID\n");
        return 2;
    }
    return status;
}
