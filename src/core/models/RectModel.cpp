/*
 * Derives size, centre and text from the four stored edges on each call, caching nothing.
 */
#include "core/models/RectModel.h"

namespace quorvane {
namespace {

// Subtracts as unsigned because signed overflow is undefined; 2147483647 - (-1) gives -2147483648.
std::int32_t WrappingSub(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

std::int32_t WrappingAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

std::int32_t RectModel::Width() const { return WrappingSub(Right, Left); }
std::int32_t RectModel::Height() const { return WrappingSub(Bottom, Top); }
// Adds half the width to Left: edges -5 and 0 give -5 + 2 = -3, where (Left + Right) / 2 would
// give -2.
std::int32_t RectModel::CenterX() const { return WrappingAdd(Left, Width() / 2); }
std::int32_t RectModel::CenterY() const { return WrappingAdd(Top, Height() / 2); }

RectModel RectModel::Clone() const { return *this; }

std::string RectModel::ToString() const {
    std::string text = "[";
    text += std::to_string(Left);
    text += ',';
    text += std::to_string(Top);
    text += ' ';
    text += std::to_string(Width());
    text += 'x';
    text += std::to_string(Height());
    text += ']';
    return text;
}

}  // namespace quorvane
