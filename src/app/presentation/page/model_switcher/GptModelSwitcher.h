// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/GptModel.h"
#include "presentation/page/model_switcher/MacosModelSwitcherOverlay.h"

#include <QAbstractButton>
#include <QList>
#include <QPointer>

#include <optional>

class QVariantAnimation;

namespace kavex {

// The pill at the start of the composer that shows the selected model and opens the
// panel of models above itself. Draws nothing and takes no space without a selection.
class GptModelSwitcher : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 32;
    static constexpr int kIconHeight = 20;
    static constexpr int kChevronSize = 20;
    static constexpr int kPaddingH = 10;
    static constexpr int kSpace = 6;
    static constexpr int kPanelGap = 8;
    static constexpr int kHoverMs = 100;

    explicit GptModelSwitcher(QWidget* parent = nullptr);
    ~GptModelSwitcher() override;

    // The one switcher on screen, reached from the rest of the page.
    [[nodiscard]] static GptModelSwitcher* current();

    void setModels(const QList<GptModel>& models, const std::optional<GptModel>& selected);
    void setDrawerFraction(double fraction) { _drawerFraction = fraction; }

    void toggle();
    void hidePanel();
    [[nodiscard]] bool isPanelShown() const;
    [[nodiscard]] MacosModelSwitcherOverlay* panel() const { return _panel; }
    [[nodiscard]] bool isHovered() const { return _hovered; }
    // What a screen reader reads: the control and the model it shows.
    [[nodiscard]] QString spokenName() const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // After the panel has been hidden.
    void modelChosen(const kavex::GptModel& model);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void _setHover(bool hovered);
    void _placePanel();
    void _announceExpanded();

    QList<GptModel> _models;
    std::optional<GptModel> _selected;
    double _drawerFraction = 0;
    bool _hovered = false;
    bool _keyboardFocus = false;
    qreal _hoverValue = 0;
    QVariantAnimation* _fade;
    QPointer<MacosModelSwitcherOverlay> _panel;
};

// Hides the panel of the switcher on screen; does nothing when there is none.
void closeModelSwitcherOverlay();

} // namespace kavex
