/*
 * Steps through CP932 text by whole characters; cutting, folding, comparing and field copying all
 * build on that one step, CharLength. Conversion is separate: two long-lived iconv descriptors,
 * one per direction, sit behind mutexes and are reset before each string. Nothing here reports
 * failure: bad input gives replacement characters, or the input itself comes back when iconv
 * offers no such conversion.
 */
#include "platform/text.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace platform {

size_t CharLength(std::string_view s, size_t i) {
    // A lead byte that ends the string counts as one byte, so stepping by the result never passes
    // s.size().
    if (i + 1 < s.size() && IsLeadByte(s[i]))
        return 2;
    return 1;
}

size_t CutAtCharBoundary(std::string_view s, size_t maxBytes) {
    size_t i = 0;
    while (i < s.size()) {
        size_t n = CharLength(s, i);
        // For 83 41 83 61 and a limit of 3, the second character would end at 4, so the cut is 2.
        if (i + n > maxBytes)
            break;
        i += n;
    }
    return i;
}

namespace {

// iconv descriptors are not thread-safe; one per direction, guarded.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1))
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    std::string Convert(std::string_view in, std::string_view replacement, bool fromCp932) {
        std::lock_guard<std::mutex> guard(mutex_);
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            return std::string(in);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            size_t dstLeft = sizeof buffer;
            size_t r = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            // Text converted before an error is already in the buffer, so it is kept before the
            // result is looked at.
            out.append(buffer, dst - buffer);
            if (r == static_cast<size_t>(-1)) {
                // E2BIG only means the buffer is full; iconv has advanced src and srcLeft, so the
                // loop resumes with an emptied buffer.
                if (errno == E2BIG)
                    continue;
                // An invalid or truncated sequence: replace one character and go on.
                size_t skip = 1;
                if (fromCp932) {
                    skip = (srcLeft >= 2 && IsLeadByte(*src)) ? 2 : 1;
                } else {
                    // Skips the continuation bytes (10xxxxxx) too, so F0 9F 98 80, which CP932
                    // lacks, gives one replacement, not four.
                    while (skip < srcLeft && (static_cast<uint8_t>(src[skip]) & 0xC0) == 0x80) {
                        ++skip;
                    }
                }
                out.append(replacement);
                src += skip;
                srcLeft -= skip;
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return out;
    }

private:
    iconv_t cd_;
    std::mutex mutex_;
};

}  // namespace

std::string Cp932ToUtf8(std::string_view cp932) {
    static Converter converter("UTF-8", "CP932");
    return converter.Convert(cp932, "?", true);
}

std::string Utf8ToCp932(std::string_view utf8) {
    static Converter converter("CP932", "UTF-8");
    return converter.Convert(utf8, "?", false);
}

namespace {
constexpr char FoldByte(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
}  // namespace

std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        size_t n = CharLength(out, i);
        if (n == 1)
            out[i] = FoldByte(out[i]);
        i += n;
    }
    return out;
}

int CompareNoCase(std::string_view a, std::string_view b) {
    size_t i = 0;
    while (i < a.size() && i < b.size()) {
        // Both sides step by the character of `a`; where the character lengths differ the
        // bytes differ too, so the comparison ends there.
        size_t n = CharLength(a, i);
        for (size_t k = 0; k < n; ++k) {
            // `b` ends inside a character of `a`: 83 41 against 83 makes `a` the greater.
            if (i + k >= b.size())
                return 1;
            // Unsigned bytes put lead bytes such as 83 after ASCII, whether or not char is signed.
            uint8_t ca = static_cast<uint8_t>(n == 1 ? FoldByte(a[i + k]) : a[i + k]);
            uint8_t cb = static_cast<uint8_t>(n == 1 ? FoldByte(b[i + k]) : b[i + k]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        i += n;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

size_t CopyBounded(char* dst, size_t capacity, std::string_view src) {
    if (capacity == 0)
        return 0;
    // One byte is held back for the terminator, so the fill below writes at least one zero.
    size_t n = CutAtCharBoundary(src, capacity - 1);
    if (n > 0)
        std::memcpy(dst, src.data(), n);  // an empty view may hold no pointer at all
    std::memset(dst + n, 0, capacity - n);
    return n;
}

// The view points into `field`, so it is valid only while the field lives unchanged.
std::string_view FieldText(const char* field, size_t capacity) {
    const void* nul = std::memchr(field, 0, capacity);
    size_t n = nul ? static_cast<const char*>(nul) - field : capacity;
    return std::string_view(field, n);
}

}  // namespace platform
