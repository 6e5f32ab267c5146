/*
 * Picks the function that opens a movie, a replacement set through SetMovieOpener or OpenMovieFile
 * when that slot is empty, and tells which pixel layouts movies can be decoded into.
 */
#include "platform/movie_source.h"

#include <mutex>

#include "platform/movie_decoder.h"

namespace platform {

namespace {

std::mutex& OpenerMutex() {
    static std::mutex mutex;
    return mutex;
}

MovieOpener& Opener() {
    static MovieOpener opener;
    return opener;
}

}  // namespace

int MovieBytesPerPixel(const PixelLayout& layout) {
    if (layout == kLayoutXrgb8888)
        return 4;
    if (layout == kLayoutRgb24)
        return 3;
    if (layout == kLayoutRgb565 || layout == kLayoutXrgb1555)
        return 2;
    return 0;
}

std::unique_ptr<MovieSource> OpenMovieSource(const std::filesystem::path& path,
                                             const PixelLayout& layout, int* error) {
    // The opener is copied under the lock and called after it is released, so a slow open does not
    // hold up SetMovieOpener.
    MovieOpener opener;
    {
        std::lock_guard lock(OpenerMutex());
        opener = Opener();
    }
    if (opener)
        return opener(path, layout, error);
    return OpenMovieFile(path, layout, error);
}

void SetMovieOpener(MovieOpener opener) {
    std::lock_guard lock(OpenerMutex());
    Opener() = std::move(opener);
}

}  // namespace platform
