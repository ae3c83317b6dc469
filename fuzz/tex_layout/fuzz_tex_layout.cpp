// SPDX-License-Identifier: MIT
// Parses and lays out arbitrary bytes as a formula; the first byte picks style and size.
#include "tex/Formula.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const tex::Style style = (data[0] & 1) ? tex::Style::Display : tex::Style::Text;
    tex::Options options;
    options.pixelSize = 8 + (data[0] >> 1);
    const QString source = QString::fromUtf8(reinterpret_cast<const char*>(data + 1),
                                             static_cast<qsizetype>(size - 1));
    const tex::Formula formula = tex::layout(source, style, options);
    if (formula.isValid()) {
        // The dump walks the whole box tree.
        const QString dump = formula.dump();
        if (dump.isEmpty() || formula.width() != formula.width())
            __builtin_trap();
    } else if (!formula.errorMessage().contains(QLatin1String(": "))) {
        __builtin_trap();
    }
    return 0;
}
