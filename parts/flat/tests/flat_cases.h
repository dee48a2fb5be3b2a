/*
 * Builds whole Flat files in memory for the tests. The small helpers wrap a CFlatWriter in the
 * usual order, header first, then library or main timeline, and return the finished bytes.
 * HostileFiles uses them, or the writer directly where a chunk itself must be wrong, to pair each
 * damaged file with a label that a test can print. The cases differ from a valid file in one
 * chosen point, so a refusal can be traced to its rule.
 */
#pragma once

// File descriptions shared by the parse and engine tests.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "parts/flat/tests/flat_fixture.h"
#include "testing/flat_writer.h"
#include "testing/writer_support.h"

namespace partsengine::flattest {

using namespace testsupport;

// Level 0 gives "t0", the name by which NestedChain's main timeline enters the chain.
inline std::string Name(int level) {
    std::string name = std::to_string(level);
    name.insert(name.begin(), 't');
    return name;
}

// A chain of `depth` nested timelines, each using the next twice; the last
// shows one image. The main timeline uses the first once.
inline FlatBytes NestedChain(int depth) {
    // The layer count doubles with each level: at depth 2, t0 uses t1 twice and t1 uses the image
    // twice, which makes 4, so depth d gives 2^d. The depth must be at least 1, or "t0" would name
    // nothing.
    CFlatWriter w(6);
    w.AddHeader();
    std::vector<FlatEntry> entries{w.Image("img", Png(2, 2, true))};
    for (int level = 0; level < depth; ++level) {
        const std::string next = level + 1 < depth ? Name(level + 1) : std::string("img");
        entries.push_back(
            w.TimeLineEntry(Name(level), {{FlatGraphicLayer(next, 0, 1), FlatGraphicLayer(next, 0, 1)}}));
    }
    w.AddLibrary(entries);
    w.AddTimeLine({{FlatGraphicLayer("t0", 0, 1)}});
    return w.Build();
}

// A main timeline of one layer over `timeLines`, each one graphic layer on the named resource.
inline FlatBytes Nested(const std::vector<std::pair<std::string, std::string>>& timeLines) {
    CFlatWriter w(5);
    w.AddHeader();
    std::vector<FlatEntry> entries;
    for (const auto& [name, uses] : timeLines)
        entries.push_back(w.TimeLineEntry(name, {{FlatGraphicLayer(uses, 0, 1)}}));
    w.AddLibrary(entries);
    // Only the first timeline is used by the main one, so the list must not be empty; the others
    // are reached through the names they use.
    w.AddTimeLine({{FlatGraphicLayer(timeLines.front().first, 0, 1)}});
    return w.Build();
}

// No library is written, so a resource name in the timeline refers to no entry of the file.
inline FlatBytes WithTimeLine(int version, const FlatTimeLine& timeLine, const FlatPacking& packing = {}) {
    CFlatWriter w(version);
    w.AddHeader();
    w.AddTimeLine(timeLine, packing);
    return w.Build();
}

inline FlatBytes WithEntries(int version,
                             const std::function<std::vector<FlatEntry>(const CFlatWriter&)>& entries) {
    // The callback gets this same writer, so that entries whose layout depends on the version are
    // built for the version of the file.
    CFlatWriter w(version);
    w.AddHeader();
    w.AddLibrary(entries(w));
    return w.Build();
}

// With the defaults the layer covers frames 0 to 9. A key is a frame followed by its command list,
// which normally ends with 0.
inline FlatLayer ScriptLayer(std::vector<FlatScriptKey> keys, std::int32_t start = 0,
                             std::int32_t count = 10) {
    FlatLayer layer;
    layer.name = "script";
    layer.kind = 5;
    layer.start = start;
    layer.count = count;
    layer.scriptKeys = std::move(keys);
    return layer;
}

// Takes the bare frames of the keys, in the order in which they are written; neither order nor
// duplicates are checked here.
inline FlatLayer SoundLayer(std::vector<std::int32_t> frames, std::int32_t start = 0,
                            std::int32_t count = 10) {
    FlatLayer layer;
    layer.name = "sound";
    layer.resource = "se";
    layer.kind = 4;
    layer.start = start;
    layer.count = count;
    layer.soundFrames = std::move(frames);
    return layer;
}

// Damaged and hostile files, each refused with a reason.
inline std::vector<std::pair<std::string, FlatBytes>> HostileFiles() {
    std::vector<std::pair<std::string, FlatBytes>> files;
    const auto add = [&](const std::string& what, const FlatBytes& bytes) {
        files.emplace_back(what, bytes);
    };
    {
        CFlatWriter w(6);
        w.AddHeader();
        // The chunk holds 8 bytes but declares 9.
        w.AddChunk("LIBL", FlatBytes(8, 0), 9);
        add("chunk size past the end", w.Build());
    }
    // The last three values of a FlatEntry override the name length, the data size and the
    // padding; an empty one leaves the field to the writer.
    add("library data size 0", WithEntries(6, [](const CFlatWriter&) {
            return std::vector<FlatEntry>{FlatEntry{"s", 4, {1, 2, 3, 4}, {}, 0, {}}};
        }));
    add("library data past the chunk", WithEntries(6, [](const CFlatWriter&) {
            return std::vector<FlatEntry>{FlatEntry{"s", 4, {1, 2, 3, 4}, {}, 9, {}}};
        }));
    // Three data bytes need one byte of padding, and the override of 0 leaves it out at the very
    // end of the chunk.
    add("library padding past the chunk", WithEntries(6, [](const CFlatWriter&) {
            return std::vector<FlatEntry>{FlatEntry{"s", 4, {1, 2, 3}, {}, {}, 0}};
        }));
    add("name length 0xFFFFFFFF", WithEntries(6, [](const CFlatWriter&) {
            return std::vector<FlatEntry>{FlatEntry{"s", 4, {1, 2, 3, 4}, 0xFFFFFFFFu, {}, {}}};
        }));
    // One entry is written under a count of 2.
    add("library count past its entries", [] {
        CFlatWriter w(6);
        w.AddHeader();
        w.AddLibrary({CFlatWriter::Sound("s", {1})}, 2);
        return w.Build();
    }());
    add("one name for an image and a sound", WithEntries(6, [](const CFlatWriter& w) {
            return std::vector<FlatEntry>{w.Image("x", Png(2, 2, true)), CFlatWriter::Sound("x", {1})};
        }));
    add("image bytes the decoder refuses", WithEntries(6, [](const CFlatWriter& w) {
            return std::vector<FlatEntry>{w.Image("x", {1, 2, 3, 4, 5, 6, 7, 8})};
        }));
    add("frames per image 0", WithEntries(6, [](const CFlatWriter&) {
            return std::vector<FlatEntry>{CFlatWriter::StopMotion("sm", {"img", 0, 0})};
        }));
    // A complete record is built first and then loses its last 4 bytes, so the record ends early
    // while the entry around it stays well formed.
    add("emitter cut short", WithEntries(6, [](const CFlatWriter& w) {
            FlatEntry entry = w.Emitter("em", {});
            entry.data.resize(entry.data.size() - 4);
            return std::vector<FlatEntry>{entry};
        }));
    const FlatTimeLine one{{FlatGraphicLayer("img", 0, 2)}};
    add("unpacked size 0xFFFFFFFF", WithTimeLine(6, one, {0xFFFFFFFFu, {}}));
    // Deflate expands by at most about 1032 to 1, so 200000 bytes would need a stream of at least
    // 194 bytes.
    add("unpacked size above 1032 times the stream", WithTimeLine(6, one, {200000u, {}}));
    {
        // The body is compressed properly and cut in half, so the stream starts well and runs out
        // before its end.
        FlatBytes stream = ZlibCompress(CFlatWriter(6).TimeLineBody(one));
        stream.resize(stream.size() / 2);
        add("a short stream", WithTimeLine(6, one, {{}, stream}));
    }
    // Version 4 packs the body, and 3 bytes are too few even for a 4-byte unpacked size. The
    // version 3 case below does the same to the raw layer count.
    add("a packed body of 3 bytes", [] {
        CFlatWriter w(4);
        w.AddHeader();
        w.AddChunk("MTLC", {1, 2, 3});
        return w.Build();
    }());
    add("a raw body too short for its layer count", [] {
        CFlatWriter w(3);
        w.AddHeader();
        w.AddChunk("MTLC", {1, 2, 3});
        return w.Build();
    }());
    for (const std::int32_t count : {-1, 0x7FFFFFFF}) {
        FlatLayer layer = FlatGraphicLayer("img", 0, 1);
        layer.count = count;  // one key written, in a file of about 200 bytes
        add("graphic frame count " + std::to_string(count), WithTimeLine(6, {{layer}}));
    }
    // Start 1 plus 0x7FFFFFFF frames is 2^31, one more than a signed 32-bit integer holds.
    add("a script layer spanning 2^31 frames", WithTimeLine(6, {{ScriptLayer({}, 1, 0x7FFFFFFF)}}));
    // The last frame is 1000000 + 48577 - 1 = 1048576, the first one past the limit.
    add("a sound layer ending past frame 1048575", WithTimeLine(6, {{SoundLayer({}, 1000000, 48577)}}));
    add("a sound key frame given twice", WithTimeLine(6, {{SoundLayer({3, 3})}}));
    add("a script key frame given twice", WithTimeLine(6, {{ScriptLayer({{2, {0}}, {2, {2, 0}}})}}));
    add("a command list without its 0", WithTimeLine(6, {{ScriptLayer({{2, {2, 1}}})}}));
    // Command 1 takes the next value as its target, and here the list ends right after it.
    add("a jump without its target", WithTimeLine(6, {{ScriptLayer({{2, {1}}})}}));
    add("a timeline naming itself", Nested({{"a", "a"}}));
    add("A -> B -> A", Nested({{"a", "b"}, {"b", "a"}}));
    // Two uses a level make 2^30 = 1073741824 layers out of a small file, with no cycle involved.
    add("a 30-deep chain with two uses a level", NestedChain(30));
    // There is no main timeline here, so a walk that started only from it would miss this cycle.
    add("a cycle outside the main timeline", [] {
        CFlatWriter w(6);
        w.AddHeader();
        w.AddLibrary({w.TimeLineEntry("a", {{FlatGraphicLayer("b", 0, 1)}}),
                      w.TimeLineEntry("b", {{FlatGraphicLayer("a", 0, 1)}})});
        return w.Build();
    }());
    // The two values lie one below 0 and one above 65536.
    for (const int layers : {-1, 65537}) {
        CFlatWriter w(7);
        FlatHeader h;
        h.spriteLayers = layers;
        w.AddHeader(h);
        add("version 7 sprite layer count " + std::to_string(layers), w.Build());
    }
    return files;
}

}  // namespace partsengine::flattest
