// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"

namespace kavex::server {

// Pictures attached to questions, stored with their pair and served by id.
class ImageStore {
public:
    virtual ~ImageStore() = default;
    [[nodiscard]] virtual std::optional<ImageRecord> image(const QString& imageId) = 0;
};

} // namespace kavex::server
