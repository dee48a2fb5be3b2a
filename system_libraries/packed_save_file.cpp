/*
 * Packs a save image into a small header plus a zlib stream and takes it apart again, working on
 * byte vectors so that the caller does the disk reading and writing. Both directions go through
 * the same fields in the same order (magic, version, image size, stream size, stream), so a change
 * to one needs the same change in the other. The backup helper stands apart: it copies a file byte
 * for byte and never looks at the layout.
 */
#include "system_libraries/packed_save_file.h"

#include <cstring>

#include "foundation/files/file_functions.h"
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "foundation/compression/zlib_stream.h"

namespace savedata {

UnpackResult UnpackSaveFile(const std::vector<std::uint8_t>& file, const char* magic,
                            std::vector<std::uint8_t>& image) {
    fileimage::CFileImageAnalyser reader(file);
    std::string text;
    std::int32_t version = 0;
    std::int32_t imageSize = 0;
    std::int32_t streamSize = 0;
    if (!reader.ReadCString(text) || text != magic || !reader.ReadInt(version) || version != 0 ||
        !reader.ReadInt(imageSize) || !reader.ReadInt(streamSize))
        return UnpackResult::Bad;
    if (imageSize < 0 || streamSize < 0)
        return UnpackResult::Bad;
    // One size of 0 is enough, whatever the other says; the magic and version have already matched
    // by then.
    if (imageSize == 0 || streamSize == 0)
        return UnpackResult::Empty;
    // The limits are 64-bit, so the product cannot overflow an int. A stream of 10 bytes may
    // announce at most 10 * 1032 = 10320 image bytes.
    if (imageSize > kMaxImageSize || imageSize > kMaxInflateRatio * streamSize ||
        reader.GetRemaining() < static_cast<std::size_t>(streamSize))
        return UnpackResult::Bad;
    // Inflating into a local vector leaves the caller's image untouched when the stream turns out
    // to be damaged.
    std::vector<std::uint8_t> inflated(static_cast<std::size_t>(imageSize));
    if (!nutria::InflateZlibStreamExactly(inflated.data(), inflated.size(), reader.GetCursor(),
                                          static_cast<std::size_t>(streamSize)))
        return UnpackResult::Bad;
    image.swap(inflated);
    return UnpackResult::Image;
}

bool PackSaveFile(const std::vector<std::uint8_t>& image, const char* magic,
                  std::vector<std::uint8_t>& file) {
    IMemory* stream = nutria::DeflateZlibStream(nutria::kZlibSmallestLevel, image.data(), image.size());
    if (!stream)
        return false;
    fileimage::CFileImageMaker writer;
    writer.WriteString(magic);
    writer.WriteInt(0);
    writer.WriteInt(static_cast<std::int32_t>(image.size()));
    writer.WriteInt(static_cast<std::int32_t>(stream->GetSize()));
    std::vector<std::uint8_t>& bytes = writer.GetVector();
    // The bytes are copied before Release, because the buffer belongs to the stream object.
    bytes.insert(bytes.end(), stream->GetBuffer(),
                 stream->GetBuffer() + static_cast<std::size_t>(stream->GetSize()));
    stream->Release();
    file.swap(bytes);
    return true;
}

bool KeepDamagedFile(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!filesystem::FileExists(path) || !filesystem::LoadFile(path, bytes))
        return false;
    return filesystem::SaveFile(bytes, path + ".bak");
}

}  // namespace savedata
