// SPDX-License-Identifier: MIT
#pragma once

#include "rendering/highlight/HighlightScopes.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <tree_sitter/api.h>
#include <vector>

namespace kavex::rendering {

// A compiled highlight query, immutable once built: safe to share between threads.
class HighlightQuery {
public:
    ~HighlightQuery();
    HighlightQuery(const HighlightQuery&) = delete;
    HighlightQuery& operator=(const HighlightQuery&) = delete;

    // Null with a message in error when the source does not compile for the grammar.
    [[nodiscard]] static std::unique_ptr<HighlightQuery>
    compile(const TSLanguage* grammar, const QByteArray& source, QString* error = nullptr);

    [[nodiscard]] const TSQuery* query() const { return _query; }
    // The style of a capture, or nothing when it keeps the base colour.
    [[nodiscard]] const std::optional<ScopeStyle>& captureStyle(uint32_t capture) const {
        return _styles[capture];
    }
    // Whether a match passes its pattern's predicates; text is the code in UTF-16.
    [[nodiscard]] bool accepts(const TSQueryMatch& match, QStringView text) const;

private:
    struct Predicate {
        enum class Op { Eq, Match, AnyOf } op = Op::Eq;
        bool negated = false;
        uint32_t capture = 0;
        std::optional<uint32_t> otherCapture;
        QStringList values;
        QRegularExpression regex;
    };

    HighlightQuery() = default;
    TSQuery* _query = nullptr;
    std::vector<std::optional<ScopeStyle>> _styles;
    std::vector<std::vector<Predicate>> _predicates; // per pattern
    std::vector<bool> _unsupported;                  // per pattern: predicates we cannot judge
};

} // namespace kavex::rendering
