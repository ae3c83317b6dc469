// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace kavex::rendering {

// One element of a parsed answer: blocks hold blocks or inlines, inlines hold inlines.
struct AnswerNode {
    enum class Kind {
        Document,
        Paragraph,
        Heading,
        List,
        Item,
        Quote,
        Table,
        Row,
        Cell,
        CodeBlock,
        Rule,
        FootnoteDefinition,
        Text,
        Emphasis,
        Strong,
        Strikethrough,
        Link,
        InlineCode,
        Latex,
        LineBreak,
        FootnoteReference,
    };
    enum class Task { None, Open, Done };
    enum class Align { Start, Left, Center, Right };

    Kind kind = Kind::Text;
    QString text;      // text, code, TeX source or footnote label
    QString target;    // link target, code language
    QString title;     // link title
    int level = 0;     // heading level, ordered list start
    bool flag = false; // ordered list, display formula, header row
    Task task = Task::None;
    Align align = Align::Start;
    std::vector<AnswerNode> children;

    [[nodiscard]] static AnswerNode make(Kind kind, QString text = {}) {
        AnswerNode node;
        node.kind = kind;
        node.text = std::move(text);
        return node;
    }
    [[nodiscard]] bool isBlock() const { return kind < Kind::Text; }
    bool operator==(const AnswerNode&) const = default;
};

// One element a line, two spaces per depth: the tree the golden tests compare.
[[nodiscard]] QString dumpNode(const AnswerNode& node, int depth = 0);

} // namespace kavex::rendering
