/*
 * Turns a script of timed input events, written as text with ';' between entries, into a list
 * ready to be played. ParseFrameEvents splits the text, reads the optional window prefix and the
 * frame number or wait, and leaves the remaining words to ParseEntry. Problems travel back as
 * strings, empty meaning success, and the first one ends the parse. The finished events are
 * ordered by frame within each stretch between waits.
 */
#include "platform/desktop/frame_events.h"

#include <algorithm>
#include <charconv>
#include <sstream>
#include <string_view>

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
    // The stream must stand just after the frame number. The event may be partly filled when a
    // problem is returned, so the caller must then discard it. For events without a position, `x`
    // carries the one number they need: the key code, command id or wheel steps.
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
        // Refused while parsing, so a script with a key that has no SDL counterpart fails before
        // anything is played.
        if (SdlKeyOf(event.x) == SDLK_UNKNOWN)
            return "virtual key " + std::to_string(event.x) + " has no key";
        event.kind = state == "down" ? Kind::kKeyDown : Kind::kKeyUp;
    } else if (word == "text") {
        // The rest of the entry, one separating blank skipped.
        std::string rest;
        // Only one blank separates the word from its text, so "5 text  ab" types " ab" with its
        // leading blank. The text may hold blanks, hence the return before the check for extra
        // words. It cannot hold a ';', which has already ended the entry.
        std::getline(fields, rest);
        if (!rest.empty() && rest.front() == ' ')
            rest.erase(0, 1);
        if (rest.empty())
            return "\"text\" needs the text to type";
        event.kind = Kind::kText;
        event.text = rest;
        return {};
    } else if (word == "dclick") {
        event.kind = Kind::kDoubleClick;
        if (!(fields >> event.x >> event.y))
            return "\"dclick\" needs two integers X Y";
    } else if (word == "command") {
        if (!(fields >> event.x) || event.x < 1 || event.x > 0xFFFF)
            return "\"command\" needs a command id from 1 to 65535";
        event.kind = Kind::kCommand;
    } else if (word == "title") {
        event.kind = Kind::kTitle;
    } else if (word == "menu") {
        event.kind = Kind::kMenu;
    } else if (word == "capture") {
        event.kind = Kind::kCapture;
        // An optional name of the file, written into the capture folder.
        if (fields >> event.text) {
            const bool plain =
                event.text.size() <= 64 && std::all_of(event.text.begin(), event.text.end(), [](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_';
                });
            if (!plain)
                return "\"capture\" takes a name of at most 64 letters, digits, '-' and '_'";
        }
    } else if (word == "wheel") {
        if (!(fields >> event.x) || event.x == 0)
            return "\"wheel\" needs a non-zero number of steps";
        event.kind = Kind::kWheel;
    } else {
        return "unknown event \"" + word + "\"";
    }
    // Catches surplus words: "5 up 3 4 9" is refused because of the "9".
    if (fields >> word)
        return "unexpected \"" + word + "\" at the end";
    return {};
}

}  // namespace

// `out` is replaced only when the whole text is good; on failure it is untouched and `error` names
// the entry.
bool ParseFrameEvents(const std::string& text, std::vector<FrameEvent>& out, std::string& error) {
    std::vector<FrameEvent> events;
    std::stringstream entries(text);
    std::string entry;
    int number = 0;
    while (std::getline(entries, entry, ';')) {
        // Blank entries are counted but skipped, so in "1 focus;;2 close" the last is entry 3.
        ++number;
        if (Trimmed(entry).empty())
            continue;
        std::istringstream fields(entry);
        std::string first;
        fields >> first;
        FrameEvent event;
        std::string problem;
        // An optional window prefix "W:" before the frame number (or "wait").
        std::string_view head = first;
        if (const auto colon = head.find(':'); colon != std::string_view::npos) {
            int window = 0;
            // The number must reach right up to the colon: "2:10" means window 2 at frame 10,
            // while "2x:10" and "0:10" are refused. Only the first word is searched, so a colon in
            // a later path or text does no harm.
            const auto [end, failure] = std::from_chars(head.data(), head.data() + colon, window);
            if (failure != std::errc() || end != head.data() + colon || window < 1)
                problem = "its window prefix is not a whole number of 1 or more followed by ':'";
            event.window = window;
            head.remove_prefix(colon + 1);
        }
        std::uint64_t frame = 0;
        // A bad prefix skips the other branches, so its message is the one reported.
        if (!problem.empty()) {
        } else if (head == "wait") {
            std::string rest;
            std::getline(fields, rest);
            if (!rest.empty() && rest.front() == ' ')
                rest.erase(0, 1);
            if (rest.empty())
                problem = "\"wait\" needs the text the title must hold";
            event.kind = Kind::kWait;
            event.text = rest;
        } else if (head == "waitfile") {
            // The byte count, then the rest of the entry: the path may hold blanks.
            std::string count;
            std::string rest;
            fields >> count;
            std::getline(fields, rest);
            if (!rest.empty() && rest.front() == ' ')
                rest.erase(0, 1);
            // The count must be digits to its end, so "waitfile 100 /tmp/a b" waits for 100 bytes
            // and the path "/tmp/a b", while "100k" is refused.
            const auto [end, failure] = std::from_chars(count.data(), count.data() + count.size(), event.bytes);
            if (failure != std::errc() || end != count.data() + count.size() || event.bytes == 0 || rest.empty())
                problem = "\"waitfile\" needs a byte count of 1 or more and a path";
            event.kind = Kind::kWaitFile;
            event.text = rest;
        } else if (const auto [end, failure] = std::from_chars(head.data(), head.data() + head.size(), frame);
                   failure != std::errc() || end != head.data() + head.size() || head.empty()) {
            // Reached for "5x", where the number stops before the end of the word, and for "-1",
            // since the frame is unsigned.
            problem = "it does not start with a frame number of 0 or more";
        } else {
            problem = ParseEntry(fields, event);
        }
        if (!problem.empty()) {
            error = "entry " + std::to_string(number) + " \"" + Trimmed(entry) + "\": " + problem;
            return false;
        }
        event.frame = frame;
        events.push_back(std::move(event));
    }
    // Sorted between the waits only: a wait ends one run of frames.
    const auto byFrame = [](const FrameEvent& a, const FrameEvent& b) { return a.frame < b.frame; };
    // `start` marks the first event after the last wait. For "3 up 1 1;1 down 1 1;wait A;2 close;0
    // focus" the order becomes down, up, wait, focus, close. The sort is stable so that events of
    // one frame, such as a press and its release, keep the order they were written in.
    auto start = events.begin();
    for (auto it = events.begin(); it != events.end(); ++it) {
        if (it->kind == Kind::kWait || it->kind == Kind::kWaitFile) {
            std::stable_sort(start, it, byFrame);
            start = it + 1;
        }
    }
    // Sorts the run after the last wait, or the whole list when there is none.
    std::stable_sort(start, events.end(), byFrame);
    out = std::move(events);
    return true;
}

}  // namespace platform::desktop
