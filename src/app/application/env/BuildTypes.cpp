// SPDX-License-Identifier: MIT
#include "application/env/BuildTypes.h"

namespace kavex {

// Maps a store to its lower-case text name by a switch without a default; a value outside the
// listed enumerators yields a null QString.
QString storeName(Store store) {
    switch (store) {
    case Store::appgallery:
        return QStringLiteral("appgallery");
    case Store::rustore:
        return QStringLiteral("rustore");
    case Store::appstore:
        return QStringLiteral("appstore");
    case Store::googleplay:
        return QStringLiteral("googleplay");
    case Store::xiaomi:
        return QStringLiteral("xiaomi");
    }
    return {};
}

} // namespace kavex
