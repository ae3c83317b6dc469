// SPDX-License-Identifier: MIT
#include "presentation/page/dialogs/GaussianBlur.h"

#include <QList>

#include <cmath>

namespace kavex {

namespace {

// Blurs in two one-dimensional passes, rows first and then columns, which together equal one
// square kernel at far less cost. At sigma 3 the radius is 9, so a pixel takes 2 * 19 samples
// instead of 19 * 19. The kernel is built once and shared by both passes.
QList<float> kernelFor(double sigma) {
    const int radius = std::max(1, int(std::ceil(3.0 * sigma)));
    QList<float> kernel(2 * radius + 1);
    double sum = 0.0;
    for (int i = -radius; i <= radius; ++i) {
        const double weight = std::exp(-(i * i) / (2.0 * sigma * sigma));
        kernel[i + radius] = float(weight);
        sum += weight;
    }
    // Weights that add up to 1 keep a flat area's brightness unchanged despite the cut tails.
    for (float& weight : kernel) {
        weight = float(weight / sum);
    }
    return kernel;
}

// One pass along rows (horizontal) or columns, from `in` into `out`.
void blurPass(const QImage& in, QImage& out, const QList<float>& kernel, bool horizontal) {
    // `in` and `out` must be different images of equal size with 32-bit pixels: neighbours are
    // still read after the target pixel is written.
    const int radius = int(kernel.size() / 2);
    const int width = in.width();
    const int height = in.height();
    for (int y = 0; y < height; ++y) {
        auto* target = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            float r = 0, g = 0, b = 0, a = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int sx = horizontal ? std::clamp(x + k, 0, width - 1) : x;
                const int sy = horizontal ? y : std::clamp(y + k, 0, height - 1);
                const QRgb pixel = reinterpret_cast<const QRgb*>(in.constScanLine(sy))[sx];
                const float weight = kernel[k + radius];
                r += weight * float(qRed(pixel));
                g += weight * float(qGreen(pixel));
                b += weight * float(qBlue(pixel));
                a += weight * float(qAlpha(pixel));
            }
            // Adding 0.5 rounds to nearest; plain truncation would darken the picture with each
            // pass.
            target[x] = qRgba(int(r + 0.5f), int(g + 0.5f), int(b + 0.5f), int(a + 0.5f));
        }
    }
}

} // namespace

QImage gaussianBlur(const QImage& source, double sigma) {
    if (source.isNull() || sigma <= 0.0) {
        return source;
    }
    // Premultiplied colour keeps transparent pixels from bleeding their hidden colour into
    // neighbours.
    const QImage in = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QList<float> kernel = kernelFor(sigma);
    QImage across(in.size(), in.format());
    blurPass(in, across, kernel, true);
    QImage result(in.size(), in.format());
    blurPass(across, result, kernel, false);
    // A newly made image has ratio 1, so the source's ratio is carried over.
    result.setDevicePixelRatio(source.devicePixelRatio());
    return result;
}

} // namespace kavex
