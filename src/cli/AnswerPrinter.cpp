// SPDX-License-Identifier: MIT
#include "AnswerPrinter.h"

namespace kavex::cli {

void AnswerPrinter::show(const QString& wholeText) {
    // A record that does not extend what is on screen cannot be taken back from a
    // terminal; its new part is printed from where the two texts part.
    qsizetype common = 0;
    const qsizetype limit = std::min(wholeText.size(), _printed.size());
    while (common < limit && wholeText.at(common) == _printed.at(common)) {
        ++common;
    }
    if (common == wholeText.size()) {
        return;
    }
    _out << QStringView(wholeText).mid(common);
    _out.flush();
    _printed = wholeText;
}

void AnswerPrinter::finish() {
    if (!_printed.isEmpty() && !_printed.endsWith(QLatin1Char('\n'))) {
        _out << '\n';
    }
    _out.flush();
}

} // namespace kavex::cli
