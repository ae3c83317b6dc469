// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"

#include <QList>
#include <QWidget>

class QScrollArea;

namespace kavex {

class ModelSwitchItem;

// The floating panel listing the models, laid over the window above the switcher.
class MacosModelSwitcherOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxHeight = 334;
    static constexpr int kWindowMargin = 200; // the panel leaves this much of the height
    static constexpr int kMaxRowWidth = 393;
    static constexpr int kSideMargin = 60;
    static constexpr int kDrawerWidth = 300;
    static constexpr int kIconWindowWidth = 500; // wider windows show the icons
    static constexpr int kRadius = 12;
    static constexpr int kPadding = 8;

    explicit MacosModelSwitcherOverlay(QWidget* window);

    // Rebuilds the rows for the models and the window's size.
    void setModels(const QList<GptModel>& models, QSize windowSize, double drawerFraction);

    [[nodiscard]] static int panelHeight(QSize windowSize);
    [[nodiscard]] static int rowWidth(QSize windowSize, double drawerFraction);
    [[nodiscard]] static bool showsIcons(QSize windowSize) {
        return windowSize.width() > kIconWindowWidth;
    }
    [[nodiscard]] QList<ModelSwitchItem*> rows() const;

signals:
    void modelChosen(const kavex::GptModel& model);
    // Esc on a row: the panel should close and give the keyboard back to the pill.
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    // Up and down walk the rows, Esc leaves.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* _scroll;
};

} // namespace kavex
