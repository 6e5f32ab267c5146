#pragma once
// Ogg images taken apart and changed for the tests of damaged sounds: pages split and joined
// with their checksums mended, fields of a page header set, bits of a packet changed in place,
// and packets put into pages as an encoder does.

#include <ogg/ogg.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ogg_fixtures {

using Bytes = std::vector<uint8_t>;

constexpr size_t kPageHeaderSize = 27;  // up to the segment table

inline size_t PageSize(const Bytes& image, size_t at) {
    const size_t segments = image[at + kPageHeaderSize - 1];
    size_t size = kPageHeaderSize + segments;
    for (size_t i = 0; i < segments; ++i)
        size += image[at + kPageHeaderSize + i];
    return size;
}

// The pages of a well-formed image, each whole: header, segment table and body.
inline std::vector<Bytes> SplitPages(const Bytes& image) {
    std::vector<Bytes> pages;
    for (size_t at = 0; at + kPageHeaderSize <= image.size();) {
        const size_t size = PageSize(image, at);
        pages.emplace_back(image.begin() + at, image.begin() + at + size);
        at += size;
    }
    return pages;
}

inline Bytes JoinPages(const std::vector<Bytes>& pages) {
    Bytes image;
    for (const Bytes& page : pages)
        image.insert(image.end(), page.begin(), page.end());
    return image;
}

// Sets the checksum of a page after its bytes were changed.
inline void MendChecksum(Bytes& page) {
    const size_t header = kPageHeaderSize + page[kPageHeaderSize - 1];
    ogg_page view{page.data(), static_cast<long>(header), page.data() + header,
                  static_cast<long>(page.size() - header)};
    ogg_page_checksum_set(&view);
}

inline void MendChecksums(std::vector<Bytes>& pages) {
    for (Bytes& page : pages)
        MendChecksum(page);
}

// Little-endian header fields: granule position at 6, serial number at 14, page number at 18.
inline void SetField(Bytes& page, size_t at, uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i)
        page[at + i] = static_cast<uint8_t>(value >> (8 * i));
    MendChecksum(page);
}
inline void SetGranule(Bytes& page, int64_t granule) {
    SetField(page, 6, static_cast<uint64_t>(granule), 8);
}
inline void SetSerial(Bytes& page, uint32_t serial) {
    SetField(page, 14, serial, 4);
}
inline void SetPageNumber(Bytes& page, uint32_t number) {
    SetField(page, 18, number, 4);
}

// Where the setup header (the third packet) lies in an encoder's image: on the second page,
// behind the comment header.
inline size_t SetupHeaderAt(const Bytes& image) {
    const size_t second = PageSize(image, 0);
    const size_t segments = image[second + kPageHeaderSize - 1];
    size_t at = second + kPageHeaderSize + segments;
    for (size_t i = 0; i < segments; ++i) {
        const uint8_t lace = image[second + kPageHeaderSize + i];
        at += lace;
        if (lace < 255)
            break;
    }
    return at;
}

// Bits of a packet as a Vorbis decoder reads them: least significant bit first.
inline uint32_t GetBits(const Bytes& image, size_t packetAt, size_t bit, int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i, ++bit)
        value |= uint32_t((image[packetAt + bit / 8] >> (bit % 8)) & 1) << i;
    return value;
}
inline void SetBits(Bytes& image, size_t packetAt, size_t bit, int count, uint32_t value) {
    for (int i = 0; i < count; ++i, ++bit) {
        uint8_t& byte = image[packetAt + bit / 8];
        const uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
        byte = static_cast<uint8_t>((value >> i) & 1 ? byte | mask : byte & ~mask);
    }
}

// Bits of an encoder's setup header: its first codebook, which lists its codeword lengths
// one by one (no order, every entry used).
constexpr size_t kFirstBookAt = 7 * 8 + 8;  // behind the packet type, "vorbis" and the count
constexpr size_t kFirstBookDimAt = kFirstBookAt + 24;
constexpr size_t kFirstBookOrderAt = kFirstBookDimAt + 16 + 24;
constexpr size_t kFirstLengthAt = kFirstBookOrderAt + 2;

// The image with `count` bits of its setup header at `bit` set to `value`, its pages mended.
inline Bytes WithSetupBits(const Bytes& image, size_t bit, int count, uint32_t value) {
    Bytes changed = image;
    SetBits(changed, SetupHeaderAt(image), bit, count, value);
    std::vector<Bytes> pages = SplitPages(changed);
    MendChecksums(pages);
    return JoinPages(pages);
}

// The damage found in a game archive: the first codeword one bit longer or shorter, so that
// the lengths no longer fill the code tree.
inline Bytes WithFirstCodewordChanged(const Bytes& image) {
    const uint32_t length = GetBits(image, SetupHeaderAt(image), kFirstLengthAt, 5);
    return WithSetupBits(image, kFirstLengthAt, 5, length ^ 1);
}

// Packets put into pages as an encoder does: the first alone on the opening page, the other
// headers flushed onto their own pages.
inline Bytes Paginate(const std::vector<Bytes>& packets, int serial, int headers = 3) {
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    Bytes image;
    auto take = [&image](const ogg_page& page) {
        image.insert(image.end(), page.header, page.header + page.header_len);
        image.insert(image.end(), page.body, page.body + page.body_len);
    };
    ogg_page page;
    for (size_t i = 0; i < packets.size(); ++i) {
        ogg_packet packet{};
        packet.packet = const_cast<uint8_t*>(packets[i].data());
        packet.bytes = static_cast<long>(packets[i].size());
        packet.b_o_s = i == 0;
        packet.e_o_s = i + 1 == packets.size();
        packet.granulepos = i < size_t(headers) ? 0 : int64_t(i);
        packet.packetno = static_cast<ogg_int64_t>(i);
        ogg_stream_packetin(&stream, &packet);
        if (i == 0 || i + 1 == size_t(headers)) {
            while (ogg_stream_flush(&stream, &page) != 0)
                take(page);
        }
    }
    while (ogg_stream_flush(&stream, &page) != 0)
        take(page);
    ogg_stream_clear(&stream);
    return image;
}

}  // namespace ogg_fixtures
