// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace kavex {

class SettingsItem;

// The card of links to the service's website.
class SettingsList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kItemSpacing = 16;

    explicit SettingsList(const QString& websiteOrigin, QWidget* parent = nullptr);

    [[nodiscard]] QList<SettingsItem*> items() const;
};

} // namespace kavex
