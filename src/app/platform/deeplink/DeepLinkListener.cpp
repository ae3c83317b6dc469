// SPDX-License-Identifier: MIT
#include "platform/deeplink/DeepLinkListener.h"

namespace kavex {

// Passes links of up to 4096 UTF-16 units to one process-wide subject; a longer link is dropped
// without a word.
DeepLinkListener& DeepLinkListener::shared() {
    static DeepLinkListener listener;
    return listener;
}

void DeepLinkListener::receive(const QString& link) {
    if (link.size() <= kMaxLinkLength) {
        _links.add(link);
    }
}

} // namespace kavex
