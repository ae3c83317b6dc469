// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kavex::rendering {

// A formula as a screen reader says it, in Russian words ("x в квадрате плюс 1"), made from
// the parsed atoms; matrices are read row by row, cases and aligned equations line by line.
// Nothing when the formula does not parse or holds a construct without a spoken form: a
// reader then gets the TeX source.
[[nodiscard]] std::optional<QString> spokenFormula(QStringView tex);

// The spoken form, or the TeX source when there is none.
[[nodiscard]] QString readableFormula(QStringView tex);

} // namespace kavex::rendering
