// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

struct TSLanguage;
struct TSQuery;

namespace kavex::rendering {

// A highlight query with its predicates (#eq?, #match?, #any-of? and their negations)
// read once, so that highlighting threads only read it.
class HighlightQuery;

// The languages the highlighter knows: tree-sitter grammars with their highlight queries.
class CodeLanguages {
public:
    struct Language {
        QString name;
        const TSLanguage* grammar = nullptr;
    };

    [[nodiscard]] static const CodeLanguages& instance();

    // By the name a fence gives it, aliases included ("py", "c++", "yml"), any case.
    [[nodiscard]] const Language* find(QStringView name) const;
    // The compiled query, built on first use; null when it does not compile.
    [[nodiscard]] const HighlightQuery* query(const Language& language) const;

private:
    CodeLanguages();
    std::vector<Language> _languages;
};

} // namespace kavex::rendering
