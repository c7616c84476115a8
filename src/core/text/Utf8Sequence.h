#pragma once

namespace quorvane {

// Decoding of one UTF-8 sequence, strict as RFC 3629: no overlong forms, no encoded
// surrogates, nothing above U+10FFFF.
class Utf8Sequence {
public:
    // The length of the well-formed sequence at p (codePoint is set), or the negated length
    // of its maximal ill-formed subpart (at least 1), which a lenient reader replaces by one
    // U+FFFD as the Unicode standard recommends.
    static int Decode(const unsigned char* p, const unsigned char* end, char32_t& codePoint) {
        const unsigned lead = p[0];
        if (lead < 0x80) {
            codePoint = lead;
            return 1;
        }
        int length;
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return -1;
        }
        for (int i = 1; i < length; ++i) {
            if (p + i >= end) return -i;
            const unsigned next = p[i];
            if (next < low || next > high) return -i;
            low = 0x80;
            high = 0xBF;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        return length;
    }

    // Writes the UTF-8 form of a scalar value at out; returns the position after it.
    static char* Encode(char32_t codePoint, char* out) {
        if (codePoint < 0x80) {
            *out++ = static_cast<char>(codePoint);
        } else if (codePoint < 0x800) {
            *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        } else if (codePoint < 0x10000) {
            *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        } else {
            *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
            *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        return out;
    }
};

}  // namespace quorvane
