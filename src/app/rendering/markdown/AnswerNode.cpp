// SPDX-License-Identifier: MIT
#include "rendering/markdown/AnswerNode.h"

namespace kavex::rendering {
namespace {

// Turns a node tree into indented text, one line per node. dumpNode walks the tree parent first,
// header picks the fields that matter for each kind, and quoted escapes free text so that a
// newline in it can't split a line.
QString quoted(const QString& text) {
    QString out = text;
    // Backslashes must be doubled first: done later, this would also double those added for quotes
    // and newlines.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    out.replace(QLatin1Char('"'), QLatin1String("\\\""));
    out.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString header(const AnswerNode& node) {
    using K = AnswerNode::Kind;
    switch (node.kind) {
    case K::Document:
        return QStringLiteral("document");
    case K::Paragraph:
        return QStringLiteral("paragraph");
    case K::Heading:
        return QStringLiteral("heading %1").arg(node.level);
    case K::List:
        // The number is the list's start, since level and flag change meaning with the kind.
        return node.flag ? QStringLiteral("list ordered %1").arg(node.level)
                         : QStringLiteral("list bullet");
    case K::Item:
        switch (node.task) {
        case AnswerNode::Task::Open:
            return QStringLiteral("item [ ]");
        case AnswerNode::Task::Done:
            return QStringLiteral("item [x]");
        case AnswerNode::Task::None:
            break;
        }
        return QStringLiteral("item");
    case K::Quote:
        return QStringLiteral("quote");
    case K::Table:
        return QStringLiteral("table");
    case K::Row:
        return node.flag ? QStringLiteral("row header") : QStringLiteral("row");
    case K::Cell: {
        // Indexed by Align's numeric value, so the order must match the enum; Start adds nothing
        // and gives a plain "cell".
        static const char* const names[] = {"", " left", " center", " right"};
        return QStringLiteral("cell") + QLatin1String(names[int(node.align)]);
    }
    case K::CodeBlock:
        // Trimming drops the trailing blank when no language is set, leaving one blank before the
        // quoted code either way.
        return (QStringLiteral("code ") + node.target).trimmed() + QLatin1Char(' ') +
               quoted(node.text);
    case K::Rule:
        return QStringLiteral("rule");
    case K::FootnoteDefinition:
        return QStringLiteral("footnote ") + quoted(node.text);
    case K::Text:
        return QStringLiteral("text ") + quoted(node.text);
    case K::Emphasis:
        return QStringLiteral("emphasis");
    case K::Strong:
        return QStringLiteral("strong");
    case K::Strikethrough:
        return QStringLiteral("strikethrough");
    case K::Link:
        return QStringLiteral("link ") + quoted(node.target);
    case K::InlineCode:
        return QStringLiteral("inline-code ") + quoted(node.text);
    case K::Latex:
        return (node.flag ? QStringLiteral("latex display ") : QStringLiteral("latex text ")) +
               quoted(node.text);
    case K::LineBreak:
        return QStringLiteral("break");
    case K::FootnoteReference:
        return QStringLiteral("footnote-ref ") + quoted(node.text);
    }
    // Reached only when kind holds none of the enumerators, as each case above returns.
    return {};
}

} // namespace

QString dumpNode(const AnswerNode& node, int depth) {
    // At depth 2 the line starts with four blanks.
    QString out = QString(depth * 2, QLatin1Char(' ')) + header(node) + QLatin1Char('\n');
    for (const AnswerNode& child : node.children)
        out += dumpNode(child, depth + 1);
    return out;
}

} // namespace kavex::rendering
