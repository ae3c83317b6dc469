// SPDX-License-Identifier: MIT
#include "presentation/page/history/ChatExportFlow.h"

#include "presentation/controllers/ChatExportCubit.h"
#include "presentation/page/dialogs/DetachedTask.h"
#include "presentation/page/history/ExportProgressBar.h"
#include "presentation/page/landing/ControllerProvider.h"
#include "rendering/markdown/ChatMarkdownExport.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

namespace kavex {

// Takes a chat from the export request to a detached task, asking for the target path in between.
// An empty path ends the flow before anything is started. The export controller is read lazily,
// and _following records that its state changes already reach the progress bar. The host is both
// this object's parent and the dialog's.
ChatExportFlow::ChatExportFlow(ControllerProvider& controllers, QWidget* host)
    : QObject(host)
    , _controllers(controllers)
    , _host(host)
    , _progress(new ExportProgressBar) {}

QString ChatExportFlow::suggestedPath(const ChatInfo& chat) {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The location is empty when the platform can't determine it, and an empty folder would mean
    // the current directory.
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(rendering::ChatMarkdownExport::fileBaseName(chat.name) +
                                 QStringLiteral(".md"));
}

QString ChatExportFlow::askWithDialog(QWidget* parent, const QString& suggestedPath) {
    QFileDialog dialog(parent, QStringLiteral("Экспорт в Markdown"), suggestedPath,
                       QStringLiteral("Markdown (*.md)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("md"));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // An empty selection gives an empty text, which start() treats like a cancel.
    return dialog.selectedFiles().value(0);
}

void ChatExportFlow::start(ChatInfo chat) {
    // No export has run yet when nothing follows one.
    if (_following && _controllers.read<ChatExportCubit>().refusesAnother())
        return;
    const QString path = _askPath(_host, suggestedPath(chat));
    if (path.isEmpty())
        return;
    // Connected before the export starts, so that its first state change reaches the bar.
    _follow();
    runDetached(_controllers.read<ChatExportCubit>().exportChat(std::move(chat), path));
}

void ChatExportFlow::_follow() {
    // The controller is made on the first export: a drawer that never exports needs none.
    if (_following)
        return;
    // Keeps later exports from adding a second connection.
    _following = true;
    ChatExportCubit& exports = _controllers.read<ChatExportCubit>();
    connect(&exports, &ControllerBase::stateChanged, _progress,
            [this, &exports] { _progress->setState(exports.state()); });
}

} // namespace kavex
