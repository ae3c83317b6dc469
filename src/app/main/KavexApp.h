// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

class AppRouter;
class AppThemeBuilder;
class FeedbackNotificationProvider;
class ServiceRegistry;

// The root component: the theme (stored mode, starting light) above the notification
// layer, above the router's root stack. While it lives, the controllers' messages become
// toasts.
class KavexApp : public QWidget {
    Q_OBJECT

public:
    static constexpr char16_t kTitle[] = u"Кавекс!";

    explicit KavexApp(ServiceRegistry& registry, QWidget* parent = nullptr);
    ~KavexApp() override;

    [[nodiscard]] AppRouter& router() const { return _router; }
    [[nodiscard]] AppThemeBuilder* themeBuilder() const { return _theme; }
    [[nodiscard]] FeedbackNotificationProvider* notifications() const { return _notifications; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    AppRouter& _router;
    AppThemeBuilder* _theme;
    FeedbackNotificationProvider* _notifications;
};

} // namespace kavex
