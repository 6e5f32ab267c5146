/*
 * Builds good Ogg Vorbis images and ones with a chosen fault, and compares the fault that the
 * image check reports. Headers are written bit by bit from a struct whose defaults make a readable
 * setup, then put into pages by the fixtures; other images come from an encoder and are damaged in
 * their pages or bits. The first test hands the written headers to libvorbis, because the refusals
 * mean something only if a decoder accepts the unchanged headers.
 */
#include "engine/ogg_vorbis_check.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <vorbis/codec.h>

#include <cmath>
#include <numeric>
#include <string_view>

#include "tests/engine/ogg_fixtures.h"
#include "tests/engine/sound_fixtures.h"

namespace {

using ogg_fixtures::Bytes;
using sound_fixtures::operator+;
using Fault = OggVorbisFault;

OggVorbisFault Check(const Bytes& image) {
    return CheckOggVorbisImage(image.data(), static_cast<uint32_t>(image.size()));
}

// A stereo setup header written field by field: book 0 (dimension 1, no values) is the class
// book of the floor and the residue, book 1 (four entries with values) the residue's only stage.
struct SetupFields {
    // A codeword of length n takes 1 / 2^n of the code tree, and the shares should add up to 1, as
    // two one-bit words do. The number of lengths is also the number of entries.
    std::vector<int> classBookLengths = {1, 1};
    int stageDim = 2;
    bool stageValues = true;
    // The count must be a multiple of floorClassDim, since WriteSetup divides one by the other to
    // get its partitions.
    std::vector<int> floorX = {40};  // points between 0 and 128
    int floorClassDim = 1;
    int partitionSize = 8;
    int classes = 2;
    int classBook = 0;
    // The two channels of the coupling step, each written in one bit, so only 0 and 1 fit.
    int magnitude = 0, angle = 1;
    int mappingFloor = 0;
    int modeMapping = 0;
    bool framing = true;
};

// Writes one codebook. oggpack fills bytes from the least significant bit, as a Vorbis decoder
// reads them, and nothing separates the fields, so each width and the order must match the format.
void WriteBook(oggpack_buffer& out, int dim, const std::vector<int>& lengths, bool values) {
    oggpack_write(&out, 0x564342, 24);
    oggpack_write(&out, dim, 16);
    oggpack_write(&out, lengths.size(), 24);
    oggpack_write(&out, 0, 1);  // lengths one by one
    oggpack_write(&out, 0, 1);  // every entry used
    // Stored less one in five bits: lengths 1 to 32 fit, and 0 cannot be expressed.
    for (int length : lengths)
        oggpack_write(&out, length - 1, 5);
    oggpack_write(&out, values ? 1 : 0, 4);
    // A book without values ends here; a further bit would be read as part of whatever follows the
    // book.
    if (!values)
        return;
    oggpack_write(&out, 0, 32);  // minimum
    oggpack_write(&out, 0, 32);  // step
    oggpack_write(&out, 0, 4);   // one bit a value
    oggpack_write(&out, 0, 1);
    long lattice = 0;  // the most values whose power `dim` does not pass the entries
    // Four entries of dimension 2 give 2, since 2 * 2 = 4 fits and 3 * 3 = 9 does not; dimension 3
    // gives 1. Dimension 0 is kept out because a power of 0 is always 1 and the loop would not
    // end.
    while (dim > 0 && std::pow(lattice + 1, dim) <= double(lengths.size()))
        ++lattice;
    for (long i = 0; i < lattice; ++i)
        oggpack_write(&out, 0, 1);
}

// Writes the sections in the order a decoder reads them: books, time placeholder, floor, residue,
// mapping, mode and framing bit. Many counts are stored less one, so a written 0 often means one.
// The coupling fields have the width that two channels need.
Bytes WriteSetup(const SetupFields& s) {
    oggpack_buffer out;
    oggpack_writeinit(&out);
    for (char c : std::string_view("\x05vorbis"))
        oggpack_write(&out, uint8_t(c), 8);
    oggpack_write(&out, 1, 8);  // two books
    WriteBook(out, 1, s.classBookLengths, false);
    WriteBook(out, s.stageDim, {2, 2, 2, 2}, s.stageValues);
    oggpack_write(&out, 0, 6);  // one time placeholder
    oggpack_write(&out, 0, 16);
    oggpack_write(&out, 0, 6);  // one floor, of type 1
    oggpack_write(&out, 1, 16);
    // 72 points in classes of 8 make 9 partitions, and the default single point makes one. They
    // all use class 0.
    const size_t partitions = s.floorX.size() / s.floorClassDim;
    oggpack_write(&out, partitions, 5);
    for (size_t i = 0; i < partitions; ++i)
        oggpack_write(&out, 0, 4);
    oggpack_write(&out, s.floorClassDim - 1, 3);
    oggpack_write(&out, 0, 2);  // no subclasses
    oggpack_write(&out, 0, 8);  // and no book for its points
    oggpack_write(&out, 1, 2);  // multiplier 2
    // Coordinates take 7 bits, which puts the floor's implied end points at 0 and 128.
    oggpack_write(&out, 7, 4);
    for (int x : s.floorX)
        oggpack_write(&out, x, 7);
    oggpack_write(&out, 0, 6);  // one residue, of type 2
    oggpack_write(&out, 2, 16);
    // The residue runs from 0 to 128 in partitions of 8 by default. A stage book has to fill a
    // partition with whole vectors: dimension 2 does, dimension 3 leaves 2 over.
    oggpack_write(&out, 0, 24);
    oggpack_write(&out, 128, 24);
    oggpack_write(&out, s.partitionSize - 1, 24);
    oggpack_write(&out, s.classes - 1, 6);
    oggpack_write(&out, s.classBook, 8);
    // Three bits of stage mask, then a clear flag saying that no higher stages follow.
    for (int c = 0; c < s.classes; ++c)
        oggpack_write(&out, c == 0 ? 0 : 1, 4);  // class 0 silent, the others one stage
    // Only a stage switched on above names a book, so class 0 is left out and the others name book
    // 1.
    for (int c = 1; c < s.classes; ++c)
        oggpack_write(&out, 1, 8);
    oggpack_write(&out, 0, 6);   // one mapping
    oggpack_write(&out, 0, 16);  // of type 0
    oggpack_write(&out, 0, 1);   // one submap
    oggpack_write(&out, 1, 1);   // one coupling step
    oggpack_write(&out, 0, 8);
    oggpack_write(&out, s.magnitude, 1);
    oggpack_write(&out, s.angle, 1);
    oggpack_write(&out, 0, 2);
    oggpack_write(&out, 0, 8);
    oggpack_write(&out, s.mappingFloor, 8);
    oggpack_write(&out, 0, 8);
    oggpack_write(&out, 0, 6);  // one mode
    oggpack_write(&out, 0, 1);
    oggpack_write(&out, 0, 16);
    oggpack_write(&out, 0, 16);
    oggpack_write(&out, s.modeMapping, 8);
    oggpack_write(&out, s.framing ? 1 : 0, 1);
    // Copied before the clear below, which frees the buffer.
    Bytes packet(oggpack_get_buffer(&out), oggpack_get_buffer(&out) + oggpack_bytes(&out));
    oggpack_writeclear(&out);
    return packet;
}

// The block size byte holds two powers of two, the short one in the low half: 0xB8 means 256 and
// 2048 samples. With 0x8B the short blocks would be the longer ones, and 0xB5 asks for short
// blocks of 32, below the format's least of 64.
Bytes Identification(uint8_t channels = 2, uint8_t blockSizes = 0xB8) {
    Bytes packet = {1, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, channels, 0x44, 0xAC, 0, 0};
    packet.resize(28, 0);  // no bit rates
    packet.push_back(blockSizes);
    packet.push_back(1);
    return packet;
}

// An empty vendor string and no comments; the last byte carries the framing bit.
const Bytes kComment = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0, 0, 0, 0, 0, 1};

TEST(OggVorbisCheck, TheWrittenSetupHeaderIsOneTheLibraryReads) {
    vorbis_info info;
    vorbis_comment comment;
    vorbis_info_init(&info);
    vorbis_comment_init(&comment);
    std::vector<Bytes> packets = {Identification(), kComment, WriteSetup({})};
    for (size_t i = 0; i < packets.size(); ++i) {
        // libvorbis takes the headers in this order and wants the first marked as the beginning of
        // the stream.
        ogg_packet packet{packets[i].data(), long(packets[i].size()), i == 0, 0, 0, ogg_int64_t(i)};
        EXPECT_EQ(vorbis_synthesis_headerin(&info, &comment, &packet), 0) << i;
    }
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    EXPECT_EQ(Check(ogg_fixtures::Paginate(packets, 7)), Fault::kNone);
}

TEST(OggVorbisCheck, RefusesSetupValuesTheDecoderCannotWorkWith) {
    // The points 1 to 72 all differ and fit 7 bits, so only their number is wrong.
    std::vector<int> tooManyPoints(72);
    std::iota(tooManyPoints.begin(), tooManyPoints.end(), 1);
    // Each row changes the default setup just enough for its case. Lengths 1, 1, 1 add up to 1.5
    // code trees and 1, 2 to only 0.75. A single one-bit codeword fills half the tree and is still
    // allowed; it goes with one class because its book has one entry. Three classes fail since a
    // class book of dimension 1 with two entries can name just two.
    struct Row {
        const char* what;
        SetupFields setup;
        Fault fault;
    } rows[] = {
        {"codewords overfill the code tree", {.classBookLengths = {1, 1, 1}}, Fault::kBadCodebook},
        {"codewords leave a gap in it", {.classBookLengths = {1, 2}}, Fault::kBadCodebook},
        {"a lone one-bit codeword", {.classBookLengths = {1}, .classes = 1}, Fault::kNone},
        {"a book of no dimension", {.stageDim = 0}, Fault::kBadCodebook},
        {"a stage book that does not divide the partition", {.stageDim = 3}, Fault::kBadResidue},
        {"a stage book without values", {.stageValues = false}, Fault::kBadResidue},
        {"more classes than the class book names", {.classes = 3}, Fault::kBadResidue},
        {"a class book that is not there", {.classBook = 2}, Fault::kBadResidue},
        {"two floor points at one place", {.floorX = {40, 40}}, Fault::kBadFloor},
        {"a floor point on the floor's start", {.floorX = {0}}, Fault::kBadFloor},
        {"more floor points than the format has",
         {.floorX = tooManyPoints, .floorClassDim = 8},
         Fault::kBadFloor},
        {"a channel coupled with itself", {.magnitude = 1, .angle = 1}, Fault::kBadMapping},
        {"a mapping to a floor that is not there", {.mappingFloor = 1}, Fault::kBadMapping},
        {"a mode of a mapping that is not there", {.modeMapping = 1}, Fault::kBadMode},
        {"no framing bit", {.framing = false}, Fault::kSetupUnreadable},
    };
    for (const Row& row : rows) {
        const Bytes image =
            ogg_fixtures::Paginate({Identification(), kComment, WriteSetup(row.setup)}, 7);
        EXPECT_EQ(Check(image), row.fault) << row.what;
    }
    // Shortened before it is paged, so the pages are whole and the setup packet itself ends too
    // early.
    Bytes cut = WriteSetup({});
    cut.resize(cut.size() / 2);
    EXPECT_EQ(Check(ogg_fixtures::Paginate({Identification(), kComment, cut}, 7)),
              Fault::kSetupUnreadable);
}

TEST(OggVorbisCheck, RefusesImpossibleIdentifications) {
    // The setup is a good one in each row, which leaves the first packet to decide the result.
    const Bytes setup = WriteSetup({});
    struct Row {
        const char* what;
        Bytes identification;
        Fault fault;
    } rows[] = {
        {"no channels", Identification(0), Fault::kBadIdentification},
        {"long blocks shorter than short ones", Identification(2, 0x8B), Fault::kBadIdentification},
        {"blocks of 32 samples", Identification(2, 0xB5), Fault::kBadIdentification},
        {"not an identification", kComment, Fault::kBadIdentification},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Check(ogg_fixtures::Paginate({row.identification, kComment, setup}, 7)),
                  row.fault)
            << row.what;
}

TEST(OggVorbisCheck, EncodedSoundsPass) {
    // The outer two are the ends of the encoder's quality range.
    for (float quality : {-0.1f, 0.4f, 1.0f}) {
        for (uint16_t channels : {1, 2}) {
            const Bytes image =
                demo_sounds::EncodeOgg(demo_sounds::Tone(44100, channels, 441, 500, 8000), quality);
            ASSERT_FALSE(image.empty());
            EXPECT_EQ(Check(image), Fault::kNone) << quality << " " << channels;
        }
    }
    EXPECT_EQ(Check(sound_fixtures::MelodyOgg(22050, 2, 2000)), Fault::kNone);
}

TEST(OggVorbisCheck, RefusesADamagedCodebookOfAnEncodedSound) {
    const Bytes good = sound_fixtures::ToneOgg(22050, 1, 1000);
    // The offset of the first length holds only while the ordered and sparse flags are both 0;
    // otherwise the change below would hit other bits.
    ASSERT_EQ(ogg_fixtures::GetBits(good, ogg_fixtures::SetupHeaderAt(good),
                                    ogg_fixtures::kFirstBookOrderAt, 2),
              0u)
        << "the first book lists its lengths one by one";
    // Lengthening or shortening one codeword of a full tree leaves a gap or overfills it.
    EXPECT_EQ(Check(ogg_fixtures::WithFirstCodewordChanged(good)), Fault::kBadCodebook);
    EXPECT_EQ(Check(ogg_fixtures::WithSetupBits(good, ogg_fixtures::kFirstBookDimAt, 16, 0)),
              Fault::kBadCodebook);
}

TEST(OggVorbisCheck, TheImageMustBeOneStreamWhosePagesRunInOrder) {
    const Bytes good = sound_fixtures::MelodyOgg(44100, 2, 5000);
    const std::vector<Bytes> pages = ogg_fixtures::SplitPages(good);
    // Several rows change page 3, which needs pages on both sides of it.
    ASSERT_GE(pages.size(), 6u);
    // Hands each change a fresh copy of the pages, so no damage carries over from one row to the
    // next.
    auto changed = [&pages](auto change) {
        std::vector<Bytes> copy = pages;
        change(copy);
        return ogg_fixtures::JoinPages(copy);
    };
    Bytes otherSerial = changed([](std::vector<Bytes>& p) {
        for (Bytes& page : p)
            ogg_fixtures::SetSerial(page, 99);
    });
    Bytes garbage = {'O', 'g', 'g', 'S'};
    // It begins like a page, but the header then claims 33 segments of 33 bytes, which run past
    // the 600 bytes.
    garbage.resize(600, 0x21);
    // Page numbers may skip, as when a page is lost, but not repeat, and sample positions may not
    // fall. Two whole streams in a row are refused whether or not their serials differ. The last
    // row ends 100 bytes into the setup header, so that packet never completes.
    struct Row {
        const char* what;
        Bytes image;
        Fault fault;
    } rows[] = {
        {"as encoded", good, Fault::kNone},
        {"a page lost to damage plays with a gap",
         changed([](std::vector<Bytes>& p) { p.erase(p.begin() + 3); }), Fault::kNone},
        {"a second stream behind", good + good, Fault::kStreamsMixed},
        {"a second stream of another serial behind", good + otherSerial, Fault::kStreamsMixed},
        {"a page of another stream inside", changed([&otherSerial](std::vector<Bytes>& p) {
             // The same page under serial 99, so it differs from its neighbour only in serial and
             // checksum.
             p.insert(p.begin() + 3, ogg_fixtures::SplitPages(otherSerial)[3]);
         }),
         Fault::kStreamsMixed},
        {"a page after the last", changed([](std::vector<Bytes>& p) {
             // After the push, p.size() - 1 continues the numbering; without it the copy would
             // also be a repeated page number.
             p.push_back(p.back());
             ogg_fixtures::SetPageNumber(p.back(), uint32_t(p.size() - 1));
         }),
         Fault::kStreamsMixed},
        {"a second opening page", changed([](std::vector<Bytes>& p) {
             // Byte 5 holds the page flags, and 2 marks the beginning of a stream. Editing it in
             // place leaves the checksum stale, hence the mending that follows.
             p[3][5] |= 2;
             ogg_fixtures::MendChecksum(p[3]);
         }),
         Fault::kStreamsMixed},
        {"a page number repeated",
         changed([](std::vector<Bytes>& p) { ogg_fixtures::SetPageNumber(p[3], 2); }),
         Fault::kPagesOutOfOrder},
        {"a sample position going back",
         changed([](std::vector<Bytes>& p) { ogg_fixtures::SetGranule(p[3], 1); }),
         Fault::kPagesOutOfOrder},
        {"the opening page missing", changed([](std::vector<Bytes>& p) { p.erase(p.begin()); }),
         Fault::kNoStream},
        {"no page at all", garbage, Fault::kNoStream},
        {"the headers cut short",
         Bytes(good.begin(), good.begin() + ogg_fixtures::SetupHeaderAt(good) + 100),
         Fault::kHeadersMissing},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Check(row.image), row.fault) << row.what;
    // A null pointer counts as no stream even when the size claims data.
    EXPECT_EQ(CheckOggVorbisImage(nullptr, 10), Fault::kNoStream);
}

}  // namespace
