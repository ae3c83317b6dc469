// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/highlight/HighlightScopes.h"

#include <QString>

#include <vector>

namespace kavex::rendering {

// A run of code drawn in one style; offsets in UTF-16 code units.
struct HighlightSpan {
    int start = 0;
    int length = 0;
    ScopeStyle style;

    bool operator==(const HighlightSpan&) const = default;
};

// Renderer-neutral: turns code into styled spans; painting is someone else's job.
// Safe to call from any thread.
class CodeHighlighter {
public:
    // Empty for an unknown language, a query that does not compile, or code over the limit.
    [[nodiscard]] static std::vector<HighlightSpan> highlight(const QString& language,
                                                              const QString& code);
    [[nodiscard]] static bool knows(const QString& language);
};

} // namespace kavex::rendering
