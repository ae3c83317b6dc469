// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/AppScrollArea.h"

#include <QAbstractButton>
#include <QStringList>

namespace kavex {

// A strip of ready prompts offered for an attached picture; a chip sends its prompt.
class ImageActionsBar : public AppScrollArea {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kSpaceBelow = 12;
    static constexpr int kChipSpace = 16;
    static constexpr int kChipRadius = 12;
    static constexpr int kChipPadding = 8;

    explicit ImageActionsBar(const QStringList& actions, QWidget* parent = nullptr);

    [[nodiscard]] const QStringList& actions() const { return _actions; }
    [[nodiscard]] QList<QAbstractButton*> chips() const;

signals:
    void actionTriggered(const QString& prompt);

private:
    QStringList _actions;
};

} // namespace kavex
