// SPDX-License-Identifier: MIT
#pragma once

#include "presentation/shared/CustomButtonStyle.h"

#include <QAbstractButton>

#include <functional>

class QVariantAnimation;

namespace kavex {

struct AppThemeData;
class CustomProgressIndicator;

// The full-width text button of dialogs and settings. Disable it with setEnabled(false): it
// then shows the disabled colour and ignores presses. While loading it shows a white spinner
// in place of the label and a press does nothing. clicked() is the completed press.
class CustomButton : public QAbstractButton {
    Q_OBJECT

public:
    using StyleFactory = std::function<CustomButtonStyle(const AppThemeData&)>;

    static constexpr int kPaddingHorizontal = 8;
    static constexpr int kPaddingVertical = 16;
    static constexpr int kMinimumHeight = 44;
    static constexpr int kLookChangeMs = 80;
    static constexpr double kPressedOpacity = 0.7;

    // What the button paints right now, for tests and screenshots.
    struct Look {
        QColor background;
        QColor borderColor;
        double borderWidth = 0.0;
        double radius = CustomButtonStyle::kDefaultBorderRadius;
    };

    explicit CustomButton(const QString& text, StyleFactory style, QWidget* parent = nullptr);
    ~CustomButton() override;

    [[nodiscard]] CustomButtonStyle currentStyle() const;

    void setLoading(bool loading);
    [[nodiscard]] bool isLoading() const { return _loading; }

    [[nodiscard]] Look shownLook() const;
    [[nodiscard]] double contentOpacity() const;
    [[nodiscard]] CustomProgressIndicator* spinner() const { return _spinner; }
    [[nodiscard]] bool showsFocusRing() const { return _keyboardFocus && hasFocus(); }

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    [[nodiscard]] Look _targetLook() const;
    void _animateLook();
    void _placeSpinner();

    StyleFactory _style;
    bool _loading = false;
    CustomProgressIndicator* _spinner;
    QVariantAnimation* _lookAnimation;
    Look _lookFrom;
    bool _lookEnabled = true; // the enabled state the look is heading for
    bool _keyboardFocus = false;
    double _lookProgress = 1.0;
};

} // namespace kavex
