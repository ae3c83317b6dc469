// SPDX-License-Identifier: MIT
#include "main/ErrorHooks.h"

#include <QDebug>
#include <QWidget>

#include <exception>

namespace kavex {

namespace {

// Puts a filter in front of whatever message handler was installed before and forwards what it
// does not drop. reportError goes through the same filter, so a report that contains an ignored
// text vanishes as well.
QtMessageHandler gPreviousHandler = nullptr;

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (isIgnoredError(message)) {
        return;
    }
    if (gPreviousHandler != nullptr) {
        gPreviousHandler(type, context, message);
    }
}

} // namespace

const QStringList& ignoredAssertionErrors() {
    static const QStringList texts{QStringLiteral("_selectionStartsInScrollable")};
    return texts;
}

bool isIgnoredError(const QString& message) {
    for (const QString& text : ignoredAssertionErrors()) {
        // A case-sensitive substring match: the ignored text may stand anywhere in a longer
        // message.
        if (message.contains(text)) {
            return true;
        }
    }
    return false;
}

void installErrorHooks() {
    QtMessageHandler previous = qInstallMessageHandler(handleMessage);
    // A second call gets handleMessage back as the previous handler; storing it would make the
    // filter forward to itself without end.
    if (previous != handleMessage) { // installing twice must not loop
        gPreviousHandler = previous;
    }
}

void reportError(const QString& message) {
    qCritical().noquote() << message;
}

QWidget* buildOrEmpty(const std::function<QWidget*()>& build, const QString& what) {
    QWidget* built = nullptr;
    try {
        built = build();
    } catch (const std::exception& error) {
        reportError(
            QStringLiteral("Building %1 failed: %2").arg(what, QString::fromUtf8(error.what())));
    } catch (...) {
        reportError(QStringLiteral("Building %1 failed").arg(what));
    }
    // A builder that returns null also ends here, but without a report. The widget has no parent
    // yet, so the caller must take ownership.
    return built != nullptr ? built : new QWidget;
}

} // namespace kavex
