// SPDX-License-Identifier: MIT
#include "rendering/highlight/CodeHighlighter.h"

#include "rendering/RenderLimits.h"
#include "rendering/highlight/CodeLanguages.h"
#include "rendering/highlight/HighlightQuery.h"

#include <algorithm>
#include <memory>
#include <tree_sitter/api.h>

namespace kavex::rendering {
namespace {

// Turns source code into styled spans: a tree-sitter grammar parses it, a highlight query picks
// nodes out of the tree, and the captures that have a style are painted, longest first, into an
// array with one slot per UTF-16 unit. Runs of equal slots then become the spans. Parser, tree and
// cursor are made anew for each call, while the grammar and the query come from CodeLanguages. An
// empty result covers every step that gives up on the way.
struct Capture {
    uint32_t from;
    uint32_t to;
    uint32_t pattern;
    const ScopeStyle* style;
};

// A runaway grammar must not hold a highlighting thread for long.
constexpr uint64_t kParseTimeoutMicros = 200000;

} // namespace

// True only says that a grammar is registered: highlight() may still return nothing, for instance
// when the query does not compile.
bool CodeHighlighter::knows(const QString& language) {
    return CodeLanguages::instance().find(language) != nullptr;
}

std::vector<HighlightSpan> CodeHighlighter::highlight(const QString& languageName,
                                                      const QString& code) {
    const CodeLanguages::Language* language = CodeLanguages::instance().find(languageName);
    if (!language || code.isEmpty() || code.size() > kMaxHighlightedCodeChars)
        return {};
    const HighlightQuery* query = CodeLanguages::instance().query(*language);
    if (!query)
        return {};

    std::unique_ptr<TSParser, void (*)(TSParser*)> parser(ts_parser_new(), ts_parser_delete);
    if (!ts_parser_set_language(parser.get(), language->grammar))
        return {};
    ts_parser_set_timeout_micros(parser.get(), kParseTimeoutMicros);
    // No tree comes back when the 0.2 s timeout runs out. The length is in bytes, two per UTF-16
    // unit; the size check above keeps it far inside uint32_t.
    std::unique_ptr<TSTree, void (*)(TSTree*)> tree(
        ts_parser_parse_string_encoding(parser.get(), nullptr,
                                        reinterpret_cast<const char*>(code.utf16()),
                                        uint32_t(code.size() * 2), TSInputEncodingUTF16),
        ts_tree_delete);
    if (!tree)
        return {};

    std::unique_ptr<TSQueryCursor, void (*)(TSQueryCursor*)> cursor(ts_query_cursor_new(),
                                                                    ts_query_cursor_delete);
    ts_query_cursor_exec(cursor.get(), query->query(), ts_tree_root_node(tree.get()));
    std::vector<Capture> captures;
    TSQueryMatch match;
    while (ts_query_cursor_next_match(cursor.get(), &match)) {
        if (!query->accepts(match, code))
            continue;
        for (uint16_t i = 0; i < match.capture_count; ++i) {
            const auto& style = query->captureStyle(match.captures[i].index);
            if (!style)
                continue;
            const TSNode node = match.captures[i].node;
            // Node offsets are in bytes; halved, they index code: bytes 8 to 14 are units 4 to 7,
            // end excluded.
            const uint32_t from = ts_node_start_byte(node) / 2;
            const uint32_t to = ts_node_end_byte(node) / 2;
            if (to > from)
                captures.push_back({from, to, match.pattern_index, &*style});
        }
    }
    // Inner ranges draw over outer ones; for the same range the earlier pattern wins.
    std::stable_sort(captures.begin(), captures.end(), [](const Capture& a, const Capture& b) {
        // With 0-10 painted before 4-6, units 4 and 5 end up in the inner style; of patterns 3 and
        // 7 on one range, 7 goes first and 3 overwrites it.
        if (a.to - a.from != b.to - b.from)
            return a.to - a.from > b.to - b.from;
        return a.pattern > b.pattern;
    });
    std::vector<const ScopeStyle*> styles(size_t(code.size()), nullptr);
    for (const Capture& capture : captures) {
        for (uint32_t k = capture.from; k < capture.to && k < styles.size(); ++k)
            styles[k] = capture.style;
    }
    std::vector<HighlightSpan> spans;
    for (size_t k = 0; k < styles.size();) {
        size_t end = k + 1;
        // Styles are compared by address, so neighbours join only when they share one ScopeStyle
        // object.
        while (end < styles.size() && styles[end] == styles[k])
            ++end;
        if (styles[k])
            spans.push_back({int(k), int(end - k), *styles[k]});
        k = end;
    }
    return spans;
}

} // namespace kavex::rendering
