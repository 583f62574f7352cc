/*
 * Pixel pictures for the window tests. Everything is read through binary PPM, which read_ppm
 * parses into a Picture of packed RGB bytes, whether the bytes come from a screenshot by `import`
 * or from a PNG turned by `convert`. write_png goes the other way, through a temporary PPM.
 * distance, count_near and compare measure colours by their largest channel difference, so a
 * tolerance says how far any one channel may stray.
 */
#include "window_picture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/child_process.h"

namespace velqa::testing {

// Largest channel difference: (10,20,30) against (15,10,30) gives 10.
int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

Rgb Picture::at(int x, int y) const {
    // Three bytes per pixel in rows of `width` pixels: in a 400-wide picture, (2,1) starts at byte
    // (1 × 400 + 2) × 3 = 1206. x and y must lie inside the picture.
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

int Picture::count_near(Rgb colour, int tolerance, Rect area) const {
    int count = 0;
    // The area is clipped to the picture, so {390, 0, 20, 5} on a 400-wide picture counts only
    // columns 390 to 399.
    for (int y = std::max(area.y, 0); y < std::min(area.y + area.height, height); ++y) {
        for (int x = std::max(area.x, 0); x < std::min(area.x + area.width, width); ++x)
            count += distance(at(x, y), colour) <= tolerance ? 1 : 0;
    }
    return count;
}

std::optional<Picture> read_ppm(const std::string& bytes) {
    std::istringstream in(bytes);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    // The header must read as P6 with maximum 255. in.get() then takes the single whitespace byte
    // before the pixels, so a header with nothing after it is refused.
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 ||
        width <= 0 || height <= 0 || in.get() == EOF) {
        return std::nullopt;
    }
    Picture picture{width, height, {}};
    picture.rgb.resize(static_cast<std::size_t>(width) * height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()),
            static_cast<std::streamsize>(picture.rgb.size()));
    // Fewer bytes than width × height × 3 means a truncated picture, which is refused.
    if (static_cast<std::size_t>(in.gcount()) != picture.rgb.size())
        return std::nullopt;
    return picture;
}

std::optional<Picture> screenshot(const XServer& server, unsigned long window) {
    return read_ppm(
        server.tool({"import", "-window", std::to_string(window), "-depth", "8", "ppm:-"}));
}

std::optional<Picture> read_png(const std::filesystem::path& file) {
    return read_ppm(run_program("convert", {file.string(), "-depth", "8", "ppm:-"}).out);
}

bool write_png(const Picture& picture, const std::filesystem::path& file) {
    const std::filesystem::path ppm = file.string() + ".ppm";
    {
        // The inner scope closes the stream, so the file is flushed before convert reads it.
        std::ofstream out(ppm, std::ios::binary);
        out << "P6\n" << picture.width << ' ' << picture.height << "\n255\n";
        out.write(reinterpret_cast<const char*>(picture.rgb.data()),
                  static_cast<std::streamsize>(picture.rgb.size()));
        if (!out)
            return false;
    }
    // -strip keeps dates out, so an unchanged picture gives an unchanged file.
    const Finished done = run_program("convert", {ppm.string(), "-strip", "png:" + file.string()});
    // The temporary PPM is removed whether or not convert succeeded.
    std::filesystem::remove(ppm);
    return done.exit_code == 0;
}

Difference compare(const Picture& a, const Picture& b, int tolerance,
                   const std::vector<Rect>& masks) {
    Difference result;
    const int width = std::max(a.width, b.width);
    const int height = std::max(a.height, b.height);
    // When the sizes differ, the short-circuit below skips at(), so nothing is read past the
    // smaller picture. Every unmasked pixel of the larger extent then counts as differing.
    const bool same_size = a.width == b.width && a.height == b.height;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Masked pixels are neither compared nor counted.
            if (std::any_of(masks.begin(), masks.end(),
                            [&](const Rect& mask) { return mask.contains(x, y); })) {
                continue;
            }
            ++result.compared;
            if (!same_size || distance(a.at(x, y), b.at(x, y)) > tolerance)
                ++result.differing;
        }
    }
    return result;
}

}  // namespace velqa::testing
