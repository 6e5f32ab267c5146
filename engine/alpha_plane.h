#pragma once
// CAlphaPlane: an 8-bit plane of width x height bytes. Every picture carries one as its
// per-pixel opacity (255 opaque, 0 transparent); on its own it serves as a mask (255 protects a
// pixel), as the weight map of mask transitions and as a rule image.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CArchiveFile;

class CAlphaPlane {
public:
    CAlphaPlane() = default;
    virtual ~CAlphaPlane() = default;
    CAlphaPlane(const CAlphaPlane&) = delete;
    CAlphaPlane& operator=(const CAlphaPlane&) = delete;

    // All zero. 1 when already created (the old bytes stay), 2 when the memory cannot be had.
    int Create(int width, int height);
    // Rows copied from `data`, which holds height rows of width bytes from the bottom row up.
    int CreateFromBottomUp(int width, int height, const uint8_t* data);
    // Each byte is the first (blue) byte of the pixel of top-down 24-bit rows `stride` bytes
    // apart (0 means tightly packed rows of 3 x width bytes).
    int CreateFromRGB(const uint8_t* pixels, int width, int height, int stride = 0);
    int Destroy();

    uint8_t* GetRow(int n) const;
    uint8_t* GetData() const { return m_data; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsCreated() const { return m_data != nullptr; }

    // Sets the plane's bytes (never the two spare rows).
    int Fill(uint8_t value);
    // 1 when nothing of the rectangle lies on the plane.
    int FillRect(int x, int y, int w, int h, uint8_t value);
    // 1 when empty, 2 when `length` is not width x height.
    int CopyFrom(const uint8_t* bytes, size_t length);

    // Clipped transfers from another plane. Mode 0 copies, mode 1 adds with saturation at 255.
    // 2 this plane empty, 3 source empty, 4 nothing visible, 1 unknown mode.
    int Blt(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx, int sy, int mode);
    // A copy in which every source byte 127 is written as `value`.
    int BltReplaceHalf(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx, int sy,
                       uint8_t value);
    // A copy in which every source byte `oldValue` is written as `newValue` (the message window
    // turns its picture's 192 into the player's window opacity this way).
    int BltReplaceValue(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx, int sy,
                        uint8_t newValue, uint8_t oldValue);

    // The plane from the blue channel of a picture (BMP or PNG) read as CDIB::Read does;
    // 1 when the picture cannot be read.
    int LoadImage(const std::string& name, CArchiveFile* archive);
    // Writes the plane as a grey 24-bit BMP (each byte v becomes the pixel v, v, v).
    int SaveBmp(const std::string& path) const;

private:
    // Calls fn(destinationRow, sourceRow, width) for each visible row of a clipped blit.
    template <typename RowFn>
    int ForEachBlitRow(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx, int sy,
                       RowFn&& fn);
    void MakeRows();

    uint8_t* m_data = nullptr;
    std::vector<uint8_t*> m_rows;
    std::unique_ptr<uint8_t[]> m_raw;
    int m_height = 0;
    int m_width = 0;
};
