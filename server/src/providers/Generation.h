// SPDX-License-Identifier: MIT
#pragma once

#include "storage/Records.h"

#include <QList>
#include <QObject>

namespace kavex::server {

struct GenerationTurn {
    QString question;
    QString answer;
};

// What a provider is asked: the question, the earlier turns oldest first, and the
// picture when the model accepts one.
struct GenerationRequest {
    QString model;
    QString prompt;
    QList<GenerationTurn> history;
    std::optional<ImageRecord> image;
};

// One answer being produced. Signals come from the event loop, never from inside the
// call that started it, so the caller connects after start(). Exactly one of finished()
// and failed() ends it, unless abort() came first, after which it is silent.
class Generation : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Stops the upstream work at once.
    virtual void abort() = 0;

signals:
    void fragment(const QString& text);
    void finished();
    // A Russian sentence for the user that says what went wrong.
    void failed(const QString& message);
};

class ModelProvider {
public:
    virtual ~ModelProvider() = default;
    [[nodiscard]] virtual std::unique_ptr<Generation> start(const GenerationRequest& request) = 0;
};

} // namespace kavex::server
