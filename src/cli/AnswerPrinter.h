// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QTextStream>

namespace kavex::cli {

// Prints a growing answer: each record carries the whole text so far, so only what is
// new since the last record goes out.
class AnswerPrinter {
public:
    explicit AnswerPrinter(QTextStream& out)
        : _out(out) {}

    void show(const QString& wholeText);
    // Ends the answer on a line of its own.
    void finish();
    [[nodiscard]] bool printedAnything() const { return !_printed.isEmpty(); }

private:
    QTextStream& _out;
    QString _printed;
};

} // namespace kavex::cli
