// SPDX-License-Identifier: MIT
#include "http/RestApi.h"

#include "app/Ids.h"
#include "app/Log.h"
#include "http/HttpReplies.h"
#include "query/QueryRequest.h"
#include "storage/StorageError.h"

#include <QElapsedTimer>
#include <QHttpServer>
#include <QJsonArray>
#include <QUrlQuery>

#include <functional>

namespace kavex::server {

namespace {

using Method = QHttpServerRequest::Method;
using http::Status;

// Serves the REST routes for chats, their messages, images, profiles, feedback and settings. A
// handler that takes an id checks its form, asks the lookup throttle whether the address must
// wait, goes to the repository, and reports a miss when nothing was found. Those misses are what
// _throttled() later acts on, so a new lookup that does not report them would leave guessing
// unpunished. guarded() wraps each endpoint, which lets handlers call the repository without
// catching StorageError themselves.
constexpr qsizetype kMaxChatName = 200;
// The error texts in _createChat() and _renameChat() spell out this number and the one above, so
// change them together.
constexpr qsizetype kMaxMovedPairs = 1000;

// Runs one endpoint: storage failures become 500, and every call is logged by its route
// pattern (never the path, which carries ids).
QHttpServerResponse guarded(const char* route, const std::function<QHttpServerResponse()>& body) {
    QElapsedTimer clock;
    clock.start();
    QHttpServerResponse response(Status::InternalServerError);
    try {
        // Only StorageError is caught below; another exception passes through and skips the log
        // line at the end.
        response = body();
    } catch (const StorageError& failure) {
        log::error(QStringLiteral("http.storage"),
                   {{QStringLiteral("route"), QLatin1String(route)},
                    {QStringLiteral("reason"), QString::fromStdString(failure.what())}});
        // The client gets a fixed text, while the reason from the exception goes to the log alone.
        response = http::error(Status::InternalServerError, QStringLiteral("storage unavailable"));
    }
    log::info(QStringLiteral("http"), {{QStringLiteral("route"), QLatin1String(route)},
                                       {QStringLiteral("status"), int(response.statusCode())},
                                       {QStringLiteral("ms"), clock.elapsed()}});
    return response;
}

QString isoTime(const QDateTime& time) {
    // Converted to UTC first, so the text ends in "Z" whatever zone the record carries.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

// Listing, creating and renaming share this, so a chat has the same shape in each answer.
QJsonObject chatJson(const ChatRecord& chat) {
    return {{QStringLiteral("id"), chat.id},
            {QStringLiteral("name"), chat.name},
            {QStringLiteral("createdAt"), isoTime(chat.createdAt)},
            {QStringLiteral("updatedAt"), isoTime(chat.updatedAt)}};
}

QHttpServerResponse badId(const char* what) {
    return http::error(Status::BadRequest, QStringLiteral("invalid %1").arg(QLatin1String(what)));
}

QHttpServerResponse notFound(const char* what) {
    return http::error(Status::NotFound, QStringLiteral("%1 not found").arg(QLatin1String(what)));
}

} // namespace

// The route handlers capture this, so the object must stay in place for as long as the server may
// call them.
RestApi::RestApi(QHttpServer& http, Repository& repository, const ServerConfig& config,
                 QString publicOrigin, Guards& guards)
    : _repository(repository)
    , _config(config)
    , _proxies(TrustedProxies::parse(config.trustedProxies))
    , _publicOrigin(std::move(publicOrigin))
    , _guards(guards) {
    _routeChats(http);
    _routeService(http);
}

// Reports the miss for an unknown id itself, so callers must not report it again. They still
// report what they fail to find afterwards, such as a message.
std::optional<QString> RestApi::_user(const QString& clientId, const QHostAddress& address) {
    std::optional<QString> user = _guards.identity.resolve(clientId);
    if (!user) {
        _guards.lookups.miss(address.toString());
    }
    return user;
}

// Gives the finished 429, or nothing when the address may go on. Ask before the lookup, so that a
// waiting address does not learn whether an id exists.
std::optional<QHttpServerResponse> RestApi::_throttled(const QHostAddress& address) {
    if (const int wait = _guards.lookups.retryAfter(address.toString()); wait > 0) {
        return http::tooManyRequests(wait);
    }
    return std::nullopt;
}

QString RestApi::imageUrl(const QString& imageId) const {
    // The path must stay in step with the "/images/<arg>" route, which serves these addresses.
    return _publicOrigin + QStringLiteral("/images/") + imageId;
}

// The text given to guarded() is only a label for the log; the pattern given to route() decides
// what matches. Under "/chats/<arg>" the argument is a user id for GET but a chat id for PUT and
// DELETE.
void RestApi::_routeChats(QHttpServer& http) {
    http.route("/chats/<arg>", Method::Get | Method::Head,
               [this](const QString& userId, const QHttpServerRequest& request) {
                   return guarded("GET /chats/:userId",
                                  [&] { return _listChats(userId, request); });
               });

    http.route("/chat_messages/<arg>", Method::Get | Method::Head,
               [this](const QString& chatId, const QHttpServerRequest& request) {
                   return guarded("GET /chat_messages/:chatId",
                                  [&] { return _listPairs(chatId, request); });
               });

    http.route("/chats", Method::Post, [this](const QHttpServerRequest& request) {
        return guarded("POST /chats", [&] { return _createChat(request); });
    });

    http.route("/chats/<arg>", Method::Put,
               [this](const QString& chatId, const QHttpServerRequest& request) {
                   return guarded("PUT /chats/:chatId",
                                  [&] { return _renameChat(chatId, request); });
               });

    http.route("/chats/<arg>", Method::Delete,
               [this](const QString& chatId, const QHttpServerRequest& request) {
                   return guarded("DELETE /chats/:chatId",
                                  [&] { return _removeChat(chatId, request); });
               });
}

QHttpServerResponse RestApi::_listChats(const QString& userId, const QHttpServerRequest& request) {
    // A malformed id is turned away before the throttle is asked, so it costs neither a miss nor a
    // lookup.
    if (!ids::isValidUserId(userId)) {
        return badId("user id");
    }
    // The check and the later miss must use the same clientOf() address, or the wait would fall on
    // a different client.
    if (auto wait = _throttled(_proxies.clientOf(request))) {
        // A response can be moved but not copied, so it has to be moved out of the optional.
        return std::move(*wait);
    }
    const std::optional<QString> user = _user(userId, _proxies.clientOf(request));
    if (!user) {
        return notFound("user");
    }
    QJsonArray chats;
    for (const ChatRecord& chat : _repository.chatsOf(*user)) {
        chats.append(chatJson(chat));
    }
    // A temporary id without chats may be a guess: it counts like an unknown one.
    if (chats.isEmpty()) {
        _guards.lookups.miss(_proxies.clientOf(request).toString());
    }
    // A user without chats still gets an ordinary answer with an empty list; only the throttle
    // treats it as a miss.
    return http::data(chats);
}

QHttpServerResponse RestApi::_listPairs(const QString& chatId, const QHttpServerRequest& request) {
    if (!ids::isValidObjectId(chatId)) {
        return badId("chat id");
    }
    if (auto wait = _throttled(_proxies.clientOf(request))) {
        return std::move(*wait);
    }
    // Checked apart from the pairs, so that an unknown chat gives 404 while a known one without
    // pairs gives an empty list.
    if (!_repository.chat(chatId)) {
        _guards.lookups.miss(_proxies.clientOf(request).toString());
        return notFound("chat");
    }
    QJsonArray pairs;
    for (const PairRecord& pair : _repository.pairsOf(chatId)) {
        // The answer keeps the same fields for each pair: without an image "image_url" is null
        // rather than left out, and "chatInfo" is always null.
        pairs.append(QJsonObject{
            {QStringLiteral("id"), pair.id},
            {QStringLiteral("question"), pair.question},
            {QStringLiteral("response"), pair.response},
            {QStringLiteral("image_url"),
             pair.imageId ? QJsonValue(imageUrl(*pair.imageId)) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("chatInfo"), QJsonValue(QJsonValue::Null)},
        });
    }
    return http::data(pairs);
}

// What the body alone can show is checked before the throttle and the repository, so one bad
// message among many means that nothing is stored.
QHttpServerResponse RestApi::_createChat(const QHttpServerRequest& request) {
    auto body = http::jsonBody(request, _config.maxJsonBody);
    if (auto* failure = std::get_if<QHttpServerResponse>(&body)) {
        return std::move(*failure);
    }
    const QJsonObject& json = std::get<QJsonObject>(body);
    const QString userId = json.value(QLatin1String("userId")).toString();
    if (!ids::isValidUserId(userId)) {
        return badId("userId");
    }
    const QJsonValue messages = json.value(QLatin1String("messages"));
    // An empty list is fine and 1000 entries still pass. A missing "messages" is not an array, so
    // it is refused here as well.
    if (!messages.isArray() || messages.toArray().size() > kMaxMovedPairs) {
        return http::error(Status::BadRequest,
                           QStringLiteral("\"messages\" must be a list of at most 1000"));
    }
    QList<PairDraft> pairs;
    for (const QJsonValue& entry : messages.toArray()) {
        const QJsonObject pair = entry.toObject();
        // An entry that is not an object turns into an empty one and fails this check. The "id"
        // must be a number but is then dropped: the draft takes only the question and the
        // response.
        if (!pair.value(QLatin1String("id")).isDouble() ||
            !pair.value(QLatin1String("question")).isString() ||
            !pair.value(QLatin1String("response")).isString()) {
            return http::error(Status::BadRequest,
                               QStringLiteral("each message needs \"id\" (number), "
                                              "\"question\" and \"response\" (texts)"));
        }
        pairs.append({pair.value(QLatin1String("question")).toString(),
                      pair.value(QLatin1String("response")).toString()});
    }
    if (auto wait = _throttled(_proxies.clientOf(request))) {
        return std::move(*wait);
    }
    const std::optional<QString> user = _user(userId, _proxies.clientOf(request));
    if (!user) {
        return notFound("user");
    }
    // The list may be empty, so it is tested before front(), which needs at least one entry.
    const QString name = pairs.isEmpty() ? QStringLiteral("Новый чат")
                                         : chatNameFromQuestion(pairs.front().question);
    return http::data(chatJson(_repository.createChat(*user, name, pairs)));
}

QHttpServerResponse RestApi::_renameChat(const QString& chatId, const QHttpServerRequest& request) {
    if (!ids::isValidObjectId(chatId)) {
        return badId("chat id");
    }
    // Here the throttle comes before the body is read, so a waiting address gets its 429 without
    // any JSON being parsed.
    if (auto wait = _throttled(_proxies.clientOf(request))) {
        return std::move(*wait);
    }
    auto body = http::jsonBody(request, _config.maxJsonBody);
    if (auto* failure = std::get_if<QHttpServerResponse>(&body)) {
        return std::move(*failure);
    }
    const QJsonValue name = std::get<QJsonObject>(body).value(QLatin1String("name"));
    // Trims the ends and turns inner runs of white space into one space: "  My   chat " becomes
    // "My chat". The length limit applies to this result, which is also what gets stored.
    const QString trimmed = name.toString().simplified();
    if (!name.isString() || trimmed.isEmpty() || trimmed.size() > kMaxChatName) {
        return http::error(Status::BadRequest, QStringLiteral("\"name\" must be a text of 1 to "
                                                              "200 characters"));
    }
    // The result of the rename doubles as the test for whether the chat exists, so no separate
    // lookup is needed beforehand.
    if (!_repository.renameChat(chatId, trimmed)) {
        _guards.lookups.miss(_proxies.clientOf(request).toString());
        return notFound("chat");
    }
    return http::data(chatJson(*_repository.chat(chatId)));
}

QHttpServerResponse RestApi::_removeChat(const QString& chatId, const QHttpServerRequest& request) {
    if (!ids::isValidObjectId(chatId)) {
        return badId("chat id");
    }
    if (auto wait = _throttled(_proxies.clientOf(request))) {
        return std::move(*wait);
    }
    // A false result counts as a miss, so repeated deletes of a chat that is gone use up the
    // address's budget.
    if (!_repository.removeChat(chatId)) {
        _guards.lookups.miss(_proxies.clientOf(request).toString());
        return notFound("chat");
    }
    // The record is gone by now, so only the id goes back to the client.
    return http::data(QJsonObject{{QStringLiteral("id"), chatId}});
}

// The model list and the settings take no id and so pass by the throttle; the other routes here
// look something up by id and ask it first.
void RestApi::_routeService(QHttpServer& http) {
    http.route("/get_models", Method::Get | Method::Head, [this] {
        return guarded("GET /get_models", [&] {
            QJsonArray models;
            for (const ModelConfig& model : _config.models) {
                models.append(model.toJson());
            }
            return http::data(models);
        });
    });

    http.route("/get_config", Method::Get | Method::Head, [this] {
        return guarded("GET /get_config", [&] {
            return http::data(
                QJsonObject{{QStringLiteral("contactFormShowIn"), _config.contactFormShowIn}});
        });
    });

    // The profile is the answer itself, without the envelope. Only website accounts have
    // one: for any other id the client is meant to see "no profile".
    http.route("/get_info", Method::Get | Method::Head, [this](const QHttpServerRequest& request) {
        return guarded("GET /get_info", [&] {
            const QString userId =
                request.query().queryItemValue(QStringLiteral("userId"), QUrl::FullyDecoded);
            if (!ids::isValidUserId(userId)) {
                return badId("userId");
            }
            // The app asks with its temporary id too; that id never has a profile.
            if (UserIdentity::isTemporaryId(userId)) {
                return notFound("account");
            }
            if (auto wait = _throttled(_proxies.clientOf(request))) {
                return std::move(*wait);
            }
            // An unknown id has its miss counted in _user(). A known user without an account gets
            // the same 404, but no miss is counted for it.
            const std::optional<QString> user = _user(userId, _proxies.clientOf(request));
            const std::optional<AccountRecord> account =
                user ? _repository.account(*user) : std::nullopt;
            if (!account) {
                return notFound("account");
            }
            return QHttpServerResponse(QJsonObject{{QStringLiteral("email"), account->email},
                                                   {QStringLiteral("name"), account->name}});
        });
    });

    http.route("/message_quality", Method::Post, [this](const QHttpServerRequest& request) {
        return guarded("POST /message_quality", [&] {
            auto body = http::jsonBody(request, _config.maxJsonBody);
            if (auto* failure = std::get_if<QHttpServerResponse>(&body)) {
                return std::move(*failure);
            }
            const QJsonObject& json = std::get<QJsonObject>(body);
            const QString userId = json.value(QLatin1String("userId")).toString();
            const QJsonValue messageId = json.value(QLatin1String("messageId"));
            // The default of -1 puts anything that is not a number below the smallest id allowed.
            const double number = messageId.toDouble(-1);
            if (!ids::isValidUserId(userId)) {
                return badId("userId");
            }
            // JSON numbers arrive as doubles, so whole ones are picked out by comparison: 7 equals
            // its integer part and passes, 7.5 does not, and 0 is too small.
            if (!messageId.isDouble() || number < 1 || number != qint64(number)) {
                return badId("messageId");
            }
            if (auto wait = _throttled(_proxies.clientOf(request))) {
                return std::move(*wait);
            }
            const std::optional<QString> user = _user(userId, _proxies.clientOf(request));
            // An unknown user and feedback that could not be added get the same answer, so the
            // client cannot tell which of the two ids was wrong.
            if (!user || !_repository.addNegativeFeedback(qint64(number), *user)) {
                // For an unknown user _user() has already counted the miss; counting only the
                // other case here keeps it at one miss for each request.
                if (user) {
                    _guards.lookups.miss(_proxies.clientOf(request).toString());
                }
                return notFound("message");
            }
            return http::data(QJsonObject{{QStringLiteral("messageId"), qint64(number)}});
        });
    });

    http.route("/images/<arg>", Method::Get | Method::Head,
               [this](const QString& imageId, const QHttpServerRequest& request) {
                   return guarded("GET /images/:imageId", [&] {
                       if (!ids::isValidObjectId(imageId)) {
                           return badId("image id");
                       }
                       if (auto wait = _throttled(_proxies.clientOf(request))) {
                           return std::move(*wait);
                       }
                       // The image id is all that is asked for, since the address built by
                       // imageUrl() carries nothing else.
                       std::optional<ImageRecord> image = _repository.image(imageId);
                       if (!image) {
                           _guards.lookups.miss(_proxies.clientOf(request).toString());
                           return notFound("image");
                       }
                       // The picture goes out as raw bytes with its stored content type, outside
                       // the "data" envelope; errors on this route are still JSON.
                       QHttpServerResponse response(image->contentType, image->bytes);
                       // The id names the content for good: the picture never changes.
                       response.setHeader("Cache-Control", "private, max-age=31536000, immutable");
                       return response;
                   });
               });
}

} // namespace kavex::server
