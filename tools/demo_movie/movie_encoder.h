#pragma once
// The demo game's movies, encoded by our own code through libavcodec: MPEG-1 video with MPEG-1
// Layer II sound in an MPEG program stream, and the disguise the game's movie folder keeps them
// in. The sound and movie tests build their fixtures with it too.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demo_movie {

struct MovieRecipe {
    int width = 320;
    int height = 240;
    int frames = 50;
    int framesPerSecond = 25;
    bool sound = true;
};

// The whole movie file, with `padding` zero bytes after its end code (the game's restored
// movies end in zeros where the disguise kept their head); empty when it cannot be encoded.
std::vector<uint8_t> EncodeMovie(const MovieRecipe& recipe, size_t padding);

// The movie's disguised form: `key` (a picture) in place of its head, which moves to its tail.
// Empty when the movie is shorter than twice the key.
std::vector<uint8_t> DisguiseMovie(const std::vector<uint8_t>& movie,
                                   const std::vector<uint8_t>& key);

}  // namespace demo_movie
