// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace tex {

/// Thrown inside the engine and turned into an error Formula at the API boundary.
class TexError {
public:
    TexError(const char* kind, QString text)
        : _message(QLatin1String(kind) + QStringLiteral(": ") + text) {}
    [[nodiscard]] const QString& message() const { return _message; }

private:
    QString _message;
};

[[noreturn]] inline void parseError(const QString& text) {
    throw TexError("ParseError", text);
}

[[noreturn]] inline void limitError(const QString& text) {
    throw TexError("LimitError", text);
}

} // namespace tex
