// SPDX-License-Identifier: MIT
#include "Dimension.h"

#include "LayoutEnv.h"
#include "Limits.h"

#include <QString>

#include <algorithm>

namespace tex {

// Parses TeX lengths and scales them to pixels. A parsed length is stored relative to the font, in
// ems or math units, so the same value follows the size of whichever environment it is laid out
// in.
double Dimension::toPixels(const LayoutEnv& env) const {
    return value * (inMu ? env.mu() : env.size());
}

std::optional<Dimension> parseDimension(QStringView text) {
    const QStringView t = text.trimmed();
    qsizetype i = 0;
    while (i < t.size() &&
           (t[i].isDigit() || t[i] == u'.' || t[i] == u'-' || t[i] == u'+' || t[i] == u','))
        ++i;
    bool ok = false;
    QString number = t.left(i).toString();
    // Accepts a decimal comma: "1,5em" reads as 1.5em.
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    if (number == u"-" || number == u"+")
        number += QLatin1Char('1');
    const double v = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    const QStringView unit = t.mid(i).trimmed();
    // Ems relative to a 10pt font, as TeX's defaults are.
    double em = 0;
    bool mu = false;
    if (unit == u"em")
        em = 1;
    else if (unit == u"ex")
        em = 0.431;
    else if (unit == u"pt" || unit == u"px")
        em = 0.1;
    else if (unit == u"mu")
        em = 1, mu = true;
    else if (unit == u"cm")
        em = 2.845;
    else if (unit == u"mm")
        em = 0.2845;
    else if (unit == u"in")
        em = 7.227;
    else if (unit == u"bp")
        em = 0.1004;
    else if (unit == u"pc")
        em = 1.2;
    else
        return std::nullopt;
    const double limit = mu ? kMaxDimensionEm * 18 : kMaxDimensionEm;
    // For "3pt" this stores 3 * 0.1 = 0.3 em. Math units keep their number as it is, and their
    // limit is 18 times larger because 18mu make one em.
    return Dimension{std::clamp(v * em, -limit, limit), mu};
}

} // namespace tex
