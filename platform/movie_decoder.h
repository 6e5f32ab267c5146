#pragma once
// The movie source on libavformat, libavcodec, libswscale and libswresample. Only MPEG
// containers (program streams and bare MPEG video) with MPEG-1/2 video and MPEG audio are
// opened, only through the file protocol or from memory, and the probe reads a bounded amount,
// so a movie file can make the decoder do nothing but decode MPEG.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/movie_source.h"

struct SwsContext;

namespace platform {

// Opens the movie file at `path`. Null with *error (kMovie...) when it cannot be played.
std::unique_ptr<MovieSource> OpenMovieFile(const std::filesystem::path& path,
                                           const PixelLayout& layout, int* error);
// The same on bytes in memory (the fuzzer's way in).
std::unique_ptr<MovieSource> OpenMovieBytes(std::vector<uint8_t> bytes, const PixelLayout& layout,
                                            int* error);

// Converts decoded pictures into the display's layout at one size: the movie's, to which a
// picture of another size is scaled.
class MovieFrameConverter {
public:
    MovieFrameConverter(int width, int height, const PixelLayout& layout);
    ~MovieFrameConverter();
    MovieFrameConverter(const MovieFrameConverter&) = delete;
    MovieFrameConverter& operator=(const MovieFrameConverter&) = delete;

    // The planes of a `sourceWidth` x `sourceHeight` picture in libavutil's pixel format
    // `sourceFormat` into `dest`, rows `pitch` bytes apart. False when they cannot be converted.
    bool Convert(int sourceWidth, int sourceHeight, int sourceFormat, const uint8_t* const planes[],
                 const int strides[], uint8_t* dest, int pitch);
    // The planar YUV 4:2:0 format of MPEG pictures.
    static int Yuv420Format();

private:
    SwsContext* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int format_ = -1;
};

}  // namespace platform
