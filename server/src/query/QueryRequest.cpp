// SPDX-License-Identifier: MIT
#include "query/QueryRequest.h"

#include "app/Ids.h"

namespace kavex::server {

namespace {

// Turns the arguments of a client's query event into a QueryRequest or a refusal with a code and a
// message for the user. parseQuery() checks field by field and returns at the first failure, so
// later steps can rely on what earlier ones proved, such as the model being known. Image types are
// read from the bytes themselves, and chat names are cut to this many UTF-16 units, ellipsis
// included.
constexpr qsizetype kMaxChatName = 60;

QueryRefusal refuse(const char* code, const QString& why) {
    return {QLatin1String(code), QStringLiteral("Сервер не принял вопрос: %1").arg(why)};
}

} // namespace

// Compares the leading signature bytes; an empty result means none of the four formats matched,
// which parseQuery() refuses.
QByteArray imageContentType(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) {
        return QByteArrayLiteral("image/jpeg");
    }
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) {
        return QByteArrayLiteral("image/png");
    }
    // RIFF is a container shared with other formats, so the tag at bytes 8 to 11 decides; bytes 4
    // to 7 hold a size and are skipped.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") {
        return QByteArrayLiteral("image/webp");
    }
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) {
        return QByteArrayLiteral("image/gif");
    }
    return {};
}

// Takes the first line that is not blank, with runs of whitespace folded to one space. A question
// without such a line, as when only a picture was sent, gets the fixed name.
QString chatNameFromQuestion(const QString& question) {
    QString line;
    for (const QString& candidate : question.split(u'\n')) {
        line = candidate.simplified();
        if (!line.isEmpty()) {
            break;
        }
    }
    if (line.isEmpty()) {
        return QStringLiteral("Новый чат");
    }
    if (line.size() <= kMaxChatName) {
        return line;
    }
    // Keeps 59 units to leave room for the ellipsis.
    QString cut = line.left(kMaxChatName - 1);
    const qsizetype space = cut.lastIndexOf(u' ');
    // With the last space at 52 the name ends there, on a whole word; with it at 10 the cut stays
    // at 59, since going back would lose most of the name.
    if (space > kMaxChatName / 2) {
        cut.truncate(space);
    }
    return cut.trimmed() + QStringLiteral("…");
}

std::variant<QueryRequest, QueryRefusal> parseQuery(const sio::Args& args,
                                                    const ServerConfig& config) {
    if (args.empty() || !args.front().isObject() || !args.front()["body"].isObject()) {
        return refuse("bad_request", QStringLiteral("нет тела запроса."));
    }
    const sio::Value& body = args.front()["body"];
    QueryRequest request;
    if (!body["prompt"].isString() || !body["model"].isString() || !body["userId"].isString() ||
        !body["sourceType"].isString()) {
        return refuse("bad_request",
                      QStringLiteral("в запросе нет вопроса, модели, пользователя или источника."));
    }
    request.prompt = body["prompt"].toString();
    request.model = body["model"].toString();
    request.userId = body["userId"].toString();
    request.sourceType = body["sourceType"].toString();
    if (request.prompt.size() > config.maxPromptChars) {
        return refuse("prompt_too_long", QStringLiteral("вопрос слишком длинный."));
    }
    if (!ids::isValidUserId(request.userId)) {
        return refuse("bad_user", QStringLiteral("неверный идентификатор пользователя."));
    }
    // The pointer is used again below to see whether this model takes pictures.
    const ModelConfig* model = config.model(request.model);
    if (!model) {
        // The name comes from the client, so only its first 80 units are echoed back.
        return refuse("unknown_model",
                      QStringLiteral("модель «%1» недоступна.").arg(request.model.left(80)));
    }
    const sio::Value& chatId = body["chatId"];
    if (chatId.isString()) {
        request.chatId = chatId.toString();
        if (!ids::isValidObjectId(request.chatId)) {
            return refuse("bad_chat", QStringLiteral("неверный идентификатор чата."));
        }
    } else if (!chatId.isNull()) {
        // Null leaves chatId empty, and AnswerSession then skips its check of the chat's owner;
        // other kinds are refused.
        return refuse("bad_chat", QStringLiteral("неверный идентификатор чата."));
    }

    if (body.contains(QStringLiteral("file")) && !body["file"].isNull()) {
        if (!body["file"].isBinary()) {
            return refuse("image_kind", QStringLiteral("картинка пришла не как файл."));
        }
        const QByteArray bytes = body["file"].toBinary();
        if (bytes.size() > config.maxImageBytes) {
            // The shift turns bytes into whole mebibytes, rounding down: 5242880 is shown as 5.
            return refuse("image_too_large",
                          QStringLiteral("картинка больше %1 МБ.").arg(config.maxImageBytes >> 20));
        }
        const QByteArray type = imageContentType(bytes);
        if (type.isEmpty()) {
            return refuse(
                "image_kind",
                QStringLiteral("картинка не распознана: подходят JPEG, PNG, WebP и GIF."));
        }
        if (!model->image) {
            return refuse("image_not_accepted",
                          QStringLiteral("модель «%1» не принимает картинки.").arg(model->title));
        }
        // The id stays empty here; AnswerSession::start() fills it in.
        request.image = ImageRecord{{}, type, bytes};
    }
    // Checked after the file, because a picture alone is a valid question.
    if (request.prompt.trimmed().isEmpty() && !request.image) {
        return refuse("empty_prompt", QStringLiteral("вопрос пуст."));
    }

    const sio::Value& history = body["history"];
    if (!history.isNull()) {
        if (!history.isArray()) {
            return refuse("bad_history", QStringLiteral("история беседы имеет неверный вид."));
        }
        const sio::Array& pairs = history.toArray();
        // Only the latest turns go upstream: the oldest fall away first.
        const size_t first = pairs.size() > size_t(config.maxHistoryPairs)
                                 ? pairs.size() - size_t(config.maxHistoryPairs)
                                 : 0;
        // With 25 pairs and a limit of 20 this starts at 5. The five skipped pairs are not
        // checked, so a malformed one among them does not refuse the question.
        for (size_t i = first; i < pairs.size(); ++i) {
            const sio::Value& pair = pairs[i];
            if (!pair["question"].isString() || !pair["response"].isString()) {
                return refuse("bad_history", QStringLiteral("история беседы имеет неверный вид."));
            }
            request.history.append({pair["question"].toString(), pair["response"].toString()});
        }
    }
    return request;
}

} // namespace kavex::server
