// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QGridLayout;

namespace kavex {

class SettingsHeader;

// The settings card's page of keyboard shortcuts: every row of the window's shortcut table,
// its keys beside what they do.
class SettingsShortcutsPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPadding = 16;
    static constexpr int kRowSpacing = 10;

    explicit SettingsShortcutsPage(QWidget* parent = nullptr);

    [[nodiscard]] SettingsHeader* header() const { return _header; }
    // The rows as shown: "keys — description".
    [[nodiscard]] QStringList shownRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SettingsHeader* _header;
    QGridLayout* _grid;
};

} // namespace kavex
