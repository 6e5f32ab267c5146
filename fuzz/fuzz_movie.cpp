// The movie decoder on arbitrary bytes: opening, decoding every unit the stream hands over and
// going back to the start must neither crash nor read out of bounds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/movie_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int error = 0;
    auto source = platform::OpenMovieBytes(std::vector<uint8_t>(data, data + size),
                                           platform::kLayoutXrgb8888, &error);
    if (!source)
        return 0;
    for (int pass = 0; pass < 2; ++pass) {
        platform::MovieFrame frame;
        platform::MovieSound sound;
        // A bound on the units keeps a long valid movie from making one input take minutes.
        for (int units = 0; units < 2000; ++units) {
            const auto unit = source->Next(&frame, &sound);
            if (unit == platform::MovieSource::Unit::kEnd ||
                unit == platform::MovieSource::Unit::kDamaged) {
                break;
            }
        }
        if (!source->Rewind())
            break;
    }
    return 0;
}
