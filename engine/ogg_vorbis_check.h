#pragma once
// A look at an Ogg Vorbis image before vorbisfile is given it. The library trusts the stream's
// headers and pages further than a damaged sound deserves: a codebook of no dimension makes its
// residue decoding divide by zero, a book whose dimension does not divide the residue's partition
// writes past it, and a file spliced from several streams sends its seek searching for ever.
// So the image must be one logical stream whose pages run in order, and its setup header must
// hold only values that the decoder can work with.

#include <cstdint>

enum class OggVorbisFault {
    kNone = 0,
    kNoStream,           // no page, or the first is not the start of a stream
    kStreamsMixed,       // a page of another stream, a second start, or a page after the end
    kPagesOutOfOrder,    // page numbers or sample positions going back
    kHeadersMissing,     // the three header packets are not all there
    kBadIdentification,  // channels, rate or block sizes that do not make a stream
    kBadCodebook,
    kBadFloor,
    kBadResidue,
    kBadMapping,
    kBadMode,
    kSetupUnreadable,  // the setup header ends early, or holds what the format has no place for
};

// The first fault of the image, kNone when vorbisfile may decode it.
OggVorbisFault CheckOggVorbisImage(const uint8_t* data, uint32_t size);
// A few words for the log.
const char* DescribeOggVorbisFault(OggVorbisFault fault);
