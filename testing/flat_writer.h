#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Builds ".flat" animation files for tests, seeds and benchmarks, from a
// description of their chunks. Records are laid out as the writer's format
// version says; timeline bodies are packed from version 4. The optional
// fields replace what the description implies, to make damaged files.
namespace testsupport {

using FlatBytes = std::vector<std::uint8_t>;

struct FlatHeader {
    bool longForm = true;  // 64 bytes, else the 32-byte form
    int version = 7;
    int frameRate = 60;
    int viewWidth = 640;
    int viewHeight = 480;
    float cameraDistance = 20.0f;
    float viewWidthMetres = 10.0f;
    int partWidth = 320;
    int partHeight = 240;
    int spriteLayers = 1;  // long form only
};

struct FlatGraphicKey {
    float x = 0.0f;  // written as ints before version 5
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::array<float, 3> rotation{};
    std::array<std::int32_t, 3> add{};
    std::array<std::int32_t, 3> multiply{255, 255, 255};
    std::int32_t alpha = 255;
    std::array<std::int32_t, 4> clip{};
    std::int32_t drawFilter = 0;
    std::int32_t originX = 0;
    std::int32_t originY = 0;
    std::int32_t flipVertical = 0;
    std::int32_t flipHorizontal = 0;
};

struct FlatScriptKey {
    std::int32_t frame = 0;
    std::vector<std::int32_t> commands;  // written as given: the closing 0 included
};

struct FlatLayer {
    std::string name;
    std::string resource;
    std::int32_t kind = 3;
    std::int32_t start = 0;
    std::int32_t count = 0;
    std::vector<FlatGraphicKey> keys;  // written as given, whatever the count says
    std::vector<std::int32_t> soundFrames;
    std::vector<FlatScriptKey> scriptKeys;
    std::optional<std::uint32_t> keyCount;  // the sound or script key count written
};

struct FlatTimeLine {
    FlatTimeLine() = default;
    FlatTimeLine(std::vector<FlatLayer> list) : layers(std::move(list)) {}
    std::vector<FlatLayer> layers;
    std::optional<std::uint32_t> layerCount;
};

// How a timeline body is packed from version 4.
struct FlatPacking {
    std::optional<std::uint32_t> unpackedSize;
    std::optional<FlatBytes> stream;  // replaces the zlib stream
};

struct FlatStopMotion {
    std::string image;
    std::int32_t framesPerImage = 1;
    std::int32_t playMode = 0;
};

struct FlatEmitter {
    std::string resource;
    std::int32_t originPosition = 5;
    std::int32_t shape = 0;
    float shapeSizeA = 0.0f;
    float shapeSizeB = 0.0f;
    std::int32_t particleCount = 0;
    std::int32_t life = 1;
    std::array<float, 6> scale{};
    std::array<float, 6> scaleRandom{};
    std::int32_t scaleSharedRandom = 0;
    std::int32_t directionMode = 0;
    std::array<float, 3> direction{};
    float spreadAngle = 0.0f;
    std::int32_t followMode = 0;
    std::int32_t positionMode = 2;
    std::array<std::int32_t, 8> inherit{};
    float initialSpeed = 0.0f;
    float acceleration = 0.0f;
    float extraDistance = 0.0f;
    float extraDistanceExponent = 0.0f;
    float speedRandom = 0.0f;
    std::int32_t gravity = 0;
    float mass = 1.0f;
    float drag = 1.0f;
    std::int32_t alignToDirection = 0;
    std::array<float, 6> rotation{};
    std::array<float, 6> rotationRandom{};
    std::int32_t rotationSharedRandom = 0;
    std::int32_t fadeInFrames = 1;
    std::int32_t fadeOutFrames = 1;
    std::int32_t drawFilter = 0;
    std::int32_t randomSeed = 0;
    std::int32_t pathMode = 0;
    std::array<float, 3> pathTarget{};
    std::string pathImage;
};

struct FlatEntry {
    std::string name;  // Shift-JIS
    std::int32_t kind = 2;
    FlatBytes data;
    std::optional<std::uint32_t> nameLength;  // the name's bytes and padding stay
    std::optional<std::int32_t> dataSize;     // the data's bytes stay
    std::optional<std::size_t> padding;       // zero bytes after the data
};

class CFlatWriter {
public:
    explicit CFlatWriter(int version = 7) : m_version(version) {}
    int Version() const { return m_version; }

    // Chunks, in the order added.
    void AddHeader(const FlatHeader& header);
    // The header with the writer's version and the given frame rate.
    void AddHeader();
    void AddLibrary(const std::vector<FlatEntry>& entries, std::optional<std::uint32_t> count = {});
    void AddTimeLine(const FlatTimeLine& timeLine, const FlatPacking& packing = {});
    // Any tag (the first four bytes are written) and payload; `size` replaces the size field.
    void AddChunk(const std::string& tag, const FlatBytes& payload, std::optional<std::uint32_t> size = {});
    FlatBytes Build() const { return m_bytes; }

    // Pieces, laid out for the writer's version.
    FlatBytes TimeLineBody(const FlatTimeLine& timeLine) const;
    FlatBytes Pack(const FlatBytes& body, const FlatPacking& packing = {}) const;
    FlatEntry Image(const std::string& name, const FlatBytes& file, std::int32_t mipmap = 0) const;
    static FlatEntry Sound(const std::string& name, const FlatBytes& file);
    FlatEntry TimeLineEntry(const std::string& name, const FlatTimeLine& timeLine) const;
    static FlatEntry StopMotion(const std::string& name, const FlatStopMotion& record);
    FlatEntry Emitter(const std::string& name, const FlatEmitter& record) const;
    // A text field: length, bytes, zeros to a multiple of 4.
    static void AppendText(FlatBytes& out, const std::string& text, std::optional<std::uint32_t> length = {});
    static void AppendInt(FlatBytes& out, std::int32_t value);
    static void AppendFloat(FlatBytes& out, float value);

private:
    int m_version;
    FlatBytes m_bytes;
};

// A graphic layer of `count` frames from `start`, each key at x = frame.
FlatLayer FlatGraphicLayer(const std::string& resource, std::int32_t start, std::int32_t count);

}  // namespace testsupport
