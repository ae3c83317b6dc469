// SPDX-License-Identifier: MIT
// Answer text → formula pre-pass → block tree → every formula through the TeX engine.
#include "rendering/markdown/FormulaPrepass.h"
#include "rendering/markdown/MarkdownParser.h"
#include "tex/Formula.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void layoutFormulas(const kavex::rendering::AnswerNode& node, int& budget) {
    if (node.kind == kavex::rendering::AnswerNode::Kind::Latex && budget-- > 0)
        (void)tex::layout(node.text, node.flag ? tex::Style::Display : tex::Style::Text);
    for (const auto& child : node.children)
        layoutFormulas(child, budget);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The pre-pass runs for every streamed fragment on the UI thread: it must stay linear.
    // The bound is loose enough for sanitizer builds and far below any quadratic scan.
    const auto start = std::chrono::steady_clock::now();
    (void)kavex::rendering::FormulaPrepass::run(text);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    const long long bound = 50'000 + 20 * (long long)size;
    if (took.count() > bound) {
        std::fprintf(stderr, "formula pre-pass took %lld us for %zu bytes (bound %lld us)\n",
                     (long long)took.count(), size, bound);
        std::abort();
    }
    const auto parsed = kavex::rendering::MarkdownParser::parse(text);
    int budget = 16;
    layoutFormulas(parsed.document, budget);
    return 0;
}
