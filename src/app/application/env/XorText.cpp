// SPDX-License-Identifier: MIT
#include "application/env/XorText.h"

#include "core/Errors.h"

#include <QJsonArray>

namespace kavex {

namespace {

// Turns a pair of integer lists from the settings into text by XORing them element by element. The
// JSON overload first passes each list through integerList, which checks shape, length and range,
// and then hands both to the list overload, which checks that the lengths match and that each
// result is a real character. A failed check throws ConfigurationError with the setting's name, so
// no partial text is returned.
constexpr int kMaxLength = 256;

QList<qint64> integerList(const QJsonValue& value, const QString& name, const char* which) {
    // A missing key ends here too, since QJsonObject::value then gives an undefined value, which
    // is not an array.
    if (!value.isArray()) {
        throw ConfigurationError(QStringLiteral("Setting \"%1\" needs an integer list \"%2\"")
                                     .arg(name, QLatin1String(which)));
    }
    const QJsonArray array = value.toArray();
    if (array.size() > kMaxLength) {
        throw ConfigurationError(QStringLiteral("Setting \"%1\" is longer than %2 characters")
                                     .arg(name)
                                     .arg(kMaxLength));
    }
    QList<qint64> result;
    for (const QJsonValue& item : array) {
        // The default of -1 stands in for non-numbers. A fraction such as 1.5 fails the round trip
        // through qint64, which gives 1.0.
        const double d = item.toDouble(-1);
        if (!item.isDouble() || d != static_cast<double>(static_cast<qint64>(d)) || d < 0 ||
            d > 0x10FFFF) {
            throw ConfigurationError(
                QStringLiteral("Setting \"%1\": list \"%2\" must hold integers from 0 to 1114111")
                    .arg(name, QLatin1String(which)));
        }
        result.append(static_cast<qint64>(d));
    }
    return result;
}

} // namespace

QString XorText::decode(const QList<qint64>& a, const QList<qint64>& b, const QString& name) {
    if (a.size() != b.size()) {
        throw ConfigurationError(
            QStringLiteral("Setting \"%1\": the two lists differ in length (%2 and %3)")
                .arg(name)
                .arg(a.size())
                .arg(b.size()));
    }
    QString text;
    for (qsizetype i = 0; i < a.size(); ++i) {
        // For example, 75 ^ 42 is 97, the letter "a".
        const qint64 code = a[i] ^ b[i];
        const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
        // Equal elements XOR to 0 and are refused. The upper bound is needed even for checked
        // input: 0x100000 ^ 0xFFFFF is 0x1FFFFF, beyond Unicode although both operands are in
        // range.
        if (code <= 0 || code > 0x10FFFF || surrogate) {
            throw ConfigurationError(
                QStringLiteral("Setting \"%1\": element %2 gives no valid character")
                    .arg(name)
                    .arg(i));
        }
        const char32_t c = static_cast<char32_t>(code);
        // Going through UCS-4 lets a code above 0xFFFF become a surrogate pair, so the text can
        // hold more QChars than the lists have elements.
        text += QString::fromUcs4(&c, 1);
    }
    return text;
}

QString XorText::decode(const QJsonObject& lists, const QString& name) {
    return decode(integerList(lists.value(QStringLiteral("a")), name, "a"),
                  integerList(lists.value(QStringLiteral("b")), name, "b"), name);
}

} // namespace kavex
