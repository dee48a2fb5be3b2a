/*
 * Checks the parser that turns a semicolon-separated text list into FrameEvent values, comparing
 * whole result lists and, for refused input, the whole error message. An entry has an optional
 * window prefix, a frame number, an event word and its arguments; wait and waitfile entries have
 * no frame number. Events are sorted by frame only between two waits, and those with equal frames
 * keep their written order. PrintTo stands in the namespace of FrameEvent because GoogleTest finds
 * it there by argument-dependent lookup. The refusal cases are table rows, each run as a test of
 * its own.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/desktop/frame_events.h"

using platform::desktop::FrameEvent;
using platform::desktop::FrameEventKind;
using platform::desktop::ParseFrameEvents;

namespace platform::desktop {
// Readable failures.
void PrintTo(const FrameEvent& e, std::ostream* out) {
    *out << "{" << e.window << ":" << e.frame << " kind " << static_cast<int>(e.kind) << " " << e.x << " " << e.y << " \""
         << e.text << "\"}";
}
}  // namespace platform::desktop

namespace {

// Builds an expected event. An event with a single number, such as a key code, wheel steps or a
// command id, has it in x and leaves y at 0. The window and the byte count are not parameters:
// they keep the defaults of FrameEvent, and a test that needs other values sets them afterwards.
FrameEvent Make(std::uint64_t frame, FrameEventKind kind, int x = 0, int y = 0, std::string text = {}) {
    FrameEvent e;
    e.frame = frame;
    e.kind = kind;
    e.x = x;
    e.y = y;
    e.text = std::move(text);
    return e;
}

// Every kind of entry in one list, out of frame order, with blank entries and
// the spacing a hand-written list has.
TEST(FrameEvents, ReadsEveryKindSortedByFrameKeepingOrderWithinAFrame) {
    std::vector<FrameEvent> events;
    std::string error;
    // In the text entry, one blank after the word separates it from the text, and everything up to
    // the ';' belongs to the text. So the blank before that ';' is kept and shows up in the
    // expected "b ".
    ASSERT_TRUE(ParseFrameEvents(
        " 9 terminate;5 move 100 -50 ; ;2 focus;5 down 3 4;5 up 3 4;3 key 65 down;3 key 121 up;"
        "4 text a\xE3\x81\x82 b ;4 wheel -2;4 wheel 3;8 close;6 rdown 7 8;6 rup 7 9;7 editstart;7 editend",
        events, error))
        << error;
    using K = FrameEventKind;
    // Frame 5 shows the stable order: move, down and up stay as written although focus stands
    // between them in the list. The same holds for the two wheel entries of frame 4, which are not
    // added up to one.
    const std::vector<FrameEvent> expected{
        Make(2, K::kFocus),          Make(3, K::kKeyDown, 65),
        Make(3, K::kKeyUp, 121),     Make(4, K::kText, 0, 0, "a\xE3\x81\x82 b "),
        Make(4, K::kWheel, -2),      Make(4, K::kWheel, 3),
        Make(5, K::kMove, 100, -50), Make(5, K::kDown, 3, 4),
        Make(5, K::kUp, 3, 4),       Make(6, K::kRightDown, 7, 8),
        Make(6, K::kRightUp, 7, 9),  Make(7, K::kEditStart),
        Make(7, K::kEditEnd),        Make(8, K::kClose),
        Make(9, K::kTerminate),
    };
    EXPECT_EQ(events, expected);

    // An empty list is valid. The vector still holds the fifteen events from above, so this also
    // shows that a successful parse replaces the old contents and does not append.
    ASSERT_TRUE(ParseFrameEvents("", events, error));
    EXPECT_TRUE(events.empty());
}

// The tool windows' entries: a window prefix, commands, double clicks,
// titles, menus, captures with and without a name, and waits that split the list into runs sorted on their own.
TEST(FrameEvents, ReadsWindowPrefixesAndKeepsWaitsInPlace) {
    std::vector<FrameEvent> events;
    std::string error;
    // The two waits cut the list into three runs. The first has frames 5, 3, 1 and comes out as 1,
    // 3, 5; the second has 7, 1, 1, 4 and comes out as 1, 1, 4, 7; the third has 0 and 2 and
    // stays. Frame 0 after the last wait must not move to the front of the whole list.
    ASSERT_TRUE(ParseFrameEvents("5 title; 2:3 command 40036; 1 dclick 10 20; 2:wait Line = 4; 7 up 1 2;"
                                 " 2:1 down 1 2; 2:1 capture stop_1; 4 menu; wait \xE3\x83\x87 x ; 0 close;"
                                 " 2 capture",
                                 events, error))
        << error;
    using K = FrameEventKind;
    // Takes the event by value, so it can change the temporary that Make returns and hand it back.
    auto prefixed = [](FrameEvent e, int window) {
        e.window = window;
        return e;
    };
    // The window prefix plays no part in the sorting: window 2's command at frame 3 falls between
    // two entries without a prefix. A wait has frame 0 and holds its text in the text field, with
    // inner and trailing blanks kept.
    const std::vector<FrameEvent> expected{
        Make(1, K::kDoubleClick, 10, 20),
        prefixed(Make(3, K::kCommand, 40036), 2),
        Make(5, K::kTitle),
        prefixed(Make(0, K::kWait, 0, 0, "Line = 4"), 2),
        prefixed(Make(1, K::kDown, 1, 2), 2),
        prefixed(Make(1, K::kCapture, 0, 0, "stop_1"), 2),
        Make(4, K::kMenu),
        Make(7, K::kUp, 1, 2),
        Make(0, K::kWait, 0, 0, "\xE3\x83\x87 x "),
        Make(0, K::kClose),
        Make(2, K::kCapture),
    };
    EXPECT_EQ(events, expected);
}

// A file wait splits the list as a title wait does; its path is the rest of
// the entry, blanks and all.
TEST(FrameEvents, ReadsFileWaitsWithTheirByteCountAndPath) {
    std::vector<FrameEvent> events;
    std::string error;
    // Frame 9 stays in front of the wait although it is the highest number; only the two entries
    // after the wait change places, to 1 and 2.
    ASSERT_TRUE(ParseFrameEvents("9 up 1 2; waitfile 88200 /tmp/a b/out.raw; 2 down 1 2; 1 move 3 4", events,
                                 error))
        << error;
    using K = FrameEventKind;
    // The byte count goes into its own field, not into x, and the blank in "/tmp/a b/out.raw" does
    // not end the path.
    FrameEvent wait = Make(0, K::kWaitFile, 0, 0, "/tmp/a b/out.raw");
    wait.bytes = 88200;
    const std::vector<FrameEvent> expected{Make(9, K::kUp, 1, 2), wait, Make(1, K::kMove, 3, 4),
                                           Make(2, K::kDown, 1, 2)};
    EXPECT_EQ(events, expected);
}

struct BadCase {
    // Used as the last part of the test's name, so it must be unique in the table and hold only
    // characters GoogleTest accepts there, such as letters and digits.
    const char* name;
    const char* text;
    const char* error;  // the whole message
};

// Numbers that do not fit are refused like missing ones, not cut down. The twenty nines of
// FrameTooLarge exceed the largest 64-bit value, 18446744073709551615, and get the message for a
// missing frame number; 99999999999 in UpOutOfRange exceeds a 32-bit int and gets the one for
// missing coordinates.
class FrameEventsBad : public ::testing::TestWithParam<BadCase> {};

// A malformed list keeps nothing (the list given before stays as it was) and
// says which entry is wrong and why.
TEST_P(FrameEventsBad, RefusesWithAMessageAndKeepsTheOldList) {
    // One event is put in beforehand, because with an empty list a parser that cleared the result
    // before failing would go unnoticed.
    const std::vector<FrameEvent> before{Make(1, FrameEventKind::kFocus)};
    std::vector<FrameEvent> events = before;
    std::string error;
    EXPECT_FALSE(ParseFrameEvents(GetParam().text, events, error));
    // The comparison is exact, so a change to the wording of a parser message needs the same
    // change in the table below.
    EXPECT_EQ(error, GetParam().error);
    EXPECT_EQ(events, before);
}

// Blank entries count in the entry number: in "1 focus;;7 " the faulty one is entry 3. The message
// quotes an entry without its outer blanks, so "3 text " appears as "3 text". Numbers are read as
// far as they go: "1.5" gives 1 and leaves ".5" as the unexpected rest. A well-formed value can
// still be refused, as with virtual key 7 or a wheel of 0 steps. Capture names allow neither '.'
// nor '/', so "../x" cannot lead to another folder.
INSTANTIATE_TEST_SUITE_P(
    Entries, FrameEventsBad,
    ::testing::Values(
        BadCase{"NoFrame", "1 focus; move 1 2",
                "entry 2 \"move 1 2\": it does not start with a frame number of 0 or more"},
        BadCase{"NegativeFrame", "-1 focus",
                "entry 1 \"-1 focus\": it does not start with a frame number of 0 or more"},
        BadCase{"FrameOnly", "1 focus;;7 ", "entry 3 \"7\": no event after the frame number"},
        BadCase{"UnknownWord", "3 jump", "entry 1 \"3 jump\": unknown event \"jump\""},
        BadCase{"WordGluedToFrame", "3move 1 2",
                "entry 1 \"3move 1 2\": it does not start with a frame number of 0 or more"},
        BadCase{"FrameTooLarge", "99999999999999999999 focus",
                "entry 1 \"99999999999999999999 focus\": it does not start with a frame number of 0 or more"},
        BadCase{"MoveOneNumber", "3 move 10", "entry 1 \"3 move 10\": \"move\" needs two integers X Y"},
        BadCase{"DownNotANumber", "3 down x 1", "entry 1 \"3 down x 1\": \"down\" needs two integers X Y"},
        BadCase{"UpOutOfRange", "3 up 1 99999999999",
                "entry 1 \"3 up 1 99999999999\": \"up\" needs two integers X Y"},
        BadCase{"RightDownOneNumber", "3 rdown 10", "entry 1 \"3 rdown 10\": \"rdown\" needs two integers X Y"},
        BadCase{"EditEndArgument", "3 editend 1", "entry 1 \"3 editend 1\": unexpected \"1\" at the end"},
        BadCase{"TrailingWord", "3 focus now", "entry 1 \"3 focus now\": unexpected \"now\" at the end"},
        BadCase{"MoveExtraNumber", "3 move 1 2 3", "entry 1 \"3 move 1 2 3\": unexpected \"3\" at the end"},
        BadCase{"KeyNoState", "3 key 65",
                "entry 1 \"3 key 65\": \"key\" needs a virtual-key code and \"down\" or \"up\""},
        BadCase{"KeyBadState", "3 key 65 pressed",
                "entry 1 \"3 key 65 pressed\": \"key\" needs a virtual-key code and \"down\" or \"up\""},
        BadCase{"KeyName", "3 key A down",
                "entry 1 \"3 key A down\": \"key\" needs a virtual-key code and \"down\" or \"up\""},
        BadCase{"KeyWithoutKey", "3 key 7 down", "entry 1 \"3 key 7 down\": virtual key 7 has no key"},
        BadCase{"KeyNegative", "3 key -5 up", "entry 1 \"3 key -5 up\": virtual key -5 has no key"},
        BadCase{"TextEmpty", "3 text", "entry 1 \"3 text\": \"text\" needs the text to type"},
        BadCase{"WaitFileNoPath", "waitfile 100",
                "entry 1 \"waitfile 100\": \"waitfile\" needs a byte count of 1 or more and a path"},
        BadCase{"WaitFileZero", "waitfile 0 /tmp/x",
                "entry 1 \"waitfile 0 /tmp/x\": \"waitfile\" needs a byte count of 1 or more and a path"},
        BadCase{"WaitFileNegative", "waitfile -5 /tmp/x",
                "entry 1 \"waitfile -5 /tmp/x\": \"waitfile\" needs a byte count of 1 or more and a path"},
        BadCase{"TextOneBlank", "3 text ", "entry 1 \"3 text\": \"text\" needs the text to type"},
        BadCase{"WheelZero", "3 wheel 0",
                "entry 1 \"3 wheel 0\": \"wheel\" needs a non-zero number of steps"},
        BadCase{"WheelMissing", "3 wheel", "entry 1 \"3 wheel\": \"wheel\" needs a non-zero number of steps"},
        BadCase{"WheelFraction", "3 wheel 1.5", "entry 1 \"3 wheel 1.5\": unexpected \".5\" at the end"},
        BadCase{"WindowZero", "0:3 focus",
                "entry 1 \"0:3 focus\": its window prefix is not a whole number of 1 or more followed by ':'"},
        BadCase{"WindowNotANumber", "a:3 focus",
                "entry 1 \"a:3 focus\": its window prefix is not a whole number of 1 or more followed by ':'"},
        BadCase{"PrefixWithoutFrame", "2: focus",
                "entry 1 \"2: focus\": it does not start with a frame number of 0 or more"},
        BadCase{"WaitEmpty", "2:wait", "entry 1 \"2:wait\": \"wait\" needs the text the title must hold"},
        BadCase{"CommandZero", "3 command 0",
                "entry 1 \"3 command 0\": \"command\" needs a command id from 1 to 65535"},
        BadCase{"CommandTooLarge", "3 command 65536",
                "entry 1 \"3 command 65536\": \"command\" needs a command id from 1 to 65535"},
        BadCase{"DoubleClickOneNumber", "3 dclick 4",
                "entry 1 \"3 dclick 4\": \"dclick\" needs two integers X Y"},
        BadCase{"TitleArgument", "3 title x", "entry 1 \"3 title x\": unexpected \"x\" at the end"},
        BadCase{"MenuArgument", "3 menu all", "entry 1 \"3 menu all\": unexpected \"all\" at the end"},
        BadCase{"CaptureIntoAFolder", "3 capture ../x",
                "entry 1 \"3 capture ../x\": \"capture\" takes a name of at most 64 letters, digits, "
                "'-' and '_'"},
        BadCase{"CaptureNameTooLong", "3 capture aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                "entry 1 \"3 capture aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\": "
                "\"capture\" takes a name of at most 64 letters, digits, '-' and '_'"},
        BadCase{"CaptureTwoNames", "3 capture a b", "entry 1 \"3 capture a b\": unexpected \"b\" at the end"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

}  // namespace
