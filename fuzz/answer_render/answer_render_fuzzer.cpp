// SPDX-License-Identifier: MIT
// Answer text → formula pre-pass → block tree → every formula through the TeX engine.
#include "rendering/markdown/MarkdownParser.h"
#include "tex/Formula.h"

#include <QString>

#include <cstddef>
#include <cstdint>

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
    const auto parsed = kavex::rendering::MarkdownParser::parse(text);
    int budget = 16;
    layoutFormulas(parsed.document, budget);
    return 0;
}
