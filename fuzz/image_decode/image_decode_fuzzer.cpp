// SPDX-License-Identifier: MIT
// Picture bytes → format check → header bounds → Qt's PNG, JPEG and WebP readers, both at
// full size and scaled to fit, as a bubble and the viewer read them.
#include "platform/imageio/ImageDecoder.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QCoreApplication* application = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // The JPEG and WebP readers are plugins, found through the application's paths.
    application = new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1024 * 1024) {
        return 0;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const int fitSide : {0, 64}) {
        const kavex::imageio::DecodedImage decoded = kavex::imageio::decodeImage(bytes, fitSide);
        if (decoded.ok() == decoded.image.isNull()) {
            std::fprintf(stderr, "a decode reported %s with %s picture\n",
                         decoded.ok() ? "success" : "failure", decoded.image.isNull() ? "no" : "a");
            std::abort();
        }
        if (decoded.ok() &&
            (decoded.image.width() > kavex::imageio::kMaxImageSide ||
             decoded.image.height() > kavex::imageio::kMaxImageSide ||
             (fitSide > 0 && std::max(decoded.image.width(), decoded.image.height()) > fitSide))) {
            std::fprintf(stderr, "a decoded picture of %dx%d is outside its bounds\n",
                         decoded.image.width(), decoded.image.height());
            std::abort();
        }
    }
    return 0;
}
