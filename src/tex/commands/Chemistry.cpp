// SPDX-License-Identifier: MIT
// \ce{…} for chemical formulas and equations, \pu{…} for physical units. Both rewrite their
// argument into ordinary TeX that the parser then reads: element symbols upright, counts as
// subscripts, charges as superscripts, reaction arrows with optional labels.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"

namespace tex {

namespace {

// Rewrites a chemistry or unit argument as a TeX string and gives that string back to the parser,
// so no layout happens here. parseChemistry reads the argument and picks the translator by the
// number it was registered with. ChemWriter works from left to right: run() repeats step(), which
// consumes input at _i, appends to _out and keeps _inFormula, the flag that tells a coefficient
// from a subscript. Braced groups, braced scripts and arrow labels go through a fresh ChemWriter
// one level deeper. unitsToTex is a similar single pass whose flag tells whether it is inside a
// number.
constexpr int kMaxChemistryDepth = 8;

class ChemWriter {
public:
    explicit ChemWriter(QStringView in, int depth = 0)
        : _s(in)
        , _depth(depth) {}

    // The outermost writer has depth 0, so depths 0 to 8 are translated and text at depth 9 comes
    // back unchanged.
    QString run() {
        // Nested groups beyond a few levels are no chemistry; the parser's own limits
        // then judge them as plain TeX.
        if (_depth > kMaxChemistryDepth)
            return _s.toString();
        // The loop ends because each branch of step() moves _i forward, and a new branch must do
        // the same. After an unclosed $ the index finishes one past the end, so compare with < and
        // not with !=.
        while (_i < _s.size())
            step();
        return _out;
    }

private:
    // Past the end this gives a null QChar, so callers can look ahead without a bounds check.
    [[nodiscard]] QChar at(qsizetype k) const { return k < _s.size() ? _s[k] : QChar(); }
    [[nodiscard]] bool startsWith(QStringView w) const { return _s.mid(_i).startsWith(w); }
    // The end of input counts as an end through the null character. An opening parenthesis counts
    // too, so that the plus in Na+(aq) is still read as a charge.
    [[nodiscard]] bool endsToken(qsizetype k) const {
        const QChar c = at(k);
        return c.isNull() || c.isSpace() || c == u')' || c == u']' || c == u'}' || c == u'(';
    }

    // Counts nested pairs of the same bracket, so {a{b}c} yields a{b}c and leaves _i just behind
    // the last brace. Without a match the rest of the input is the content and _i stops at the
    // end.
    QString balanced(QChar open, QChar close) {
        // _i is at `open`.
        int depth = 0;
        const qsizetype start = _i + 1;
        for (; _i < _s.size(); ++_i) {
            if (_s[_i] == open)
                ++depth;
            else if (_s[_i] == close && --depth == 0)
                break;
        }
        const QString inner = _s.mid(start, _i - start).toString();
        if (_i < _s.size())
            ++_i;
        return inner;
    }

    // The first bracket in the source is the upper label and the second the lower one, while the
    // TeX command takes the lower one first, as its optional argument. The two are therefore
    // swapped on output.
    void arrow(const char16_t* command, qsizetype length) {
        _i += length;
        QString above;
        QString below;
        // The nested writer only views the string from balanced(). That temporary lives until the
        // end of the statement, by which time run() has returned its own string.
        if (at(_i) == u'[')
            above = ChemWriter(balanced(u'[', u']'), _depth + 1).run();
        if (at(_i) == u'[')
            below = ChemWriter(balanced(u'[', u']'), _depth + 1).run();
        // A single arg() call with three values fills the places in one pass, so a % inside a
        // label is not taken for a placeholder.
        _out += QStringLiteral(" \\%1[%2]{%3} ").arg(QStringView(command), below, above);
        _inFormula = false;
    }

    void script(QChar mark) {
        ++_i;
        QString content;
        if (at(_i) == u'{') {
            // The nested writer starts outside a formula, so the 3 in ^{3+} stays a plain digit
            // instead of becoming a subscript.
            content = ChemWriter(balanced(u'{', u'}'), _depth + 1).run();
        } else {
            while (_i < _s.size() &&
                   (_s[_i].isDigit() || _s[_i] == u'+' || _s[_i] == u'-' || _s[_i] == u'.'))
                content += _s[_i++];
        }
        _out += mark + QLatin1Char('{') + content + QLatin1Char('}');
    }

    // The order of the tests matters: arrows come before charges and bonds, a lone v before
    // letters, and state symbols before a plain parenthesis, which the last branch copies.
    void step() {
        const QChar c = _s[_i];
        if (c.isSpace()) {
            _out += QLatin1Char(' ');
            _inFormula = false;
            ++_i;
        } else if (startsWith(u"<=>") || startsWith(u"<=>>") || startsWith(u"<<=>")) {
            arrow(u"xrightleftharpoons", startsWith(u"<=>") ? 3 : 4);
        } else if (startsWith(u"<->")) {
            arrow(u"xleftrightarrow", 3);
        } else if (startsWith(u"->")) {
            arrow(u"xrightarrow", 2);
        } else if (startsWith(u"<-")) {
            arrow(u"xleftarrow", 2);
        } else if (c.isDigit()) {
            // In 2H2O the first 2 meets _inFormula false and stays a coefficient, while the second
            // follows H and becomes _{2}. A slash joins the digits only outside a formula, as in
            // 1/2 O2. In Ca2+ the sign ends the token, so digit and sign together become ^{2+}.
            QString digits;
            while (_i < _s.size() && (_s[_i].isDigit() || (!_inFormula && _s[_i] == u'/')))
                digits += _s[_i++];
            if (_inFormula && (at(_i) == u'+' || at(_i) == u'-') && endsToken(_i + 1)) {
                _out += QStringLiteral("^{%1%2}").arg(digits, at(_i));
                ++_i;
            } else if (_inFormula) {
                _out += QStringLiteral("_{%1}").arg(digits);
            } else {
                _out += digits;
            }
        } else if (c == u'v' && endsToken(_i + 1) && (_i == 0 || _s[_i - 1].isSpace())) {
            // A precipitate: "v" standing alone.
            _out += QStringLiteral("\\downarrow");
            ++_i;
        } else if (c.isLetter() && c.unicode() < 128) {
            // A capital takes just the lowercase letters after it, so NaCl splits into Na and Cl.
            // A lowercase start takes the whole run of letters, so pH stays one word.
            QString name(c);
            ++_i;
            if (c.isUpper())
                while (_i < _s.size() && _s[_i].isLower() && _s[_i].unicode() < 128)
                    name += _s[_i++];
            else
                while (_i < _s.size() && _s[_i].isLetter() && _s[_i].unicode() < 128)
                    name += _s[_i++];
            _out += QStringLiteral("\\mathrm{%1}").arg(name);
            _inFormula = true;
        } else if (c == u'(' && (startsWith(u"(aq)") || startsWith(u"(s)") || startsWith(u"(l)") ||
                                 startsWith(u"(g)"))) {
            // The closing parenthesis is certain to be found, since one of the four full state
            // symbols has just matched.
            const qsizetype close = _s.indexOf(u')', _i);
            _out += QStringLiteral("\\mathrm{%1}").arg(_s.mid(_i, close - _i + 1));
            _i = close + 1;
            _inFormula = false;
        } else if (c == u')' || c == u']') {
            _out += c == u')' ? QStringLiteral(")") : QStringLiteral("]");
            ++_i;
            // A closing bracket counts as part of the formula, so the 2 in Ca(OH)2 becomes a
            // subscript.
            _inFormula = true;
        } else if ((c == u'+' || c == u'-') && _inFormula && endsToken(_i + 1)) {
            // In "H2 + O2" the space has already cleared _inFormula, so that plus falls through to
            // the last branch and stays an operator.
            _out += QStringLiteral("^{%1}").arg(c);
            ++_i;
        } else if ((c == u'-' || c == u'=' || c == u'#') && _inFormula && !endsToken(_i + 1)) {
            // A bond between two parts of a formula: CH3-CH3, CH2=CH2, HC#CH.
            _out += c == u'-'   ? QStringLiteral("{-}")
                    : c == u'=' ? QStringLiteral("{=}")
                                : QStringLiteral("{\\equiv}");
            ++_i;
        } else if (c == u'^' && endsToken(_i + 1)) {
            _out += QStringLiteral("\\uparrow");
            ++_i;
        } else if (c == u'^' || c == u'_') {
            script(c);
        } else if (c == u'*' || c == QChar(0xB7) || (c == u'.' && _inFormula)) {
            _out += QStringLiteral("\\cdot ");
            ++_i;
            // What follows the dot is a new term: in CuSO4*5H2O the 5 stays on the line as a
            // coefficient.
            _inFormula = false;
        } else if (c == u'$') {
            // Math between dollar signs is copied untranslated and without the signs; an unclosed
            // one takes the rest of the input.
            const qsizetype close = _s.indexOf(u'$', _i + 1);
            const qsizetype end = close < 0 ? _s.size() : close;
            _out += _s.mid(_i + 1, end - _i - 1);
            _i = end + 1;
        } else if (c == u'{') {
            _out += QLatin1Char('{') + ChemWriter(balanced(u'{', u'}'), _depth + 1).run() +
                    QLatin1Char('}');
        } else if (c == u'\\') {
            qsizetype end = _i + 1;
            while (end < _s.size() && _s[end].isLetter())
                ++end;
            if (end == _i + 1 && end < _s.size())
                ++end;
            // The added space ends the command name, so that letters written next cannot join it.
            // Arguments in braces are left for later steps and are translated as chemistry.
            _out += _s.mid(_i, end - _i).toString() + QLatin1Char(' ');
            _i = end;
        } else {
            _out += c;
            ++_i;
            _inFormula = false;
        }
    }

    QStringView _s;
    qsizetype _i = 0;
    QString _out;
    bool _inFormula = false;
    int _depth = 0;
};

QString unitsToTex(QStringView in) {
    QString out;
    qsizetype i = 0;
    const qsizetype n = in.size();
    // True while the last thing read belongs to a number. It decides whether a point is a decimal
    // point or a product, and whether an e starts a power of ten.
    bool number = false;
    while (i < n) {
        const QChar c = in[i];
        if (c.isDigit() || ((c == u'.' || c == u',') && number)) {
            number = true;
            // Braces around the comma stop TeX from adding its punctuation space, so 1,5 reads as
            // one number.
            out += c == u',' ? QStringLiteral("{,}") : QString(c);
            ++i;
        } else if (number && (c == u'e' || c == u'E') && i + 1 < n &&
                   (in[i + 1].isDigit() || in[i + 1] == u'-' || in[i + 1] == u'+')) {
            // 1.2e-3 becomes 1.2\cdot 10^{-3}. In 5eV the e is followed by neither digit nor sign,
            // so it goes to the unit branch.
            ++i;
            QString exponent;
            while (i < n && (in[i].isDigit() || in[i] == u'-' || in[i] == u'+'))
                exponent += in[i++];
            out += QStringLiteral("\\cdot 10^{%1}").arg(exponent);
        } else if (c == u'\\') {
            // \times, \mu and other commands pass through.
            qsizetype end = i + 1;
            while (end < n && in[end].isLetter())
                ++end;
            if (end == i + 1 && end < n)
                ++end;
            out += in.mid(i, end - i).toString() + QLatin1Char(' ');
            i = end;
            number = false;
        } else if (c.isSpace()) {
            while (i < n && in[i].isSpace())
                ++i;
            // A thin space between a number and a unit or between units, none around
            // an operator such as \times.
            const bool beforeOperator = i < n && (in[i] == u'\\' || in[i] == u'/' || in[i] == u'^');
            // Commands and \cdot are written with a trailing space, and the endsWith test uses it
            // to recognise that an operator came just before.
            if (!beforeOperator && !out.endsWith(u' ') && !out.isEmpty())
                out += QStringLiteral("\\,");
            number = false;
        } else if (c.isLetter() || c == QChar(0xB0) || c == QChar(0xB5)) {
            QString word;
            while (i < n && (in[i].isLetter() || in[i] == QChar(0xB0) || in[i] == QChar(0xB5)))
                word += in[i++];
            out += QStringLiteral("\\mathrm{%1}").arg(word);
            number = false;
        } else if (c == u'*' || c == QChar(0xB7) || c == u'.') {
            out += QStringLiteral("\\cdot ");
            ++i;
        } else if (c == u'^') {
            out += c;
            ++i;
            if (i < n && in[i] == u'\\') {
                // ^\circ: the command is the exponent.
                qsizetype end = i + 1;
                while (end < n && in[end].isLetter())
                    ++end;
                out += QLatin1Char('{') + in.mid(i, end - i).toString() + QLatin1Char('}');
                i = end;
            } else if (i < n && in[i] != u'{') {
                QString e;
                while (i < n && (in[i].isDigit() || in[i] == u'-'))
                    e += in[i++];
                out += QLatin1Char('{') + e + QLatin1Char('}');
            }
        } else if (c == u'-' && !number && i + 1 < n && in[i + 1].isDigit() && out.endsWith(u'}')) {
            // kg m-2: a bare negative exponent.
            QString e(c);
            ++i;
            while (i < n && in[i].isDigit())
                e += in[i++];
            out += QStringLiteral("^{%1}").arg(e);
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

NodePtr parseChemistry(Parser& p, QStringView name, int units) {
    // Both translators only view this string, so it has to stay alive until the TeX text is
    // complete.
    const QString source = p.parseStringArgument(name, 1);
    const QString tex = units ? unitsToTex(source) : ChemWriter(source).run();
    return std::make_unique<ListNode>(p.parseGenerated(tex));
}

} // namespace

void registerChemistry(CommandRegistry& r) {
    r.add(u"ce", parseChemistry, 0);
    r.add(u"pu", parseChemistry, 1);
}

} // namespace tex
