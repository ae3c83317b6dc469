// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

// A dialog card that names what it stands for and closes itself; it holds the place of the
// dialogs and the settings pages until their own screens arrive.
class PlaceholderDialogPage : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize kCardSize{420, 220};
    static constexpr double kRadius = 16.0;
    static constexpr int kPadding = 24;

    PlaceholderDialogPage(const QString& title, const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return kCardSize; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kavex
