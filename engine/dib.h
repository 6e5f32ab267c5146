#pragma once
// CDIB: the engine's picture in main memory. 24-bit pixels, three bytes blue, green, red, rows
// top down and padded to a multiple of 4 bytes, two zero-filled spare rows below the picture,
// and an 8-bit alpha plane. It reads BMP and PNG pictures from an archive or the start-up
// folder, writes BMP files, and is the base of every drawing surface.
//
// Beside it live the things every pixel routine shares: the blit clipping rule, the blend
// tables and the processor-extension flag.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/alpha_plane.h"
#include "engine/pixel_format.h"
#include "engine/wnd_receiver.h"

class CArchiveFile;
class CDirectDrawSurface;

// Pictures larger than this are refused before any memory is taken for them: a damaged header
// must not make the program ask for gigabytes. The game's largest pictures are a few screens.
inline constexpr int kMaxPictureSide = 16384;
inline constexpr int64_t kMaxPicturePixels = int64_t{1} << 25;
constexpr bool IsSanePictureSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

// Access to the pixels of a picture or surface, for the code that draws into it (the text
// renderer) and for copies between them. `height` never counts spare rows.
struct DeviceContext {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
    int pixelFormat = pixel::kCodeNone;
    uint8_t* Row(int y) const { return bits + static_cast<ptrdiff_t>(y) * pitch; }
};

// Copies a w x h block from (sx, sy) of `src` to (dx, dy) of `dst`, converting between the
// pixel formats; the parts outside either side are left out. 0 when something was copied.
int CopyBits(const DeviceContext& dst, int dx, int dy, int w, int h, const DeviceContext& src,
             int sx, int sy);
// Scales the block (sx, sy, sw, sh) of `src` onto (dx, dy, dw, dh) of `dst`, each destination
// pixel taking the source pixel under its top-left corner; destination pixels outside `dst` and
// those whose source pixel lies outside `src` are left alone. Sizes below 1 copy nothing.
void StretchBits(const DeviceContext& dst, int dx, int dy, int dw, int dh, const DeviceContext& src,
                 int sx, int sy, int sw, int sh);

// The clip record of every clipped blit.
struct BlitRecord {
    int dstX = 0, dstY = 0;
    int dstWidth = 0, dstHeight = 0;  // of the destination bitmap
    int srcWidth = 0, srcHeight = 0;  // of the source bitmap
    // Results.
    int outDstX = 0, outDstY = 0;
    int outSrcX = 0, outSrcY = 0;
    int outWidth = 0, outHeight = 0;
    // The blit's rectangles; callers pass the destination and source corners and the blit's
    // width and height in both.
    int dstRectX = 0, dstRectY = 0, dstRectW = 0, dstRectH = 0;
    int srcRectX = 0, srcRectY = 0, srcRectW = 0, srcRectH = 0;
};

// One rectangle clipped against the bounds (0, 0, W, H): the visible corner, its offset into
// the rectangle and the visible size.
struct ClippedRect {
    int x = 0, y = 0;
    int offX = 0, offY = 0;
    int w = 0, h = 0;
};
bool ClipBltRect(int x, int y, int boundW, int boundH, int w, int h, ClippedRect* out);

// Blend tables: BlendMul[x][y] = floor(x * y / 255), BlendComp[v][a] = v - BlendMul[v][a], so a
// blend of d toward s by a is BlendMul[s][a] + BlendComp[d][a]: d at a = 0, s at a = 255.
extern uint8_t BlendMul[256][256];
extern uint8_t BlendComp[256][256];

// 1 when the processor offers MMX; set by every CDIB construction, read once per blit.
extern int g_bMMX;

// One bilinear sample of the neighbours a (top left), b (top right), c (bottom left) and
// d (bottom right) at fractions fx, fy in 0..255.
void BilinearSample(uint8_t* out, int fx, int fy, uint8_t a, uint8_t b, uint8_t c, uint8_t d);

class CDIB : public CWndReceiver {
public:
    // Decode results beside 0 (done).
    static constexpr int kNoSection = 1;     // the picture's memory cannot be had
    static constexpr int kBadBmpHeader = 2;  // header or sizes disagree with the data
    static constexpr int kBadBmpDepth = 3;   // neither 24 nor 32 bits per pixel
    static constexpr int kAlreadyCreated = 4;
    static constexpr int kNotPng = 5;
    static constexpr int kNoPngReader = 6;
    static constexpr int kNoPngInfo = 7;
    static constexpr int kPngDamaged = 8;  // libpng reported an error
    static constexpr int kPngRowSize = 9;  // rows would not be 4 bytes a pixel

    CDIB();
    ~CDIB() override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // An all-zero picture (only 1 plane of 24 bits is made). Already created: 0 and nothing
    // changes. 1 when it cannot be made.
    int Create(int width, int height, int planes, int bitsPerPixel);
    // Reads and decodes a picture: from `archive` when given, else from the start-up folder.
    // Names whose extension begins with ".png" (any case) are PNG, all others BMP. 1 when the
    // entry or file is missing or unreadable, else the result of Decode.
    int Read(const std::string& name, CArchiveFile* archive);
    // Builds the picture from a whole BMP (isBmp 1) or PNG (isBmp 0) file in memory.
    virtual int Decode(const uint8_t* data, size_t size, int isBmp);
    virtual void Destroy();
    // On WM_PAINT shows the picture at the screen's top-left corner; answers 0 to everything.
    int WndProc(WindowHandle hwnd, uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

    // Writes the picture as a 24-bit BMP file; 1 when the file cannot be written.
    int WriteBMP(const std::string& path) const;
    // Scaled copy from another picture. 0 done, 1 a size below 1.
    int StretchBltFrom(int dx, int dy, int dw, int dh, CDIB& source, int sx, int sy, int sw,
                       int sh);
    // Copies a surface of exactly this picture's size; 1 for any other size.
    int CopyFromSurface(CDirectDrawSurface& surface);
    // The 3 bytes of pixel (x, y); null outside the picture.
    uint8_t* GetPixel(int x, int y);

    DeviceContext* GetDC() { return &m_hdc; }
    uint8_t* GetBits() const { return m_bits; }
    uint8_t* GetRow(int y) const { return m_rows[y]; }
    const std::string& GetFileName() const { return m_fileName; }
    int HasAlpha() const { return m_hasAlpha; }
    int IsMMX() const { return g_bMMX; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetStride() const { return m_stride; }
    int IsCreated() const { return m_created; }
    CAlphaPlane& GetAlpha() { return m_alpha; }
    const CAlphaPlane& GetAlpha() const { return m_alpha; }

    // Fills the results of `record`; 1 when something is visible, else 0 (size 0).
    static int ClipBlit(BlitRecord* record);
    // Fills BlendMul and BlendComp; the application does it once at start-up.
    static void BuildBlendTables();

protected:
    // Makes the pixel memory (height + 2 rows, zeroed), the device context and the row table.
    bool MakeSection(int width, int height);

    uint8_t* m_bits = nullptr;
    std::vector<uint8_t*> m_rows;
    int m_hasAlpha = 0;
    CAlphaPlane m_alpha;
    DeviceContext m_hdc;
    int m_stride = 0;
    int m_width = 0;
    int m_height = 0;
    std::string m_fileName = "none";
    std::vector<uint8_t> m_section;
    int m_imageSize = 0;
    int m_created = 0;

private:
    int DecodeBmp(const uint8_t* data, size_t size);
    int DecodePng(const uint8_t* data, size_t size);
};
