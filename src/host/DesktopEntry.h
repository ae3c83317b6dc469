// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>

namespace kavex {

// Registers the kavex:// scheme for the user on Linux desktops: a desktop entry pointing at
// this executable under the user's applications folder, made the scheme's default handler.
// Returns an error text, empty on success.
// Installs the icon the entry names as well.
[[nodiscard]] QString installDesktopEntry(const QString& executable);

// Writes the logo as kavex.png into dataFolder/icons/hicolor/<n>x<n>/apps for the usual
// sizes. Returns an error text, empty on success.
[[nodiscard]] QString installIcons(const QString& dataFolder, const QImage& logo);

} // namespace kavex
