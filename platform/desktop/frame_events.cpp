#include "platform/desktop/frame_events.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "platform/desktop/key_codes.h"

namespace platform::desktop {

namespace {

using Kind = FrameEventKind;

// The entry without its surrounding blanks, for messages.
std::string Trimmed(const std::string& entry) {
    const auto first = entry.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = entry.find_last_not_of(" \t\r\n");
    return entry.substr(first, last - first + 1);
}

// Reads the words after the frame number of one entry; empty on success,
// else what is wrong with it.
std::string ParseEntry(std::istringstream& fields, FrameEvent& event) {
    std::string word;
    if (!(fields >> word))
        return "no event after the frame number";
    if (word == "move" || word == "down" || word == "up") {
        event.kind = word == "move" ? Kind::kMove : word == "down" ? Kind::kDown : Kind::kUp;
        if (!(fields >> event.x >> event.y))
            return "\"" + word + "\" needs two integers X Y";
    } else if (word == "rdown" || word == "rup") {
        event.kind = word == "rdown" ? Kind::kRightDown : Kind::kRightUp;
        if (!(fields >> event.x >> event.y))
            return "\"" + word + "\" needs two integers X Y";
    } else if (word == "editstart" || word == "editend") {
        event.kind = word == "editstart" ? Kind::kEditStart : Kind::kEditEnd;
    } else if (word == "focus") {
        event.kind = Kind::kFocus;
    } else if (word == "close") {
        event.kind = Kind::kClose;
    } else if (word == "terminate") {
        event.kind = Kind::kTerminate;
    } else if (word == "key") {
        std::string state;
        if (!(fields >> event.x >> state) || (state != "down" && state != "up"))
            return "\"key\" needs a virtual-key code and \"down\" or \"up\"";
        if (SdlKeyOf(event.x) == SDLK_UNKNOWN)
            return "virtual key " + std::to_string(event.x) + " has no key";
        event.kind = state == "down" ? Kind::kKeyDown : Kind::kKeyUp;
    } else if (word == "text") {
        // The rest of the entry, one separating blank skipped.
        std::string rest;
        std::getline(fields, rest);
        if (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
        if (rest.empty())
            return "\"text\" needs the text to type";
        event.kind = Kind::kText;
        event.text = rest;
        return {};
    } else if (word == "wheel") {
        if (!(fields >> event.x) || event.x == 0)
            return "\"wheel\" needs a non-zero number of steps";
        event.kind = Kind::kWheel;
    } else {
        return "unknown event \"" + word + "\"";
    }
    if (fields >> word)
        return "unexpected \"" + word + "\" at the end";
    return {};
}

}  // namespace

bool ParseFrameEvents(const std::string& text, std::vector<FrameEvent>& out, std::string& error) {
    std::vector<FrameEvent> events;
    std::stringstream entries(text);
    std::string entry;
    int number = 0;
    while (std::getline(entries, entry, ';')) {
        ++number;
        if (Trimmed(entry).empty())
            continue;
        std::istringstream fields(entry);
        std::string first;
        fields >> first;
        std::uint64_t frame = 0;
        const auto [end, failure] = std::from_chars(first.data(), first.data() + first.size(), frame);
        FrameEvent event;
        std::string problem;
        if (failure != std::errc() || end != first.data() + first.size())
            problem = "it does not start with a frame number of 0 or more";
        else
            problem = ParseEntry(fields, event);
        if (!problem.empty()) {
            error = "entry " + std::to_string(number) + " \"" + Trimmed(entry) + "\": " + problem;
            return false;
        }
        event.frame = frame;
        events.push_back(std::move(event));
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; });
    out = std::move(events);
    return true;
}

}  // namespace platform::desktop
