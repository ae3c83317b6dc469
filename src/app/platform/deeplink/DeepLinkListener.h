// SPDX-License-Identifier: MIT
#pragma once

#include "core/ReplaySubject.h"

#include <QString>

namespace kavex {

// Links handed to the application (kavex://… from the desktop, a second launch, or
// the platform's URL events). The host feeds it; listeners hear the links that arrive
// while they listen.
class DeepLinkListener {
public:
    // The process-wide listener the host hands links to.
    static DeepLinkListener& shared();

    void receive(const QString& link);
    [[nodiscard]] Stream<QString> links() const { return _links.stream(); }

    // Links longer than this are not links we made; they are dropped.
    static constexpr qsizetype kMaxLinkLength = 4096;

private:
    BroadcastSubject<QString> _links;
};

} // namespace kavex
