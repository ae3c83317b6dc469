// SPDX-License-Identifier: MIT
// Every command, symbol, macro and environment the KaTeX reference renderer defines goes
// through our parser. The names are read from its sources as installed by scripts/setup; the
// ones we still refuse are listed in katex_gaps.txt, so a new gap and a closed one both show.
// Run with KAVEX_TEX_UPDATE_GAPS=1 to rewrite the list.
#include "tex/Formula.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// Searches the KaTeX JavaScript sources with regular expressions, turns each definition found into
// a few candidate TeX inputs, and counts it as accepted when tex::layout makes a valid formula of
// at least one. Four collectors, for symbols, functions, environments and macros, feed one list of
// Definition records; inputsFor and accepted work on one record at a time. The test drops repeated
// names, collects the refused ones and compares them with the stored list in both directions.
// Since the sources are matched as text and not run, argument counts are treated as hints.
enum class Mode { Math, Text };

// One name found in the sources. Commands keep their backslash in the name, while environments are
// stored bare, as they stand between the braces of a begin.
struct Definition {
    QString name;
    QString kind; // symbol, function, macro, environment
    // Decides whether the bare input or the one inside \text is tried first; inputsFor produces
    // both either way.
    Mode mode = Mode::Math;
    // The number of {x} groups to try first. It stays 0 where the source states none.
    int arguments = 0;
};

// A file that cannot be opened gives an empty string, so a collector simply finds nothing in it.
// The check on the total in the test is what notices missing sources.
QString readSource(const QString& relative) {
    QFile file(QStringLiteral(KAVEX_KATEX_SRC "/") + relative);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A JavaScript string literal's body: "\\" is a backslash, "\uXXXX" a character.
QString unescapeJs(const QString& literal) {
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (literal[i] != u'\\' || i + 1 >= literal.size()) {
            out += literal[i];
            continue;
        }
        const QChar next = literal[++i];
        if (next == u'u' && i + 4 < literal.size()) {
            out += QChar(char16_t(literal.mid(i + 1, 4).toUShort(nullptr, 16)));
            // Leaves i on the last digit; the loop's own step then moves past it.
            i += 4;
        } else {
            out += next;
        }
    }
    return out;
}

// Returns the double-quoted strings in a piece of source, unescaped. The pattern takes a backslash
// together with the character after it, so an escaped quote does not end a string early.
QStringList stringsIn(const QString& text) {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList out;
    for (const auto& m : literal.globalMatch(text))
        out.append(unescapeJs(m.captured(1)));
    return out;
}

// Names a user cannot type (internal ones hold "@") are left out.
bool typeable(const QString& name) {
    return !name.contains(u'@') && !name.isEmpty();
}

QList<Definition> symbols() {
    static const QRegularExpression call(
        QStringLiteral("defineSymbol\\((math|text),\\s*\\w+,\\s*\\w+,\\s*(?:\"(?:[^\"\\\\]|\\\\.)*"
                       "\"|null),\\s*\"((?:[^\"\\\\]|\\\\.)*)\""));
    QList<Definition> out;
    for (const auto& m : call.globalMatch(readSource(QStringLiteral("symbols.js")))) {
        const QString name = unescapeJs(m.captured(2));
        if (typeable(name))
            out.append({name, QStringLiteral("symbol"),
                        m.captured(1) == u"text" ? Mode::Text : Mode::Math, 0});
    }
    return out;
}

// defineFunction and defineEnvironment calls: their names and, for functions, their
// argument count and whether they live in text mode only.
QList<Definition> definitions(const QString& folder, const QString& kind) {
    // Matches both kinds of call even though one kind is wanted per run, because the start of
    // either one marks where the block before it ends.
    static const QRegularExpression call(QStringLiteral("define(Function|Environment)\\(\\{"));
    static const QRegularExpression names(QStringLiteral("names:\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression numArgs(QStringLiteral("numArgs:\\s*(\\d+)"));
    QList<Definition> out;
    const QStringList files = QDir(QStringLiteral(KAVEX_KATEX_SRC "/") + folder)
                                  .entryList({QStringLiteral("*.js")}, QDir::Files);
    for (const QString& file : files) {
        const QString source = readSource(folder + u'/' + file);
        // Filled together, so starts[i] and types[i] describe the same call.
        QList<qsizetype> starts;
        QStringList types;
        for (const auto& m : call.globalMatch(source)) {
            starts.append(m.capturedStart());
            types.append(m.captured(1));
        }
        for (qsizetype i = 0; i < starts.size(); ++i) {
            const bool environment = types[i] == u"Environment";
            if ((kind == u"environment") != environment)
                continue;
            // A block runs to the next call or to the end of the file. This keeps the searches
            // below from picking up the names or numArgs of a later definition.
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : source.size();
            const QString block = source.mid(starts[i], end - starts[i]);
            const auto list = names.match(block);
            // A call whose names are not written out as a list in its block gives no definitions.
            if (!list.hasMatch())
                continue;
            const auto args = numArgs.match(block);
            const bool textOnly = block.contains(QStringLiteral("allowedInMath: false"));
            for (const QString& name : stringsIn(list.captured(1))) {
                // Function names without a backslash are dropped, while environment names are
                // expected to have none.
                if (typeable(name) && (environment || name.startsWith(u'\\')))
                    out.append({name, kind, textOnly ? Mode::Text : Mode::Math,
                                args.hasMatch() ? args.captured(1).toInt() : 0});
            }
        }
    }
    return out;
}

// The second group is optional and holds the macro's body when that is a plain string. For a body
// given as code the group is empty, so the count stays 0 and inputsFor has to find a fitting one.
QList<Definition> macros() {
    static const QRegularExpression call(
        QStringLiteral("defineMacro\\(\"((?:[^\"\\\\]|\\\\.)*)\",\\s*(\"(?:[^\"\\\\]|\\\\.)*\")?"));
    static const QRegularExpression parameter(QStringLiteral("#(\\d)"));
    QList<Definition> out;
    for (const auto& m : call.globalMatch(readSource(QStringLiteral("macros.js")))) {
        const QString name = unescapeJs(m.captured(1));
        int arguments = 0;
        // Takes the highest parameter number and not the number of uses: a body with #2, #1 and #1
        // again needs 2 arguments.
        for (const auto& p : parameter.globalMatch(m.captured(2)))
            arguments = std::max(arguments, p.captured(1).toInt());
        if (typeable(name))
            out.append({name, QStringLiteral("macro"), Mode::Math, arguments});
    }
    return out;
}

// Inputs that need arguments of a kind a plain "{x}" is not.
const QHash<QString, QString>& specialInputs() {
    // An entry here replaces the generated inputs altogether, so it must be a complete formula
    // that exercises the command. Some commands need a partner or a setting, such as \right after
    // \left or \hline inside an array. \renewcommand is tried on \sin because it needs a name that
    // already exists, whereas \newcommand takes a fresh one.
    static const QHash<QString, QString> inputs{
        {QStringLiteral("\\left"), QStringLiteral("\\left( x \\right)")},
        {QStringLiteral("\\right"), QStringLiteral("\\left( x \\right)")},
        {QStringLiteral("\\middle"), QStringLiteral("\\left( x \\middle| y \\right)")},
        {QStringLiteral("\\verb"), QStringLiteral("\\verb|x^2|")},
        {QStringLiteral("\\char"), QStringLiteral("\\char\"41")},
        {QStringLiteral("\\rule"), QStringLiteral("\\rule{1em}{2pt}")},
        {QStringLiteral("\\genfrac"), QStringLiteral("\\genfrac(]{0pt}{2}{a}{b}")},
        {QStringLiteral("\\above"), QStringLiteral("{a \\above 1pt b}")},
        {QStringLiteral("\\raisebox"), QStringLiteral("\\raisebox{0.5em}{x}")},
        {QStringLiteral("\\def"), QStringLiteral("\\def\\f#1{#1^2}\\f{x}")},
        {QStringLiteral("\\gdef"), QStringLiteral("\\gdef\\f#1{#1^2}\\f{x}")},
        {QStringLiteral("\\edef"), QStringLiteral("\\edef\\f{x}\\f")},
        {QStringLiteral("\\xdef"), QStringLiteral("\\xdef\\f{x}\\f")},
        {QStringLiteral("\\global"), QStringLiteral("\\global\\def\\f{x}\\f")},
        {QStringLiteral("\\let"), QStringLiteral("\\let\\f=x \\f")},
        {QStringLiteral("\\futurelet"), QStringLiteral("\\futurelet\\f xy")},
        {QStringLiteral("\\newcommand"), QStringLiteral("\\newcommand{\\f}{x}\\f")},
        {QStringLiteral("\\renewcommand"), QStringLiteral("\\renewcommand{\\sin}{x}\\sin")},
        {QStringLiteral("\\providecommand"), QStringLiteral("\\providecommand{\\f}{x}\\f")},
        {QStringLiteral("\\limits"), QStringLiteral("\\sum\\limits_a^b")},
        {QStringLiteral("\\nolimits"), QStringLiteral("\\sum\\nolimits_a^b")},
        {QStringLiteral("\\over"), QStringLiteral("{a \\over b}")},
        {QStringLiteral("\\choose"), QStringLiteral("{a \\choose b}")},
        {QStringLiteral("\\atop"), QStringLiteral("{a \\atop b}")},
        {QStringLiteral("\\brace"), QStringLiteral("{a \\brace b}")},
        {QStringLiteral("\\brack"), QStringLiteral("{a \\brack b}")},
        {QStringLiteral("\\tag"), QStringLiteral("x \\tag{1}")},
        {QStringLiteral("\\tag*"), QStringLiteral("x \\tag*{1}")},
        {QStringLiteral("\\hline"), QStringLiteral("\\begin{array}{c}\\hline x\\end{array}")},
        {QStringLiteral("\\hdashline"),
         QStringLiteral("\\begin{array}{c}\\hdashline x\\end{array}")},
        {QStringLiteral("\\cr"), QStringLiteral("\\begin{matrix}a\\cr b\\end{matrix}")},
        {QStringLiteral("\\\\"), QStringLiteral("\\begin{matrix}a\\\\b\\end{matrix}")},
        {QStringLiteral("\\newline"), QStringLiteral("a\\newline b")},
        {QStringLiteral("\\begin"), QStringLiteral("\\begin{matrix}a\\end{matrix}")},
        {QStringLiteral("\\end"), QStringLiteral("\\begin{matrix}a\\end{matrix}")},
        {QStringLiteral("\\includegraphics"), QStringLiteral("\\includegraphics{a.png}")},
        {QStringLiteral("\\@ifnextchar"), QString()},
        {QStringLiteral("\\nonumber"), QStringLiteral("\\begin{align}a\\nonumber\\end{align}")},
        {QStringLiteral("\\notag"), QStringLiteral("\\begin{align}a\\notag\\end{align}")},
        {QStringLiteral("\\pmb"), QStringLiteral("\\pmb{x}")},
        {QStringLiteral("\\TextOrMath"), QStringLiteral("\\TextOrMath{a}{b}")},
        {QStringLiteral("\\mathchoice"), QStringLiteral("\\mathchoice{a}{b}{c}{d}")},
        {QStringLiteral("\\sideset"), QStringLiteral("\\sideset{_a}{_b}\\sum")},
        {QStringLiteral("\\ce"), QStringLiteral("\\ce{H2O}")},
        {QStringLiteral("\\fcolorbox"), QStringLiteral("\\fcolorbox{red}{blue}{x}")},
        {QStringLiteral("\\("), QStringLiteral("\\text{a \\(x\\) b}")},
        {QStringLiteral("\\)"), QStringLiteral("\\text{a \\(x\\) b}")},
        {QStringLiteral("\\pu"), QStringLiteral("\\pu{1 kg}")},
    };
    return inputs;
}

const QHash<QString, QString>& environmentArguments() {
    // What must stand between the begin and the body. The column specifications suit the two
    // columns of the usual body, except for subarray, which has one column. Environments not
    // listed get an empty string from value().
    static const QHash<QString, QString> arguments{
        {QStringLiteral("array"), QStringLiteral("{cc}")},
        {QStringLiteral("darray"), QStringLiteral("{cc}")},
        {QStringLiteral("subarray"), QStringLiteral("{c}")},
        {QStringLiteral("alignat"), QStringLiteral("{2}")},
        {QStringLiteral("alignat*"), QStringLiteral("{2}")},
        {QStringLiteral("alignedat"), QStringLiteral("{2}")},
    };
    return arguments;
}

// Lists the inputs to try for one definition, most likely first. An environment gets 2, a command
// with a special input 1, and another command 13 when its stated count is at most 3, otherwise 15.
QStringList inputsFor(const Definition& d) {
    if (d.kind == u"environment") {
        // CD draws commutative diagrams and has its own arrow notation, so the usual table body
        // does not fit it.
        const QString body =
            d.name == u"CD" ? QStringLiteral("A @>a>> B") : QStringLiteral("a & b \\\\ c & d");
        const QString begin =
            QStringLiteral("\\begin{%1}%2").arg(d.name, environmentArguments().value(d.name));
        // The second input has a single cell, for environments that do not take several columns or
        // rows.
        return {begin + body + QStringLiteral("\\end{%1}").arg(d.name),
                begin + QStringLiteral("a\\end{%1}").arg(d.name)};
    }
    if (const auto special = specialInputs().constFind(d.name);
        special != specialInputs().constEnd())
        return {*special};
    QStringList inputs;
    // The stated count first, then others: the count read from the source is a guess.
    QList<int> counts{d.arguments};
    // Adds the counts from 0 to 3 that are not there yet: a stated 2 gives 2, 0, 1, 3, and a
    // stated 5 gives 5, 0, 1, 2, 3.
    for (int n = 0; n <= 3; ++n) {
        if (!counts.contains(n))
            counts.append(n);
    }
    // True for names such as \alpha and false for \, or a plain character. TeX skips a space after
    // a command made of letters, so the space added below does not change the formula.
    const bool word = d.name.startsWith(u'\\') && d.name.size() > 1 && d.name.back().isLetter();
    for (int n : counts) {
        QString input = d.name;
        if (word && n == 0)
            input += u' ';
        for (int i = 0; i < n; ++i)
            input += QStringLiteral("{x}");
        // Both forms are added in either case, and the mode changes just their order. A wrong
        // guess costs an extra attempt, not a false gap.
        if (d.mode == Mode::Text) {
            inputs.append(QStringLiteral("\\text{") + input + u'}');
            inputs.append(input);
        } else {
            inputs.append(input);
            inputs.append(QStringLiteral("\\text{") + input + u'}');
        }
    }
    // Arguments of other kinds: a delimiter, a colour, a length, a link.
    for (const QString& tail :
         {QStringLiteral("("), QStringLiteral("{red}{x}"), QStringLiteral("{1em}"),
          QStringLiteral(" 1em"), QStringLiteral("{https://example.com}{x}")})
        inputs.append(d.name + tail);
    return inputs;
}

// One valid layout is enough. This shows that the parser knows the name in some form, not that it
// takes the argument count KaTeX states or draws the same result.
bool accepted(const Definition& d) {
    for (const QString& input : inputsFor(d)) {
        if (tex::layout(input, tex::Style::Display).isValid())
            return true;
    }
    return false;
}

QString gapsPath() {
    // The path is fixed at build time and serves both the comparison and the rewriting of the
    // list.
    return QStringLiteral(KAVEX_TEX_GAPS);
}

} // namespace

class KatexCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void everyKatexDefinitionIsAcceptedOrAKnownGap() {
        QList<Definition> all = symbols();
        all += definitions(QStringLiteral("functions"), QStringLiteral("function"));
        all += definitions(QStringLiteral("environments"), QStringLiteral("environment"));
        all += macros();
        // Must come before anything uses the result. With no definitions there would be no gaps
        // either, and an update run would then write an empty list.
        QVERIFY2(all.size() > 1000, "the KaTeX sources were not found or not understood");

        QSet<QString> seen;
        QStringList gaps;
        int total = 0;
        for (const Definition& d : all) {
            // The mode is not part of the key, so a symbol defined for both math and text is tried
            // once. Nothing is lost by that, since inputsFor tries both forms. A name found under
            // two kinds counts twice.
            const QString key = d.kind + u' ' + d.name;
            if (seen.contains(key))
                continue;
            seen.insert(key);
            ++total;
            if (!accepted(d))
                gaps.append(key);
        }
        // A fixed order keeps the rewritten file from changing when merely the order of the
        // sources does.
        gaps.sort();
        qInfo("KaTeX definitions accepted: %d / %d", int(total - gaps.size()), total);

        // An update run rewrites the list and returns before the comparison, so it passes whatever
        // the gaps are.
        if (qEnvironmentVariableIntValue("KAVEX_TEX_UPDATE_GAPS") == 1) {
            QFile out(gapsPath());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(("# kind name: KaTeX definitions our parser still refuses\n" +
                       gaps.join(u'\n') + u'\n')
                          .toUtf8());
            return;
        }
        QFile in(gapsPath());
        QVERIFY(in.open(QIODevice::ReadOnly));
        QStringList known;
        for (const QString& line : QString::fromUtf8(in.readAll()).split(u'\n')) {
            // Skips the heading written above and the empty piece that split leaves after the last
            // newline. Entries start with their kind, so none can be mistaken for a comment.
            if (!line.isEmpty() && !line.startsWith(u'#'))
                known.append(line);
        }
        // The comparison goes both ways. A refused name missing from the list is a step back; a
        // listed name that is now accepted makes the list out of date. Either one fails the test.
        QStringList newGaps;
        for (const QString& gap : gaps) {
            if (!known.contains(gap))
                newGaps.append(gap);
        }
        QStringList closed;
        for (const QString& gap : known) {
            if (!gaps.contains(gap))
                closed.append(gap);
        }
        // Ends the test when it fails, so closed gaps are reported once there are no new ones.
        QVERIFY2(newGaps.isEmpty(),
                 qPrintable("refused now: " + newGaps.join(QStringLiteral(", "))));
        QVERIFY2(closed.isEmpty(), qPrintable("accepted now, drop from the list: " +
                                              closed.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(KatexCommandsTest)
#include "tst_katexcommands.moc"
