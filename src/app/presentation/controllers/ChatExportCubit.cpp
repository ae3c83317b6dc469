// SPDX-License-Identifier: MIT
#include "presentation/controllers/ChatExportCubit.h"

#include "platform/imageio/ImageService.h"
#include "platform/imageio/PictureFileSaver.h"
#include "presentation/controllers/FeedbackNotifier.h"
#include "rendering/markdown/ChatMarkdownExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kavex {
namespace {

// Exports one chat to a file: the pairs are loaded, their pictures saved into the target's folder,
// and the Markdown text written last, because its links depend on which pictures were saved. The
// exporting flag in the state is the lock: it is set before the first suspension and cleared by
// _finish, which the load failure, the write failure and both successful endings go through.
// Closing the controller during either wait ends the coroutine silently, with no file written. The
// helpers here build the Russian texts of the toasts.
QString quoted(const QString& name) {
    return QStringLiteral("«%1»").arg(name);
}

// "2", "2 и 5", "2, 3 и 5"
QString numbers(const QList<qsizetype>& items) {
    QStringList texts;
    for (qsizetype item : items)
        texts.append(QString::number(item));
    // No items give an empty string and a single item stands alone, so the joining below can count
    // on at least two.
    if (texts.size() < 2)
        return texts.join(QString());
    // For 2, 3, 5 the 5 is taken off, the rest becomes "2, 3", and " и 5" is appended. With two
    // items the rest is one number and gets no comma.
    const QString last = texts.takeLast();
    return texts.join(QStringLiteral(", ")) + QStringLiteral(" и ") + last;
}

} // namespace

ChatExportCubit::ChatExportCubit(std::shared_ptr<GetChatMessagesUseCase> getMessages,
                                 QObject* parent)
    : Controller<ChatExportState>(ChatExportState{}, parent)
    , _getMessages(std::move(getMessages))
    , _images(new imageio::ImageService(this))
    , _saver(new imageio::PictureFileSaver(*_images, this)) {
    connect(_saver, &imageio::PictureFileSaver::progressed, this, [this](int done, int total) {
        // Progress counts only while an export is running; a late report must not write picture
        // counts into the idle state.
        if (!isClosed() && state().exporting) {
            ChatExportState next = state();
            next.picturesSaved = done;
            next.picturesTotal = total;
            setState(next);
        }
    });
}

ChatExportCubit::~ChatExportCubit() = default;

void ChatExportCubit::_finish(const QString& error) {
    // An empty error means there is nothing more to tell. The toast is shown even when the
    // controller has been closed, while the state is touched only when it is open.
    if (!error.isEmpty())
        FeedbackNotifier::current().showError(error);
    if (!isClosed())
        setState({});
}

bool ChatExportCubit::refusesAnother() {
    if (!state().exporting)
        return false;
    FeedbackNotifier::current().showError(
        QStringLiteral("Дождитесь конца экспорта чата %1.").arg(quoted(state().chatName)));
    return true;
}

QCoro::Task<> ChatExportCubit::exportChat(ChatInfo chat, QString path) {
    // The closed check comes first, so a closed controller returns without a toast.
    if (isClosed() || refusesAnother())
        co_return;
    // Set before the first co_await, so that a second call made during the load is already
    // refused. The picture total stays 0 until the pairs are known.
    setState({true, chat.id, chat.name, 0, 0});
    const QFileInfo target(path);
    const QString fileName = target.fileName();

    QList<MessageResponse> pairs;
    try {
        auto loaded = co_await untilClosed(_getMessages->execute(chat.id));
        if (!loaded)
            co_return;
        pairs = std::move(*loaded);
    } catch (const std::exception&) {
        _finish(QStringLiteral("Не удалось загрузить чат %1. Проверьте соединение и попробуйте "
                               "ещё раз.")
                    .arg(quoted(chat.name)));
        co_return;
    }

    // The links list keeps one entry per pair, empty where there is no picture, while urls holds
    // only the pictures; pictured maps an index in urls back to its pair. With pictures on pairs 1
    // and 3 of four, pictured is {1, 3}, and a failure of the second download reports question 4.
    QStringList links;
    QList<QUrl> urls;
    QList<qsizetype> pictured;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        links.append(pairs[i].imageUrl.value_or(QString()));
        if (!links.back().isEmpty()) {
            urls.append(QUrl(links.back()));
            pictured.append(i);
        }
    }
    setState({true, chat.id, chat.name, 0, int(urls.size())});
    // Arguments in locals: temporaries inside a co_await expression are not safe with g++ 12.
    const QDir folder = target.absoluteDir();
    const QString baseName = target.completeBaseName();
    auto saved = co_await untilClosed(_saver->save(urls, folder, baseName));
    if (!saved)
        co_return;
    QList<qsizetype> missing; // questions, from 1
    for (qsizetype k = 0; k < saved->size(); ++k) {
        // A picture that could not be had stays linked by its address: the text is kept.
        if ((*saved)[k].ok())
            links[pictured[k]] = (*saved)[k].fileName;
        else
            missing.append(pictured[k] + 1);
    }

    const QByteArray document =
        rendering::ChatMarkdownExport::format(chat.name, pairs, links).toUtf8();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves an existing file as it was.
    QSaveFile file(target.absoluteFilePath());
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        _finish(QStringLiteral("Не удалось записать файл %1: %2")
                    .arg(quoted(fileName), file.errorString()));
        co_return;
    }
    // The file is already complete here; the error toast only names the questions whose pictures
    // remain web links.
    if (!missing.isEmpty()) {
        _finish(
            QStringLiteral("Чат сохранён в %1, но картинки к %2 %3 скачать не удалось: в "
                           "файле на них оставлены ссылки.")
                .arg(quoted(fileName),
                     missing.size() == 1 ? QStringLiteral("вопросу") : QStringLiteral("вопросам"),
                     numbers(missing)));
        co_return;
    }
    FeedbackNotifier::current().showFeedback(
        QStringLiteral("Чат сохранён в %1").arg(quoted(fileName)));
    _finish();
}

} // namespace kavex
