// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

class QSocketNotifier;

namespace kavex::cli {

// Turns SIGINT (Ctrl+C) into a Qt signal on the event loop: the handler only writes a
// byte to a pipe, which a socket notifier reads.
class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatcher(QObject* parent = nullptr);
    ~InterruptWatcher() override;

signals:
    void interrupted();

private:
    void _drain();

    QSocketNotifier* _notifier = nullptr;
};

} // namespace kavex::cli
