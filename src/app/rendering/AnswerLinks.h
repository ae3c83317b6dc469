// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace kavex::rendering {

using UrlOpener = std::function<bool(const QUrl&)>;

// Only http, https and mailto targets leave the application.
[[nodiscard]] bool isOpenableLink(const QString& target);

// A tap on a link: opens an allowed target with the opener (the system's by default);
// a link without a target, or with another scheme, does nothing. True when opened.
bool openAnswerLink(const QString& target, const UrlOpener& opener = {});

} // namespace kavex::rendering
