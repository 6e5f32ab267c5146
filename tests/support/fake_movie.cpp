/*
 * Plays scripted movies in place of real decoding. FakeMovies installs an opener for the movie
 * stream, and each opening of an existing file yields a FakeMovieSource with its own copy of the
 * script. The source then hands out frames, sounds, damage and the end one unit at a time, and a
 * MovieGate can hold its thread at a chosen frame.
 */
#include "tests/support/fake_movie.h"

#include <vector>

#include "platform/audio_device.h"

namespace platform::testing {

void MovieGate::Open() {
    {
        std::lock_guard lock(mutex_);
        open_ = true;
    }
    // Notifies after the lock is released, so a woken thread can take the mutex at once. The gate
    // never closes again.
    opened_.notify_all();
}

void MovieGate::Wait() {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wakeups and a gate opened before anyone waits.
    opened_.wait(lock, [this] { return open_; });
}

namespace {

class FakeMovieSource : public MovieSource {
public:
    FakeMovieSource(const FakeMovieScript& script, const PixelLayout& layout)
        : script_(script), bytesPerPixel_(MovieBytesPerPixel(layout)) {}

    int Width() const override { return script_.width; }
    int Height() const override { return script_.height; }
    int BytesPerPixel() const override { return bytesPerPixel_; }
    int64_t StatedDuration() const override { return script_.statedDuration; }
    bool HasSound() const override { return script_.sound; }

    Unit Next(MovieFrame* frame, MovieSound* sound) override {
        if (soundPending_) {
            soundPending_ = false;
            const int64_t frames =
                script_.frameDuration * AudioDevice::kOutputRate / kMovieTimeUnitsPerSecond;
            // next_ has already moved past the frame this sound belongs to, hence the - 1.
            sound->time = (next_ - 1) * script_.frameDuration;
            sound->samples.assign(static_cast<size_t>(frames) * 2, script_.soundLevel);
            return Unit::kSound;
        }
        if (next_ >= script_.frameCount)
            return Unit::kEnd;
        // next_ does not advance here, so further calls report damage again until Rewind. The
        // default of -1 matches no frame.
        if (next_ == script_.damagedAt)
            return Unit::kDamaged;
        if (script_.gate && next_ >= script_.gateAt)
            script_.gate->Wait();
        frame->time = next_ * script_.frameDuration;
        frame->duration = script_.frameDuration;
        // Frame 0 is filled with 1 and frame 9 with 10; the byte wraps to 0 at frame 255.
        frame->pixels.assign(static_cast<size_t>(script_.width) * script_.height * bytesPerPixel_,
                             static_cast<uint8_t>(next_ + 1));
        ++next_;
        soundPending_ = script_.sound;
        return Unit::kFrame;
    }
    bool Rewind() override {
        next_ = 0;
        soundPending_ = false;
        return true;
    }

private:
    FakeMovieScript script_;
    int bytesPerPixel_;
    int next_ = 0;
    bool soundPending_ = false;
};

}  // namespace

std::unique_ptr<MovieSource> MakeFakeMovie(const FakeMovieScript& script,
                                           const PixelLayout& layout) {
    return std::make_unique<FakeMovieSource>(script, layout);
}

struct FakeMovies::Shared {
    std::mutex mutex;
    FakeMovieScript script;
    int opens = 0;
};

FakeMovies::FakeMovies(FakeMovieScript script) : shared_(std::make_shared<Shared>()) {
    shared_->script = std::move(script);
    // Captures the shared state and not `this`, so the opener never refers to a destroyed
    // FakeMovies.
    SetMovieOpener([shared = shared_](const std::filesystem::path& path, const PixelLayout& layout,
                                      int* error) -> std::unique_ptr<MovieSource> {
        std::lock_guard lock(shared->mutex);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            *error = kMovieNotFound;
            return nullptr;
        }
        // Counted before the scripted error is applied: a failing open counts, a missing file does
        // not.
        ++shared->opens;
        *error = shared->script.openError;
        if (*error != kMovieOk)
            return nullptr;
        return MakeFakeMovie(shared->script, layout);
    });
}

FakeMovies::~FakeMovies() {
    SetMovieOpener(nullptr);
}

int FakeMovies::Opens() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->opens;
}

// Changes reach only movies opened afterwards.
FakeMovieScript& FakeMovies::Script() {
    return shared_->script;
}

}  // namespace platform::testing
