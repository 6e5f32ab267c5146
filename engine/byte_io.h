#pragma once
// Little-endian field-by-field reading and writing of the files the game stores (archives, saves,
// settings, read flags). Records are never copied as structs: each field is read or written in
// its place, so a file's layout does not depend on the compiler's padding or the host's order.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

// Reads fields from a span of bytes. A read that would run past the end reads nothing, leaves
// the position where it was and answers false, so a short file can never be read beyond.
class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    bool ReadU8(uint8_t& value) {
        if (Remaining() < 1)
            return false;
        value = data_[pos_++];
        return true;
    }
    bool ReadU16(uint16_t& value) {
        if (Remaining() < 2)
            return false;
        value = static_cast<uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
        pos_ += 2;
        return true;
    }
    bool ReadU32(uint32_t& value) {
        if (Remaining() < 4)
            return false;
        value = static_cast<uint32_t>(data_[pos_]) | (static_cast<uint32_t>(data_[pos_ + 1]) << 8) |
                (static_cast<uint32_t>(data_[pos_ + 2]) << 16) |
                (static_cast<uint32_t>(data_[pos_ + 3]) << 24);
        pos_ += 4;
        return true;
    }
    bool ReadI32(int32_t& value) {
        uint32_t u;
        if (!ReadU32(u))
            return false;
        value = static_cast<int32_t>(u);
        return true;
    }
    // Fills all of `out`, or nothing.
    bool ReadBytes(std::span<uint8_t> out) {
        if (Remaining() < out.size())
            return false;
        if (!out.empty())
            std::memcpy(out.data(), data_.data() + pos_, out.size());
        pos_ += out.size();
        return true;
    }
    bool ReadBytes(void* out, size_t size) {
        return ReadBytes(std::span<uint8_t>(static_cast<uint8_t*>(out), size));
    }
    bool Skip(size_t size) {
        if (Remaining() < size)
            return false;
        pos_ += size;
        return true;
    }

    size_t Position() const { return pos_; }
    size_t Remaining() const { return data_.size() - pos_; }

private:
    std::span<const uint8_t> data_;
    size_t pos_ = 0;
};

// Appends fields to a vector of bytes.
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& out) : out_(out) {}

    void WriteU8(uint8_t value) { out_.push_back(value); }
    void WriteU16(uint16_t value) {
        out_.push_back(static_cast<uint8_t>(value));
        out_.push_back(static_cast<uint8_t>(value >> 8));
    }
    void WriteU32(uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8)
            out_.push_back(static_cast<uint8_t>(value >> shift));
    }
    void WriteI32(int32_t value) { WriteU32(static_cast<uint32_t>(value)); }
    void WriteBytes(std::span<const uint8_t> bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    void WriteBytes(const void* bytes, size_t size) {
        WriteBytes(std::span<const uint8_t>(static_cast<const uint8_t*>(bytes), size));
    }
    void WriteZeros(size_t size) { out_.insert(out_.end(), size, 0); }

    size_t Size() const { return out_.size(); }

private:
    std::vector<uint8_t>& out_;
};
