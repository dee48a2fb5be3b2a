/*
 * Turns the bytes of a flat animation into reference-counted objects that are looked up by name.
 * Parse walks a run of chunks, each a 4-byte tag, a 4-byte size and a payload, and passes them to
 * the header, timeline and library readers; CheckLayers judges the nesting once the whole library
 * is known. The header has to come before the other chunks, because m_version decides how
 * timelines, images and emitters are read. The object owns one reference to each thing in its
 * resource maps and to the main timeline, and Clear gives them back.
 */
#include "parts/flat/flat_data.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foundation/app.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/memory/i_memory.h"
#include "foundation/contracts/main_system_interface.h"
#include "foundation/text/sjis_literal.h"
#include "foundation/contracts/surface_interface.h"
#include "foundation/compression/zlib_stream.h"
#include "graphics/decode_cg_interface.h"
#include "parts/flat/flat_emitter_data.h"
#include "parts/flat/flat_layer_data.h"
#include "parts/flat/flat_stop_motion_data.h"
#include "parts/flat/flat_text.h"
#include "parts/flat/flat_time_line_data.h"
#include "parts/storage/script_array_image.h"

namespace partsengine {

namespace {

// Entry kinds as stored in the library. ReadEntry switches on them, so the values belong to the
// file format and cannot be renumbered.
constexpr int kKindImage = 2;
constexpr int kKindSound = 4;
constexpr int kKindTimeLine = 5;
constexpr int kKindStopMotion = 6;
constexpr int kKindEmitter = 7;

// The maps are keyed by normalized names, so the name asked for has to be normalized in the same
// way or it would miss. The pointer returned stays owned by the map.
template <typename T>
T* Find(const std::map<std::string, T*>& map, const std::string& name) {
    const auto found = map.find(NormalizeFlatName(name));
    return found == map.end() ? nullptr : found->second;
}

// Gives back the map's one reference to each object, then empties the map so that no released
// pointer can be found in it.
template <typename T>
void ReleaseAll(std::map<std::string, T*>& map) {
    for (auto& [name, object] : map)
        object->Release();
    map.clear();
}

// The reciprocal, or 0 for 0 (an infinite value would reach the particle math as NaN).
float Reciprocal(float value) {
    return value == 0.0f ? 0.0f : 1.0f / value;
}

// The smallest power of two not below n; 1 for n of 1 or less.
std::int64_t PowerOfTwo(int n) {
    std::int64_t p = 1;
    while (p < n)
        p <<= 1;
    return p;
}

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(std::string& out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The first vsnprintf uses up the list it is given, so the measuring pass runs on a copy and
    // the writing pass on the original.
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A format error (negative) or empty output leaves the string as it was.
    if (length > 0) {
        const std::size_t start = out.size();
        // vsnprintf also writes a terminating zero, so the string grows by one byte more than the
        // text and is cut back afterwards. Appending 5 characters to a string of 10 makes it 16
        // long, then 15.
        out.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(out.data() + start, static_cast<std::size_t>(length) + 1, format, args);
        out.resize(start + static_cast<std::size_t>(length));
    }
    va_end(args);
}

// Holds the image decoder for the length of one library.
class CDecoderHold {
public:
    CDecoderHold() {
        IMainSystem* system = mainsystem::GetMainSystem();
        if (system) {
            m_decoder = static_cast<IDecodeCG*>(
                static_cast<IDecodeCG2*>(system->QueryInterface(decodecg::kIID_IDecodeCG2)));
        }
        if (m_decoder)
            m_decoder->AddRef();
    }
    ~CDecoderHold() {
        if (m_decoder)
            m_decoder->Release();
    }
    // A copy would release the same decoder a second time.
    CDecoderHold(const CDecoderHold&) = delete;
    CDecoderHold& operator=(const CDecoderHold&) = delete;
    IDecodeCG* Get() const { return m_decoder; }

private:
    IDecodeCG* m_decoder = nullptr;
};

}  // namespace

CFlatData::~CFlatData() {
    Clear();
}

// Returns the object to its freshly built state, apart from m_timeLineError, which ReadTimeLine
// sets before each null return. It serves both the destructor and the start of Parse, so a field
// added to the class has to be reset here too or it would leak from one file into the next.
void CFlatData::Clear() {
    m_frameRate = 0;
    m_secondsPerFrame = 0.0f;
    m_viewWidth = m_viewHeight = 0;
    m_cameraDistance = m_viewWidthMetres = m_pixelsPerMetre = m_metresPerPixel = 0.0f;
    m_partWidth = m_partHeight = 0;
    m_version = 0;
    m_spriteLayerCount = 1;
    if (m_mainTimeLine)
        m_mainTimeLine->Release();
    m_mainTimeLine = nullptr;
    ReleaseAll(m_images);
    // The keys are borrowed from m_images and hold no reference of their own, so they go together
    // with the images.
    m_mipmaps.clear();
    ReleaseAll(m_sounds);
    ReleaseAll(m_timeLines);
    ReleaseAll(m_stopMotions);
    ReleaseAll(m_emitters);
    m_infoText.clear();
    m_error.clear();
    m_mainTimeLineOffset = 0;
}

// Records where and why reading stopped, for example "LIBL @ 120: no image decoder". It always
// returns false, so a caller can fail and return in one statement.
bool CFlatData::Fail(const char* tag, std::size_t offset, const std::string& reason) {
    m_error.clear();
    AppendFormat(m_error, "%s @ %zu: %s", tag, offset, reason.c_str());
    return false;
}

// Reads chunk by chunk until no bytes remain. After a failure the objects read so far stay in
// place until the next Clear, so a caller has to go by the result and not by what the getters
// find.
bool CFlatData::Parse(const void* buffer, std::int64_t size) {
    if (!buffer || size <= 0) {
        m_error = "no bytes";
        return false;
    }
    Clear();
    const auto* begin = static_cast<const std::uint8_t*>(buffer);
    fileimage::CFileImageAnalyser reader(begin, begin + size);
    while (reader.GetRemaining() > 0) {
        const std::size_t offset = static_cast<std::size_t>(reader.GetCursor() - begin);
        std::string tag;
        std::int32_t rawSize = 0;
        if (!reader.ReadString(tag, 4) || !reader.ReadInt(rawSize))
            return Fail("chunk", offset, "chunk header cut short");
        // Taken as unsigned, a negative size becomes a huge one (-1 gives 4294967295), so the
        // single comparison with the remaining bytes covers it too.
        const auto chunkSize = static_cast<std::uint32_t>(rawSize);
        if (chunkSize > reader.GetRemaining())
            return Fail(tag.c_str(), offset, "chunk runs past the end of the file");
        const std::uint8_t* payload = reader.GetCursor();
        // Each chunk gets a reader that ends with its payload, so a damaged record cannot read on
        // into the next chunk.
        fileimage::CFileImageAnalyser chunk(payload, payload + chunkSize);
        if (tag == "FLAT" && (chunkSize == 32 || chunkSize == 64)) {
            ReadHeader(chunk, chunkSize == 64);
        } else if (tag == "MTLC") {
            CFlatTimeLineData* timeLine = ReadTimeLine(payload, chunkSize);
            if (!timeLine)
                return Fail("MTLC", offset, m_timeLineError);
            // A later timeline chunk replaces an earlier one.
            if (m_mainTimeLine)
                m_mainTimeLine->Release();
            // Stored before the sound layer is added, so that the object already owns the timeline
            // if that step fails and Clear will release it.
            m_mainTimeLine = timeLine;
            m_mainTimeLineOffset = offset;
            if (!m_mainTimeLine->AddRootSoundLayer())
                return Fail("MTLC", offset, "root sound layer");
        } else if (tag == "LIBL") {
            // ReadLibrary has already filled in the error, with the offset of the entry at fault.
            if (!ReadLibrary(chunk, begin))
                return false;
        }
        // Other chunks, and header chunks of another size, are skipped whole.
        reader.SetCursor(payload + chunkSize);
    }
    // Only now can nested names be resolved: a main timeline may name timelines from a library
    // chunk that follows it.
    return CheckLayers();
}

// The short form is eight 4-byte fields with the version last, which fills its 32 bytes. The long
// form puts the version first and ends with the sprite layer count; that takes 36 of its 64 bytes,
// and the rest is not read. Parse lets only these two sizes through, so the reads cannot run short
// and their results are not tested.
void CFlatData::ReadHeader(fileimage::CFileImageAnalyser& reader, bool longForm) {
    if (longForm)
        reader.ReadInt(m_version);
    reader.ReadInt(m_frameRate);
    reader.ReadInt(m_viewWidth);
    reader.ReadInt(m_viewHeight);
    reader.ReadFloat(m_cameraDistance);
    reader.ReadFloat(m_viewWidthMetres);
    reader.ReadInt(m_partWidth);
    reader.ReadInt(m_partHeight);
    if (longForm)
        reader.ReadInt(m_spriteLayerCount);
    else
        reader.ReadInt(m_version);
    m_secondsPerFrame = Reciprocal(static_cast<float>(m_frameRate));
    // A view 1280 pixels wide that spans 4 metres gives 320 pixels per metre and 0.003125 metres
    // per pixel. A width of 0 metres makes both values 0.
    m_pixelsPerMetre = m_viewWidthMetres == 0.0f ? 0.0f : static_cast<float>(m_viewWidth) / m_viewWidthMetres;
    m_metresPerPixel = Reciprocal(m_pixelsPerMetre);
}

bool CFlatData::CheckLayers() {
    // The nested timelines form a graph that the views bind as a tree: each
    // timeline is counted once, and a cycle would never end.
    std::map<const CFlatTimeLineData*, std::int64_t> counts;
    std::int64_t mainCount = 0;
    if (m_mainTimeLine) {
        mainCount = CountGraphicLayers(m_mainTimeLine, counts);
        if (mainCount < 0)
            return Fail("MTLC", m_mainTimeLineOffset, "nested timelines run in a cycle");
        if (mainCount > kMaxSpriteLayers)
            return Fail("MTLC", m_mainTimeLineOffset, "more than 65536 graphic layers");
    }
    // Timelines the main one never reaches are walked as well, since a cycle among them is refused
    // too. The shared counts keep those already walked from being walked again. Only the cycle
    // matters here; the layer limit is applied to the main timeline alone.
    for (const auto& [name, timeLine] : m_timeLines) {
        if (CountGraphicLayers(timeLine, counts) < 0)
            return Fail("LIBL", 0, "nested timeline " + name + " runs in a cycle");
    }
    // Below version 7 the count comes from the main timeline and replaces whatever the header
    // gave. From version 7 on the header's number stands, which is why the range is tested after
    // this point.
    if (m_version < 7 && m_mainTimeLine)
        m_spriteLayerCount = static_cast<int>(mainCount);
    // The count becomes a range of depths.
    if (m_spriteLayerCount < 0 || m_spriteLayerCount > kMaxSpriteLayers)
        return Fail("FLAT", 0, "sprite layer count out of range");
    return true;
}

// A depth-first walk in which `counts` doubles as the visit mark: no entry means not seen,
// kVisiting means still on the stack, and any other value is a finished total. A timeline with two
// plain graphic layers and a third that nests a timeline of three counts 2 + 3 = 5. After a result
// of -1 some entries still hold kVisiting, so the map should not be used for further walks.
std::int64_t CFlatData::CountGraphicLayers(const CFlatTimeLineData* root,
                                           std::map<const CFlatTimeLineData*, std::int64_t>& counts) const {
    constexpr std::int64_t kVisiting = -2;
    // One above the limit is enough to tell that a total is too large. Capping after each addition
    // keeps the sums small, where repeated nesting could otherwise double them at each level until
    // they overflow.
    constexpr std::int64_t kCap = kMaxSpriteLayers + 1;
    const auto known = counts.find(root);
    if (known != counts.end())
        return known->second == kVisiting ? -1 : known->second;
    struct Step {
        const CFlatTimeLineData* m_timeLine;
        std::size_t m_next;
        std::int64_t m_sum;
    };
    // Walked with a stack of its own: a chain of nested timelines may be as
    // long as the library.
    std::vector<Step> stack{{root, 0, 0}};
    counts[root] = kVisiting;
    while (!stack.empty()) {
        Step& top = stack.back();
        const auto& layers = top.m_timeLine->GetLayers();
        // All layers of this timeline are done: its total is stored for later references, then
        // added to the timeline that nests it. The value is taken before pop_back, which ends the
        // life of `top`.
        if (top.m_next == layers.size()) {
            const std::int64_t value = std::min(top.m_sum, kCap);
            counts[top.m_timeLine] = value;
            stack.pop_back();
            if (!stack.empty())
                stack.back().m_sum = std::min(stack.back().m_sum + value, kCap);
            continue;
        }
        // The index moves on before any descent, so that the parent resumes at its next layer once
        // the child has been popped.
        const CFlatLayerData* layer = layers[top.m_next++];
        if (layer->m_kind != CFlatLayerData::kKindGraphic)
            continue;
        const CFlatTimeLineData* child = GetTimeLine(layer->m_resourceName);
        // A graphic layer whose name is not a timeline takes one slot, whether or not the name is
        // found elsewhere in the library.
        if (!child) {
            top.m_sum = std::min(top.m_sum + 1, kCap);
            continue;
        }
        const auto found = counts.find(child);
        if (found != counts.end()) {
            // The child is still on the stack, so it contains itself directly or through others.
            if (found->second == kVisiting)
                return -1;
            top.m_sum = std::min(top.m_sum + found->second, kCap);
            continue;
        }
        counts[child] = kVisiting;
        // push_back may move the stack's storage, so `top` must not be used after this line.
        stack.push_back({child, 0, 0});
    }
    return counts[root];
}

CFlatTimeLineData* CFlatData::ReadTimeLine(const std::uint8_t* bytes, std::size_t size) {
    // Left unfilled: the inflate must fill it exactly or the body is refused.
    std::unique_ptr<std::uint8_t[]> inflated;
    const std::uint8_t* body = bytes;
    std::size_t bodySize = size;
    if (m_version >= 4) {
        // A packed body starts with a 4-byte unpacked size, followed by the zlib stream.
        if (size < 4) {
            m_timeLineError = "packed body cut short";
            return nullptr;
        }
        std::uint32_t unpacked = 0;
        std::memcpy(&unpacked, bytes, 4);
        const std::size_t stream = size - 4;
        // The size comes from the file, so it is tested before anything is allocated for it: not
        // zero, not above the fixed limit and not more than the allowed ratio to the stream's
        // length. A body of just the 4 size bytes has a stream of 0 and is refused here as well.
        if (unpacked == 0 || unpacked > kMaxUnpackedImageSize ||
            unpacked > static_cast<std::uint64_t>(kMaxInflateRatio) * stream) {
            m_timeLineError = "unpacked size refused";
            return nullptr;
        }
        inflated.reset(new std::uint8_t[unpacked]);
        if (!nutria::InflateZlibStreamExactly(inflated.get(), unpacked, bytes + 4, stream)) {
            m_timeLineError = "packed body does not inflate";
            return nullptr;
        }
        // The inflated buffer is freed when this method returns, so the timeline must not keep
        // pointers into it.
        body = inflated.get();
        bodySize = unpacked;
    }
    auto* timeLine = new CFlatTimeLineData();
    fileimage::CFileImageAnalyser reader(body, body + bodySize);
    if (!timeLine->Read(reader, m_version)) {
        m_timeLineError = "layer record damaged at body byte " +
                          std::to_string(static_cast<std::size_t>(reader.GetCursor() - body));
        timeLine->Release();
        return nullptr;
    }
    return timeLine;
}

bool CFlatData::ReadLibrary(fileimage::CFileImageAnalyser& reader, const std::uint8_t* begin) {
    // The reader stands at the start of the payload; going back over the 8 bytes of tag and size
    // gives the chunk's own offset for error messages.
    const std::size_t chunkOffset = static_cast<std::size_t>(reader.GetCursor() - begin) - 8;
    CDecoderHold decoder;
    // The decoder is required before the entries are known, so a library without images fails here
    // too when there is none.
    if (!decoder.Get())
        return Fail("LIBL", chunkOffset, "no image decoder");
    std::int32_t rawCount = 0;
    if (!reader.ReadInt(rawCount))
        return Fail("LIBL", chunkOffset, "entry count cut short");
    const auto count = static_cast<std::uint32_t>(rawCount);
    // The count is not checked against the chunk's size. One that is too high ends at the first
    // entry that can no longer be read.
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t offset = static_cast<std::size_t>(reader.GetCursor() - begin);
        std::string reason;
        if (!ReadEntry(reader, decoder.Get(), reason))
            return Fail("LIBL", offset, reason);
    }
    return true;
}

// An entry is a name, a kind, a size, the data and padding. The outer reader is moved past all of
// it before the data is looked at, so the next entry starts at the right place however much of the
// record its kind reads.
bool CFlatData::ReadEntry(fileimage::CFileImageAnalyser& reader, IDecodeCG* decoder, std::string& reason) {
    std::string name;
    std::int32_t kind = 0;
    std::int32_t size = 0;
    if (!ReadFlatText(reader, name) || !reader.ReadInt(kind) || !reader.ReadInt(size)) {
        reason = "entry cut short";
        return false;
    }
    if (size < 1 || static_cast<std::size_t>(size) > reader.GetRemaining()) {
        reason = "entry data size outside the chunk";
        return false;
    }
    const std::uint8_t* data = reader.GetCursor();
    reader.Skip(static_cast<std::size_t>(size));
    // Data is padded to a multiple of 4: 5 bytes are followed by 3, while 8 are followed by none
    // thanks to the outer remainder. The padding has to be present after the last entry too.
    if (!reader.Skip((4 - static_cast<std::size_t>(size) % 4) % 4)) {
        reason = "entry padding outside the chunk";
        return false;
    }
    name = NormalizeFlatName(name);
    // Names are unique across all the kinds kept here, not just within one. Entries of other kinds
    // are not stored, so their names stay free.
    if (NameExists(name)) {
        reason = "name " + name + " given twice";
        return false;
    }
    fileimage::CFileImageAnalyser record(data, data + size);
    switch (kind) {
        case kKindImage: {
            std::int32_t mipmap = 0;
            // From version 1 on a mipmap flag precedes the image bytes, and the decoder gets only
            // what follows it. In version 0 the flag stays 0.
            if (m_version >= 1 && !record.ReadInt(mipmap)) {
                reason = "image " + name + " cut short";
                return false;
            }
            ICGSurface* surface =
                decoder->Decode(record.GetCursor(), static_cast<int>(record.GetRemaining()));
            if (!surface) {
                reason = "image " + name + " does not decode";
                return false;
            }
            // The map takes over the reference that Decode returned; ReleaseAll gives it back.
            m_images[name] = surface;
            m_mipmaps[surface] = mipmap;
            return true;
        }
        case kKindSound:
            AddSound(name, data, static_cast<std::size_t>(size));
            return true;
        case kKindTimeLine: {
            CFlatTimeLineData* timeLine = ReadTimeLine(data, static_cast<std::size_t>(size));
            if (!timeLine) {
                reason = "timeline " + name + ": " + m_timeLineError;
                return false;
            }
            m_timeLines[name] = timeLine;
            return true;
        }
        case kKindStopMotion: {
            auto* stopMotion = new CFlatStopMotionData();
            // Until the object is in the map nothing else owns it, so a failed read has to release
            // it here. The emitter case below works the same way.
            if (!CFlatStopMotionData::Read(*stopMotion, record)) {
                stopMotion->Release();
                reason = "stop motion " + name + " damaged";
                return false;
            }
            m_stopMotions[name] = stopMotion;
            return true;
        }
        case kKindEmitter: {
            auto* emitter = new CFlatEmitterData();
            if (!CFlatEmitterData::Read(m_version, *emitter, record)) {
                emitter->Release();
                reason = "emitter " + name + " cut short";
                return false;
            }
            m_emitters[name] = emitter;
            return true;
        }
        default:
            return true;  // other kinds carry nothing the player uses
    }
}

bool CFlatData::NameExists(const std::string& name) const {
    return m_images.count(name) || m_sounds.count(name) || m_timeLines.count(name) ||
           m_stopMotions.count(name) || m_emitters.count(name);
}

ISurface* CFlatData::GetImage(const std::string& name) const {
    return Find(m_images, name);
}

IMemory* CFlatData::GetSound(const std::string& name) const {
    return Find(m_sounds, name);
}

CFlatTimeLineData* CFlatData::GetTimeLine(const std::string& name) const {
    return Find(m_timeLines, name);
}

CFlatStopMotionData* CFlatData::GetStopMotion(const std::string& name) const {
    return Find(m_stopMotions, name);
}

CFlatEmitterData* CFlatData::GetEmitter(const std::string& name) const {
    return Find(m_emitters, name);
}

bool CFlatData::IsMipmapped(ISurface* surface) const {
    const auto found = m_mipmaps.find(surface);
    // Only a stored value of exactly 1 counts as mipmapped; a surface this object does not know
    // gives false.
    return found != m_mipmaps.end() && found->second == 1;
}

void CFlatData::GetImageSize(const std::string& name, int& width, int& height) const {
    const CFlatStopMotionData* stopMotion = GetStopMotion(name);
    ISurface* surface = GetImage(stopMotion ? stopMotion->m_imageName : name);
    if (surface) {
        width = surface->GetWidth();
        height = surface->GetHeight();
    }
}

bool CFlatData::AddSound(const std::string& name, const std::uint8_t* bytes, std::size_t size) {
    // Alloc takes an int, so a size above its largest value would turn negative in the cast below.
    if (!bytes || size == 0 || size > 0x7FFFFFFF)
        return false;
    IMemory* memory = common::CreateMemory();
    if (!memory || !memory->Alloc(static_cast<int>(size))) {
        if (memory)
            memory->Release();
        return false;
    }
    std::memcpy(memory->GetBuffer(), bytes, size);
    const std::string key = NormalizeFlatName(name);
    const auto found = m_sounds.find(key);
    // The new copy is complete before the old sound is released, so a failed allocation leaves the
    // old one in place. Pointers from an earlier GetSound hold no reference and may be dead after
    // a replacement.
    if (found != m_sounds.end()) {
        found->second->Release();
        found->second = memory;
    } else {
        m_sounds.emplace(key, memory);
    }
    return true;
}

void CFlatData::GetImageNameList(std::vector<std::string>& names) const {
    names.clear();
    for (const auto& [name, surface] : m_images)
        names.push_back(name);
}

void CFlatData::GetSoundNameList(std::vector<std::string>& names) const {
    names.clear();
    for (const auto& [name, memory] : m_sounds)
        names.push_back(name);
}

int CFlatData::GetEndFrame() const {
    return m_mainTimeLine ? m_mainTimeLine->GetEndFrame() : -1;
}

const std::string& CFlatData::GetInfoText() {
    if (!m_infoText.empty())
        return m_infoText;
    std::string text;
    AppendFormat(text, common::SJ("FPS\n > %d\n\n").c_str(), m_frameRate);
    AppendFormat(text, common::SJ("ビューサイズ (px)\n > [%d, %d]\n\n").c_str(), m_viewWidth, m_viewHeight);
    AppendFormat(text, common::SJ("カメラからの距離 (m)\n > %f\n\n").c_str(),
                 static_cast<double>(m_cameraDistance));
    AppendFormat(text, common::SJ("１ｍのピクセル数\n > %f\n\n").c_str(),
                 static_cast<double>(m_pixelsPerMetre));
    AppendFormat(text, common::SJ("パーツとしてのサイズ (px)\n > [%d, %d]\n\n").c_str(), m_partWidth,
                 m_partHeight);
    AppendFormat(text, common::SJ("終了フレーム\n > %d\n\n").c_str(), GetEndFrame());
    AppendFormat(text, common::SJ("サウンド数\n > %d\n\n").c_str(), GetSoundCount());
    // Estimates texture memory at 4 bytes a pixel with both sides raised to a power of two. An
    // image of 640 x 480 counts as 1024 x 512, which is 2048 kb, or 3072 kb with the extra half
    // for mipmaps.
    const auto kilobytes = [this](ISurface* surface) {
        const double mipmap = IsMipmapped(surface) ? 1.5 : 1.0;
        return static_cast<double>(PowerOfTwo(surface->GetWidth()) * PowerOfTwo(surface->GetHeight()) * 4) *
               mipmap / 1024.0;
    };
    double total = 0.0;
    for (const auto& [name, surface] : m_images)
        total += kilobytes(surface);
    AppendFormat(text, common::SJ("テクスチャ数\n > %d枚 %f kb\n\n").c_str(), GetImageCount(), total);
    const std::string& yes = common::SJ("あり");
    const std::string& no = common::SJ("なし");
    for (const auto& [name, surface] : m_images) {
        AppendFormat(
            text, common::SJ(" >> %s [%d x %d]\n >> αマップ%s ミップマップ%s\n >> %f kb\n\n").c_str(),
            name.c_str(), surface->GetWidth(), surface->GetHeight(), (surface->HasAlpha() ? yes : no).c_str(),
            (IsMipmapped(surface) ? yes : no).c_str(), kilobytes(surface));
    }
    m_infoText = text;
    return m_infoText;
}

}  // namespace partsengine
