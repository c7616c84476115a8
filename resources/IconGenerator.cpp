// Draws the application icon (a rounded window frame holding a tile layout)
// and writes it as a .ico file with 32-bit images of the sizes Windows asks for.
// Runs on the build machine, so it uses nothing beyond the standard library.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::array<int, 7> kSizes{16, 24, 32, 48, 64, 128, 256};
constexpr int kSamplesPerAxis = 4;

struct Color {
    double r, g, b;
};

// A rounded rectangle in unit coordinates (0..1 across the icon).
struct Shape {
    double left, top, right, bottom, radius;
    Color color;
};

// Straight (not premultiplied) RGBA, as .ico images store it.
struct Pixel {
    double r = 0, g = 0, b = 0, a = 0;
};

constexpr Color kFrame{0x1f / 255.0, 0x3a / 255.0, 0x5f / 255.0};
constexpr Color kPane{0xee / 255.0, 0xf3 / 255.0, 0xf8 / 255.0};
constexpr Color kTeal{0x2b / 255.0, 0xb3 / 255.0, 0xa3 / 255.0};
constexpr Color kAmber{0xf2 / 255.0, 0xb3 / 255.0, 0x3d / 255.0};
constexpr Color kCoral{0xef / 255.0, 0x6f / 255.0, 0x5e / 255.0};

// Painted in order: the frame, its pane below the title bar, then the tiles.
const std::array<Shape, 5> kShapes{{
    {0.04, 0.10, 0.96, 0.90, 0.12, kFrame},
    {0.10, 0.26, 0.90, 0.84, 0.06, kPane},
    {0.15, 0.31, 0.48, 0.79, 0.04, kTeal},
    {0.53, 0.31, 0.85, 0.52, 0.04, kAmber},
    {0.53, 0.58, 0.85, 0.79, 0.04, kCoral},
}};

bool Contains(const Shape& shape, double x, double y) {
    const double dx = std::max({shape.left + shape.radius - x, x - (shape.right - shape.radius), 0.0});
    const double dy = std::max({shape.top + shape.radius - y, y - (shape.bottom - shape.radius), 0.0});
    return x >= shape.left && x <= shape.right && y >= shape.top && y <= shape.bottom &&
           dx * dx + dy * dy <= shape.radius * shape.radius;
}

void PaintOver(Pixel& pixel, const Color& color, double coverage) {
    const double alpha = coverage + pixel.a * (1 - coverage);
    if (alpha <= 0) {
        return;
    }
    const auto blend = [&](double top, double below) {
        return (top * coverage + below * pixel.a * (1 - coverage)) / alpha;
    };
    pixel = {blend(color.r, pixel.r), blend(color.g, pixel.g), blend(color.b, pixel.b), alpha};
}

Pixel Render(int size, int column, int row) {
    Pixel pixel;
    constexpr double kSampleCount = kSamplesPerAxis * kSamplesPerAxis;
    for (const Shape& shape : kShapes) {
        int inside = 0;
        for (int sy = 0; sy < kSamplesPerAxis; ++sy) {
            for (int sx = 0; sx < kSamplesPerAxis; ++sx) {
                const double x = (column + (sx + 0.5) / kSamplesPerAxis) / size;
                const double y = (row + (sy + 0.5) / kSamplesPerAxis) / size;
                inside += Contains(shape, x, y) ? 1 : 0;
            }
        }
        PaintOver(pixel, shape.color, inside / kSampleCount);
    }
    return pixel;
}

void PutU16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xff));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xff));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    PutU16(out, value & 0xffff);
    PutU16(out, value >> 16);
}

std::uint8_t ToByte(double channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
}

// One icon image: a BITMAPINFOHEADER of double height, the BGRA rows bottom
// up, then the 1-bit mask that older readers use for transparency.
std::vector<std::uint8_t> EncodeImage(int size) {
    const int maskStride = ((size + 31) / 32) * 4;
    std::vector<std::uint8_t> colors;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(maskStride) * size, 0);
    for (int row = size - 1; row >= 0; --row) {
        const int maskRow = size - 1 - row;
        for (int column = 0; column < size; ++column) {
            const Pixel pixel = Render(size, column, row);
            const std::uint8_t alpha = ToByte(pixel.a);
            colors.insert(colors.end(), {ToByte(pixel.b), ToByte(pixel.g), ToByte(pixel.r), alpha});
            if (alpha == 0) {
                mask[static_cast<std::size_t>(maskRow) * maskStride + column / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (column % 8));
            }
        }
    }
    std::vector<std::uint8_t> image;
    PutU32(image, 40);
    PutU32(image, static_cast<std::uint32_t>(size));
    PutU32(image, static_cast<std::uint32_t>(size * 2));
    PutU16(image, 1);
    PutU16(image, 32);
    PutU32(image, 0);
    PutU32(image, static_cast<std::uint32_t>(colors.size() + mask.size()));
    for (int unused = 0; unused < 4; ++unused) {
        PutU32(image, 0);
    }
    image.insert(image.end(), colors.begin(), colors.end());
    image.insert(image.end(), mask.begin(), mask.end());
    return image;
}

std::vector<std::uint8_t> EncodeIcon() {
    std::vector<std::vector<std::uint8_t>> images;
    for (int size : kSizes) {
        images.push_back(EncodeImage(size));
    }
    constexpr std::uint32_t kHeaderSize = 6;
    constexpr std::uint32_t kEntrySize = 16;
    std::vector<std::uint8_t> icon;
    PutU16(icon, 0);
    PutU16(icon, 1);
    PutU16(icon, static_cast<unsigned>(images.size()));
    std::uint32_t offset = kHeaderSize + kEntrySize * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        // A size of 256 is written as 0: the field holds one byte.
        const auto side = static_cast<std::uint8_t>(kSizes[i] % 256);
        icon.insert(icon.end(), {side, side, 0, 0});
        PutU16(icon, 1);
        PutU16(icon, 32);
        PutU32(icon, static_cast<std::uint32_t>(images[i].size()));
        PutU32(icon, offset);
        offset += static_cast<std::uint32_t>(images[i].size());
    }
    for (const auto& image : images) {
        icon.insert(icon.end(), image.begin(), image.end());
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: IconGenerator <output.ico>\n";
        return 2;
    }
    const std::vector<std::uint8_t> icon = EncodeIcon();
    const std::string temporary = std::string(argv[1]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
        if (!out) {
            std::cerr << "IconGenerator: cannot write " << temporary << "\n";
            return 1;
        }
    }
    // Replace the icon only when complete, so an interrupted build leaves no torn file.
    std::remove(argv[1]);
    if (std::rename(temporary.c_str(), argv[1]) != 0) {
        std::cerr << "IconGenerator: cannot rename " << temporary << "\n";
        return 1;
    }
    return 0;
}
