// SPDX-License-Identifier: MIT
#include "rendering/markdown/ChatMarkdownExport.h"

#include "rendering/markdown/AnswerMarkdown.h"
#include "rendering/markdown/CodeFence.h"

#include <optional>

namespace kavex::rendering {
namespace {

QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

// A link target that every Markdown reader takes whole: no blanks, brackets or parentheses.
QString linkTarget(const QString& link) {
    QString out;
    out.reserve(link.size());
    for (QChar c : link) {
        switch (c.unicode()) {
        case u' ':
            out += QStringLiteral("%20");
            break;
        case u'(':
            out += QStringLiteral("%28");
            break;
        case u')':
            out += QStringLiteral("%29");
            break;
        case u'<':
            out += QStringLiteral("%3C");
            break;
        case u'>':
            out += QStringLiteral("%3E");
            break;
        default:
            out += c.isSpace() ? QStringLiteral("%20") : QString(c);
        }
    }
    return out;
}

// A question is plain text in the window: its Markdown characters are escaped so that other
// tools show it as it was typed, not as emphasis, a list or a formula.
QString plainLine(QStringView line) {
    QString out;
    out.reserve(line.size() + 8);
    qsizetype i = 0;
    while (i < line.size() && line[i].isDigit())
        ++i;
    const bool ordered = i > 0 && i < line.size() && (line[i] == u'.' || line[i] == u')');
    for (qsizetype k = 0; k < line.size(); ++k) {
        const QChar c = line[k];
        const bool marker = (k == 0 && QStringView(u"-+=").contains(c)) || (ordered && k == i);
        if (marker || QStringView(u"\\`*_[]<>#|$~&").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A code block an answer left open (it was stopped while writing it) would swallow every
// question after it: it is closed where the answer ends.
QString closeOpenFence(const QString& answer) {
    std::optional<CodeFence> open;
    for (QStringView line : QStringView(answer).split(u'\n')) {
        QStringView body = line.trimmed();
        while (body.startsWith(u'>'))
            body = body.mid(1).trimmed();
        if (!open) {
            open = CodeFence::opening(body);
        } else if (open->closedBy(body)) {
            open.reset();
        }
    }
    if (!open)
        return answer;
    return answer + QLatin1Char('\n') + QString(open->length, open->mark);
}

} // namespace

QString ChatMarkdownExport::format(const QString& title, const QList<MessageResponse>& pairs,
                                   const QStringList& pictureLinks) {
    QString heading = oneLine(title);
    if (heading.isEmpty())
        heading = QStringLiteral("Чат");
    QString out = QStringLiteral("# ") + heading + QStringLiteral("\n");
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const MessageResponse& pair = pairs[i];
        QStringList quote;
        const QString question = pair.question.trimmed();
        if (!question.isEmpty()) {
            const QList<QStringView> lines = QStringView(question).split(u'\n');
            for (qsizetype k = 0; k < lines.size(); ++k) {
                const QStringView line = lines[k].trimmed();
                const bool breakAfter = k + 1 < lines.size() && !lines[k + 1].trimmed().isEmpty();
                // Two blanks at the end keep the question's own line break.
                quote.append(line.isEmpty()
                                 ? QString()
                                 : plainLine(line) + (breakAfter ? u"  "_qs : QString()));
            }
        }
        const QString link = pictureLinks.value(i);
        if (!link.isEmpty()) {
            if (!quote.isEmpty())
                quote.append(QString());
            quote.append(QStringLiteral("![](%1)").arg(linkTarget(link)));
        }
        if (!quote.isEmpty()) {
            out += QLatin1Char('\n');
            for (const QString& line : quote)
                out += line.isEmpty() ? QStringLiteral(">\n") : QStringLiteral("> ") + line + '\n';
        }
        const QString answer = AnswerMarkdown::normalise(pair.response).trimmed();
        if (!answer.isEmpty())
            out += QLatin1Char('\n') + closeOpenFence(answer) + QLatin1Char('\n');
    }
    return out;
}

QString ChatMarkdownExport::fileBaseName(const QString& title) {
    QString out;
    out.reserve(title.size());
    for (QChar c : oneLine(title)) {
        const bool reserved = QStringView(u"/\\:*?\"<>|#%").contains(c);
        const bool control = c.category() == QChar::Other_Control || (c.isSpace() && c != u' ');
        out += reserved || control ? QChar(u'_') : c;
    }
    out = out.left(kMaxFileBaseLength);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    // A leading dot hides the file; trailing dots and blanks are dropped by some systems.
    while (out.startsWith(QLatin1Char('.')) || out.startsWith(QLatin1Char(' ')))
        out.remove(0, 1);
    while (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' ')))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("chat") : out;
}

} // namespace kavex::rendering
