/*
 * Stands in for a drawable sprite and never draws. Calls arrive through the sprite interface and
 * either add a line of text to one log, in call order, or overwrite a plain field; the getters
 * answer from fields a test sets through the constructor or directly. A test therefore checks
 * order and arguments in the log, and the last value of z, visibility and alpha clipper in their
 * fields. Lifetime follows the reference count, so the fields and the log can be read only while a
 * reference is held.
 */
#pragma once

// A part sprite that records what its holder asks of it, for tests of the
// state slots and of the part record.
#include "foundation/files/file_image_analyser.h"
#include "foundation/files/file_image_maker.h"
#include "parts/sprites/sprite.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace partsengine::testsupport_parts {

class CRecordingSprite : public CSprite {
public:
    explicit CRecordingSprite(int kind = kSpriteKindCG, bool content = false, int count = 1)
        : m_kind(kind), m_content(content), m_count(count) {}

    int AddRef() override { return ++m_refs; }
    // The count is copied first because the member is gone after the delete. Instances must come
    // from new, since the last Release deletes them.
    int Release() override {
        const int refs = --m_refs;
        if (refs == 0)
            delete this;
        return refs;
    }
    int GetKind() const override { return m_kind; }
    int GetSpriteCount() const override { return m_count; }
    bool IsDirty() const override { return m_dirty; }
    // Logged as well as stored, so a test can see whether the flag was cleared before or after a
    // transform update.
    void ClearDirty() override {
        m_dirty = false;
        m_log.push_back("ClearDirty");
    }
    // The camera is left out of the log line, so a test cannot tell from it which camera was
    // passed.
    void UpdateTransform(float x, float y, int originMode, float scaleX, float scaleY, float rotationX,
                         float rotationY, float rotationZ, const CPartCamera&) override {
        m_log.push_back("UpdateTransform " +
                        Placement(x, y, originMode, scaleX, scaleY, rotationX, rotationY, rotationZ));
    }
    void SetZ(int z) override { m_z = z; }
    void SetShow(bool shown) override { m_shown = shown; }
    void SetAlpha(int alpha) override { m_log.push_back("SetAlpha " + std::to_string(alpha)); }
    void SetDrawFilter(int filter) override { m_log.push_back("SetDrawFilter " + std::to_string(filter)); }
    void SetAlphaClipper(int number) override { m_clipper = number; }
    void SetAddColor(int r, int g, int b) override { m_log.push_back("SetAddColor " + Rgb(r, g, b)); }
    void SetMultiplyColor(int r, int g, int b) override {
        m_log.push_back("SetMultiplyColor " + Rgb(r, g, b));
    }
    // The bool is written as 0 or 1: (2, true) gives "SetRenderFlags 2 1".
    void SetRenderFlags(int linear, bool mipmap) override {
        m_log.push_back("SetRenderFlags " + std::to_string(linear) + " " + std::to_string(mipmap));
    }
    bool HasContent() const override { return m_content; }
    int GetSpriteNumber() const override { return m_number; }
    // Appends without clearing, and adds the initial -1 too, so the caller's list grows by one on
    // each call.
    void GetSpriteNumbers(std::vector<int>& numbers) const override { numbers.push_back(m_number); }
    bool HitTest(int px, int py, float x, float y, int originMode, float scaleX, float scaleY,
                 float rotationX, float rotationY, float rotationZ, const CPartCamera&,
                 bool pixelTest) override {
        m_log.push_back("HitTest " + std::to_string(px) + "," + std::to_string(py) + " " +
                        Placement(x, y, originMode, scaleX, scaleY, rotationX, rotationY, rotationZ) + " " +
                        std::to_string(pixelTest));
        return true;
    }
    // The offset tells this answer from a bare coordinate: x = 12.7 is cut to 12 and gives 1012.
    int GetLeft(float x, float, int, float, float, float, float, float, const CPartCamera&) const override {
        return static_cast<int>(x) + 1000;
    }
    int GetTop(float, float y, int, float, float, float, float, float, const CPartCamera&) const override {
        return static_cast<int>(y) + 1000;
    }
    int GetWidth() const override { return 0; }
    int GetHeight() const override { return 0; }
    void Update(int elapsed) override { m_log.push_back("Update " + std::to_string(elapsed)); }
    void Restart() override { m_log.push_back("Restart"); }
    bool IsRotatable() const override { return true; }
    bool IsScalable() const override { return true; }
    // Four bytes of its own, to see where a slot's data lies in an image.
    bool Save(fileimage::CFileImageMaker& writer) const override {
        // The bytes are written even when the save is set to fail, so a failed save still
        // lengthens the image by four bytes.
        writer.WriteInt(m_payload);
        return !m_failSave;
    }
    bool Load(fileimage::CFileImageAnalyser& reader) override { return reader.ReadInt(m_payload); }

    static std::string Rgb(int r, int g, int b) {
        return std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b);
    }
    // %g drops trailing zeros, so (1.5, 2), mode 0, scale 1, 1 and rotation 0, 0, 90 read "1.5,2
    // m0 s1,1 r0,0,90".
    static std::string Placement(float x, float y, int mode, float sx, float sy, float rx, float ry,
                                 float rz) {
        char text[160];
        std::snprintf(text, sizeof text, "%g,%g m%d s%g,%g r%g,%g,%g", x, y, mode, sx, sy, rx, ry, rz);
        return text;
    }

    // The creator holds the first reference; no AddRef is needed after new.
    int m_refs = 1;
    int m_kind;
    bool m_content;
    int m_count;
    bool m_dirty = true;
    bool m_shown = false;
    // Starts outside the usual values, as m_clipper does with -2, so a setter that never ran
    // differs from one that passed 0.
    int m_z = -1;
    int m_clipper = -2;
    int m_number = -1;
    std::int32_t m_payload = 0;
    bool m_failSave = false;
    std::vector<std::string> m_log;
};

}  // namespace partsengine::testsupport_parts
