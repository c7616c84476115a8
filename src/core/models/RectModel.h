#pragma once

#include <cstdint>
#include <string>

namespace quorvane {

// A rectangle in physical pixels. Derived values wrap like 32-bit two's complement and the
// halving truncates toward zero; nothing is normalised.
class RectModel {
public:
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    RectModel() = default;
    RectModel(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom) {}

    std::int32_t Width() const;
    std::int32_t Height() const;
    std::int32_t CenterX() const;
    std::int32_t CenterY() const;

    RectModel Clone() const;
    // "[Left,Top WidthxHeight]"
    std::string ToString() const;

    friend bool operator==(const RectModel&, const RectModel&) = default;
};

}  // namespace quorvane
