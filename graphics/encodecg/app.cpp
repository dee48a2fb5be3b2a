/*
 * Turns a surface into a complete QNT file in memory. EncodeQNT takes a snapshot of the surface's
 * layout, replaces colour and alpha values by differences from their neighbours, deflates the two
 * planes separately and joins them behind a fixed header. The streams must exist before the header
 * is written, because it records their sizes. Failures on the way return null, and the caller owns
 * the block that is returned.
 */
#include "graphics/encodecg/app.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/compression/zlib_stream.h"
#include "graphics/encodecg/bmp_info.h"

namespace encodecg {

namespace {

// The fields written below end at byte 44; the rest of the header stays zero from the memset.
constexpr int kHeaderSize = 68;

// The stored byte of the value at p (step bytes a pixel, rows pitch apart):
// predictor − value, the predictor being nothing at (0, 0), the left value on
// the top row, the upper value in the left column and their halved sum
// elsewhere.
inline std::uint8_t Stored(const std::uint8_t* p, int x, int y, std::int64_t pitch, int step) {
    // Differences wrap modulo 256: a left value of 10 and a value of 12 store 254. The neighbours
    // are read from the source, not from stored bytes, so the order in which pixels are visited
    // does not matter.
    if (y == 0)
        return x == 0 ? p[0] : static_cast<std::uint8_t>(p[-step] - p[0]);
    if (x == 0)
        return static_cast<std::uint8_t>(p[-pitch] - p[0]);
    // With 10 on the left, 13 above and a value of 12, the halved sum is 11 and the stored byte is
    // 255.
    return static_cast<std::uint8_t>(((p[-step] + p[-pitch]) >> 1) - p[0]);
}

// Deflates at level 9, window 15, memory level 8, default strategy.
bool Deflate(const std::vector<std::uint8_t>& plane, std::vector<std::uint8_t>& out) {
    IMemory* block = nutria::DeflateZlibStream(nutria::kZlibSmallestLevel, plane.data(), plane.size());
    if (!block)
        return false;
    // The bytes are copied out because the block is released right after.
    out.assign(block->GetBuffer(), block->GetBuffer() + block->GetSize());
    block->Release();
    return true;
}

// Writes the low byte first whatever the host's byte order, and needs no alignment of p.
void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

}  // namespace

int CApp::AddRef() {
    thread::CCriticalLock lock(&m_lock);
    return ++m_refs;
}

int CApp::Release() {
    thread::CCriticalLock lock(&m_lock);
    if (--m_refs <= 0) {
        // The lock is a member of this object, so it must be let go before the delete; otherwise
        // the guard would touch a destroyed lock on return.
        lock.Unlock();
        delete this;
        return 0;
    }
    return m_refs;
}

IMemory* CApp::EncodeQNT(ISurface* surface, int) {
    if (!surface)
        return nullptr;
    CBMPInfo info;
    info.Fill(surface);
    if (info.width <= 0 || info.height <= 0)
        return nullptr;
    // Both sides are rounded up to even numbers so that the 2 × 2 blocks are complete: a 5 × 3
    // surface gets planes of 6 × 4.
    const std::int64_t w2 = std::int64_t{info.width} + (info.width & 1);
    const std::int64_t h2 = std::int64_t{info.height} + (info.height & 1);
    const std::int64_t area = w2 * h2;

    try {
        std::vector<std::uint8_t> pixelStream;
        if (info.hasColour) {
            if ((info.bitsPerPixel != 24 && info.bitsPerPixel != 32) || !info.pixels)
                return nullptr;
            // Channel blocks blue, green, red; within each, 2 × 2 blocks in the
            // order top-left, bottom-left, top-right, bottom-right. The padding
            // column and row stay zero.
            std::vector<std::uint8_t> plane(static_cast<std::size_t>(area * 3), 0);
            for (int c = 0; c < 3; ++c) {
                std::uint8_t* out = plane.data() + c * area;
                for (int y = 0; y < info.height; ++y) {
                    const std::uint8_t* p = info.pixels + std::int64_t{y} * info.pitch + c;
                    // Two source rows share 2 × w2 bytes. With w2 = 6, the pixel at x = 3, y = 2
                    // goes to row offset 12 plus column offset 4 + 2, byte 18 of its channel.
                    std::uint8_t* row = out + (y >> 1) * w2 * 2 + (y & 1);
                    for (int x = 0; x < info.width; ++x, p += info.bytesPerPixel)
                        row[(x >> 1) * 4 + (x & 1) * 2] = Stored(p, x, y, info.pitch, info.bytesPerPixel);
                }
            }
            if (!Deflate(plane, pixelStream))
                return nullptr;
        }
        std::vector<std::uint8_t> alphaStream;
        if (info.hasAlpha) {
            // Interleaved as byte 3 of a 32-bit pixel, else a plane of its own;
            // a surface with neither cannot be read.
            const std::uint8_t* source = nullptr;
            int step = 1;
            std::int64_t pitch = info.alphaPitch;
            // The interleaved byte wins over a separate plane. The pitch must change with the
            // source, since Stored uses it to reach the row above.
            if (info.bitsPerPixel == 32 && info.pixels) {
                source = info.pixels + 3;
                step = 4;
                pitch = info.pitch;
            } else {
                source = info.alpha;
            }
            if (!source)
                return nullptr;
            std::vector<std::uint8_t> plane(static_cast<std::size_t>(area), 0);
            for (int y = 0; y < info.height; ++y) {
                const std::uint8_t* p = source + y * pitch;
                // Alpha is laid out row by row, unlike the colour blocks, with the padding column
                // and row left at zero.
                std::uint8_t* out = plane.data() + y * w2;
                for (int x = 0; x < info.width; ++x, p += step)
                    out[x] = Stored(p, x, y, pitch, step);
            }
            if (!Deflate(plane, alphaStream))
                return nullptr;
        }

        // Summed in 64 bits, because Alloc takes an int and a larger total must be refused rather
        // than wrapped.
        const std::int64_t total = kHeaderSize + static_cast<std::int64_t>(pixelStream.size()) +
                                   static_cast<std::int64_t>(alphaStream.size());
        if (total > 0x7FFFFFFF)
            return nullptr;
        IMemory* file = common::CreateMemory();
        if (!file)
            return nullptr;
        if (!file->Alloc(static_cast<int>(total))) {
            file->Release();
            return nullptr;
        }
        std::uint8_t* d = file->GetBuffer();
        std::memset(d, 0, kHeaderSize);
        // Four bytes are copied, so the string's terminating zero is part of the signature.
        std::memcpy(d, "QNT", 4);
        PutU32(d + 4, 2);
        PutU32(d + 8, kHeaderSize);
        PutU32(d + 12, 0);  // origin x
        PutU32(d + 16, 0);  // origin y
        PutU32(d + 20, static_cast<std::uint32_t>(info.width));
        PutU32(d + 24, static_cast<std::uint32_t>(info.height));
        PutU32(d + 28, 24);
        PutU32(d + 32, 1);
        // A size of 0 marks a stream that was not made because the surface lacks that part.
        PutU32(d + 36, static_cast<std::uint32_t>(pixelStream.size()));
        PutU32(d + 40, static_cast<std::uint32_t>(alphaStream.size()));
        if (!pixelStream.empty())
            std::memcpy(d + kHeaderSize, pixelStream.data(), pixelStream.size());
        if (!alphaStream.empty())
            std::memcpy(d + kHeaderSize + pixelStream.size(), alphaStream.data(), alphaStream.size());
        return file;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

IEncodeCG* CreateEncoder() {
    return new (std::nothrow) CApp();
}

}  // namespace encodecg
