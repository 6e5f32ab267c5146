#include "engine/ogg_vorbis_check.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/byte_io.h"

namespace {

using Fault = OggVorbisFault;

constexpr uint32_t kFeedBytes = 65536;  // handed to libogg at a time: it never holds the whole
constexpr long kCodebookSync = 0x564342;
constexpr int kMaxFloor1Values = 65;  // the two ends and up to 63 points between

// The pages of an image whose checksums hold, in file order. Damaged bytes between them are
// passed over, as the decoder passes over them.
class PageReader {
public:
    PageReader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {
        ogg_sync_init(&sync_);
    }
    ~PageReader() { ogg_sync_clear(&sync_); }
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;

    bool Next(ogg_page& page) {
        for (;;) {
            const long found = ogg_sync_pageseek(&sync_, &page);
            if (found > 0)
                return true;
            if (found < 0)
                continue;  // bytes skipped up to the next capture pattern
            if (fed_ == size_)
                return false;
            const uint32_t n = std::min(kFeedBytes, size_ - fed_);
            char* buffer = ogg_sync_buffer(&sync_, n);
            if (buffer == nullptr)
                return false;
            std::memcpy(buffer, data_ + fed_, n);
            ogg_sync_wrote(&sync_, n);
            fed_ += n;
        }
    }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t fed_ = 0;
    ogg_sync_state sync_;
};

int BitsFor(long value) {
    int bits = 0;
    for (; value > 0; value >>= 1)
        ++bits;
    return bits;
}

// `base` to the power `exponent`, or `cap` + 1 once it passes `cap`.
long CappedPower(long base, long exponent, long cap) {
    long result = 1;
    for (long i = 0; i < exponent; ++i) {
        if (result > cap / base)
            return cap + 1;
        result *= base;
    }
    return result;
}

// The values of a lattice codebook: the largest count whose `dim`-th power does not exceed the
// entries.
long LatticeValues(long entries, long dim) {
    long values = std::max(1L, static_cast<long>(std::floor(std::pow(double(entries), 1.0 / dim))));
    while (values > 1 && CappedPower(values, dim, entries) > entries)
        --values;
    while (CappedPower(values + 1, dim, entries) <= entries)
        ++values;
    return values;
}

bool HasVorbisSignature(const ogg_packet& packet, uint8_t type) {
    return packet.bytes >= 7 && packet.packet[0] == type &&
           std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

// The identification header; the channel count is what the setup header is read against.
bool ReadIdentification(const ogg_packet& packet, int& channels) {
    if (!HasVorbisSignature(packet, 1))
        return false;
    ByteReader reader({packet.packet + 7, static_cast<size_t>(packet.bytes - 7)});
    uint32_t version = 0, rate = 0;
    uint8_t count = 0, blockSizes = 0, framing = 0;
    if (!reader.ReadU32(version) || !reader.ReadU8(count) || !reader.ReadU32(rate) ||
        !reader.Skip(12) || !reader.ReadU8(blockSizes) || !reader.ReadU8(framing))
        return false;
    const int shortBlock = blockSizes & 0x0F, longBlock = blockSizes >> 4;
    channels = count;
    return version == 0 && count >= 1 && rate >= 1 && shortBlock >= 6 && shortBlock <= longBlock &&
           longBlock <= 13 && (framing & 1) != 0;
}

// The share of the code tree that a book's codewords take. The decoder builds its tables only
// from lengths that fill the tree exactly (but for a book of one one-bit codeword); when one book
// fails, vorbisfile goes on decoding with the books it did not build, which have no dimension,
// and divides by zero.
class CodeTree {
public:
    // `count` codewords of `length` bits, 1 to 32: at most 2^24 of 2^31 leaves each, so the sum
    // of a whole book cannot overflow.
    void Add(long length, long count) {
        filled_ += static_cast<uint64_t>(count) << (kDepth - length);
        used_ += count;
        if (count > 0)
            lastLength_ = length;
    }
    bool Complete() const {
        return filled_ == kFull || used_ == 0 || (used_ == 1 && lastLength_ == 1);
    }

private:
    static constexpr int kDepth = 32;
    static constexpr uint64_t kFull = uint64_t{1} << kDepth;
    uint64_t filled_ = 0;
    long used_ = 0;
    long lastLength_ = 0;
};

// Reads the setup header as the decoder will, and refuses what would make it divide by zero,
// index past its tables or write past a partition.
class SetupCheck {
public:
    SetupCheck(const ogg_packet& packet, int channels) : channels_(channels) {
        oggpack_readinit(&bits_, packet.packet, packet.bytes);
    }

    Fault Run() {
        // The packet type and the signature were checked before.
        const bool read = Skip(7 * 8) && ReadList(8, &SetupCheck::Codebook) && TimeDomain() &&
                          ReadList(6, &SetupCheck::Floor) && ReadList(6, &SetupCheck::Residue) &&
                          ReadList(6, &SetupCheck::Mapping) && ReadList(6, &SetupCheck::Mode) &&
                          Framing();
        return read ? Fault::kNone : fault_;
    }

private:
    struct Book {
        long dim;
        long entries;
        bool hasValues;  // a value lookup table, which vector decoding reads
    };

    bool Refuse(Fault fault) {
        if (fault_ == Fault::kNone)
            fault_ = fault;
        return false;
    }
    bool Read(int bits, long& value) {
        value = oggpack_read(&bits_, bits);
        return value >= 0 || Refuse(Fault::kSetupUnreadable);
    }
    long BitsLeft() { return bits_.storage * 8 - oggpack_bits(&bits_); }
    // Passes over `bits` bits that the packet must still hold.
    bool Skip(long bits) {
        if (bits > BitsLeft())
            return Refuse(Fault::kSetupUnreadable);
        for (; bits > 0; bits -= 24)
            oggpack_adv(&bits_, static_cast<int>(std::min(bits, 24L)));
        return true;
    }
    // A count of `bits` bits plus one, then that many items.
    bool ReadList(int bits, bool (SetupCheck::*item)()) {
        long count = 0;
        if (!Read(bits, count))
            return false;
        for (long i = 0; i <= count; ++i) {
            if (!(this->*item)())
                return false;
        }
        return true;
    }
    bool IsBook(long index) const { return index >= 0 && index < long(books_.size()); }
    bool IsVectorBook(long index) const { return IsBook(index) && books_[index].hasValues; }

    bool Codebook() {
        long sync = 0, dim = 0, entries = 0, ordered = 0;
        if (!Read(24, sync) || !Read(16, dim) || !Read(24, entries) || !Read(1, ordered))
            return false;
        // Vector decoding steps through a partition `dim` values at a time: a book of no
        // dimension would divide by zero or never advance.
        if (sync != kCodebookSync || dim == 0 || entries == 0 ||
            BitsFor(dim) + BitsFor(entries) > 24)
            return Refuse(Fault::kBadCodebook);
        if (!(ordered ? OrderedLengths(entries) : Lengths(entries)))
            return false;
        long lookup = 0;
        if (!Read(4, lookup))
            return false;
        if (lookup > 2)
            return Refuse(Fault::kBadCodebook);
        if (lookup != 0) {
            long valueBits = 0, sequence = 0;
            if (!Skip(64) || !Read(4, valueBits) || !Read(1, sequence))
                return false;
            const long values = lookup == 1 ? LatticeValues(entries, dim) : entries * dim;
            if (!Skip(values * (valueBits + 1)))
                return false;
        }
        books_.push_back({dim, entries, lookup != 0});
        return true;
    }
    // The codeword lengths, entry by entry; `sparse` books mark the entries they use.
    bool Lengths(long entries) {
        long sparse = 0, used = 1, length = 0;
        if (!Read(1, sparse))
            return false;
        if (entries * (sparse ? 1 : 5) > BitsLeft())
            return Refuse(Fault::kSetupUnreadable);
        CodeTree tree;
        for (long i = 0; i < entries; ++i) {
            if ((sparse && !Read(1, used)) || (used && !Read(5, length)))
                return false;
            if (used)
                tree.Add(length + 1, 1);
        }
        return tree.Complete() || Refuse(Fault::kBadCodebook);
    }
    // The lengths as counts of entries of each length, shortest first.
    bool OrderedLengths(long entries) {
        long length = 0;
        if (!Read(5, length))
            return false;
        CodeTree tree;
        for (long done = 0, n = 0, bits = length + 1; done < entries; done += n, ++bits) {
            if (!Read(BitsFor(entries - done), n))
                return false;
            if (bits > 32 || n > entries - done)
                return Refuse(Fault::kBadCodebook);
            tree.Add(bits, n);
        }
        return tree.Complete() || Refuse(Fault::kBadCodebook);
    }

    bool TimeDomain() {
        long count = 0, placeholder = 0;
        if (!Read(6, count))
            return false;
        for (long i = 0; i <= count; ++i) {
            if (!Read(16, placeholder))
                return false;
            if (placeholder != 0)
                return Refuse(Fault::kSetupUnreadable);
        }
        return true;
    }

    bool Floor() {
        long type = 0;
        if (!Read(16, type))
            return false;
        ++floors_;
        if (type == 0)
            return Floor0();
        if (type == 1)
            return Floor1();
        return Refuse(Fault::kBadFloor);
    }
    bool Floor0() {
        long order = 0, rate = 0, barkMap = 0, books = 0, book = 0;
        if (!Read(8, order) || !Read(16, rate) || !Read(16, barkMap) || !Skip(6 + 8) ||
            !Read(4, books))
            return false;
        if (order == 0 || rate == 0 || barkMap == 0)
            return Refuse(Fault::kBadFloor);
        for (long i = 0; i <= books; ++i) {
            if (!Read(8, book))
                return false;
            if (!IsVectorBook(book))
                return Refuse(Fault::kBadFloor);
        }
        return true;
    }
    bool Floor1() {
        long partitions = 0;
        if (!Read(5, partitions))
            return false;
        std::vector<long> partitionClass(partitions);
        long classes = 0;
        for (long& c : partitionClass) {
            if (!Read(4, c))
                return false;
            classes = std::max(classes, c + 1);
        }
        std::vector<long> classDim(classes);
        for (long& dim : classDim) {
            long subclasses = 0, book = 0;
            if (!Read(3, dim) || !Read(2, subclasses))
                return false;
            ++dim;
            if (subclasses != 0 && !Read(8, book))
                return false;
            if (subclasses != 0 && !IsBook(book))
                return Refuse(Fault::kBadFloor);
            for (long j = 0; j < (1L << subclasses); ++j) {
                if (!Read(8, book))
                    return false;
                if (book != 0 && !IsBook(book - 1))
                    return Refuse(Fault::kBadFloor);
            }
        }
        long rangeBits = 0;
        if (!Skip(2) || !Read(4, rangeBits))
            return false;
        // The floor is drawn as lines between its points: two points at one place would make a
        // line of no width, which the decoder divides by.
        std::vector<long> x = {0, 1L << rangeBits};
        for (long c : partitionClass) {
            for (long j = 0; j < classDim[c]; ++j) {
                if (x.size() == kMaxFloor1Values)
                    return Refuse(Fault::kBadFloor);
                x.push_back(0);
                if (!Read(int(rangeBits), x.back()))
                    return false;
            }
        }
        std::sort(x.begin(), x.end());
        if (std::adjacent_find(x.begin(), x.end()) != x.end())
            return Refuse(Fault::kBadFloor);
        return true;
    }

    bool Residue() {
        // Its first and last sample (24 bits each) are held within the block by the decoder.
        long type = 0, partitionSize = 0, classes = 0, classBook = 0;
        if (!Read(16, type) || !Skip(24 + 24) || !Read(24, partitionSize) || !Read(6, classes) ||
            !Read(8, classBook))
            return false;
        ++residues_;
        ++partitionSize;
        ++classes;
        // One entry of the class book names the classes of `dim` partitions at once.
        if (type > 2 || !IsBook(classBook) ||
            CappedPower(classes, books_[classBook].dim, books_[classBook].entries) >
                books_[classBook].entries)
            return Refuse(Fault::kBadResidue);
        std::vector<long> cascade(classes);
        for (long& stages : cascade) {
            long high = 0, more = 0;
            if (!Read(3, stages) || !Read(1, more) || (more && !Read(5, high)))
                return false;
            stages |= high << 3;
        }
        for (long stages : cascade) {
            for (; stages != 0; stages &= stages - 1) {
                long book = 0;
                if (!Read(8, book))
                    return false;
                // A book that does not divide the partition would be read past its end.
                if (!IsVectorBook(book) || partitionSize % books_[book].dim != 0)
                    return Refuse(Fault::kBadResidue);
            }
        }
        return true;
    }

    bool Mapping() {
        long type = 0, flag = 0, submaps = 0;
        if (!Read(16, type) || !Read(1, flag))
            return false;
        ++mappings_;
        if (type != 0)
            return Refuse(Fault::kBadMapping);
        if (flag && !Read(4, submaps))
            return false;
        ++submaps;
        if (!Read(1, flag) || (flag && !Coupling()))
            return false;
        long reserved = 0, mux = 0, floor = 0, residue = 0;
        if (!Read(2, reserved))
            return false;
        if (reserved != 0)
            return Refuse(Fault::kBadMapping);
        for (int c = 0; submaps > 1 && c < channels_; ++c) {
            if (!Read(4, mux))
                return false;
            if (mux >= submaps)
                return Refuse(Fault::kBadMapping);
        }
        for (long i = 0; i < submaps; ++i) {
            if (!Skip(8) || !Read(8, floor) || !Read(8, residue))
                return false;
            if (floor >= floors_ || residue >= residues_)
                return Refuse(Fault::kBadMapping);
        }
        return true;
    }
    bool Coupling() {
        long steps = 0, magnitude = 0, angle = 0;
        if (!Read(8, steps))
            return false;
        const int bits = BitsFor(channels_ - 1);
        for (long i = 0; i <= steps; ++i) {
            if (!Read(bits, magnitude) || !Read(bits, angle))
                return false;
            if (magnitude == angle || magnitude >= channels_ || angle >= channels_)
                return Refuse(Fault::kBadMapping);
        }
        return true;
    }

    bool Mode() {
        long window = 0, transform = 0, mapping = 0;
        if (!Skip(1) || !Read(16, window) || !Read(16, transform) || !Read(8, mapping))
            return false;
        if (window != 0 || transform != 0 || mapping >= mappings_)
            return Refuse(Fault::kBadMode);
        return true;
    }

    bool Framing() {
        long framing = 0;
        if (!Read(1, framing))
            return false;
        return framing == 1 || Refuse(Fault::kSetupUnreadable);
    }

    oggpack_buffer bits_{};
    int channels_;
    std::vector<Book> books_;
    long floors_ = 0, residues_ = 0, mappings_ = 0;
    Fault fault_ = Fault::kNone;
};

// Takes the pages of the stream one by one until the three header packets are out, and checks
// each header as it comes.
class HeaderReader {
public:
    explicit HeaderReader(int serial) { ogg_stream_init(&stream_, serial); }
    ~HeaderReader() { ogg_stream_clear(&stream_); }
    HeaderReader(const HeaderReader&) = delete;
    HeaderReader& operator=(const HeaderReader&) = delete;

    bool Done() const { return headers_ == 3 || fault_ != Fault::kNone; }
    Fault Result() const {
        return fault_ != Fault::kNone || headers_ == 3 ? fault_ : Fault::kHeadersMissing;
    }

    void Add(ogg_page& page) {
        if (ogg_stream_pagein(&stream_, &page) != 0) {
            fault_ = Fault::kHeadersMissing;
            return;
        }
        ogg_packet packet;
        while (!Done()) {
            const int got = ogg_stream_packetout(&stream_, &packet);
            if (got == 0)
                return;
            fault_ = got < 0 ? Fault::kHeadersMissing : Check(packet, headers_++);
        }
    }

private:
    Fault Check(const ogg_packet& packet, int index) {
        switch (index) {
            case 0:
                return ReadIdentification(packet, channels_) ? Fault::kNone
                                                             : Fault::kBadIdentification;
            case 1:
                return HasVorbisSignature(packet, 3) ? Fault::kNone : Fault::kHeadersMissing;
            default:
                return HasVorbisSignature(packet, 5) ? SetupCheck(packet, channels_).Run()
                                                     : Fault::kHeadersMissing;
        }
    }

    ogg_stream_state stream_;
    int headers_ = 0;
    int channels_ = 0;
    Fault fault_ = Fault::kNone;
};

}  // namespace

OggVorbisFault CheckOggVorbisImage(const uint8_t* data, uint32_t size) {
    if (data == nullptr)
        return Fault::kNoStream;
    PageReader pages(data, size);
    ogg_page page;
    if (!pages.Next(page) || !ogg_page_bos(&page))
        return Fault::kNoStream;
    // vorbisfile finds its way by bisecting the file on page positions: they must belong to
    // one stream and never go back, or the search need not end.
    const int serial = ogg_page_serialno(&page);
    HeaderReader headers(serial);
    long lastPage = 0;
    ogg_int64_t lastPosition = 0;
    bool first = true, ended = false;
    do {
        if (ended || ogg_page_version(&page) != 0 || ogg_page_serialno(&page) != serial ||
            (ogg_page_bos(&page) && !first))
            return Fault::kStreamsMixed;
        const ogg_int64_t position = ogg_page_granulepos(&page);
        if ((!first && ogg_page_pageno(&page) <= lastPage) ||
            (position != -1 && position < lastPosition))
            return Fault::kPagesOutOfOrder;
        first = false;
        lastPage = ogg_page_pageno(&page);
        lastPosition = position == -1 ? lastPosition : position;
        ended = ogg_page_eos(&page) != 0;
        if (!headers.Done())
            headers.Add(page);
    } while (pages.Next(page));
    return headers.Result();
}

const char* DescribeOggVorbisFault(OggVorbisFault fault) {
    switch (fault) {
        case Fault::kNone:
            return "no fault";
        case Fault::kNoStream:
            return "no Ogg stream starts it";
        case Fault::kStreamsMixed:
            return "more than one stream, or pages after its end";
        case Fault::kPagesOutOfOrder:
            return "pages out of order";
        case Fault::kHeadersMissing:
            return "Vorbis headers missing";
        case Fault::kBadIdentification:
            return "channels, rate or block sizes impossible";
        case Fault::kBadCodebook:
            return "a codebook the decoder cannot use";
        case Fault::kBadFloor:
            return "a floor the decoder cannot use";
        case Fault::kBadResidue:
            return "a residue the decoder cannot use";
        case Fault::kBadMapping:
            return "a channel mapping the decoder cannot use";
        case Fault::kBadMode:
            return "a mode the decoder cannot use";
        case Fault::kSetupUnreadable:
            return "setup header cut short or unreadable";
    }
    return "unknown fault";
}
