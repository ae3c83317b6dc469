// SPDX-License-Identifier: MIT
#include "infrastructure/repository/AnswerSession.h"

#include "core/Delivery.h"
#include "core/Errors.h"
#include "domain/model/AnswerRefusal.h"
#include "infrastructure/dto/ChatInfoDto.h"
#include "infrastructure/mapper/ChatInfoMapper.h"

#include <QJsonObject>
#include <QLoggingCategory>

namespace kavex {

namespace {

// Turns one connection's events into a stream of answer records, each holding the whole text so
// far. attach() wires the handlers and starts the idle timer, onResponse() gathers the id and text
// and publishes them, and finish() closes the stream once and hands the connection over for
// teardown. A malformed event costs only itself, while a refusal, a lost connection or silence
// ends the answer with an error. The session must already be owned by a shared_ptr when attach()
// is called, because that calls shared_from_this().
Q_LOGGING_CATEGORY(lcAnswer, "kavex.chat.answer")

// A refusal's texts are shown and logged in one line; longer ones are cut.
constexpr qsizetype kMaxRefusalCode = 64;
constexpr qsizetype kMaxRefusalMessage = 2000;

// Throws when there is no usable message, and the handler in attach() then drops the event, so the
// answer stays open. The message is trimmed before it is cut, so leading blanks do not use up the
// limit.
AnswerRefusal readRefusal(const sio::Value& value) {
    const sio::Value& message = value[QStringLiteral("message")];
    if (!message.isString() || message.toString().trimmed().isEmpty()) {
        throw TypeError(QStringLiteral("error value carries no message text"));
    }
    const sio::Value& code = value[QStringLiteral("code")];
    return AnswerRefusal(code.isString() ? code.toString().left(kMaxRefusalCode)
                                         : QStringLiteral("error"),
                         message.toString().trimmed().left(kMaxRefusalMessage));
}

} // namespace

AnswerSession::AnswerSession(QString prompt, std::function<void()> onAborted,
                             std::chrono::milliseconds idleTimeout)
    : _prompt(std::move(prompt))
    , _onAborted(std::move(onAborted)) {
    // Calling start() on a running timer begins the interval anew, which is how each response puts
    // off the timeout.
    _idle.setSingleShot(true);
    _idle.setInterval(idleTimeout);
}

void AnswerSession::attach(QueryApi::Connection connection) {
    _connection = std::move(connection);
    // The failure and timeout handlers hold only this weak pointer, so they do not prolong the
    // session's life.
    std::weak_ptr<AnswerSession> weak = weak_from_this();
    // The handlers keep the session alive for as long as the connection has them.
    auto self = shared_from_this();
    _connection->on(QStringLiteral("aborted"), [self](const sio::Args&) {
        // Read before finish() sets the flag: the callback runs only when the abort ended a live
        // answer, not when it follows "end" or a failure.
        const bool wasOpen = !self->_finished;
        self->finish();
        if (wasOpen && self->_onAborted) {
            self->_onAborted();
        }
    });
    _connection->on(QStringLiteral("end"), [self](const sio::Args&) { self->finish(); });
    _connection->on(QStringLiteral("response"), [self](const sio::Args& args) {
        try {
            self->onResponse(args.empty() ? sio::Value() : args.front());
        } catch (const std::exception& error) {
            // A malformed step is dropped; the answer goes on.
            qCWarning(lcAnswer) << "ignoring a malformed answer event:" << error.what();
        }
    });
    // A question that can never be answered must not stay in progress forever.
    auto failConnection = [weak](const QString& reason) {
        // finish() sets _finished before the connection is torn down, so a disconnect caused by
        // the session's own teardown is not reported as a failure.
        if (auto session = weak.lock(); session && !session->_finished) {
            qCWarning(lcAnswer) << "answer connection failed:" << reason;
            session->fail(std::make_exception_ptr(
                ApiError(ApiError::Cause::Network, 0,
                         QStringLiteral("The answer connection failed: ") + reason)));
        }
    };
    QObject::connect(_connection.get(), &sio::Client::connectError, _connection.get(),
                     failConnection);
    QObject::connect(_connection.get(), &sio::Client::disconnected, _connection.get(),
                     failConnection);
    // A backend that stays connected but silent would leave the answer in progress for
    // ever; every event it sends restarts the wait.
    QObject::connect(&_idle, &QTimer::timeout, _connection.get(), [weak] {
        if (auto session = weak.lock(); session && !session->_finished) {
            qCWarning(lcAnswer) << "the backend went silent mid-answer";
            // The abort has to go out before fail(), which takes _connection away.
            if (session->_connection) {
                // In case it still listens: the answer nobody waits for is not to be made.
                session->_connection->emitEvent(QStringLiteral("/query/abort"));
            }
            // The cast cuts to whole seconds: an idle timeout of 90500 ms is reported as 90 s.
            session->fail(std::make_exception_ptr(
                ApiError(ApiError::Cause::Timeout, 0,
                         QStringLiteral("The answer connection was lost: no event for %1 s")
                             .arg(std::chrono::duration_cast<std::chrono::seconds>(
                                      session->_idle.intervalAsDuration())
                                      .count()))));
        }
    });
    _idle.start();
}

void AnswerSession::onResponse(const sio::Value& payload) {
    if (_finished) {
        return;
    }
    // Restarted before the payload is checked, so even a malformed response counts as a sign of
    // life.
    _idle.start();
    const QString type = payload[QStringLiteral("type")].toString();
    const sio::Value& value = payload[QStringLiteral("value")];
    if (type == QLatin1String("msg-id")) {
        if (!value.isNumber()) {
            throw TypeError(QStringLiteral("msg-id value is not a number"));
        }
        // Used by the records published from here on; those before it carry 0.
        _messageId = value.toInteger();
    } else if (type == QLatin1String("message")) {
        if (!value.isString()) {
            throw TypeError(QStringLiteral("message value is not text"));
        }
        // Pieces accumulate: after "Hel" and "lo" the second record holds "Hello", so a listener
        // replaces the text it shows instead of appending to it.
        _text += value.toString();
        _answers.add({.id = _messageId, .question = _prompt, .response = _text});
    } else if (type == QLatin1String("chat")) {
        const sio::Value& isNew = value[QStringLiteral("isNewChat")];
        if (!isNew.isBool()) {
            throw TypeError(QStringLiteral("chat isNewChat is not a boolean"));
        }
        std::optional<ChatInfo> chat;
        // The chat's details are parsed only for a new conversation; otherwise the record goes out
        // without a chat.
        if (isNew.toBool()) {
            chat = ChatInfoMapper::fromDto(ChatInfoDto::fromJson(value.toJson().toObject()));
        }
        _answers.add({_messageId, _prompt, _text, chat, std::nullopt});
    } else if (type == QLatin1String("error")) {
        fail(std::make_exception_ptr(readRefusal(value)));
    }
}

// The error must enter the stream before finish() closes it. With no connection attached yet,
// closeConnection() simply returns.
void AnswerSession::fail(std::exception_ptr error) {
    if (_finished) {
        return;
    }
    _answers.addError(std::move(error));
    finish();
}

void AnswerSession::finish() {
    // The flag is set before anything else happens, so a second ending, or one triggered from
    // within the first, stops here.
    if (std::exchange(_finished, true)) {
        return;
    }
    _idle.stop();
    _answers.close();
    closeConnection();
}

void AnswerSession::closeConnection() {
    if (!_connection) {
        return;
    }
    // Not from inside the connection's own handler: dispose() drops the handlers.
    deliverLater([connection = std::exchange(_connection, nullptr)] {
        // The closure keeps the connection alive until it is disposed of, while _connection is
        // already null for any later call.
        connection->disconnect();
        connection->destroy();
        connection->dispose();
    });
}

} // namespace kavex
