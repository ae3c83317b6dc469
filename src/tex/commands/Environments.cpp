// SPDX-License-Identifier: MIT
// \begin{…}\end{…}: matrices, cases, array, aligned and gathered forms; \substack; \tag.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/Dimension.h"
#include "tex/HBuilder.h"
#include "tex/Limits.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"
#include "tex/StackBuilder.h"
#include "tex/Stretchy.h"
#include "tex/TexError.h"
#include "tex/TextNode.h"

#include <algorithm>
#include <optional>

namespace tex {

namespace {

// Parses rows and columns of cells and sets them as a table centred on the math axis. parseBegin
// finds the form of the environment in a constant table, reads its arguments and lets parseRows
// fill a Grid, which ArrayNode keeps with a reference to the form and then measures and places in
// build. \substack and top-level lines take the same path with forms of their own, while CD is
// first rewritten as array source and parsed again. A \tag waits in the parser until a row of a
// display form, or the formula, takes it.
enum class Layout : quint8 { Grid, Aligned, Gathered };

// What sets one environment apart from another; the parsing and layout code is shared. A left or
// right of 0 means no delimiter on that side, and the em lengths are multiplied by env.size() in
// build.
struct EnvironmentForm {
    const char16_t* name;
    Layout layout;
    MathStyle::Level cellLevel;
    char32_t left;
    char32_t right;
    double colSepEm;       ///< between neighbouring columns
    double stretch;        ///< \arraystretch
    double jotEm;          ///< extra space below each row
    bool outerSep;         ///< half a column gap at both edges
    bool columnTemplate;   ///< takes {lcr} as an argument
    const char16_t* align; ///< column alignments when no argument gives them
};

constexpr MathStyle::Level D = MathStyle::Display;
constexpr MathStyle::Level T = MathStyle::Text;
constexpr MathStyle::Level S = MathStyle::Script;

// ArrayNode keeps references to these entries, so they need static storage. A new environment that
// fits one of the three layouts needs only a row here.
constexpr EnvironmentForm kEnvironments[] = {
    {u"matrix", Layout::Grid, T, 0, 0, 1, 1, 0, false, false, u"c"},
    {u"pmatrix", Layout::Grid, T, U'(', U')', 1, 1, 0, false, false, u"c"},
    {u"bmatrix", Layout::Grid, T, U'[', U']', 1, 1, 0, false, false, u"c"},
    {u"Bmatrix", Layout::Grid, T, U'{', U'}', 1, 1, 0, false, false, u"c"},
    {u"vmatrix", Layout::Grid, T, U'|', U'|', 1, 1, 0, false, false, u"c"},
    {u"Vmatrix", Layout::Grid, T, 0x2016, 0x2016, 1, 1, 0, false, false, u"c"},
    {u"matrix*", Layout::Grid, T, 0, 0, 1, 1, 0, false, false, u"c"},
    {u"pmatrix*", Layout::Grid, T, U'(', U')', 1, 1, 0, false, false, u"c"},
    {u"bmatrix*", Layout::Grid, T, U'[', U']', 1, 1, 0, false, false, u"c"},
    {u"Bmatrix*", Layout::Grid, T, U'{', U'}', 1, 1, 0, false, false, u"c"},
    {u"vmatrix*", Layout::Grid, T, U'|', U'|', 1, 1, 0, false, false, u"c"},
    {u"Vmatrix*", Layout::Grid, T, 0x2016, 0x2016, 1, 1, 0, false, false, u"c"},
    {u"smallmatrix", Layout::Grid, S, 0, 0, 0.2778, 0.5, 0, false, false, u"c"},
    {u"array", Layout::Grid, T, 0, 0, 1, 1, 0, true, true, u"c"},
    {u"darray", Layout::Grid, D, 0, 0, 1, 1, 0, true, true, u"c"},
    {u"subarray", Layout::Grid, S, 0, 0, 0, 0.5, 0, false, true, u"c"},
    {u"cases", Layout::Grid, T, U'{', 0, 1, 1, 0, false, false, u"ll"},
    {u"dcases", Layout::Grid, D, U'{', 0, 1, 1, 0, false, false, u"ll"},
    {u"rcases", Layout::Grid, T, 0, U'}', 1, 1, 0, false, false, u"ll"},
    {u"drcases", Layout::Grid, D, 0, U'}', 1, 1, 0, false, false, u"ll"},
    {u"aligned", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"align", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"align*", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"split", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"alignat", Layout::Aligned, D, 0, 0, 0, 1, 0.3, false, false, u"rl"},
    {u"alignat*", Layout::Aligned, D, 0, 0, 0, 1, 0.3, false, false, u"rl"},
    {u"alignedat", Layout::Aligned, D, 0, 0, 0, 1, 0.3, false, false, u"rl"},
    {u"flalign", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"flalign*", Layout::Aligned, D, 0, 0, 1, 1, 0.3, false, false, u"rl"},
    {u"gathered", Layout::Gathered, D, 0, 0, 1, 1, 0.3, false, false, u"c"},
    {u"gather", Layout::Gathered, D, 0, 0, 1, 1, 0.3, false, false, u"c"},
    {u"gather*", Layout::Gathered, D, 0, 0, 1, 1, 0.3, false, false, u"c"},
    {u"multline", Layout::Gathered, D, 0, 0, 1, 1, 0.3, false, false, u"c"},
    {u"multline*", Layout::Gathered, D, 0, 0, 1, 1, 0.3, false, false, u"c"},
    {u"equation", Layout::Gathered, D, 0, 0, 1, 1, 0, false, false, u"c"},
    {u"equation*", Layout::Gathered, D, 0, 0, 1, 1, 0, false, false, u"c"},
};

// The match is exact, star included, and null means an unknown name. The pointer leads into the
// constant table and stays valid for nodes that keep it.
const EnvironmentForm* findEnvironment(QStringView name) {
    for (const EnvironmentForm& e : kEnvironments)
        if (name == QStringView(e.name))
            return &e;
    return nullptr;
}

// Kept out of kEnvironments, so \begin{substack} is not found there. The form is static because
// nodes refer to it after the parse.
const EnvironmentForm& substackForm() {
    static constexpr EnvironmentForm form{u"substack", Layout::Grid, S,     0,   0, 0, 0.5,
                                          0,           false,        false, u"c"};
    return form;
}

struct Grid {
    std::vector<std::vector<NodeList>> rows;
    std::vector<int> hlines;     ///< rules above each row, and one entry below the last
    std::vector<Dimension> gaps; ///< from \\[…], one per row
    QString align;
    std::vector<int> vlines;                   ///< rules before each column, and one after the last
    std::vector<std::optional<NodeList>> tags; ///< \tag of each row of a display form
};

class ArrayNode : public Node {
public:
    // The form is held by reference and must outlive the node, while the grid is moved in and
    // owned.
    ArrayNode(const EnvironmentForm& form, Grid grid)
        : _form(form)
        , _grid(std::move(grid)) {}
    [[nodiscard]] AtomType atomType() const override {
        return _form.left || _form.right ? AtomType::Inner : AtomType::Ord;
    }
    [[nodiscard]] BoxPtr build(const LayoutEnv& env) const override;
    [[nodiscard]] NodeShape shape() const override {
        NodeShape s;
        s.kind = NodeShape::Kind::Table;
        s.text = QString::fromUtf16(_form.name);
        // Points into this node's own grid, so the shape must not be used after the node is gone.
        s.rows = &_grid.rows;
        return s;
    }

private:
    [[nodiscard]] QChar _alignment(size_t column) const;

    const EnvironmentForm& _form;
    Grid _grid;
};

// Aligned forms alternate right and left by column number, whatever the align string says. In a
// Grid the last letter serves all further columns: "ll" gives column 2 the index min(2, 1) = 1.
// The empty case has to return first, as size() - 1 would give no valid index.
QChar ArrayNode::_alignment(size_t column) const {
    if (_form.layout == Layout::Aligned)
        return column % 2 == 0 ? u'r' : u'l';
    if (_form.layout == Layout::Gathered)
        return u'c';
    if (_grid.align.isEmpty())
        return u'c';
    return _grid.align[static_cast<qsizetype>(
        std::min(column, static_cast<size_t>(_grid.align.size() - 1)))];
}

BoxPtr ArrayNode::build(const LayoutEnv& env) const {
    // Higher levels are smaller styles, so the maximum keeps cells from being set larger than
    // their surroundings: a matrix asks for Text, but within a script its cells become Script.
    const auto level =
        static_cast<MathStyle::Level>(std::max<int>(_form.cellLevel, env.style.level()));
    const LayoutEnv cellEnv = env.withStyle(MathStyle(level));
    size_t columns = 0;
    for (const auto& row : _grid.rows)
        columns = std::max(columns, row.size());
    const size_t rowCount = _grid.rows.size();

    std::vector<std::vector<BoxPtr>> cells(rowCount);
    std::vector<double> widths(columns, 0);
    std::vector<double> heights(rowCount, 0);
    std::vector<double> depths(rowCount, 0);
    // Every row gets at least the room of a strut, split 0.7 above and 0.3 below the baseline. At
    // size 10 and stretch 1 the skip is 12, so the minimum is 8.4 and 3.6; the 0.5 of smallmatrix
    // halves both.
    const double baselineSkip = 1.2 * env.size() * _form.stretch;
    for (size_t r = 0; r < rowCount; ++r) {
        heights[r] = 0.7 * baselineSkip;
        depths[r] = 0.3 * baselineSkip;
        for (size_t c = 0; c < _grid.rows[r].size(); ++c) {
            cells[r].push_back(layoutList(_grid.rows[r][c], cellEnv));
            widths[c] = std::max(widths[c], cells[r][c]->width());
            heights[r] = std::max(heights[r], cells[r][c]->height());
            depths[r] = std::max(depths[r], cells[r][c]->depth());
        }
        // Added after the maximum is taken, so the extra space also appears below rows that are
        // deeper than the strut.
        depths[r] += _form.jotEm * env.size();
        if (r < _grid.gaps.size())
            depths[r] += _grid.gaps[r].toPixels(env);
    }

    const double colSep = _form.colSepEm * env.size();
    const double ruleWidth = 0.04 * env.size();
    std::vector<double> xs(columns + 1, 0);
    double x = _form.outerSep ? colSep / 2 : 0;
    std::vector<double> ruleXs;
    // Runs one step past the last column, because vlines has an entry for the right edge too; the
    // break below ends that step before widths is read out of range.
    for (size_t c = 0; c <= columns; ++c) {
        const int lines = c < _grid.vlines.size() ? _grid.vlines[c] : 0;
        // Rules sit in the middle of the column gap, or on the outer edges.
        const double ruleX = c == 0           ? 0
                             : c < columns    ? x - colSep / 2
                             : _form.outerSep ? x + colSep / 2 - ruleWidth
                                              : x - ruleWidth;
        // Repeated rules stand three rule widths apart, 1.2 at size 10. At the right edge they
        // step to the left instead, so they stay inside the width of the table.
        for (int i = 0; i < lines; ++i)
            ruleXs.push_back(ruleX + i * 3 * ruleWidth * (c == columns ? -1 : 1));
        if (c == columns)
            break;
        xs[c] = x;
        x += widths[c];
        if (c + 1 < columns) {
            // True inside a right-left pair, where the columns must touch so that both halves of
            // an equation meet. With four columns the gaps are 0, colSep and 0.
            const bool pairBoundary = _form.layout == Layout::Aligned && c % 2 == 0;
            x += pairBoundary ? 0 : colSep;
        }
    }
    const double width = x + (_form.outerSep ? colSep / 2 : 0);

    double total = 0;
    for (size_t r = 0; r < rowCount; ++r)
        total += heights[r] + depths[r];
    // y grows downwards and the axis lies above the baseline. With a total of 40 and an axis of
    // 2.5, the table runs from -22.5 to 17.5, and its middle is at -2.5, on the axis.
    const double top = -(total / 2 + env.axis());

    StackBuilder stack;
    double y = top;
    // The extra pass at r == rowCount draws the rules below the last row and leaves before any row
    // data is read.
    for (size_t r = 0; r <= rowCount; ++r) {
        const int lines = r < _grid.hlines.size() ? _grid.hlines[r] : 0;
        // Rules are centred on the row boundary and further ones follow two rule widths lower.
        // They do not advance y, so an \hline adds no height to the table.
        for (int i = 0; i < lines; ++i)
            stack.place(Box::rule(width, 0, ruleWidth, env.colour), 0,
                        y + i * 2 * ruleWidth - ruleWidth / 2);
        if (r == rowCount)
            break;
        // From here to the end of the row y is the baseline shared by its cells and tag; adding
        // the depth afterwards takes it to the next boundary.
        y += heights[r];
        // A tag stands two ems beyond the right edge and is laid out in the outer style rather
        // than the cell style.
        if (r < _grid.tags.size() && _grid.tags[r])
            stack.place(layoutList(*_grid.tags[r], env, "tag"), width + 2 * env.size(), y);
        for (size_t c = 0; c < cells[r].size(); ++c) {
            // The room a cell leaves in its column: a cell 6 wide in a column of 10 has 4, so it
            // moves by 0 for l, 4 for r and 2 for c.
            const double slack = widths[c] - cells[r][c]->width();
            const QChar a = _alignment(c);
            const double dx = a == u'l' ? 0 : a == u'r' ? slack : slack / 2;
            stack.place(std::move(cells[r][c]), xs[c] + dx, y);
        }
        y += depths[r];
    }
    // Drawn after the rows because y has only now reached the bottom; each rule runs the full
    // height of the table.
    for (const double rx : ruleXs)
        stack.place(Box::rule(ruleWidth, -top, y, env.colour), rx, 0);
    // This blank box claims the full width and height, with the outer gaps and row struts that the
    // cells themselves may not fill.
    stack.place(Box::space(width, -top, y), 0, 0);
    BoxPtr grid = stack.finish("array");
    if (_form.left == 0 && _form.right == 0)
        return grid;
    // The extents must be read before grid is moved into the row. One-sided forms such as cases
    // pass 0 for the side without a delimiter.
    const double h = grid->height();
    const double d = grid->depth();
    HBuilder row;
    row.add(delimiterFor(env, _form.left, h, d));
    row.add(std::move(grid));
    row.add(delimiterFor(env, _form.right, h, d));
    return row.finish("matrix");
}

// Consumes rule commands as long as they follow one another and leaves the first other token
// unread. \hdashline counts like \hline and is drawn as the same solid rule.
int countHlines(Parser& p) {
    int count = 0;
    for (;;) {
        p.skipSpaces();
        const Token& t = p.peekToken();
        if (!t.isCommand(u"hline") && !t.isCommand(u"hdashline"))
            return count;
        p.nextToken();
        ++count;
    }
}

// Reads rows up to \end{name}, or up to '}' when name is empty (\substack).
Grid parseRows(Parser& p, const EnvironmentForm& form, QStringView name,
               std::optional<NodeList> first) {
    // A name of "\n" stands for the top level, where the end of input closes the rows. first is a
    // cell the caller has already parsed, and it becomes the first cell of the first row.
    Grid grid;
    std::vector<NodeList> row;
    int cells = 0;
    // Display forms number their own rows; a \tag given before the form stays the formula's.
    const bool rowTags = form.layout != Layout::Grid && !p.tag();
    // Taking the tag here binds a \tag to the row in whose cells it was read. The clear() is
    // needed because a moved-from vector has no guaranteed content.
    const auto endRow = [&] {
        grid.rows.push_back(std::move(row));
        row.clear();
        grid.tags.push_back(rowTags ? p.takeTag() : std::nullopt);
    };
    // With a first cell already parsed, the place for an opening \hline has passed, so the entry
    // is 0.
    grid.hlines.push_back(first ? 0 : countHlines(p));
    for (;;) {
        NodeList cell = first ? std::move(*first) : p.parseExpression();
        first.reset();
        // row.size() is still the index of this cell, so odd means a left-aligned column. The
        // empty node gives a leading relation, as in &= b, an atom on its left; as the first item
        // in its list it would lose the space before it.
        if (form.layout == Layout::Aligned && row.size() % 2 == 1 && !cell.empty())
            cell.insert(cell.begin(), std::make_unique<ListNode>(NodeList{}));
        row.push_back(std::move(cell));
        // cells counts over all rows while row.size() covers the current one, so long and wide
        // input are both stopped during the parse.
        if (++cells > kMaxMatrixCells || row.size() > static_cast<size_t>(kMaxMatrixColumns))
            limitError(QStringLiteral("Too many cells in an array"));
        const Token t = p.nextToken();
        if (t.is(TokenKind::AlignTab)) {
            if (name == u"\n")
                parseError(QStringLiteral("Misplaced alignment tab '&' outside an environment"));
            continue;
        }
        if (t.isCommand(u"\\") || t.isCommand(u"cr")) {
            Dimension gap;
            p.skipSpaces();
            if (p.peekToken().isChar(U'[')) {
                const QString text = *p.parseOptionalString();
                const auto dim = parseDimension(text);
                if (!dim)
                    parseError(QStringLiteral("Invalid dimension '%1' after \\\\").arg(text));
                gap = *dim;
            }
            // endRow comes first so that the gap belongs to the row just closed and the rules to
            // the next one. After "a \\[2pt] \hline b", gaps[0] is 2pt and hlines[1] is 1.
            endRow();
            grid.gaps.push_back(gap);
            grid.hlines.push_back(countHlines(p));
            continue;
        }
        const bool ends = name.isEmpty()  ? t.is(TokenKind::EndGroup)
                          : name == u"\n" ? t.is(TokenKind::End)
                                          : t.isCommand(u"end");
        if (!ends) {
            if (t.is(TokenKind::End))
                parseError(name.isEmpty() ? QStringLiteral("Missing close brace '}'")
                                          : QStringLiteral("Missing \\end{%1}").arg(name));
            if (t.isCommand(u"end"))
                parseError(QStringLiteral("\\end without matching \\begin"));
            if (t.is(TokenKind::EndGroup))
                parseError(name.isEmpty() || name == u"\n"
                               ? QStringLiteral("Extra close brace '}'")
                               : QStringLiteral("Unexpected '}' inside {%1}").arg(name));
            parseError(QStringLiteral("Unexpected '%1' inside an array").arg(tokenText(t)));
        }
        if (t.isCommand(u"end")) {
            const QString closing = p.parseStringArgument(u"end", 1).trimmed();
            if (closing != name)
                parseError(QStringLiteral("Mismatch: \\begin{%1} matched by \\end{%2}")
                               .arg(name, closing));
        }
        // The end of input is put back so that the code that reads on after the rows meets it too.
        if (t.is(TokenKind::End))
            p.expander().unget(t);
        const bool emptyLast = row.size() == 1 && row.front().empty() && !grid.rows.empty();
        if (!emptyLast) {
            endRow();
            grid.hlines.push_back(0);
        } else if (rowTags && p.tag()) {
            grid.tags.back() = p.takeTag();
        }
        return grid;
    }
}

// vlines starts with one entry and gains one per column, so a bar counts towards the boundary
// reached so far. "|l|cr|" gives the alignment "lcr" and vlines {1, 1, 0, 1}.
void parseColumnTemplate(const QString& form, Grid& grid) {
    grid.vlines.push_back(0);
    for (qsizetype i = 0; i < form.size(); ++i) {
        const QChar c = form[i];
        if (c == u'l' || c == u'c' || c == u'r') {
            grid.align += c;
            grid.vlines.push_back(0);
        } else if (c == u'|') {
            ++grid.vlines.back();
        } else if (c == u'p' || c == u'm' || c == u'b' || c == u'@' || c == u'*') {
            // p{width} and friends are left-aligned; @{…} and *{…} are skipped.
            if (c == u'p' || c == u'm' || c == u'b') {
                grid.align += u'l';
                grid.vlines.push_back(0);
            }
            // i stops on the closing brace and the loop steps past it; without a brace the rest of
            // the template is passed over.
            const qsizetype close = form.indexOf(u'}', i);
            i = close < 0 ? form.size() : close;
        } else if (!c.isSpace()) {
            parseError(QStringLiteral("Unknown column alignment: %1").arg(c));
        }
    }
    if (grid.align.size() > kMaxMatrixColumns)
        limitError(QStringLiteral("Too many columns in an array"));
}

// The body of \begin{CD} as written, up to its \end{CD}.
QString readCdSource(Parser& p) {
    MacroExpander& x = p.expander();
    QString out;
    int depth = 0;
    for (;;) {
        const Token t = x.nextRaw();
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("Missing \\end{CD}"));
        // An \end inside braces belongs to a label or object and is copied; at depth 0 it must
        // name CD.
        if (depth == 0 && t.isCommand(u"end")) {
            const QString closing = p.parseStringArgument(u"end", 1).trimmed();
            if (closing != u"CD")
                parseError(
                    QStringLiteral("Mismatch: \\begin{CD} matched by \\end{%1}").arg(closing));
            return out;
        }
        depth += t.is(TokenKind::BeginGroup) ? 1 : t.is(TokenKind::EndGroup) ? -1 : 0;
        out += tokenText(t);
        if (t.is(TokenKind::Command) && !t.name.isEmpty() && t.name.back().isLetter())
            out += u' ';
        if (out.size() > kMaxSourceLength)
            limitError(QStringLiteral("Argument too long"));
    }
}

// Text up to the next `stop` outside braces, from i; i moves past the stop.
QString cdLabel(const QString& row, qsizetype& i, QChar stop) {
    // Called twice per arrow with the same i: for "f>g>" and the stop '>' it returns "f" and then
    // "g". Two stops in a row give an empty label, and braces protect a stop character inside a
    // label.
    QString label;
    int depth = 0;
    for (; i < row.size(); ++i) {
        const QChar c = row[i];
        if (depth == 0 && c == stop) {
            ++i;
            return label;
        }
        depth += c == u'{' ? 1 : c == u'}' ? -1 : 0;
        label += c;
    }
    parseError(QStringLiteral("Unclosed arrow in CD: missing '%1'").arg(stop));
}

// A commutative diagram: objects joined by @>>>, @<<<, @=, @. in their rows, and
// @VVV, @AAA, @| between the rows, rewritten as an array of arrows.
QString cdToArray(const QString& source) {
    QStringList rows;
    int columns = 1;
    for (const QString& row : source.split(QStringLiteral("\\\\"))) {
        // texts is always one longer than arrows, because each arrow opens a new text after it.
        QStringList texts{QString()};
        QStringList arrows;
        bool vertical = false;
        for (qsizetype i = 0; i < row.size();) {
            // An @ at the very end of a row has no kind after it and is copied as plain text.
            if (row[i] != u'@' || i + 1 >= row.size()) {
                texts.back() += row[i++];
                continue;
            }
            const QChar kind = row[i + 1];
            i += 2;
            QString arrow;
            if (kind == u'>' || kind == u'<') {
                // The first label goes above the arrow and the second below, so @>f>g> becomes
                // \xrightarrow[g]{f}. The arg() call with several values fills all markers in one
                // pass, so a %1 inside a label is left alone.
                const QString above = cdLabel(row, i, kind);
                const QString below = cdLabel(row, i, kind);
                arrow = QStringLiteral("\\%1[%2]{%3}")
                            .arg(kind == u'>' ? u"xrightarrow" : u"xleftarrow", below, above);
            } else if (kind == u'=') {
                arrow = QStringLiteral("\\xlongequal{}");
            } else if (kind == u'V' || kind == u'A') {
                vertical = true;
                const QString left = cdLabel(row, i, kind);
                const QString right = cdLabel(row, i, kind);
                arrow =
                    QStringLiteral("\\llap{$\\scriptstyle %1$}\\Big\\%2\\rlap{$\\scriptstyle %3$}")
                        .arg(left, kind == u'V' ? u"downarrow" : u"uparrow", right);
            } else if (kind == u'|') {
                vertical = true;
                arrow = QStringLiteral("\\Big\\Vert");
            } else if (kind != u'.') {
                parseError(QStringLiteral("Unknown arrow '@%1' in CD").arg(kind));
            }
            // @. also arrives here, with an empty arrow, so that it still takes up its place in
            // the row.
            arrows.append(arrow);
            texts.append(QString());
        }
        QStringList cells;
        if (vertical) {
            // Vertical arrows stand under the objects, empty cells under the arrows.
            cells = arrows;
            // Two vertical arrows become "a&&b", which is 2 * 2 - 1 = 3 columns, and so line up
            // with the two objects and the arrow between them.
            rows.append(cells.join(QStringLiteral("&&")));
            columns = std::max(columns, int(cells.size() * 2 - 1));
            continue;
        }
        // Objects and arrows alternate: A @>>> B has two texts and one arrow and gives three
        // cells.
        for (qsizetype k = 0; k < texts.size(); ++k) {
            cells.append(texts[k]);
            if (k < arrows.size())
                cells.append(arrows[k]);
        }
        columns = std::max(columns, int(cells.size()));
        rows.append(cells.join(u'&'));
    }
    return QStringLiteral("\\begin{array}{%1}%2\\end{array}")
        .arg(QString(columns, u'c'), rows.join(QStringLiteral("\\\\")));
}

NodePtr parseBegin(Parser& p, QStringView, int) {
    const QString name = p.parseStringArgument(u"begin", 1).trimmed();
    // CD has no entry in kEnvironments, so it must be caught before the lookup. Its body is read
    // as source, since the arrows have to be rewritten before they are parsed.
    if (name == u"CD")
        return std::make_unique<ListNode>(p.parseGenerated(cdToArray(readCdSource(p))));
    const EnvironmentForm* form = findEnvironment(name);
    if (!form)
        parseError(QStringLiteral("No such environment: %1").arg(name));
    Grid columns;
    // The vertical placement of aligned, gathered and array ([t], [b], [c]) changes nothing
    // for a formula of its own.
    const bool placeable = form->layout != Layout::Grid || form->columnTemplate;
    // Plain matrices are left out here, as a [ after \begin{pmatrix} is the content of its first
    // cell.
    if (placeable && p.peekToken().isChar(U'['))
        p.parseOptionalString();
    if (form->columnTemplate)
        parseColumnTemplate(p.parseStringArgument(u"begin", 2), columns);
    else if (name.endsWith(u"matrix*") && p.peekToken().isChar(U'[')) {
        // The starred matrices take one alignment for all their columns: [r].
        const QString align = p.parseOptionalString()->trimmed();
        if (align != u"l" && align != u"c" && align != u"r")
            parseError(QStringLiteral("Unknown column alignment: %1").arg(align));
        columns.align = align;
    } else if (QStringView(form->name).startsWith(u"alignat"))
        p.parseStringArgument(u"begin", 2);
    Grid grid = parseRows(p, *form, name, std::nullopt);
    // parseRows returns a new Grid, so the alignment and rules read before the rows are put in
    // only now. An empty template falls back on the letters of the form.
    grid.align = columns.align.isEmpty() ? QString::fromUtf16(form->align) : columns.align;
    grid.vlines = std::move(columns.vlines);
    return std::make_unique<ArrayNode>(*form, std::move(grid));
}

NodePtr parseSubstack(Parser& p, QStringView name, int) {
    p.skipSpaces();
    if (!p.nextToken().is(TokenKind::BeginGroup))
        parseError(QStringLiteral("Missing argument 1 for \\%1").arg(name));
    // The opening brace is already consumed, and the empty name makes parseRows stop at the
    // matching close brace and consume it.
    Grid grid = parseRows(p, substackForm(), {}, std::nullopt);
    grid.align = QStringLiteral("c");
    return std::make_unique<ArrayNode>(substackForm(), std::move(grid));
}

// Makes no node: the tag is left in the parser for endRow or the formula to take. \tag adds
// parentheses around the text, and \tag* does not.
NodePtr parseTag(Parser& p, QStringView name, int) {
    const bool star = p.peekToken().isChar(U'*');
    if (star)
        p.nextToken();
    NodeList tag = p.parseTextArgument(name, TextShape::Regular);
    if (!star) {
        NodeList wrapped;
        wrapped.push_back(std::make_unique<TextNode>(QStringLiteral("("), TextShape::Regular));
        for (NodePtr& n : tag)
            wrapped.push_back(std::move(n));
        wrapped.push_back(std::make_unique<TextNode>(QStringLiteral(")"), TextShape::Regular));
        tag = std::move(wrapped);
    }
    p.setTag(std::move(tag));
    return nullptr;
}

// Reads the argument so that its text does not end up in the formula, and then drops it.
NodePtr parseLabel(Parser& p, QStringView name, int) {
    p.parseStringArgument(name, 1);
    return nullptr;
}

// countHlines consumes rules at the start of a row by looking at the tokens itself, so a rule that
// is run as a command stands somewhere else.
NodePtr parseMisplacedHline(Parser&, QStringView name, int) {
    parseError(QStringLiteral("\\%1 is only allowed at the start of an array row").arg(name));
}

} // namespace

NodePtr parseTopLevelAlignment(Parser& parser, NodeList firstCell) {
    static constexpr EnvironmentForm kTopLevel{u"\n", Layout::Aligned, D,     0,    0, 1, 1,
                                               0.3,   false,           false, u"rl"};
    // align and vlines stay empty here, since the Aligned and Gathered layouts choose the
    // alignment by themselves.
    Grid grid = parseRows(parser, kTopLevel, u"\n", std::move(firstCell));
    size_t columns = 0;
    for (const auto& row : grid.rows)
        columns = std::max(columns, row.size());
    // The lookup result is used without a null check, so the table must keep its "gathered" entry.
    return std::make_unique<ArrayNode>(columns > 1 ? kTopLevel : *findEnvironment(u"gathered"),
                                       std::move(grid));
}

void registerEnvironments(CommandRegistry& r) {
    r.add(u"begin", parseBegin);
    r.add(u"substack", parseSubstack);
    r.add({u"hline", u"hdashline"}, parseMisplacedHline);
    r.add(u"tag", parseTag);
    r.add(u"label", parseLabel, 0, AnyMode);
}

} // namespace tex
