// SPDX-License-Identifier: MIT
#include "Lexer.h"

#include <QString>

namespace tex {

namespace {

// Cuts the source into tokens in one pass from left to right and closes the list with an End
// token. tokenize() tries a command first, then a comment, a run of white space and last a single
// character, and each branch moves i past what it used. Token names are views into the source, so
// its text must outlive the tokens.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isSpace(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

} // namespace

QString tokenText(const Token& token) {
    switch (token.kind) {
    case TokenKind::Command:
        return QLatin1Char('\\') + token.name.toString();
    case TokenKind::Space:
        return QStringLiteral(" ");
    case TokenKind::End:
        return QStringLiteral("end of input");
    default: {
        const char32_t c[1] = {token.ch};
        return QString::fromUcs4(c, 1);
    }
    }
}

std::vector<Token> tokenize(QStringView s) {
    std::vector<Token> out;
    // Each token uses at least one UTF-16 unit, so the size plus one for End is enough.
    out.reserve(static_cast<size_t>(s.size()) + 1);
    qsizetype i = 0;
    const qsizetype n = s.size();
    while (i < n) {
        const QChar c = s[i];
        const char16_t u = c.unicode();
        Token t;
        if (u == u'\\') {
            const qsizetype start = i + 1;
            // A lone backslash at the end becomes a command with an empty name, as there is no
            // character left to read.
            if (start >= n) {
                t.kind = TokenKind::Command;
                t.name = s.mid(start, 0);
                out.push_back(t);
                break;
            }
            qsizetype end = start;
            if (isAsciiLetter(s[end])) {
                while (end < n && isAsciiLetter(s[end]))
                    ++end;
                t.kind = TokenKind::Command;
                t.name = s.mid(start, end - start);
                out.push_back(t);
                i = end;
                // White space after a command word is dropped, but after a control symbol it
                // stays: "\alpha x" gives two tokens, "\, x" three.
                while (i < n && isSpace(s[i]))
                    ++i;
                continue;
            }
            // A control symbol; a surrogate pair stays whole.
            end = start + ((s[start].isHighSurrogate() && start + 1 < n) ? 2 : 1);
            t.kind = TokenKind::Command;
            t.name = s.mid(start, end - start);
            out.push_back(t);
            i = end;
            continue;
        }
        // The newline itself is left for the next round, so a comment between two letters still
        // yields a Space token.
        if (u == u'%') {
            while (i < n && s[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (isSpace(c)) {
            while (i < n && isSpace(s[i]))
                ++i;
            t.kind = TokenKind::Space;
            t.ch = u' ';
            out.push_back(t);
            continue;
        }
        char32_t cp = u;
        qsizetype len = 1;
        // An unpaired surrogate is kept as a token of its own with its raw value.
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(c, s[i + 1]);
            len = 2;
        }
        t.ch = cp;
        t.name = s.mid(i, len);
        // u is only the first UTF-16 unit, but a surrogate never equals one of these ASCII
        // characters, so a pair reaches the default case.
        switch (u) {
        case u'{':
            t.kind = TokenKind::BeginGroup;
            break;
        case u'}':
            t.kind = TokenKind::EndGroup;
            break;
        case u'$':
            t.kind = TokenKind::MathShift;
            break;
        case u'&':
            t.kind = TokenKind::AlignTab;
            break;
        case u'^':
            t.kind = TokenKind::Superscript;
            break;
        case u'_':
            t.kind = TokenKind::Subscript;
            break;
        case u'#':
            t.kind = TokenKind::Parameter;
            break;
        case u'~':
            t.kind = TokenKind::Active;
            break;
        default:
            // A Cyrillic letter counts as Letter, while any character stored as a surrogate pair
            // is Other, even if Unicode calls it a letter.
            t.kind = (isAsciiLetter(c) || (len == 1 && c.isLetter())) ? TokenKind::Letter
                                                                      : TokenKind::Other;
        }
        out.push_back(t);
        i += len;
    }
    out.push_back(Token{});
    return out;
}

} // namespace tex
