// Cutting one fuzz input into several texts: the pieces are separated by NUL bytes; missing pieces
// are empty.
//
//     FuzzPieces p(data, size);
//     std::string_view text = p.next(), format = p.next();
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class FuzzPieces {
public:
    FuzzPieces(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    std::string_view next() {
        size_t nul = rest_.find('\0');
        std::string_view piece = rest_.substr(0, nul);
        rest_ = nul == std::string_view::npos ? std::string_view() : rest_.substr(nul + 1);
        return piece;
    }
    std::string_view rest() const { return rest_; }

private:
    std::string_view rest_;
};
