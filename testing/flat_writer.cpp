/*
 * Writes files made of chunks, each a four-byte tag, a size and a payload, appended to m_bytes in
 * the order of the Add calls. Image, Sound, TimeLineEntry, StopMotion and Emitter add nothing to
 * the file themselves; they return entries to pass to AddLibrary. m_version decides which fields
 * exist and whether time lines are compressed, so it must be the same for all parts of one file.
 * The optional sizes and counts change just the number written, not the data beside it, which lets
 * a test make a file that contradicts itself.
 */
#include "testing/flat_writer.h"

#include <algorithm>
#include <cstring>

#include "testing/writer_support.h"

namespace testsupport {

void CFlatWriter::AppendInt(FlatBytes& out, std::int32_t value) {
    // Shifting the unsigned form gives the two's complement bytes, lowest first: -2 becomes FE FF
    // FF FF.
    const auto bits = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void CFlatWriter::AppendFloat(FlatBytes& out, float value) {
    std::int32_t bits = 0;
    // Copies the bits of the float; a cast would convert the value instead.
    std::memcpy(&bits, &value, sizeof bits);
    AppendInt(out, bits);
}

void CFlatWriter::AppendText(FlatBytes& out, const std::string& text, std::optional<std::uint32_t> length) {
    AppendInt(out, static_cast<std::int32_t>(length.value_or(static_cast<std::uint32_t>(text.size()))));
    out.insert(out.end(), text.begin(), text.end());
    // Pads to a multiple of four by the size of the text, not by the length written. Five bytes
    // get three zeros; four bytes, or none, get no padding. The length leaves the padding out.
    out.resize(out.size() + (4 - text.size() % 4) % 4, 0);
}

// The payload is not padded here, so the next chunk starts right after its last byte.
void CFlatWriter::AddChunk(const std::string& tag, const FlatBytes& payload,
                           std::optional<std::uint32_t> size) {
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes.push_back(i < tag.size() ? static_cast<std::uint8_t>(tag[i]) : 0);
    AppendInt(m_bytes, static_cast<std::int32_t>(size.value_or(static_cast<std::uint32_t>(payload.size()))));
    m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
}

void CFlatWriter::AddHeader(const FlatHeader& h) {
    FlatBytes payload;
    // The version stands first in the long form and last in the short one.
    if (h.longForm)
        AppendInt(payload, h.version);
    AppendInt(payload, h.frameRate);
    AppendInt(payload, h.viewWidth);
    AppendInt(payload, h.viewHeight);
    AppendFloat(payload, h.cameraDistance);
    AppendFloat(payload, h.viewWidthMetres);
    AppendInt(payload, h.partWidth);
    AppendInt(payload, h.partHeight);
    if (h.longForm) {
        AppendInt(payload, h.spriteLayers);
        // The nine values of the long form take 36 bytes, and zeros fill the payload up to 64. The
        // short form has eight values, 32 bytes, and no filling.
        payload.resize(64, 0);
    } else {
        AppendInt(payload, h.version);
    }
    AddChunk("FLAT", payload);
}

void CFlatWriter::AddHeader() {
    FlatHeader header;
    // Keeps the header in step with the version the other methods write for. A FlatHeader passed
    // in by the caller keeps its own version and does not change m_version.
    header.version = m_version;
    AddHeader(header);
}

void CFlatWriter::AddLibrary(const std::vector<FlatEntry>& entries, std::optional<std::uint32_t> count) {
    FlatBytes payload;
    AppendInt(payload, static_cast<std::int32_t>(count.value_or(static_cast<std::uint32_t>(entries.size()))));
    for (const FlatEntry& entry : entries) {
        AppendText(payload, entry.name, entry.nameLength);
        AppendInt(payload, entry.kind);
        AppendInt(payload, entry.dataSize.value_or(static_cast<std::int32_t>(entry.data.size())));
        payload.insert(payload.end(), entry.data.begin(), entry.data.end());
        // The padding follows the real size of the data and is not counted in the size written
        // before it: 6 bytes of data get 2 zeros. An override may be any number of zeros,
        // including none.
        payload.resize(payload.size() + entry.padding.value_or((4 - entry.data.size() % 4) % 4), 0);
    }
    AddChunk("LIBL", payload);
}

void CFlatWriter::AddTimeLine(const FlatTimeLine& timeLine, const FlatPacking& packing) {
    AddChunk("MTLC", Pack(TimeLineBody(timeLine), packing));
}

// Writes the layers one after another without packing them. The fields up to count are common to
// all layers; kind then selects the keys, and a kind other than 3, 4 or 5 has nothing more.
FlatBytes CFlatWriter::TimeLineBody(const FlatTimeLine& timeLine) const {
    FlatBytes body;
    AppendInt(body, static_cast<std::int32_t>(
                        timeLine.layerCount.value_or(static_cast<std::uint32_t>(timeLine.layers.size()))));
    for (const FlatLayer& layer : timeLine.layers) {
        AppendText(body, layer.name);
        AppendText(body, layer.resource);
        AppendInt(body, layer.kind);
        AppendInt(body, layer.start);
        AppendInt(body, layer.count);
        // Unlike kinds 4 and 5, this one has no key count of its own. All of layer.keys is written
        // whatever layer.count says, so the caller has to keep the two equal, as FlatGraphicLayer
        // does for a count of zero or more.
        if (layer.kind == 3) {
            for (const FlatGraphicKey& key : layer.keys) {
                // Positions are floats from version 5 on and integers before. The cast drops the
                // fraction towards zero, so 2.7 becomes 2 and -2.7 becomes -2; a key takes the
                // same number of bytes either way.
                if (m_version >= 5) {
                    AppendFloat(body, key.x);
                    AppendFloat(body, key.y);
                } else {
                    AppendInt(body, static_cast<std::int32_t>(key.x));
                    AppendInt(body, static_cast<std::int32_t>(key.y));
                }
                AppendFloat(body, key.scaleX);
                AppendFloat(body, key.scaleY);
                for (float v : key.rotation)
                    AppendFloat(body, v);
                for (std::int32_t v : key.add)
                    AppendInt(body, v);
                for (std::int32_t v : key.multiply)
                    AppendInt(body, v);
                AppendInt(body, key.alpha);
                for (std::int32_t v : key.clip)
                    AppendInt(body, v);
                AppendInt(body, key.drawFilter);
                AppendInt(body, key.originX);
                AppendInt(body, key.originY);
                AppendInt(body, key.flipVertical);
                AppendInt(body, key.flipHorizontal);
            }
        } else if (layer.kind == 4) {
            AppendInt(body, static_cast<std::int32_t>(layer.keyCount.value_or(
                                static_cast<std::uint32_t>(layer.soundFrames.size()))));
            for (std::int32_t frame : layer.soundFrames)
                AppendInt(body, frame);
        } else if (layer.kind == 5) {
            AppendInt(body, static_cast<std::int32_t>(layer.keyCount.value_or(
                                static_cast<std::uint32_t>(layer.scriptKeys.size()))));
            for (const FlatScriptKey& key : layer.scriptKeys) {
                AppendInt(body, key.frame);
                for (std::int32_t command : key.commands)
                    AppendInt(body, command);
            }
        }
    }
    return body;
}

// From version 4 on, the result is the unpacked size in four bytes followed by the zlib stream.
FlatBytes CFlatWriter::Pack(const FlatBytes& body, const FlatPacking& packing) const {
    // Older versions store the body as it is, so the overrides in packing have no effect there.
    if (m_version < 4)
        return body;
    const FlatBytes stream = packing.stream ? *packing.stream : ZlibCompress(body);
    // Even with a replacement stream, the size defaults to that of the real body.
    const std::uint32_t unpacked = packing.unpackedSize.value_or(static_cast<std::uint32_t>(body.size()));
    FlatBytes out(4 + stream.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(unpacked >> (8 * i));
    std::copy(stream.begin(), stream.end(), out.begin() + 4);
    return out;
}

FlatEntry CFlatWriter::Image(const std::string& name, const FlatBytes& file, std::int32_t mipmap) const {
    // The empty fields at the end are the overrides, so AddLibrary works out the name length, data
    // size and padding.
    FlatEntry entry{name, 2, {}, {}, {}, {}};
    // From version 1 on, the mipmap value stands before the image file and counts in the entry's
    // data size.
    if (m_version >= 1)
        AppendInt(entry.data, mipmap);
    entry.data.insert(entry.data.end(), file.begin(), file.end());
    return entry;
}

FlatEntry CFlatWriter::Sound(const std::string& name, const FlatBytes& file) {
    return FlatEntry{name, 4, file, {}, {}, {}};
}

// The body takes the same path as in AddTimeLine but without overrides, so from version 4 on it
// also starts with its unpacked size.
FlatEntry CFlatWriter::TimeLineEntry(const std::string& name, const FlatTimeLine& timeLine) const {
    return FlatEntry{name, 5, Pack(TimeLineBody(timeLine)), {}, {}, {}};
}

FlatEntry CFlatWriter::StopMotion(const std::string& name, const FlatStopMotion& record) {
    FlatEntry entry{name, 6, {}, {}, {}, {}};
    AppendText(entry.data, record.image);
    AppendInt(entry.data, record.framesPerImage);
    AppendInt(entry.data, record.playMode);
    return entry;
}

// The fields have no tags, so their order here is the format. Each version test must match the
// version that brought the field in, or everything after it shifts.
FlatEntry CFlatWriter::Emitter(const std::string& name, const FlatEmitter& e) const {
    FlatEntry entry{name, 7, {}, {}, {}, {}};
    FlatBytes& d = entry.data;
    const int v = m_version;
    // Writes six values, from version 1 on each followed directly by its random part. That makes
    // 12 floats or 48 bytes, against 6 floats or 24 bytes in version 0.
    const auto curve = [&](const std::array<float, 6>& values, const std::array<float, 6>& randoms) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            AppendFloat(d, values[i]);
            if (v > 0)
                AppendFloat(d, randoms[i]);
        }
    };
    AppendText(d, e.resource);
    if (v > 0)
        AppendInt(d, e.originPosition);
    AppendInt(d, e.shape);
    AppendFloat(d, e.shapeSizeA);
    AppendFloat(d, e.shapeSizeB);
    AppendInt(d, e.particleCount);
    AppendInt(d, e.life);
    curve(e.scale, e.scaleRandom);
    // The shared random flags, here and after the rotation curve, exist from version 6 on.
    if (v > 5)
        AppendInt(d, e.scaleSharedRandom);
    AppendInt(d, e.directionMode);
    for (float f : e.direction)
        AppendFloat(d, f);
    AppendFloat(d, e.spreadAngle);
    AppendInt(d, e.followMode);
    // Comes before the inherit values although it needs version 3 and they need only version 2.
    if (v > 2)
        AppendInt(d, e.positionMode);
    if (v > 1) {
        for (std::int32_t i : e.inherit)
            AppendInt(d, i);
    }
    AppendFloat(d, e.initialSpeed);
    AppendFloat(d, e.acceleration);
    AppendFloat(d, e.extraDistance);
    AppendFloat(d, e.extraDistanceExponent);
    if (v >= 2)
        AppendFloat(d, e.speedRandom);
    AppendInt(d, e.gravity);
    AppendFloat(d, e.mass);
    AppendFloat(d, e.drag);
    if (v > 1)
        AppendInt(d, e.alignToDirection);
    curve(e.rotation, e.rotationRandom);
    if (v > 5)
        AppendInt(d, e.rotationSharedRandom);
    AppendInt(d, e.fadeInFrames);
    AppendInt(d, e.fadeOutFrames);
    AppendInt(d, e.drawFilter);
    AppendInt(d, e.randomSeed);
    AppendInt(d, e.pathMode);
    for (float f : e.pathTarget)
        AppendFloat(d, f);
    AppendText(d, e.pathImage);
    return entry;
}

// Makes a layer with one key per frame, whose x is the frame number: start 10 and count 3 give x =
// 10, 11 and 12. The position thus shows which key was used. The other fields of a key keep their
// defaults.
FlatLayer FlatGraphicLayer(const std::string& resource, std::int32_t start, std::int32_t count) {
    FlatLayer layer;
    layer.name = "layer " + resource;
    layer.resource = resource;
    layer.kind = 3;
    layer.start = start;
    layer.count = count;
    for (std::int32_t i = 0; i < count; ++i) {
        FlatGraphicKey key;
        key.x = static_cast<float>(start + i);
        layer.keys.push_back(key);
    }
    return layer;
}

}  // namespace testsupport
