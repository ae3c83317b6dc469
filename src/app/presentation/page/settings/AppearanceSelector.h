// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/theme/AppThemeMode.h"

#include <QWidget>

class QAbstractButton;
class QButtonGroup;

namespace kavex {

// The settings row "Оформление": follow the system, light or dark. A choice applies at once
// and is stored as the appearance the app reads at its next start.
class AppearanceSelector : public QWidget {
    Q_OBJECT

public:
    explicit AppearanceSelector(QWidget* parent = nullptr);

    [[nodiscard]] QAbstractButton* option(AppThemeMode mode) const;
    [[nodiscard]] AppThemeMode shownMode() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _choose(AppThemeMode mode);
    void _showMode(AppThemeMode mode);

    QButtonGroup* _group;
};

} // namespace kavex
