// SPDX-License-Identifier: MIT
#include "rendering/markdown/MarkdownParser.h"

#include "rendering/RenderLimits.h"
#include "rendering/markdown/FormulaPrepass.h"

#include <QRegularExpression>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
#include <cstring>
#include <memory>

namespace kavex::rendering {
namespace {

using Kind = AnswerNode::Kind;

// cmark returns null for node types that carry no literal. They come back as an empty string, so
// plainText can append the result without a check.
QString literalOf(cmark_node* node) {
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

// Extension node types get their numbers when the extensions are registered, so they cannot be
// case labels; their type names are compared instead.
bool hasType(cmark_node* node, const char* name) {
    const char* type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Turns a cmark tree into AnswerNodes, depth first. One instance serves one document, because the
// footnote count runs on from node to node.
class Converter {
public:
    explicit Converter(const QVector<FoundFormula>& formulas)
        : _formulas(formulas) {}

    // Children are converted and merged before the formulas of their parent are resolved. The
    // cmark node is only read, so parse can walk the same tree again afterwards.
    AnswerNode convert(cmark_node* node, int depth) {
        AnswerNode out;
        out.kind = kindOf(node);
        // Ends the recursion beyond the limit: a block becomes a Paragraph with one text child,
        // and anything else a bare Text. Formulas go back to their source here, as resolveFormulas
        // does not run on this branch.
        if (depth > kMaxNestingDepth) {
            out.kind = out.kind == Kind::Text || !isBlockType(node) ? Kind::Text : Kind::Paragraph;
            AnswerNode text = AnswerNode::make(Kind::Text, restore(plainText(node)));
            if (out.kind == Kind::Text)
                return text;
            out.children.push_back(std::move(text));
            return out;
        }
        fillAttributes(node, out);
        int rows = 0;
        for (cmark_node* child = cmark_node_first_child(node); child;
             child = cmark_node_next(child)) {
            // The header row is a child too and counts towards the limit. With a limit of 3, the
            // fourth row raises rows to 4 and ends the loop.
            if (out.kind == Kind::Table && ++rows > kMaxTableRows)
                break;
            // Tested before the append, so a row ends with at most kMaxTableColumns cells.
            if (out.kind == Kind::Row && int(out.children.size()) >= kMaxTableColumns)
                break;
            appendChild(out, convert(child, depth + 1));
        }
        // Must come after the loop, when split texts have been joined and a placeholder lies whole
        // in one node. Containers such as lists and quotes are left out because their text sits in
        // paragraphs further down.
        if (!out.isBlock() || out.kind == Kind::Paragraph || out.kind == Kind::Heading ||
            out.kind == Kind::Cell)
            resolveFormulas(out);
        return out;
    }

    // Placeholders inside code or link targets go back to the formula as it was written.
    QString restore(const QString& text) const {
        // Without an opening mark there is nothing to replace, and the copy returned shares its
        // data with the argument.
        if (!text.contains(QChar(FormulaPrepass::kOpen)))
            return text;
        QString out;
        forEachPiece(text, [&](const QString& piece, int formula) {
            // A negative number marks a plain piece. A formula with no raw source falls back to
            // its tex.
            out += formula < 0 ? piece
                               : (_formulas[formula].raw.isEmpty() ? _formulas[formula].tex
                                                                   : _formulas[formula].raw);
        });
        return out;
    }

private:
    // Held by reference, so the vector must outlive the converter; in parse both live until the
    // function returns.
    const QVector<FoundFormula>& _formulas;
    // Number of definitions met so far; the next one takes this plus one.
    int _footnotes = 0;

    // The class is kept in the high bits of the type, so extension nodes are told apart as well
    // without being listed.
    static bool isBlockType(cmark_node* node) {
        return (cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
    }

    // Joins the literals found below node, with nothing between them: paragraphs "a" and "b" give
    // "ab". The iterator walks without recursion, so a very deep subtree does not use up the
    // stack.
    static QString plainText(cmark_node* node) {
        QString out;
        std::unique_ptr<cmark_iter, void (*)(cmark_iter*)> iter(cmark_iter_new(node),
                                                                cmark_iter_free);
        cmark_event_type event;
        while ((event = cmark_iter_next(iter.get())) != CMARK_EVENT_DONE) {
            cmark_node* current = cmark_iter_get_node(iter.get());
            if (event == CMARK_EVENT_ENTER && current != node)
                out += literalOf(current);
        }
        return out;
    }

    // Core types are matched by number, extension types by name. What remains, such as text, soft
    // breaks and inline HTML, becomes Text, and fillAttributes supplies its characters.
    static Kind kindOf(cmark_node* node) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_DOCUMENT:
            return Kind::Document;
        case CMARK_NODE_PARAGRAPH:
            return Kind::Paragraph;
        case CMARK_NODE_HEADING:
            return Kind::Heading;
        case CMARK_NODE_LIST:
            return Kind::List;
        case CMARK_NODE_ITEM:
            return Kind::Item;
        case CMARK_NODE_BLOCK_QUOTE:
            return Kind::Quote;
        case CMARK_NODE_CODE_BLOCK:
            return Kind::CodeBlock;
        case CMARK_NODE_THEMATIC_BREAK:
            return Kind::Rule;
        // Raw HTML is shown as a paragraph of its own source; fillAttributes adds the text child.
        case CMARK_NODE_HTML_BLOCK:
            return Kind::Paragraph;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            return Kind::FootnoteDefinition;
        case CMARK_NODE_EMPH:
            return Kind::Emphasis;
        case CMARK_NODE_STRONG:
            return Kind::Strong;
        case CMARK_NODE_LINK:
        // An image is not loaded: it becomes a link to its address, with its alternative text as
        // the children.
        case CMARK_NODE_IMAGE:
            return Kind::Link;
        case CMARK_NODE_CODE:
            return Kind::InlineCode;
        case CMARK_NODE_LINEBREAK:
            return Kind::LineBreak;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            return Kind::FootnoteReference;
        default:
            break;
        }
        if (hasType(node, "table"))
            return Kind::Table;
        // The table extension names the header row differently. Both are rows here, and
        // fillAttributes sets the flag that separates them.
        if (hasType(node, "table_row") || hasType(node, "table_header"))
            return Kind::Row;
        if (hasType(node, "table_cell"))
            return Kind::Cell;
        if (hasType(node, "tasklist"))
            return Kind::Item;
        if (hasType(node, "strikethrough"))
            return Kind::Strikethrough;
        return Kind::Text;
    }

    void fillAttributes(cmark_node* node, AnswerNode& out) {
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_HEADING:
            out.level = cmark_node_get_heading_level(node);
            break;
        case CMARK_NODE_LIST:
            out.flag = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
            // An ordered list keeps its first number, so a list that begins with "3." has level 3;
            // a bullet list has 0.
            out.level = out.flag ? cmark_node_get_list_start(node) : 0;
            break;
        case CMARK_NODE_CODE_BLOCK: {
            out.text = restore(literalOf(node));
            const QString info = QString::fromUtf8(cmark_node_get_fence_info(node)).trimmed();
            // Only the first word of the info string names the language: "cpp title=x" gives
            // "cpp". An indented block has no info and leaves the target empty.
            out.target = info.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
            break;
        }
        case CMARK_NODE_HTML_BLOCK: {
            QString literal = literalOf(node);
            // The literal of an HTML block ends with its line break, which would otherwise show as
            // blank space at the end of the paragraph.
            while (literal.endsWith(QLatin1Char('\n')))
                literal.chop(1);
            out.children.push_back(AnswerNode::make(Kind::Text, literal));
            break;
        }
        case CMARK_NODE_LINK:
        case CMARK_NODE_IMAGE:
            out.target = restore(QString::fromUtf8(cmark_node_get_url(node)));
            out.title = QString::fromUtf8(cmark_node_get_title(node));
            break;
        case CMARK_NODE_CODE:
            // Trimmed after restoring, so blanks at the ends of a restored formula go too.
            out.text = restore(literalOf(node)).trimmed();
            break;
        case CMARK_NODE_FOOTNOTE_DEFINITION:
            // The parser keeps only referenced definitions, in the order of their numbers,
            // and does not hand out their labels: the place is the number.
            out.text = QString::number(++_footnotes);
            break;
        case CMARK_NODE_FOOTNOTE_REFERENCE:
            // cmark has already replaced the label with the number of its definition, which agrees
            // with the count kept above.
            out.text = literalOf(node);
            break;
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            // Placeholders stay in the text for now; convert resolves them in the parent once
            // neighbouring texts are joined.
            out.text = literalOf(node);
            break;
        case CMARK_NODE_SOFTBREAK:
            // A text of its own that appendChild merges with its neighbours: "a", a soft break and
            // "b" become "a b".
            out.text = QStringLiteral(" ");
            break;
        default:
            break;
        }
        // Plain list items share this kind, so the type name decides whether there is a checkbox
        // to read.
        if (out.kind == Kind::Item && hasType(node, "tasklist"))
            out.task = cmark_gfm_extensions_get_tasklist_item_checked(node)
                           ? AnswerNode::Task::Done
                           : AnswerNode::Task::Open;
        if (out.kind == Kind::Row)
            out.flag = cmark_gfm_extensions_get_table_row_is_header(node) != 0;
        if (out.kind == Kind::Cell) {
            cmark_node* row = cmark_node_parent(node);
            cmark_node* table = row ? cmark_node_parent(row) : nullptr;
            int column = 0;
            // A cell's column is the number of siblings before it, so the third cell gets 2. The
            // column limit in convert keeps this count short.
            for (cmark_node* c = cmark_node_previous(node); c; c = cmark_node_previous(c))
                ++column;
            // The alignment array has one entry per table column, so the index is checked before
            // it is read.
            if (table && column < cmark_gfm_extensions_get_table_columns(table)) {
                const uint8_t* alignments = cmark_gfm_extensions_get_table_alignments(table);
                // Zero stands for a column with no alignment given and leaves the node's default
                // in place.
                switch (alignments ? alignments[column] : 0) {
                case 'l':
                    out.align = AnswerNode::Align::Left;
                    break;
                case 'c':
                    out.align = AnswerNode::Align::Center;
                    break;
                case 'r':
                    out.align = AnswerNode::Align::Right;
                    break;
                default:
                    break;
                }
            }
        }
    }

    // Neighbouring texts merge: the parser splits them at every character it might need.
    static void appendChild(AnswerNode& parent, AnswerNode child) {
        // The merge also matters for formulas: forEachPiece needs both marks of a placeholder in
        // one string.
        if (child.kind == Kind::Text && !parent.children.empty() &&
            parent.children.back().kind == Kind::Text) {
            parent.children.back().text += child.text;
            return;
        }
        parent.children.push_back(std::move(child));
    }

    // Calls visit for the pieces of text in order: plain text with -1, a placeholder with an empty
    // string and its formula index. Text "a", a placeholder for 12 and text "b" give ("a", -1),
    // ("", 12), ("b", -1).
    template <typename Visit>
    static void forEachPiece(const QString& text, Visit visit) {
        qsizetype pos = 0;
        while (pos < text.size()) {
            const qsizetype open = text.indexOf(QChar(FormulaPrepass::kOpen), pos);
            const qsizetype close =
                open < 0 ? -1 : text.indexOf(QChar(FormulaPrepass::kClose), open);
            // With no complete placeholder left, the rest is plain text, including an opening mark
            // that is never closed.
            if (open < 0 || close < 0) {
                visit(text.mid(pos), -1);
                return;
            }
            if (open > pos)
                visit(text.mid(pos, open - pos), -1);
            int index = 0;
            // Reads the decimal digits between the marks: 1 then 2 gives 0 * 10 + 1 = 1, then 1 *
            // 10 + 2 = 12.
            for (qsizetype i = open + 1; i < close; ++i)
                index = index * 10 + (text[i].unicode() - FormulaPrepass::kDigitZero);
            visit(QString(), index);
            pos = close + 1;
        }
    }

    // Builds a new child list, since one text may turn into several nodes: "a", a placeholder and
    // "b" become Text, Latex, Text.
    void resolveFormulas(AnswerNode& node) const {
        std::vector<AnswerNode> children;
        children.reserve(node.children.size());
        for (AnswerNode& child : node.children) {
            if (child.kind != Kind::Text || !child.text.contains(QChar(FormulaPrepass::kOpen))) {
                children.push_back(std::move(child));
                continue;
            }
            forEachPiece(child.text, [&](const QString& piece, int formula) {
                // Covers both plain pieces and indices outside the list. The latter arrive with an
                // empty piece and add no node.
                if (formula < 0 || formula >= _formulas.size()) {
                    if (!piece.isEmpty())
                        children.push_back(AnswerNode::make(Kind::Text, piece));
                    return;
                }
                AnswerNode latex = AnswerNode::make(Kind::Latex, _formulas[formula].tex);
                latex.flag = _formulas[formula].display;
                children.push_back(std::move(latex));
            });
        }
        node.children = std::move(children);
    }
};

// The caller owns the parser and frees it with cmark_parser_free. Registering the extensions again
// on later calls has no effect.
cmark_parser* newParser() {
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser* parser = cmark_parser_new(CMARK_OPT_FOOTNOTES | CMARK_OPT_VALIDATE_UTF8);
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist"}) {
        // Attached before any text is fed, as blocks are recognised during feeding. An extension
        // that is not found is skipped, and its syntax stays plain text.
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    return parser;
}

} // namespace

// The pre-pass swaps formulas for placeholders, so that cmark does not read their underscores or
// backslashes as Markdown. Text beyond kMaxAnswerChars is dropped from the end, which leaves
// earlier positions unchanged.
ParsedAnswer MarkdownParser::parse(QStringView text, int formulasAbove) {
    const FormulaPrepass::Result prepared =
        FormulaPrepass::run(text.left(kMaxAnswerChars), formulasAbove);
    const QByteArray utf8 = prepared.markdown.toUtf8();
    std::unique_ptr<cmark_parser, void (*)(cmark_parser*)> parser(newParser(), cmark_parser_free);
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    // The finished tree belongs to the caller, not to the parser, and needs its own release.
    std::unique_ptr<cmark_node, void (*)(cmark_node*)> root(cmark_parser_finish(parser.get()),
                                                            cmark_node_free);
    ParsedAnswer parsed;
    Converter converter(prepared.formulas);
    parsed.document = converter.convert(root.get(), 0);
    // One entry per top-level block, in the same order as the children of the converted document,
    // so the two lists can be read by one index.
    for (cmark_node* child = cmark_node_first_child(root.get()); child;
         child = cmark_node_next(child)) {
        const int line = cmark_node_get_start_line(child) - 1;
        const bool known = line >= 0 && line < prepared.lineStarts.size();
        parsed.blockStarts.append(known ? prepared.lineStarts[line] : 0);
        parsed.formulasBefore.append(formulasAbove + (known ? prepared.formulasBefore[line] : 0));
    }
    return parsed;
}

// Matches "[a]: x" and "[^1]: x" alike, also behind markers as in "> - [a]: x". A list marker
// needs a blank after it, so "-[a]: x" does not match. Code blocks are not recognised, so a match
// inside one also counts.
bool MarkdownParser::mayDefineReferences(QStringView text) {
    // At a line's start or inside block quotes and list items, at any indentation.
    static const QRegularExpression definition(
        QStringLiteral(
            "^(?:[ \\t]*(?:>|(?:[-+*]|\\d{1,9}[.)])(?=[ \\t])))*[ \\t]*\\[[^\\]\\n]+\\]:"),
        QRegularExpression::MultilineOption);
    return definition.match(text).hasMatch();
}

} // namespace kavex::rendering
