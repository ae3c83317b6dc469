// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

class QWidget;

namespace kavex {

inline constexpr char16_t kDefaultErrorFeedbackMessage[] = u"Произошла ошибка!";

// Raise the toast of the notification layer on screen; without one they do nothing.
void showFeedbackPopup(const QString& message);
void showErrorFeedbackPopup(
    const QString& message = QString::fromUtf16(kDefaultErrorFeedbackMessage));

// The same for the layer around a given widget.
void showFeedbackPopup(const QWidget* host, const QString& message);
void showErrorFeedbackPopup(
    const QWidget* host, const QString& message = QString::fromUtf16(kDefaultErrorFeedbackMessage));

} // namespace kavex
