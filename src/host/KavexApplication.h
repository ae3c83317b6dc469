// SPDX-License-Identifier: MIT
#pragma once

#include <QApplication>

namespace kavex {

// The application object. An exception that escapes an event handler is reported through
// the global error handler instead of ending the process; on macOS the URL-scheme events
// and the Dock's reopen click arrive here too.
class KavexApplication : public QApplication {
    Q_OBJECT

public:
    KavexApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

signals:
    void linkOpened(const QString& link);
    void reopenRequested();

protected:
    bool event(QEvent* event) override;
};

} // namespace kavex
