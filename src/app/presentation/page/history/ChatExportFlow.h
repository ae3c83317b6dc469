// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/ChatInfo.h"

#include <QObject>

#include <functional>

class QWidget;

namespace kavex {

class ControllerProvider;
class ExportProgressBar;

// "Экспорт в Markdown…" from a history row: asks where to save the chat (the chat's name
// as the suggested file name), then hands the export to the export controller and shows its
// progress at the drawer's foot.
class ChatExportFlow : public QObject {
    Q_OBJECT

public:
    // The file chosen for a suggested path, or an empty text when the user cancels.
    using PathAsker = std::function<QString(QWidget* parent, const QString& suggestedPath)>;

    ChatExportFlow(ControllerProvider& controllers, QWidget* host);

    [[nodiscard]] ExportProgressBar* progressBar() const { return _progress; }
    // The save dialog by default; a test answers in its place.
    void setPathAsker(PathAsker asker) { _askPath = std::move(asker); }

    // By value: the row that asks may be gone once the dialog's own event loop has run.
    void start(ChatInfo chat);

    // Where the dialog opens: the user's documents folder and the chat's name.
    [[nodiscard]] static QString suggestedPath(const ChatInfo& chat);
    // The platform's save dialog for Markdown files; ".md" is added when left out.
    [[nodiscard]] static QString askWithDialog(QWidget* parent, const QString& suggestedPath);

private:
    void _follow();

    ControllerProvider& _controllers;
    QWidget* _host;
    ExportProgressBar* _progress;
    PathAsker _askPath = &ChatExportFlow::askWithDialog;
    bool _following = false;
};

} // namespace kavex
