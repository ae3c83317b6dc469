// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace kavex {

// Reports that say nothing wrong about the application and are dropped unprinted.
[[nodiscard]] const QStringList& ignoredAssertionErrors();
[[nodiscard]] bool isIgnoredError(const QString& message);

// Installs the global handler of every message the toolkit and the application report:
// an ignored one is dropped, any other goes on to the handler that was there before
// (Qt's own prints it to the console with its category, and file and line where known).
void installErrorHooks();

// Reports an error through the global handler.
void reportError(const QString& message);

// Builds a widget; one whose building throws is reported and replaced by an empty widget,
// so the rest of the window stays usable.
[[nodiscard]] QWidget* buildOrEmpty(const std::function<QWidget*()>& build, const QString& what);

} // namespace kavex
