// SPDX-License-Identifier: MIT
#include "rendering/speech/SpokenFormula.h"

#include "tex/Limits.h"
#include "tex/Parser.h"
#include "tex/TexError.h"

#include <QHash>
#include <QStringList>

#include <limits>
#include <new>

namespace kavex::rendering {

namespace {

using tex::Node;
using tex::NodeList;
using tex::NodeShape;
using Kind = tex::NodeShape::Kind;

// The letter or digit behind a code point of the math alphabets (italic x, bold R, ℝ).
char32_t plainCharacter(char32_t cp) {
    // These alphabets are runs of 52, capitals before small letters. Italic x, 0x1D465, lies 101
    // past the start; 101 % 52 is 49, and 49 - 26 is 23, which counts from a to x.
    if (cp >= 0x1D400 && cp <= 0x1D6A3) {
        const char32_t offset = (cp - 0x1D400) % 52;
        return offset < 26 ? U'A' + offset : U'a' + (offset - 26);
    }
    if (cp >= 0x1D6A8 && cp <= 0x1D7C9) {
        // Five Greek alphabets of 58: capitals (with ϴ at 17), ∇, small letters, then the
        // variant forms.
        static constexpr char32_t kTail[] = {0x2202, 0x3F5, 0x3D1, 0x3F0, 0x3D5, 0x3F1, 0x3D6};
        // Italic alpha, 0x1D6FC, lies 84 past the start, and 84 % 58 is 26, the first small
        // letter. Offsets 51 to 57 index the seven entries of kTail, so its length and order must
        // match the blocks.
        const char32_t offset = (cp - 0x1D6A8) % 58;
        if (offset < 25)
            return offset == 17 ? char32_t(0x3F4) : 0x391 + offset;
        if (offset == 25)
            return 0x2207;
        if (offset < 51)
            return 0x3B1 + (offset - 26);
        return kTail[offset - 51];
    }
    // Five sets of ten digits follow one another, so the remainder by 10 is the digit: 0x1D7D9
    // lies 11 past the start and gives 1.
    if (cp >= 0x1D7CE && cp <= 0x1D7FF)
        return U'0' + (cp - 0x1D7CE) % 10;
    // The letters that the alphabets borrow from Letterlike Symbols.
    static const QHash<char32_t, char32_t> letterlike{
        {0x210E, U'h'}, {0x2102, U'C'}, {0x2115, U'N'}, {0x211A, U'Q'}, {0x211D, U'R'},
        {0x2124, U'Z'}, {0x2119, U'P'}, {0x210D, U'H'}, {0x212C, U'B'}, {0x2130, U'E'},
        {0x2131, U'F'}, {0x210B, U'H'}, {0x2110, U'I'}, {0x2112, U'L'}, {0x2133, U'M'},
        {0x211B, U'R'}, {0x212F, U'e'}, {0x210A, U'g'}, {0x2134, U'o'}, {0x212D, U'C'},
        {0x210C, U'H'}, {0x2111, U'I'}, {0x211C, U'R'}, {0x2128, U'Z'},
    };
    // Any other character comes back unchanged. Callers compare the result with the input to tell
    // a styled letter from an upright one.
    return letterlike.value(cp, cp);
}

// Keys are plain characters, so a lookup has to pass through plainCharacter first; a bold or
// italic alpha would not be found otherwise. The map is built once, on the first call.
const QHash<char32_t, QString>& symbolWords() {
    static const QHash<char32_t, QString> words = [] {
        QHash<char32_t, QString> w;
        const char16_t* greek[] = {u"альфа",   u"бета", u"гамма", u"дельта", u"эпсилон",
                                   u"дзета",   u"эта",  u"тета",  u"йота",   u"каппа",
                                   u"лямбда",  u"мю",   u"ню",    u"кси",    u"омикрон",
                                   u"пи",      u"ро",   u"сигма", u"сигма",  u"тау",
                                   u"ипсилон", u"фи",   u"хи",    u"пси",    u"омега"};
        // The 25 names run in code point order, with "сигма" twice because the final form has its
        // own place at 17. Index 0 fills 0x3B1 with "альфа" and 0x391 with "большая альфа".
        for (char32_t i = 0; i < 25; ++i) {
            const QString name = QString::fromUtf16(greek[i]);
            w.insert(0x3B1 + i, name);
            if (i != 17) // no capital final sigma
                w.insert(0x391 + i, QStringLiteral("большая ") + name);
        }
        const struct {
            char32_t cp;
            const char16_t* word;
        } table[] = {
            {0x3F5, u"эпсилон"},
            {0x3D1, u"тета"},
            {0x3F0, u"каппа"},
            {0x3D5, u"фи"},
            {0x3F1, u"ро"},
            {0x3D6, u"пи"},
            {0x3F4, u"большая тета"},
            {U'+', u"плюс"},
            {U'-', u"минус"},
            {0x2212, u"минус"},
            {0xB1, u"плюс-минус"},
            {0x2213, u"минус-плюс"},
            {0xD7, u"умножить на"},
            {0x22C5, u"умножить на"},
            {U'*', u"умножить на"},
            {0x2217, u"умножить на"},
            {0xF7, u"разделить на"},
            {U'/', u"разделить на"},
            {U'=', u"равно"},
            {0x2260, u"не равно"},
            {U'<', u"меньше"},
            {U'>', u"больше"},
            {0x2264, u"меньше или равно"},
            {0x2265, u"больше или равно"},
            {0x2A7D, u"меньше или равно"},
            {0x2A7E, u"больше или равно"},
            {0x226A, u"много меньше"},
            {0x226B, u"много больше"},
            {0x2248, u"приблизительно равно"},
            {0x2261, u"тождественно равно"},
            {0x223C, u"подобно"},
            {0x2245, u"конгруэнтно"},
            {0x221D, u"пропорционально"},
            {0x2192, u"стремится к"},
            {0x2190, u"стрелка влево"},
            {0x21A6, u"переходит в"},
            {0x21D2, u"следует"},
            {0x21D0, u"следует из"},
            {0x21D4, u"равносильно"},
            {0x27F9, u"следует"},
            {0x27FA, u"равносильно"},
            {0x2208, u"принадлежит"},
            {0x2209, u"не принадлежит"},
            {0x220B, u"содержит"},
            {0x2282, u"подмножество"},
            {0x2286, u"подмножество или равно"},
            {0x2283, u"надмножество"},
            {0x2287, u"надмножество или равно"},
            {0x222A, u"объединение"},
            {0x2229, u"пересечение"},
            {0x2216, u"без"},
            {0x2205, u"пустое множество"},
            {0x2200, u"для любого"},
            {0x2203, u"существует"},
            {0x00AC, u"не"},
            {0x2227, u"и"},
            {0x2228, u"или"},
            {0x221E, u"бесконечность"},
            {0x2202, u"частная производная"},
            {0x2207, u"набла"},
            {U'!', u"факториал"},
            {0x2032, u"штрих"},
            {0x2218, u"композиция"},
            {0x2225, u"параллельно"},
            {0x22A5, u"перпендикулярно"},
            {0x2220, u"угол"},
            {0x2223, u"при условии"}, // P(A \mid B) far more often than divisibility
            {0x2026, u"и так далее"},
            {0x230A, u"открыть скобку целой части"},
            {0x230B, u"закрыть скобку целой части"},
            {0x2308, u"открыть скобку округления вверх"},
            {0x2309, u"закрыть скобку округления вверх"},
            {0x22EF, u"и так далее"},
            {0x22EE, u"и так далее"},
            {U'(', u"открыть скобку"},
            {U')', u"закрыть скобку"},
            {U'[', u"открыть квадратную скобку"},
            {U']', u"закрыть квадратную скобку"},
            {U'{', u"открыть фигурную скобку"},
            {U'}', u"закрыть фигурную скобку"},
            {0x27E8, u"открыть угловую скобку"},
            {0x27E9, u"закрыть угловую скобку"},
            {U'|', u"вертикальная черта"},
            {0x2016, u"двойная вертикальная черта"},
            {U'%', u"процентов"},
            {0xB0, u"градусов"},
        };
        // Insert replaces an existing entry, so if a code point is listed twice in the table, the
        // later word wins.
        for (const auto& entry : table)
            w.insert(entry.cp, QString::fromUtf16(entry.word));
        return w;
    }();
    return words;
}

// Named operators a reader says in words; others are read as their letters.
const QHash<QString, QString>& operatorWords() {
    static const QHash<QString, QString> words{
        {QStringLiteral("sin"), QStringLiteral("синус")},
        {QStringLiteral("cos"), QStringLiteral("косинус")},
        {QStringLiteral("tan"), QStringLiteral("тангенс")},
        {QStringLiteral("tg"), QStringLiteral("тангенс")},
        {QStringLiteral("cot"), QStringLiteral("котангенс")},
        {QStringLiteral("ctg"), QStringLiteral("котангенс")},
        {QStringLiteral("arcsin"), QStringLiteral("арксинус")},
        {QStringLiteral("arccos"), QStringLiteral("арккосинус")},
        {QStringLiteral("arctan"), QStringLiteral("арктангенс")},
        {QStringLiteral("arctg"), QStringLiteral("арктангенс")},
        {QStringLiteral("log"), QStringLiteral("логарифм")},
        {QStringLiteral("ln"), QStringLiteral("натуральный логарифм")},
        {QStringLiteral("lg"), QStringLiteral("десятичный логарифм")},
        {QStringLiteral("exp"), QStringLiteral("экспонента")},
        {QStringLiteral("lim"), QStringLiteral("предел")},
        {QStringLiteral("max"), QStringLiteral("максимум")},
        {QStringLiteral("min"), QStringLiteral("минимум")},
        {QStringLiteral("sup"), QStringLiteral("супремум")},
        {QStringLiteral("inf"), QStringLiteral("инфимум")},
        {QStringLiteral("det"), QStringLiteral("определитель")},
        {QStringLiteral("gcd"), QStringLiteral("наибольший общий делитель")},
    };
    return words;
}

// Big operators: their word and how their scripts are read.
struct BigOperatorWords {
    const char16_t* word;
    bool range; // lower and upper read as "от … до …"
};

// A character missing here is still read, through symbol, but its scripts lose the "от … до …"
// form. The large union 0x22C3 is listed and the ordinary 0x222A is not, though both are called
// "объединение".
std::optional<BigOperatorWords> bigOperator(char32_t cp) {
    switch (cp) {
    case 0x2211:
        return BigOperatorWords{u"сумма", true};
    case 0x220F:
        return BigOperatorWords{u"произведение", true};
    case 0x222B:
        return BigOperatorWords{u"интеграл", true};
    case 0x222C:
        return BigOperatorWords{u"двойной интеграл", true};
    case 0x222D:
        return BigOperatorWords{u"тройной интеграл", true};
    case 0x222E:
        return BigOperatorWords{u"контурный интеграл", true};
    case 0x22C3:
        return BigOperatorWords{u"объединение", true};
    case 0x22C2:
        return BigOperatorWords{u"пересечение", true};
    default:
        return std::nullopt;
    }
}

// An accent mark and how it is said after its base ("x с крышкой") or before it ("вектор x").
struct AccentWords {
    const char16_t* word;
    bool before;
};

// Nothing for an unknown mark makes accent fail, and with it the whole formula: a reader gets the
// TeX source rather than a letter whose mark was silently lost.
std::optional<AccentWords> accentWords(char32_t mark) {
    switch (mark) {
    case 0x20D7:
    case 0x2192:
        return AccentWords{u"вектор", true};
    case 0x0302:
        return AccentWords{u"с крышкой", false};
    case 0x0303:
        return AccentWords{u"с тильдой", false};
    case 0x0304:
    case 0x0305:
        return AccentWords{u"с чертой", false};
    case 0x0307:
        return AccentWords{u"с точкой", false};
    case 0x0308:
        return AccentWords{u"с двумя точками", false};
    case 0x0306:
        return AccentWords{u"с дужкой", false};
    case 0x030C:
        return AccentWords{u"с галочкой", false};
    case 0x0301:
        return AccentWords{u"с акутом", false};
    case 0x0300:
        return AccentWords{u"с грависом", false};
    case 0x030A:
        return AccentWords{u"с кружком", false};
    default:
        return std::nullopt;
    }
}

// Commas stick to the word before them.
QString joinWords(const QStringList& words) {
    QString text;
    for (const QString& word : words) {
        // Empty words are skipped so they leave no double space. The words "x", "," and "y" become
        // "x, y".
        if (word.isEmpty())
            continue;
        if (!text.isEmpty() && word != u"," && word != u";")
            text += u' ';
        text += word;
    }
    return text;
}

// Walks the atoms and gathers words; false as soon as a part has no spoken form.
class Speaker {
public:
    // The atoms [from, to) of a list. Digits make one number, upright Latin letters one
    // word (\mathrm{kg}, \operatorname{rank}) while italic ones stay single variables, and
    // pieces of text one text.
    bool list(const NodeList& nodes, QStringList& out, size_t from = 0,
              size_t to = std::numeric_limits<size_t>::max()) const {
        // At most one run is open at a time, and its pieces gather in run. Changing kind or
        // meeting any other atom flushes it, so the words come out in the order of the atoms.
        enum class Run { none, number, word, text };
        Run kind = Run::none;
        QString run;
        const auto flush = [&] {
            if (kind == Run::number && run.endsWith(u'.'))
                run.chop(1); // the full stop after a number
            // Spaces are tidied only once the whole text is gathered. Trimming each piece would
            // glue words together where a space stood at the edge of a piece.
            if (kind == Run::text)
                run = run.simplified();
            if (!run.isEmpty())
                out << run;
            run.clear();
            kind = Run::none;
        };
        const auto extend = [&](Run k, const QString& piece) {
            if (kind != k)
                flush();
            kind = k;
            run += piece;
        };
        // The default end is the largest size_t, so this clamp is what keeps the loop inside the
        // list.
        to = std::min(to, nodes.size());
        for (size_t i = from; i < to; ++i) {
            const Node* node = nodes[i].get();
            if (!node)
                continue;
            const NodeShape shape = node->shape();
            if (shape.kind == Kind::Symbol) {
                const char32_t c = plainCharacter(shape.codePoint);
                if (c >= U'0' && c <= U'9') {
                    extend(Run::number, QChar(char16_t(c)));
                    continue;
                }
                // A point belongs to the number only when digits are already open, so "3.14" stays
                // one word. A point elsewhere, or a second one in a row, is read as a symbol.
                if (c == U'.' && kind == Run::number && !run.endsWith(u'.')) {
                    run += u'.';
                    continue;
                }
                const bool latin = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');
                // An upright letter is one that plainCharacter left unchanged. Italic ones differ
                // from their code point, so they go on to node and each becomes a word of its own.
                if (latin && c == shape.codePoint) {
                    extend(Run::word, QChar(char16_t(c)));
                    continue;
                }
                if (c == U'|' || c == 0x2016) {
                    // |x| and \|v\|: the bars around a part read as what they mean.
                    if (const size_t close = _partner(nodes, i + 1, to, c); close < to) {
                        flush();
                        out << (c == U'|' ? QStringLiteral("модуль") : QStringLiteral("норма"));
                        if (!list(nodes, out, i + 1, close))
                            return false;
                        // Continues after the closing bar; otherwise that bar would be taken as
                        // the opening of another pair.
                        i = close;
                        continue;
                    }
                }
            }
            if (shape.kind == Kind::Text) {
                extend(Run::text, shape.text);
                continue;
            }
            if (kind == Run::number && shape.kind == Kind::Scripts && shape.base &&
                shape.base->shape().kind == Kind::Symbol) {
                // In 10^{-3} the script hangs on the last digit only; it is still 10 that
                // is raised.
                QStringList scripted;
                if (!this->node(node, scripted))
                    return false;
                // For 10^{-3} the open run is "1" and the scripted words begin with "0";
                // prepending gives "10 в степени минус 3, конец степени". In 2x^2 the base is a
                // letter, so "2" is flushed as its own word before "x в квадрате".
                if (!scripted.isEmpty() && !scripted.front().isEmpty() &&
                    scripted.front().front().isDigit()) {
                    scripted.front().prepend(run);
                    run.clear();
                }
                flush();
                out << scripted;
                continue;
            }
            // The open run has to come out before the atom's own words, or a number would be heard
            // after what follows it.
            flush();
            if (!this->node(node, out))
                return false;
        }
        // A run that reaches the end of the range has no later atom to flush it, so without this
        // the last number or word would be lost.
        flush();
        return true;
    }

    // A missing node counts as read and adds no words, so optional parts need no test before the
    // call. The depth limit makes a very deep formula fail instead of overflowing the stack, and
    // the counter goes down on both exits so that siblings do not add up.
    bool node(const Node* node, QStringList& out) const {
        if (!node)
            return true;
        if (++_depth > tex::kMaxDepth * 2) {
            --_depth;
            return false;
        }
        const bool ok = _node(*node, out);
        --_depth;
        return ok;
    }

    // One part read on its own: its words joined, or nothing.
    std::optional<QString> part(const Node* node) const {
        // Words go to a list of their own, so the caller can inspect the phrase before adding it,
        // and a part that fails leaves nothing half said in the caller's list. A null pointer
        // gives an empty string, not a failure.
        QStringList words;
        if (!this->node(node, words))
            return std::nullopt;
        return joinWords(words);
    }
    std::optional<QString> part(const NodeList* nodes) const {
        QStringList words;
        if (nodes && !list(*nodes, words))
            return std::nullopt;
        return joinWords(words);
    }

private:
    // A phrase without spaces is one word and needs no spoken end mark. "n" is simple; "n плюс 1"
    // is not, and the listener must be told where it stops.
    static bool simple(const QString& words) { return !words.contains(u' '); }

    // The next bar like the one that opened, in [from, to); to when there is none.
    static size_t _partner(const NodeList& nodes, size_t from, size_t to, char32_t bar) {
        for (size_t i = from; i < to; ++i) {
            if (nodes[i] && nodes[i]->shape().kind == Kind::Symbol &&
                plainCharacter(nodes[i]->shape().codePoint) == bar)
                return i;
        }
        return to;
    }

    // Reads one node by the kind its shape reports. Compound kinds go to the methods below, which
    // come back through part, so nesting is counted in node. False from any level travels up and
    // cancels the whole formula.
    bool _node(const Node& node, QStringList& out) const {
        const NodeShape shape = node.shape();
        switch (shape.kind) {
        case Kind::Unknown:
            // A formula read with a gap would mislead, so a node without a known form fails
            // instead of being skipped.
            return false;
        case Kind::Silent:
            return true;
        case Kind::Symbol:
            out << symbol(shape.codePoint);
            return true;
        case Kind::Text:
            if (!shape.text.simplified().isEmpty())
                out << shape.text.simplified();
            return true;
        case Kind::Group:
            // A group holds either a list of atoms or one node. The list is preferred, because
            // only list joins digits and letters into runs.
            return shape.body ? list(*shape.body, out) : this->node(shape.base, out);
        case Kind::Scripts:
            return scripts(shape, out);
        case Kind::Fraction:
            return fraction(shape, out);
        case Kind::Radical:
            return radical(shape, out);
        case Kind::Operator: {
            const auto name = operatorName(shape);
            if (!name)
                return false;
            out << *name;
            return true;
        }
        case Kind::Delimited:
            return delimited(shape, out);
        case Kind::Accent:
            return accent(shape, out);
        case Kind::Table:
            return table(shape, out);
        }
        return false;
    }

    // Characters without a word are read as themselves in their plain form, so italic x gives "x".
    // fromUcs4 is needed because a code point may lie beyond 16 bits.
    static QString symbol(char32_t cp) {
        const char32_t c = plainCharacter(cp);
        const auto found = symbolWords().constFind(c);
        if (found != symbolWords().cend())
            return *found;
        return QString::fromUcs4(&c, 1);
    }

    std::optional<QString> operatorName(const NodeShape& shape) const {
        // An operator is either a single character or a name spelled in its body; a code point of
        // 0 marks the second kind.
        if (shape.codePoint != 0) {
            if (const auto big = bigOperator(shape.codePoint))
                return QString::fromUtf16(big->word);
            return symbol(shape.codePoint);
        }
        const auto letters = part(shape.body);
        if (!letters)
            return std::nullopt;
        // Letters that were read one by one come back with spaces between them; removing these
        // restores the name for the lookup. A name without a translation, such as "rank", is read
        // as written.
        const QString name = QString(*letters).remove(u' ');
        return operatorWords().value(name, name);
    }

    bool scripts(const NodeShape& shape, QStringList& out) const {
        const NodeShape base = shape.base ? shape.base->shape() : NodeShape{};
        // An operator's scripts are limits or a base rather than an index and a power, so they
        // branch off before the base is read.
        if (base.kind == Kind::Operator && (shape.lower || shape.upper))
            return operatorScripts(base, shape, out);
        if (!node(shape.base, out))
            return false;
        // Primes come directly after the base, then the index, then the power, so the words follow
        // the order in which such a term is usually said.
        for (int i = 0; i < shape.primes; ++i)
            out << QStringLiteral("штрих");
        if (shape.lower) {
            const auto lower = part(shape.lower);
            if (!lower)
                return false;
            out << QStringLiteral("с индексом") << *lower;
        }
        if (shape.upper) {
            const auto upper = part(shape.upper);
            if (!upper)
                return false;
            // The test is on the spoken words, so a 2 in any math alphabet matches. The degree
            // sign is compared with its own entry in symbolWords, which makes 90^\circ read "90
            // градусов" rather than a power, as long as the parser yields that character.
            if (*upper == u"2")
                out << QStringLiteral("в квадрате");
            else if (*upper == u"3")
                out << QStringLiteral("в кубе");
            else if (*upper == u"штрих")
                out << QStringLiteral("штрих");
            else if (*upper == symbolWords().value(0xB0))
                out << *upper;
            else if (simple(*upper))
                out << QStringLiteral("в степени") << *upper;
            else
                out << QStringLiteral("в степени") << *upper + u','
                    << QStringLiteral("конец степени");
        }
        return true;
    }

    // ∑ from i = 1 to n, ∫ from 0 to 1, lim as x tends to 0, log to the base 2.
    bool operatorScripts(const NodeShape& op, const NodeShape& shape, QStringList& out) const {
        const auto name = operatorName(op);
        const auto lower = part(shape.lower);
        const auto upper = part(shape.upper);
        // A script that is absent reads as an empty string and passes; only one that is present
        // and has no spoken form fails here.
        if (!name || !lower || !upper)
            return false;
        out << *name;
        const bool range = op.codePoint != 0 && bigOperator(op.codePoint).has_value();
        // The name may already be translated, so the letters are read again from the body: "log"
        // and "lim" below are compared as TeX spells them, not as "логарифм" and "предел".
        const QString letters = part(op.body).value_or(QString()).remove(u' ');
        if (range) {
            // A sum over i=1 to n gives "сумма от i равно 1 до n". With the lower part alone, such
            // as a set of indices, "по" fits better than a "от" that has no "до".
            if (shape.lower && shape.upper)
                out << QStringLiteral("от") << *lower << QStringLiteral("до") << *upper;
            else if (shape.lower)
                out << QStringLiteral("по") << *lower;
            else
                out << QStringLiteral("до") << *upper;
            return true;
        }
        if (shape.lower) {
            // The script of log is its base and that of lim is a condition: "логарифм по основанию
            // 2", "предел при x стремится к 0". Other names, such as max, take the general "по".
            if (letters == u"log")
                out << QStringLiteral("по основанию") << *lower;
            else if (letters == u"lim")
                out << QStringLiteral("при") << *lower;
            else
                out << QStringLiteral("по") << *lower;
        }
        if (shape.upper) {
            if (*upper == u"2")
                out << QStringLiteral("в квадрате");
            else
                out << QStringLiteral("в степени") << *upper;
        }
        return true;
    }

    bool fraction(const NodeShape& shape, QStringList& out) const {
        const auto top = part(shape.body);
        const auto bottom = part(shape.second);
        if (!top || !bottom)
            return false;
        // Without a bar the two parts are read as a binomial coefficient, the upper one first.
        if (!shape.bar) {
            out << QStringLiteral("биномиальный коэффициент из") << *top << QStringLiteral("по")
                << *bottom;
        } else if (simple(*top) && simple(*bottom)) {
            out << *top << QStringLiteral("делить на") << *bottom;
        } else {
            out << QStringLiteral("дробь, в числителе") << *top + u','
                << QStringLiteral("в знаменателе") << *bottom + u','
                << QStringLiteral("конец дроби");
        }
        return true;
    }

    bool radical(const NodeShape& shape, QStringList& out) const {
        const auto body = part(shape.base);
        const auto index = part(shape.upper);
        if (!body || !index)
            return false;
        // A missing index reads as an empty string, so the pointer is tested first; an explicit 2
        // is said the same way.
        if (!shape.upper || *index == u"2")
            out << QStringLiteral("квадратный корень из");
        else if (*index == u"3")
            out << QStringLiteral("кубический корень из");
        else
            out << QStringLiteral("корень степени") << *index << QStringLiteral("из");
        // The root of a+b gives "квадратный корень из a плюс b, конец корня", which keeps it apart
        // from the root of a with b added outside.
        if (simple(*body))
            out << *body;
        else
            out << *body + u',' << QStringLiteral("конец корня");
        return true;
    }

    bool delimited(const NodeShape& shape, QStringList& out) const {
        const auto body = part(shape.body);
        if (!body)
            return false;
        const char32_t open = shape.codePoint;
        // Equal bars on both sides mean a modulus. This has to be settled before symbol is asked,
        // because symbolWords reads 0x2223 as "при условии".
        if ((open == U'|' || open == 0x2223) && open == shape.closing) {
            out << QStringLiteral("модуль") << *body;
            return true;
        }
        if (open == 0x2016 && shape.closing == 0x2016) {
            out << QStringLiteral("норма") << *body;
            return true;
        }
        // A delimiter of 0 is an invisible side and says nothing, so a brace open on one side only
        // is announced once.
        if (open != 0)
            out << symbol(open);
        if (!body->isEmpty())
            out << *body;
        if (shape.closing != 0)
            out << symbol(shape.closing);
        return true;
    }

    bool accent(const NodeShape& shape, QStringList& out) const {
        const auto words = accentWords(shape.codePoint);
        const auto body = part(shape.base);
        if (!words || !body)
            return false;
        // The flag sets the order: "вектор x" but "x с крышкой".
        if (words->before)
            out << QString::fromUtf16(words->word) << *body;
        else
            out << *body << QString::fromUtf16(words->word);
        return true;
    }

    // Matrices row by row, the cases of a piecewise definition, aligned equations line by
    // line.
    bool table(const NodeShape& shape, QStringList& out) const {
        if (!shape.rows)
            return false;
        const QString name = shape.text;
        // The environment's name picks one of three readings. Grid is tested first below, so a
        // name that matched both would be read as a matrix.
        const bool grid = name.contains(u"matrix") || name.contains(u"array");
        const bool cases = name.contains(u"cases");
        // The cells of aligned equations are halves of one line, split at the relation.
        const QString between = grid || cases ? QStringLiteral(", ") : QStringLiteral(" ");
        QStringList rows;
        size_t columns = 0;
        for (const auto& row : *shape.rows) {
            QStringList cells;
            for (const NodeList& cell : row) {
                const auto words = part(&cell);
                if (!words)
                    return false;
                QString said = *words;
                // A piecewise row often has its own comma, as in "x, & x > 0". Dropping it before
                // the join gives "x, x больше 0" and not two commas.
                while (said.endsWith(u',') || said.endsWith(u';'))
                    said.chop(1); // the cells' own separators come instead
                // A grid keeps its empty cells so that the later ones stay in their columns;
                // elsewhere they would only add a stray separator.
                if (!said.isEmpty() || grid)
                    cells << said;
            }
            while (!cells.isEmpty() && cells.back().isEmpty())
                cells.removeLast();
            if (cells.isEmpty())
                continue; // the empty row that a closing line break leaves
            // Counts the cells of the source row, not those left after trimming, so a matrix whose
            // last column has blanks still reports its full width.
            columns = std::max(columns, size_t(row.size()));
            rows << cells.join(between);
        }
        if (grid) {
            // A 2 by 2 identity matrix reads "матрица 2 на 2: строка 1: 1, 0; строка 2: 0, 1;
            // конец матрицы". A name starting with a small v is read as a determinant instead; the
            // test is case-sensitive.
            out << (name.startsWith(u'v') ? QStringLiteral("определитель матрицы")
                                          : QStringLiteral("матрица"))
                << QStringLiteral("%1 на %2:").arg(rows.size()).arg(columns);
            for (qsizetype i = 0; i < rows.size(); ++i)
                out << QStringLiteral("строка %1: %2;").arg(i + 1).arg(rows[i]);
            out << QStringLiteral("конец матрицы");
        } else if (cases) {
            out << QStringLiteral("случаи:") << rows.join(QStringLiteral("; ")) + u';'
                << QStringLiteral("конец случаев");
        } else {
            // Cells were joined with a space, so "a" and "= b" become "a равно b", and semicolons
            // part the lines.
            out << rows.join(QStringLiteral("; "));
        }
        return true;
    }

    // Nodes open above the current one. It is mutable because the reading methods are const, and
    // it belongs to one Speaker, so a Speaker must not be shared between threads.
    mutable int _depth = 0;
};

} // namespace

std::optional<QString> spokenFormula(QStringView tex) {
    // Blank or overlong source is turned away before parsing, so the parser does no work on it.
    if (tex.trimmed().isEmpty() || tex.size() > tex::kMaxSourceLength)
        return std::nullopt;
    try {
        tex::Parser parser(tex);
        const tex::NodeList atoms = parser.parseFormula();
        QStringList words;
        if (!Speaker().list(atoms, words))
            return std::nullopt;
        QString spoken = joinWords(words);
        // A formula made only of silent atoms parses and reads without failure but leaves no
        // words; returning nothing lets the caller fall back to the source.
        if (spoken.isEmpty())
            return std::nullopt;
        return spoken;
    } catch (const tex::TexError&) {
        // A syntax error or a lack of memory counts as no spoken form. Other exception types are
        // not caught here and reach the caller.
        return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

// Always gives text to read: the spoken form, or the trimmed TeX when there is none, so a formula
// does not vanish from the answer around it.
QString readableFormula(QStringView tex) {
    return spokenFormula(tex).value_or(tex.trimmed().toString());
}

} // namespace kavex::rendering
