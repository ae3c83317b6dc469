// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>

namespace kavex {

// A separable Gaussian blur with the kernel cut at three sigmas; edges repeat the border.
[[nodiscard]] QImage gaussianBlur(const QImage& source, double sigma);

} // namespace kavex
