#pragma once
// A scripted movie for tests: frame i stands from i x frameDuration, each of its bytes i + 1,
// optionally followed by a constant sound as long as the frame; a unit may report damage, and
// units from `gateAt` on wait until the test opens the gate (a decoder that falls behind).

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/movie_source.h"

namespace platform::testing {

class MovieGate {
public:
    void Open();
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

struct FakeMovieScript {
    int width = 16;
    int height = 8;
    int frameCount = 10;
    int64_t frameDuration = kMovieTimeUnitsPerSecond / 10;
    int64_t statedDuration = 0;
    bool sound = false;
    int16_t soundLevel = 1000;
    int damagedAt = -1;  // the frame whose place reports damage instead
    int gateAt = -1;
    std::shared_ptr<MovieGate> gate;
    int openError = kMovieOk;  // what opening answers instead of a source
};

std::unique_ptr<MovieSource> MakeFakeMovie(const FakeMovieScript& script,
                                           const PixelLayout& layout);

// Every movie the stream opens is `script`'s, when the file exists, until destroyed.
class FakeMovies {
public:
    explicit FakeMovies(FakeMovieScript script);
    ~FakeMovies();
    FakeMovies(const FakeMovies&) = delete;
    FakeMovies& operator=(const FakeMovies&) = delete;
    // The files opened so far.
    int Opens() const;

    FakeMovieScript& Script();

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform::testing
