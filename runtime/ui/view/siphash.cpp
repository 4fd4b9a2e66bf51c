#include "ui/view/siphash.hpp"

namespace ui {

namespace {

inline uint64_t rotl(uint64_t x, int b) {
    return (x << b) | (x >> (64 - b));
}

inline void round(uint64_t& v0, uint64_t& v1, uint64_t& v2, uint64_t& v3) {
    v0 += v1;
    v1 = rotl(v1, 13);
    v1 ^= v0;
    v0 = rotl(v0, 32);
    v2 += v3;
    v3 = rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = rotl(v1, 17);
    v1 ^= v2;
    v2 = rotl(v2, 32);
}

inline uint64_t load64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= uint64_t(p[i]) << (8 * i);
    return v;
}

} // namespace

template <int C, int D>
uint64_t sipHash(uint64_t k0, uint64_t k1, const unsigned char* bytes, size_t length) {
    uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    uint64_t v3 = 0x7465646279746573ULL ^ k1;
    size_t whole = length - length % 8;
    for (size_t i = 0; i < whole; i += 8) {
        uint64_t m = load64(bytes + i);
        v3 ^= m;
        for (int r = 0; r < C; ++r)
            round(v0, v1, v2, v3);
        v0 ^= m;
    }
    uint64_t last = uint64_t(length & 0xff) << 56;
    for (size_t i = whole; i < length; ++i)
        last |= uint64_t(bytes[i]) << (8 * (i - whole));
    v3 ^= last;
    for (int r = 0; r < C; ++r)
        round(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int r = 0; r < D; ++r)
        round(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

template uint64_t sipHash<1, 3>(uint64_t, uint64_t, const unsigned char*, size_t);
template uint64_t sipHash<2, 4>(uint64_t, uint64_t, const unsigned char*, size_t);

uint64_t sipHash13(const unsigned char* bytes, size_t length) {
    return sipHash<1, 3>(0, 0, bytes, length);
}

} // namespace ui
