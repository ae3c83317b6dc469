// SPDX-License-Identifier: MIT
#include "rendering/speech/AnswerReadingText.h"

#include "rendering/markdown/MarkdownParser.h"
#include "rendering/speech/SpokenFormula.h"

#include <QHash>
#include <QStringList>

namespace kavex::rendering {

namespace {

using Kind = AnswerNode::Kind;

// Turns a parsed Markdown tree into plain lines for reading aloud. Two pairs of functions call
// each other recursively: the inline pair builds one string from a node and its children, and the
// block pair appends to a shared list of lines, calling the inline pair for content. A prefix
// travels down the block pair so that a list marker or a quote label lands on the line it
// introduces. answerReadingText starts the walk at the document node and joins the lines.
QString inlineText(const AnswerNode& node);

QString inlineChildren(const AnswerNode& node) {
    QString text;
    for (const AnswerNode& child : node.children)
        text += inlineText(child);
    return text;
}

QString inlineText(const AnswerNode& node) {
    switch (node.kind) {
    case Kind::Text:
    case Kind::InlineCode:
        return node.text;
    case Kind::Latex:
        return readableFormula(node.text);
    case Kind::LineBreak:
        return QStringLiteral("\n");
    case Kind::FootnoteReference:
        return QStringLiteral("[%1]").arg(node.text);
    // Other inline kinds add no sound of their own: their children are read as if the markup were
    // not there.
    default:
        return inlineChildren(node);
    }
}

void blockText(const AnswerNode& node, QStringList& lines, const QString& prefix = {});

// The prefix is taken by value because it is cleared after the first child. An item marked "1. "
// with two paragraphs gives "1. first" and then "second" with no marker.
void blockChildren(const AnswerNode& node, QStringList& lines, QString prefix = {}) {
    for (const AnswerNode& child : node.children) {
        blockText(child, lines, prefix);
        prefix.clear(); // a list item's marker goes with its first block only
    }
}

void blockText(const AnswerNode& node, QStringList& lines, const QString& prefix) {
    switch (node.kind) {
    case Kind::Document:
        blockChildren(node, lines);
        return;
    case Kind::Paragraph:
    case Kind::Heading: {
        const QString text = inlineChildren(node).trimmed();
        // An empty paragraph is dropped unless it carries a prefix; then the line is kept so the
        // marker is still read.
        if (!text.isEmpty() || !prefix.isEmpty())
            lines << prefix + text;
        return;
    }
    case Kind::List: {
        // The level holds the first number of an ordered list: with 3, two items are read as "3. "
        // and "4. ". Bulleted lists leave it untouched.
        int number = node.level;
        for (const AnswerNode& item : node.children) {
            QString marker =
                node.flag ? QStringLiteral("%1. ").arg(number++) : QStringLiteral("• ");
            if (item.task == AnswerNode::Task::Done)
                marker += QStringLiteral("выполнено: ");
            else if (item.task == AnswerNode::Task::Open)
                marker += QStringLiteral("не выполнено: ");
            const qsizetype before = lines.size();
            blockChildren(item, lines, marker);
            // An item that produced no line, such as an empty one, still gets its bare marker, so
            // the listener hears that it is there and the numbers show no gap.
            if (lines.size() == before)
                lines << marker.trimmed();
        }
        return;
    }
    case Kind::Item:
    case Kind::FootnoteDefinition:
        blockChildren(node, lines, prefix);
        return;
    case Kind::Quote:
        // The label joins any prefix already passed in, so a quote that opens the second item of a
        // numbered list starts "2. Цитата: ". Later blocks of the quote carry neither.
        blockChildren(node, lines, prefix + QStringLiteral("Цитата: "));
        return;
    case Kind::Table:
        // The prefix goes on the title line, and each row follows on its own line with cells split
        // by "; ". Empty cells stay in the join, so the later ones keep their place.
        lines << prefix + QStringLiteral("Таблица:");
        for (const AnswerNode& row : node.children) {
            QStringList cells;
            for (const AnswerNode& cell : row.children)
                cells << inlineChildren(cell).trimmed();
            lines << cells.join(QStringLiteral("; "));
        }
        return;
    case Kind::CodeBlock: {
        QString code = node.text;
        // Closing line breaks are removed, as they would leave blank lines after the block; breaks
        // inside the code stay, so a code block may span several lines.
        while (code.endsWith(u'\n'))
            code.chop(1);
        const QString language = codeLanguageTitle(node.target.trimmed());
        lines << prefix +
                     (language.isEmpty() ? QStringLiteral("Код: ")
                                         : QStringLiteral("Код на %1: ").arg(language)) +
                     code;
        return;
    }
    case Kind::Rule:
        return;
    default: {
        // A display formula or another inline that stands as a block of its own.
        const QString text = inlineText(node).trimmed();
        if (!text.isEmpty())
            lines << prefix + text;
        return;
    }
    }
}

} // namespace

// The lookup is in lower case, so "PY" gives "Python", while an unknown name comes back in its own
// spelling. An empty name stays empty, which blockText uses to choose the label without a
// language.
QString codeLanguageTitle(QStringView fenceName) {
    static const QHash<QString, QString> titles{
        {QStringLiteral("python"), QStringLiteral("Python")},
        {QStringLiteral("py"), QStringLiteral("Python")},
        {QStringLiteral("javascript"), QStringLiteral("JavaScript")},
        {QStringLiteral("js"), QStringLiteral("JavaScript")},
        {QStringLiteral("jsx"), QStringLiteral("JavaScript")},
        {QStringLiteral("typescript"), QStringLiteral("TypeScript")},
        {QStringLiteral("ts"), QStringLiteral("TypeScript")},
        {QStringLiteral("tsx"), QStringLiteral("TypeScript")},
        {QStringLiteral("c"), QStringLiteral("C")},
        {QStringLiteral("cpp"), QStringLiteral("C++")},
        {QStringLiteral("c++"), QStringLiteral("C++")},
        {QStringLiteral("cxx"), QStringLiteral("C++")},
        {QStringLiteral("csharp"), QStringLiteral("C#")},
        {QStringLiteral("cs"), QStringLiteral("C#")},
        {QStringLiteral("c#"), QStringLiteral("C#")},
        {QStringLiteral("bash"), QStringLiteral("Bash")},
        {QStringLiteral("sh"), QStringLiteral("Bash")},
        {QStringLiteral("shell"), QStringLiteral("Bash")},
        {QStringLiteral("zsh"), QStringLiteral("Bash")},
        {QStringLiteral("sql"), QStringLiteral("SQL")},
        {QStringLiteral("json"), QStringLiteral("JSON")},
        {QStringLiteral("html"), QStringLiteral("HTML")},
        {QStringLiteral("css"), QStringLiteral("CSS")},
        {QStringLiteral("go"), QStringLiteral("Go")},
        {QStringLiteral("java"), QStringLiteral("Java")},
        {QStringLiteral("kotlin"), QStringLiteral("Kotlin")},
        {QStringLiteral("kt"), QStringLiteral("Kotlin")},
        {QStringLiteral("rust"), QStringLiteral("Rust")},
        {QStringLiteral("rs"), QStringLiteral("Rust")},
        {QStringLiteral("ruby"), QStringLiteral("Ruby")},
        {QStringLiteral("rb"), QStringLiteral("Ruby")},
        {QStringLiteral("php"), QStringLiteral("PHP")},
        {QStringLiteral("swift"), QStringLiteral("Swift")},
        {QStringLiteral("yaml"), QStringLiteral("YAML")},
        {QStringLiteral("yml"), QStringLiteral("YAML")},
        {QStringLiteral("toml"), QStringLiteral("TOML")},
        {QStringLiteral("lua"), QStringLiteral("Lua")},
    };
    return titles.value(fenceName.toString().toLower(), fenceName.toString());
}

QString answerReadingText(QStringView markdown) {
    const ParsedAnswer parsed = MarkdownParser::parse(markdown);
    QStringList lines;
    blockText(parsed.document, lines);
    return lines.join(u'\n');
}

} // namespace kavex::rendering
