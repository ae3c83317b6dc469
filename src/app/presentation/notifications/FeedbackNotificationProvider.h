// SPDX-License-Identifier: MIT
#pragma once

#include <QEasingCurve>
#include <QPointer>
#include <QString>
#include <QWidget>

class QVariantAnimation;

namespace kavex {

class FeedbackToast;

// The notification layer around the routed screens: a toast slides down from the top to
// confirm an action or report an error, leaves after 3 seconds and can be flicked away
// upwards. The toast is the layer's own child above the content, so it stays above
// everything the content shows, dialog overlays included.
class FeedbackNotificationProvider : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSlideMs = 400;
    static constexpr int kDismissAfterMs = 3000;
    static constexpr int kSpringBackMs = 200;
    static constexpr double kTopMargin = 12.0;
    static constexpr double kHiddenShift = 200.0;
    static constexpr double kMaxDrag = 200.0;
    static constexpr double kFlickDistance = 20.0;
    static constexpr double kWidthShare = 0.9;
    static constexpr int kMaxWidth = 500;

    explicit FeedbackNotificationProvider(QWidget* content = nullptr, QWidget* parent = nullptr);
    ~FeedbackNotificationProvider() override;

    // The layer that the top-level operations reach: the newest one that is on screen.
    [[nodiscard]] static FeedbackNotificationProvider* current();
    // The nearest layer at or above the widget.
    [[nodiscard]] static FeedbackNotificationProvider* of(const QWidget* widget);

    void setContent(QWidget* content);
    [[nodiscard]] QWidget* content() const { return _content; }

    using QWidget::show; // the widget's own show() stays beside the toast's
    void show(const QString& message);
    void showError(const QString& message);
    void dismiss();

    // State, for tests and screenshots.
    [[nodiscard]] double slideValue() const;
    [[nodiscard]] double dragOffset() const { return _dragOffset; }
    [[nodiscard]] bool isSliding() const;
    [[nodiscard]] bool isSpringingBack() const;
    [[nodiscard]] bool isError() const;
    [[nodiscard]] QString message() const;
    [[nodiscard]] FeedbackToast* toast() const { return _toast; }
    [[nodiscard]] QRect toastRect() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    void _present(bool isError, const QString& message);
    void _runSlide(bool forwards);
    void _onSlideFinished();
    void _onDragMoved(double deltaY);
    void _onDragReleased();
    void _setDragOffset(double offset);
    void _layoutContent();
    void _placeToast();

    QPointer<QWidget> _content;
    FeedbackToast* _toast = nullptr;
    QVariantAnimation* _slide;
    QPointer<QVariantAnimation> _springBack;
    double _slideT = 0.0; // the controller's linear value, before the curve
    bool _forwards = true;
    QEasingCurve _forwardCurve;
    QEasingCurve _backwardCurve;
    double _dragOffset = 0.0;
};

} // namespace kavex
