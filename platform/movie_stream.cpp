/*
 * Plays a movie by passing units from a decoding thread to the caller's thread through two queues,
 * one of pictures and one of sound. Start queues the first picture before the thread exists; from
 * then on only that thread touches the source. FeedSound moves queued sound into a ring buffer and
 * counts what has been played, and Clock turns that count into the time by which UpdateFrame picks
 * pictures. Spent pixel buffers travel back to the decoder. A seek empties both queues and raises
 * a generation number, by which the decoder knows that a unit in its hands is stale.
 */
#include "platform/movie_stream.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "platform/backend.h"

namespace platform {

namespace {

// Bytes in one stereo frame: two channels of 16 bits make 4. Ring positions are counted in frames
// and multiplied by this only for the buffer's own calls.
constexpr uint32_t kFrameBytes = AudioDevice::kOutputChannels * (AudioDevice::kOutputBits / 8);

// Multiplies before dividing, to keep the fraction: half a second of frames gives 5,000,000. What
// is less than one 100 ns unit is cut off.
int64_t TimeOfFrames(uint64_t frames) {
    return static_cast<int64_t>(frames * kMovieTimeUnitsPerSecond / AudioDevice::kOutputRate);
}

uint32_t NowMs() {
    return Active().GetClock().NowMs();
}

// Writes `frames` stereo frames of `samples` (zeros when null) into the ring from frame `at`.
void WriteRing(SoundBuffer& ring, uint32_t at, const int16_t* samples, uint32_t frames) {
    // A range that runs over the end of the ring comes back in two parts, the second at the ring's
    // start; part2 is null when it does not wrap. The source bytes are split at size1 to match.
    LockedRegion region;
    if (frames == 0 || ring.Lock(at * kFrameBytes, frames * kFrameBytes, &region) != kAudioOk) {
        return;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    if (bytes != nullptr) {
        std::memcpy(region.part1, bytes, region.size1);
        if (region.part2 != nullptr)
            std::memcpy(region.part2, bytes + region.size1, region.size2);
    } else {
        std::memset(region.part1, 0, region.size1);
        if (region.part2 != nullptr)
            std::memset(region.part2, 0, region.size2);
    }
    ring.Unlock(region);
}

}  // namespace

std::unique_ptr<MovieStream> MovieStream::Start(std::unique_ptr<MovieSource> source,
                                                AudioDevice* audio, int* error) {
    if (source == nullptr || source->BytesPerPixel() == 0) {
        *error = kMovieNotAMovie;
        return nullptr;
    }
    // From here until the thread starts, nothing else can see the stream, so its queues are filled
    // without the lock.
    std::unique_ptr<MovieStream> stream(new MovieStream(std::move(source), audio));
    // Sound that comes before the first picture is kept, up to what would be decoded ahead.
    for (;;) {
        MovieFrame frame;
        MovieSound sound;
        const MovieSource::Unit unit = stream->source_->Next(&frame, &sound);
        if (unit == MovieSource::Unit::kSound) {
            // Without a ring nothing would ever take sound off the queue, so it is dropped here.
            if (stream->ring_ && stream->queuedSoundFrames_ < kSoundFramesAhead) {
                stream->queuedSoundFrames_ += sound.samples.size() / AudioDevice::kOutputChannels;
                stream->sound_.push_back(std::move(sound));
            }
            continue;
        }
        if (unit != MovieSource::Unit::kFrame) {
            *error = kMovieNoFrame;
            return nullptr;
        }
        stream->latestFrameEnd_ = frame.time + frame.duration;
        stream->frames_.push_back(std::move(frame));
        break;
    }
    stream->decoder_ = std::thread(&MovieStream::Decode, stream.get());
    *error = kMovieOk;
    return stream;
}

MovieStream::MovieStream(std::unique_ptr<MovieSource> source, AudioDevice* audio)
    : source_(std::move(source)) {
    // Copied out now so that the caller's thread need not ask the source while the decoder is
    // using it.
    width_ = source_->Width();
    height_ = source_->Height();
    bytesPerPixel_ = source_->BytesPerPixel();
    statedDuration_ = source_->StatedDuration();
    // If no buffer comes back, ring_ stays null and the movie runs silently on the steady clock.
    if (audio != nullptr && audio->IsOpen() && source_->HasSound()) {
        ring_ =
            audio->CreateBuffer(MakePcmFormat(AudioDevice::kOutputChannels,
                                              AudioDevice::kOutputRate, AudioDevice::kOutputBits),
                                kRingFrames * kFrameBytes);
    }
    steadyStartMs_ = NowMs();
}

MovieStream::~MovieStream() {
    {
        // Set under the lock so that the decoder cannot miss it between testing quit_ and going to
        // sleep. The join then waits for a decode in progress, since the thread uses members that
        // are about to be destroyed.
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (decoder_.joinable())
        decoder_.join();
}

// Holds mutex_ except while the source works, so the caller's thread waits for bookkeeping at most
// and never for a decode. The local generation is the seek whose units are now being decoded.
void MovieStream::Decode() {
    std::unique_lock lock(mutex_);
    uint64_t generation = generation_;
    while (!quit_) {
        if (rewind_) {
            rewind_ = false;
            generation = generation_;
            lock.unlock();
            const bool rewound = source_->Rewind();
            lock.lock();
            // A failed rewind ends the stream only if no other seek arrived meanwhile; a newer one
            // gets its own attempt.
            if (!rewound && generation == generation_)
                sourceEnded_ = damaged_ = true;
            continue;
        }
        // Either full queue pauses decoding altogether, because one call to the source may yield
        // either kind of unit. The wait needs no condition of its own: the loop tests everything
        // again after a wake.
        if (sourceEnded_ || frames_.size() >= kFramesAhead ||
            queuedSoundFrames_ >= kSoundFramesAhead) {
            wake_.wait(lock);
            continue;
        }
        MovieFrame frame;
        if (!spare_.empty()) {
            frame.pixels = std::move(spare_.back());
            spare_.pop_back();
        }
        MovieSound sound;
        lock.unlock();
        const MovieSource::Unit unit = source_->Next(&frame, &sound);
        lock.lock();
        if (generation != generation_ || rewind_) {
            Recycle(std::move(frame.pixels));
            continue;  // decoded before a seek: it belongs to the old position
        }
        switch (unit) {
            case MovieSource::Unit::kFrame:
                latestFrameEnd_ = std::max(latestFrameEnd_, frame.time + frame.duration);
                // A seek decodes from the beginning and discards pictures that end by the target.
                // For a target of 10,000,000, one at 9,600,000 lasting 400,000 is dropped and the
                // next is kept. The dropped ones still count towards the duration.
                if (frame.time + frame.duration <= dropBefore_) {
                    Recycle(std::move(frame.pixels));
                } else {
                    frames_.push_back(std::move(frame));
                }
                break;
            case MovieSource::Unit::kSound:
                Recycle(std::move(frame.pixels));
                // Sound is judged by its start, so a piece that begins before the target is
                // dropped whole.
                if (ring_ && sound.time >= dropBefore_) {
                    queuedSoundFrames_ += sound.samples.size() / AudioDevice::kOutputChannels;
                    sound_.push_back(std::move(sound));
                }
                break;
            case MovieSource::Unit::kEnd:
                sourceEnded_ = true;
                break;
            case MovieSource::Unit::kDamaged:
                sourceEnded_ = damaged_ = true;
                break;
        }
    }
}

void MovieStream::Recycle(std::vector<uint8_t> pixels) {
    if (!pixels.empty())
        spare_.push_back(std::move(pixels));
}

void MovieStream::Run() {
    if (running_)
        return;
    running_ = true;
    steadyStartMs_ = NowMs();
    if (ring_ && !soundEnded_ && !endedBySeek_)
        ring_->Play(true);
}

void MovieStream::Stop() {
    if (!running_)
        return;
    // The elapsed time must be banked while running_ is still true, since SteadyTime answers just
    // the base once it is false.
    steadyBase_ = SteadyTime();
    running_ = false;
    if (ring_)
        ring_->Stop();
}

void MovieStream::Seek(int64_t time) {
    FeedSound();
    // A seek to 0 is excluded so that it rewinds even when the duration is still 0.
    if (time > 0 && time >= GetDuration()) {
        {
            std::lock_guard lock(mutex_);
            ++generation_;
            rewind_ = false;
            // Sends the decoder to sleep after its current unit, which the new generation makes it
            // discard. A later seek to an earlier time clears this again.
            sourceEnded_ = true;
            for (MovieFrame& frame : frames_)
                Recycle(std::move(frame.pixels));
            frames_.clear();
            sound_.clear();
            queuedSoundFrames_ = 0;
        }
        endedBySeek_ = true;
        if (ring_)
            ring_->Stop();
        return;
    }
    time = std::max<int64_t>(time, 0);
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        rewind_ = true;
        dropBefore_ = time;
        sourceEnded_ = damaged_ = false;
        for (MovieFrame& frame : frames_)
            Recycle(std::move(frame.pixels));
        frames_.clear();
        sound_.clear();
        queuedSoundFrames_ = 0;
    }
    wake_.notify_all();
    endedBySeek_ = false;
    soundEnded_ = false;
    // Both clocks restart from the target, so whichever one is in use reads the same time.
    // latestFrameEnd_ is kept, so the duration learnt so far is not lost.
    clockBase_ = steadyBase_ = time;
    steadyStartMs_ = NowMs();
    ResetRing();
}

// Puts the cursor and the counters back to zero together; FeedSound's arithmetic relies on them
// agreeing. The ring plays again only if the stream was running.
void MovieStream::ResetRing() {
    if (!ring_)
        return;
    ring_->Stop();
    ring_->SetCurrentPosition(0);
    WriteRing(*ring_, 0, nullptr, kRingFrames);
    ringWritten_ = ringPlayed_ = 0;
    lastPlayCursor_ = 0;
    if (running_)
        ring_->Play(true);
}

int64_t MovieStream::SteadyTime() const {
    if (!running_)
        return steadyBase_;
    // The unsigned difference stays right when the millisecond clock wraps: from 4,294,967,200 to
    // 100 is 196 ms, or 1,960,000 units.
    return steadyBase_ + int64_t{static_cast<uint32_t>(NowMs() - steadyStartMs_)} *
                             (kMovieTimeUnitsPerSecond / 1000);
}

// Follows the ring count from the last FeedSound, so callers feed first to get a current time. It
// takes no lock, which lets Drained call it while holding mutex_.
int64_t MovieStream::Clock() {
    if (ring_ && !soundEnded_)
        return clockBase_ + TimeOfFrames(ringPlayed_);
    return SteadyTime();
}

void MovieStream::FeedSound() {
    if (!ring_ || soundEnded_ || endedBySeek_)
        return;
    uint32_t play = 0;
    uint32_t write = 0;
    ring_->GetCurrentPosition(&play, &write);
    const uint32_t cursor = play / kFrameBytes;
    // Adds the cursor's advance, allowing for a wrap: in a ring of 88,200 frames, going from
    // 88,000 to 100 adds 300. A full lap would look like no movement, so this has to run more than
    // once per ring length, two seconds.
    ringPlayed_ += (cursor + kRingFrames - lastPlayCursor_) % kRingFrames;
    lastPlayCursor_ = cursor;
    // The device ran ahead of the sound (the decoder fell behind): what it played was the
    // silence kept beyond the written part, and the sound goes on from where it is now.
    ringWritten_ = std::max(ringWritten_, ringPlayed_);

    bool notify = false;
    for (;;) {
        const uint64_t room = kRingFrames - (ringWritten_ - ringPlayed_);
        if (room == 0)
            break;
        std::unique_lock lock(mutex_);
        if (sound_.empty()) {
            // An empty queue alone may just mean a slow decoder. The sound is over only when the
            // source has ended and all that was written has been played.
            if (sourceEnded_ && ringPlayed_ >= ringWritten_) {
                // The sound has ended: the clock goes on steadily from where it stopped.
                lock.unlock();
                soundEnded_ = true;
                steadyBase_ = clockBase_ + TimeOfFrames(ringWritten_);
                steadyStartMs_ = NowMs();
                ring_->Stop();
                return;
            }
            break;
        }
        MovieSound& next = sound_.front();
        const int64_t writtenEnd = clockBase_ + TimeOfFrames(ringWritten_);
        if (next.time > writtenEnd) {
            // A gap before this sound is left silent.
            const uint64_t gap = static_cast<uint64_t>(next.time - writtenEnd) *
                                 AudioDevice::kOutputRate / kMovieTimeUnitsPerSecond;
            // A gap shorter than one frame rounds to 0 and falls through to the copy, or the loop
            // would never get on. One longer than the room is taken in parts, over later calls.
            if (gap > 0) {
                ringWritten_ += std::min(gap, room);
                continue;
            }
        }
        const uint64_t frames = next.samples.size() / AudioDevice::kOutputChannels;
        const auto count = static_cast<uint32_t>(std::min(frames, room));
        WriteRing(*ring_, static_cast<uint32_t>(ringWritten_ % kRingFrames), next.samples.data(),
                  count);
        ringWritten_ += count;
        queuedSoundFrames_ -= count;
        if (count == frames) {
            sound_.pop_front();
        } else {
            // The ring had room for only part of this piece. The rest stays at the front with its
            // time moved on by what was copied, so it is not taken for late or early sound next
            // time.
            next.samples.erase(next.samples.begin(),
                               next.samples.begin() + count * AudioDevice::kOutputChannels);
            next.time += TimeOfFrames(count);
        }
        notify = true;
    }
    // What lies beyond the written sound is kept silent for the device to run into.
    const uint64_t free = kRingFrames - (ringWritten_ - ringPlayed_);
    WriteRing(*ring_, static_cast<uint32_t>(ringWritten_ % kRingFrames), nullptr,
              static_cast<uint32_t>(free));
    if (notify)
        wake_.notify_all();
}

// True after a seek to the end, or once the source has ended, the pictures are taken, the sound
// has played out and the clock has passed the last picture's end. Damage skips that last wait.
bool MovieStream::Drained() {
    if (endedBySeek_)
        return true;
    {
        std::lock_guard lock(mutex_);
        if (!sourceEnded_ || !frames_.empty())
            return false;
    }
    if (ring_ && !soundEnded_)
        return false;
    std::lock_guard lock(mutex_);
    return Clock() >= latestFrameEnd_ || damaged_;
}

int64_t MovieStream::GetTime() {
    FeedSound();
    const int64_t now = Clock();
    const int64_t duration = GetDuration();
    // Lifts the time to the duration, so that a caller comparing the two sees the end even if the
    // clock stopped short of it.
    if (Drained())
        return std::max(now, duration);
    // Without a stated length the end is not known beyond the frames decoded so far: a
    // decoder that falls behind must not make the clock look as if the movie were over.
    if (statedDuration_ == 0 && now >= duration)
        return duration - 1;
    return now;
}

int64_t MovieStream::GetDuration() {
    std::lock_guard lock(mutex_);
    return std::max(statedDuration_, latestFrameEnd_);
}

void MovieStream::SetVolume(int32_t volume) {
    volume_ = std::clamp(volume, kVolumeSilent, kVolumeFull);
    if (ring_)
        ring_->SetVolume(volume_);
}

bool MovieStream::UpdateFrame(uint8_t* pixels, int pitch) {
    FeedSound();
    const int64_t now = Clock();
    std::optional<MovieFrame> newest;
    {
        std::lock_guard lock(mutex_);
        // Takes every picture already due and keeps the last. At 1,000,000, with pictures at 0,
        // 400,000, 800,000 and 1,200,000, the third is shown, two are recycled and the fourth
        // waits. The very first picture is taken whatever its time.
        while (!frames_.empty() && (frames_.front().time <= now || !shownAny_)) {
            if (newest)
                Recycle(std::move(newest->pixels));
            newest = std::move(frames_.front());
            frames_.pop_front();
            shownAny_ = true;
        }
    }
    if (newest) {
        // The queue has space again, so the decoder can go on while the pixels are copied outside
        // the lock.
        wake_.notify_all();
        const size_t row = static_cast<size_t>(width_) * bytesPerPixel_;
        // A picture with too few pixels is not copied, which keeps the read within its buffer; the
        // caller's pixels stay as they were.
        if (newest->pixels.size() >= row * height_) {
            for (int y = 0; y < height_; ++y)
                std::memcpy(pixels + static_cast<size_t>(y) * pitch,
                            newest->pixels.data() + y * row, row);
        }
        std::lock_guard lock(mutex_);
        Recycle(std::move(newest->pixels));
    }
    return !Drained();
}

bool MovieStream::IsDamaged() {
    std::lock_guard lock(mutex_);
    return damaged_;
}

}  // namespace platform
