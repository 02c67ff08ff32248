#pragma once
// Texts from outside (a service's answer, a name it sent) are kept short where they are logged or
// stored: cut on a character's boundary, so that what is kept is still UTF-8 wherever it was.
#include <cstddef>
#include <string_view>

namespace brisko::platform {

// The longest start of `text` of at most `maxBytes` bytes that does not end inside a UTF-8
// character. Bytes that belong to no character (not UTF-8) count as characters of their own.
constexpr std::string_view CutUtf8(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text;
    }
    const auto byte = [text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const auto continuation = [&byte](std::size_t at) { return (byte(at) & 0xC0) == 0x80; };
    // The cut falls inside a character when the byte after it continues one that began at most three
    // bytes before and is long enough to reach past the cut.
    std::size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && continuation(start)) {
        --start;
    }
    const unsigned char lead = byte(start);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF7   ? 4
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xC0 && lead <= 0xDF ? 2
                                                              : 1;
    return text.substr(0, start < maxBytes && start + length > maxBytes ? start : maxBytes);
}

} // namespace brisko::platform
