/*
 * Keeps a plane of bytes in one block of memory and reaches it through a table of row pointers.
 * The Create functions allocate the block and build the table, and an existing plane must go
 * through Destroy before it can be created again. Transfers between planes go through
 * ForEachBlitRow, which checks both planes, clips the rectangle and hands each visible pair of
 * rows to a small function that does the byte work. Pictures come in and go out through a
 * temporary CDIB.
 */
#include "engine/alpha_plane.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/dib.h"

int CAlphaPlane::Create(int width, int height) {
    if (m_data)
        return 1;
    if (!IsSanePictureSize(width, height))
        return 2;
    // Two spare rows below the plane, and the data aligned to 8 bytes.
    const size_t bytes = static_cast<size_t>(width) * (height + 2) + 8;
    // The nothrow form turns a failed allocation into result 2 instead of an exception.
    m_raw.reset(new (std::nothrow) uint8_t[bytes]);
    if (!m_raw)
        return 2;
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_raw.get());
    // The shift is 1 to 8 bytes, never 0, which the 8 extra bytes cover: a start with remainder 3
    // moves by 5, an aligned one by 8.
    m_data = m_raw.get() + (8 - start % 8);
    m_width = width;
    m_height = height;
    // The spare rows are cleared too, although MakeRows gives them no pointer and Fill leaves them
    // alone.
    std::memset(m_data, 0, static_cast<size_t>(width) * (height + 2));
    MakeRows();
    return 0;
}

// The pointers lead into m_data, so they must be rebuilt whenever the block changes. Rows follow
// each other without padding: row 2 of a plane 5 wide starts at byte 10.
void CAlphaPlane::MakeRows() {
    m_rows.resize(m_height);
    for (int i = 0; i < m_height; ++i)
        m_rows[i] = m_data + static_cast<size_t>(i) * m_width;
}

int CAlphaPlane::CreateFromBottomUp(int width, int height, const uint8_t* data) {
    if (int r = Create(width, height))
        return r;
    for (int i = 0; i < height; ++i) {
        // The first source row lands in the last plane row: with height 3, source rows 0, 1, 2 go
        // to rows 2, 1, 0.
        std::memcpy(m_rows[height - 1 - i], data + static_cast<size_t>(i) * width, width);
    }
    return 0;
}

int CAlphaPlane::CreateFromRGB(const uint8_t* pixels, int width, int height, int stride) {
    if (int r = Create(width, height))
        return r;
    if (stride == 0)
        stride = width * 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + static_cast<size_t>(y) * stride;
        uint8_t* dst = m_rows[y];
        for (int x = 0; x < width; ++x)
            dst[x] = src[x * 3];
    }
    return 0;
}

// Empties the plane so that Create accepts it again. Pointers handed out by GetRow or GetData are
// dead afterwards.
int CAlphaPlane::Destroy() {
    m_rows.clear();
    m_raw.reset();
    m_data = nullptr;
    m_width = m_height = 0;
    return 0;
}

uint8_t* CAlphaPlane::GetRow(int n) const {
    // The range is tested against m_height, so the spare rows cannot be reached this way.
    if (m_rows.empty() || n < 0 || n >= m_height)
        return nullptr;
    return m_rows[n];
}

// An empty plane is not an error here: nothing is written and the answer is still 0.
int CAlphaPlane::Fill(uint8_t value) {
    if (m_data)
        std::memset(m_data, value, static_cast<size_t>(m_width) * m_height);
    return 0;
}

int CAlphaPlane::FillRect(int x, int y, int w, int h, uint8_t value) {
    ClippedRect c;
    if (!m_data || !ClipBltRect(x, y, m_width, m_height, w, h, &c))
        return 1;
    for (int row = 0; row < c.h; ++row)
        std::memset(m_rows[c.y + row] + c.x, value, c.w);
    return 0;
}

int CAlphaPlane::CopyFrom(const uint8_t* bytes, size_t length) {
    if (!m_data)
        return 1;
    // The length must match exactly, since the bytes are copied in one piece over rows that have
    // no padding.
    if (length != static_cast<size_t>(m_width) * m_height)
        return 2;
    std::memcpy(m_data, bytes, length);
    return 0;
}

// The checks run in a fixed order, so with both planes empty the answer is 2, not 3. Code 1 is
// left free for Blt to report an unknown mode.
template <typename RowFn>
int CAlphaPlane::ForEachBlitRow(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx,
                                int sy, RowFn&& fn) {
    if (!m_data)
        return 2;
    if (!source.m_data)
        return 3;
    BlitRecord r;
    r.dstX = dx, r.dstY = dy;
    r.dstWidth = m_width, r.dstHeight = m_height;
    r.srcWidth = source.m_width, r.srcHeight = source.m_height;
    r.dstRectX = dx, r.dstRectY = dy, r.dstRectW = w, r.dstRectH = h;
    r.srcRectX = sx, r.srcRectY = sy, r.srcRectW = w, r.srcRectH = h;
    if (!CDIB::ClipBlit(&r))
        return 4;
    for (int row = 0; row < r.outHeight; ++row) {
        fn(m_rows[r.outDstY + row] + r.outDstX, source.m_rows[r.outSrcY + row] + r.outSrcX,
           r.outWidth);
    }
    return 0;
}

int CAlphaPlane::Blt(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx, int sy,
                     int mode) {
    switch (mode) {
        case 0:
            // memmove: a plane may be blitted onto itself.
            return ForEachBlitRow(
                dx, dy, w, h, source, sx, sy,
                [](uint8_t* d, const uint8_t* s, int n) { std::memmove(d, s, n); });
        case 1:
            return ForEachBlitRow(dx, dy, w, h, source, sx, sy,
                                  [](uint8_t* d, const uint8_t* s, int n) {
                                      for (int i = 0; i < n; ++i) {
                                          // The sum is formed as int and so cannot wrap before the
                                          // limit: 200 + 100 = 300 becomes 255.
                                          d[i] = static_cast<uint8_t>(std::min(255, d[i] + s[i]));
                                      }
                                  });
        default: {
            // The planes and the clipping are reported before the mode.
            int r =
                ForEachBlitRow(dx, dy, w, h, source, sx, sy, [](uint8_t*, const uint8_t*, int) {});
            return r != 0 ? r : 1;
        }
    }
}

int CAlphaPlane::BltReplaceHalf(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx,
                                int sy, uint8_t value) {
    // The new value comes before the old one in the argument list; swapping them would still
    // compile.
    return BltReplaceValue(dx, dy, w, h, source, sx, sy, value, 127);
}

int CAlphaPlane::BltReplaceValue(int dx, int dy, int w, int h, const CAlphaPlane& source, int sx,
                                 int sy, uint8_t newValue, uint8_t oldValue) {
    return ForEachBlitRow(dx, dy, w, h, source, sx, sy, [&](uint8_t* d, const uint8_t* s, int n) {
        // The test reads the source byte, not the one already in the destination. With oldValue
        // 192 and newValue 80, source bytes 10, 192, 255 arrive as 10, 80, 255.
        for (int i = 0; i < n; ++i)
            d[i] = s[i] == oldValue ? newValue : s[i];
    });
}

int CAlphaPlane::LoadImage(const std::string& name, CArchiveFile* archive) {
    CDIB picture;
    if (picture.Read(name, archive) != 0)
        return 1;
    // An already created plane is not replaced: Create answers 1, the same code as for an
    // unreadable picture, so Destroy has to come first when reloading.
    return CreateFromRGB(picture.GetBits(), picture.GetWidth(), picture.GetHeight(),
                         picture.GetStride());
}

int CAlphaPlane::SaveBmp(const std::string& path) const {
    CDIB picture;
    if (picture.Create(m_width, m_height, 1, 24) != 0)
        return 1;
    // Row by row: the plane's rows have no alignment, the picture's are padded to 4 bytes.
    for (int y = 0; y < m_height; ++y) {
        uint8_t* dst = picture.GetRow(y);
        const uint8_t* src = m_rows[y];
        for (int x = 0; x < m_width; ++x)
            dst[x * 3] = dst[x * 3 + 1] = dst[x * 3 + 2] = src[x];
    }
    return picture.WriteBMP(path);
}
