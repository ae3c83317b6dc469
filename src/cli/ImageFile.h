// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ImageModel.h"

namespace kavex::cli {

// Reads a picture to attach to a question: PNG, JPEG or WebP, at most kMaxBytes.
// Throws CliError naming the file otherwise.
class ImageFile {
public:
    static constexpr qint64 kMaxBytes = 20 * 1024 * 1024;

    [[nodiscard]] static ImageModel load(const QString& path);
};

} // namespace kavex::cli
