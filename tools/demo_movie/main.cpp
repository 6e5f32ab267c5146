// Writes the demo game's movie in its disguised form: velmora-demo-movie <key picture> <out>.
// The movie is padded after its end code by the key's size, the bytes the disguise takes.
// velmora-demo-movie --plain <out> writes it as it plays, for the music mode, which opens its
// movies by their own ".mpg" names.

#include <cstdio>
#include <filesystem>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "tools/demo_movie/movie_encoder.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--plain") {
        const std::vector<uint8_t> movie = demo_movie::EncodeMovie(demo_movie::MovieRecipe{}, 0);
        if (movie.empty() || !platform::WriteFileAtomic(argv[2], movie.data(), movie.size())) {
            std::fprintf(stderr, "velmora-demo-movie: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: velmora-demo-movie <key picture> <out> | --plain <out>\n");
        return 2;
    }
    std::vector<uint8_t> key;
    if (!platform::ReadWholeFile(argv[1], &key) || key.empty()) {
        std::fprintf(stderr, "velmora-demo-movie: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> movie =
        demo_movie::EncodeMovie(demo_movie::MovieRecipe{}, key.size());
    const std::vector<uint8_t> disguised = demo_movie::DisguiseMovie(movie, key);
    if (disguised.empty() ||
        !platform::WriteFileAtomic(argv[2], disguised.data(), disguised.size())) {
        std::fprintf(stderr, "velmora-demo-movie: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
