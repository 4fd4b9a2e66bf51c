// SipHash over a byte string, used for the identity keys of views.
//
// The view keys must stay the same from frame to frame and from run to run, so they use fixed
// keys (both 0) and the 1-3 round variant; the round counts are template parameters so that the
// function can be checked against the published 2-4 vectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ui {

template <int C, int D> uint64_t sipHash(uint64_t k0, uint64_t k1, const unsigned char* bytes, size_t length);

// SipHash-1-3 with both key words 0.
uint64_t sipHash13(const unsigned char* bytes, size_t length);

// Builds the byte string to hash from little-endian integers and words.
class KeyBytes {
public:
    KeyBytes& u64(uint64_t v) {
        for (int i = 0; i < 8; ++i)
            put(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    KeyBytes& u32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            put(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    KeyBytes& byte(unsigned char b) {
        put(b);
        return *this;
    }
    KeyBytes& word(std::string_view w) {
        for (char c : w)
            put(static_cast<unsigned char>(c));
        return *this;
    }
    uint64_t hash() const { return sipHash13(buf_, len_); }

private:
    void put(unsigned char b) {
        if (len_ < sizeof(buf_)) buf_[len_++] = b;
    }
    unsigned char buf_[64] = {};
    size_t len_ = 0;
};

} // namespace ui
