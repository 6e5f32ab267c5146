/*
 * Holds the one shared generator, created on first use.
 */
#include "platform/random.h"

namespace platform {

Random& GlobalRandom() {
    static Random random;
    return random;
}

}  // namespace platform
