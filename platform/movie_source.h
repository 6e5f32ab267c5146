#pragma once
// Where a movie's pictures and sound come from: a source decodes one unit at a time (a frame
// already in the display's pixel format, or a run of sound at the output rate) and can start
// again from the beginning. The movie stream (movie_stream.h) runs a source on a thread of its
// own; the real source is FFmpeg's (movie_decoder.h), tests use a scripted one.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/presenter.h"

namespace platform {

// Stream times are 64-bit counts of 100 ns.
inline constexpr int64_t kMovieTimeUnitsPerSecond = 10'000'000;
// Frames larger than this on either side are refused: nothing the game shows needs them and a
// damaged header must not make the player reserve gigabytes.
inline constexpr int kMaxMovieSide = 2048;

// Results of opening a movie.
inline constexpr int kMovieOk = 0;
inline constexpr int kMovieNotFound = 1;   // the file cannot be opened
inline constexpr int kMovieNotAMovie = 2;  // no MPEG stream with a picture could be read
inline constexpr int kMovieTooLarge = 3;   // the frames exceed kMaxMovieSide
inline constexpr int kMovieNoFrame = 4;    // no frame could be decoded
inline constexpr int kMovieBadLayout = 5;  // the display's pixel layout is not one we draw

// One decoded picture: Width() x Height() pixels in the display's layout, rows packed.
struct MovieFrame {
    int64_t time = 0;      // presentation time from the stream's start
    int64_t duration = 0;  // how long it stands
    std::vector<uint8_t> pixels;
};

// Decoded sound: interleaved 16-bit stereo at the audio device's output rate.
struct MovieSound {
    int64_t time = 0;
    std::vector<int16_t> samples;
};

class MovieSource {
public:
    enum class Unit { kFrame, kSound, kEnd, kDamaged };

    virtual ~MovieSource() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // Of the display layout the frames are decoded into.
    virtual int BytesPerPixel() const = 0;
    // The length the container states (0 when it states none); decoded frames may go beyond.
    virtual int64_t StatedDuration() const = 0;
    virtual bool HasSound() const = 0;
    // Decodes until one unit is ready. `frame->pixels` may hold a buffer to reuse.
    virtual Unit Next(MovieFrame* frame, MovieSound* sound) = 0;
    // Back to the first unit with nothing buffered; false when the source cannot go back.
    virtual bool Rewind() = 0;
};

// Bytes per pixel of a layout that movies are decoded into (0 for one they cannot be).
int MovieBytesPerPixel(const PixelLayout& layout);

// How the stream opens a movie file: FFmpeg's decoder unless a test put its own in place.
using MovieOpener = std::function<std::unique_ptr<MovieSource>(
    const std::filesystem::path& path, const PixelLayout& layout, int* error)>;
std::unique_ptr<MovieSource> OpenMovieSource(const std::filesystem::path& path,
                                             const PixelLayout& layout, int* error);
// Replaces the opener; an empty function puts FFmpeg's back.
void SetMovieOpener(MovieOpener opener);

}  // namespace platform
