// SPDX-License-Identifier: MIT
// Answer text → formula pre-pass → block tree → every formula through the TeX engine.
#include "rendering/markdown/FormulaPrepass.h"
#include "rendering/markdown/MarkdownParser.h"
#include "tex/Formula.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

void layoutFormulas(const kavex::rendering::AnswerNode& node, int& budget) {
    if (node.kind == kavex::rendering::AnswerNode::Kind::Latex && budget-- > 0)
        (void)tex::layout(node.text, node.flag ? tex::Style::Display : tex::Style::Text);
    for (const auto& child : node.children)
        layoutFormulas(child, budget);
}

long long cpuMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (long long)now.tv_sec * 1'000'000 + now.tv_nsec / 1000;
}

long long prepassMicroseconds(const QString& text) {
    const long long start = cpuMicroseconds();
    (void)kavex::rendering::FormulaPrepass::run(text);
    return cpuMicroseconds() - start;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The pre-pass runs for every streamed fragment on the UI thread: it must stay linear.
    // The bound is loose enough for sanitizer builds and far below any quadratic scan; it
    // counts this thread's processor time, and a slow run must repeat before it counts,
    // so a loaded machine does not report a finding.
    const long long bound = 200'000 + 20 * (long long)size;
    if (prepassMicroseconds(text) > bound && prepassMicroseconds(text) > bound) {
        std::fprintf(stderr, "formula pre-pass over %zu bytes took more than %lld us\n", size,
                     bound);
        std::abort();
    }
    const auto parsed = kavex::rendering::MarkdownParser::parse(text);
    int budget = 16;
    layoutFormulas(parsed.document, budget);
    return 0;
}
