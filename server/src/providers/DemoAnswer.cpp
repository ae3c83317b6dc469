// SPDX-License-Identifier: MIT
#include "providers/DemoAnswer.h"

namespace kavex::server {

namespace {

// Counted in UTF-16 units of the trimmed question, before the ellipsis and the quote markers are
// added.
constexpr qsizetype kQuotedChars = 400;

QString quoted(const QString& question) {
    QString text = question.trimmed();
    if (text.size() > kQuotedChars) {
        text = text.left(kQuotedChars) + QStringLiteral("…");
    }
    QStringList lines;
    // Each line needs its own marker, or a blank line inside the question would end the Markdown
    // quote: "a", an empty line and "b" become "> a", "> " and "> b". An empty question still
    // yields one "> ".
    for (const QString& line : text.split(u'\n')) {
        lines.append(QStringLiteral("> ") + line);
    }
    return lines.join(u'\n');
}

} // namespace

QString demoAnswer(const QString& question) {
    // The one place marker takes the quoted question. Inserted text is not scanned again, so a
    // "%1" typed by the user stays as typed, but a further percent sign followed by a digit in
    // this template would count as a marker.
    return QStringLiteral(
               "Это демонстрационный ответ сервера Kavex, а не ответ ИИ. Вы спросили:\n"
               "\n"
               "%1\n"
               "\n"
               "Так приложение показывает **полужирный** и *курсивный* текст, `код в строке` "
               "и формулу в строке: $E = mc^2$.\n"
               "\n"
               "## Список\n"
               "\n"
               "1. Вопрос уходит на сервер по каналу ответов.\n"
               "2. Ответ приходит частями, как у настоящей модели.\n"
               "3. Пара «вопрос — ответ» сохраняется в истории.\n"
               "\n"
               "- маркированный пункт\n"
               "- ещё один пункт\n"
               "\n"
               "## Код\n"
               "\n"
               "```python\n"
               "def greet(name):\n"
               "    return f\"Привет, {name}!\"\n"
               "\n"
               "print(greet(\"Kavex\"))\n"
               "```\n"
               "\n"
               "## Формула\n"
               "\n"
               "$$\n"
               "\\int_0^1 x^2 \\, dx = \\frac{1}{3}\n"
               "$$\n"
               "\n"
               "## Таблица\n"
               "\n"
               "| Модель | Что отвечает | Звёзды |\n"
               "|---|---|---|\n"
               "| Демо | заготовленный текст | 0 |\n"
               "| Настоящая | ИИ | 5 |\n"
               "\n"
               "Чтобы получать настоящие ответы, подключите модель через провайдера `openai` "
               "в настройках сервера.\n")
        .arg(quoted(question));
}

// Cuts after the last space of a run: in "a  b c" the space at 1 is followed by another, the one
// at 2 by a word, so the first fragment ends at 3 and the rest are "b " and "c". For a start
// inside the text the result is always greater than from, which lets callers loop until the end.
qsizetype nextFragmentEnd(const QString& text, qsizetype from) {
    for (qsizetype i = from; i < text.size(); ++i) {
        const bool atSpace = text.at(i).isSpace();
        // Spaces that close the text have no word after them, so they stay with the last word.
        const bool nextIsWord = i + 1 < text.size() && !text.at(i + 1).isSpace();
        if (atSpace && nextIsWord) {
            return i + 1;
        }
    }
    return text.size();
}

// The fragments joined together give back the text exactly; an empty text gives an empty list.
QStringList streamingFragments(const QString& text) {
    QStringList fragments;
    for (qsizetype from = 0; from < text.size();) {
        const qsizetype end = nextFragmentEnd(text, from);
        fragments.append(text.mid(from, end - from));
        from = end;
    }
    return fragments;
}

} // namespace kavex::server
