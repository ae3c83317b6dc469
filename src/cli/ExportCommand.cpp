// SPDX-License-Identifier: MIT
#include "ExportCommand.h"

#include "ChatPairs.h"
#include "CliError.h"
#include "application/use_case/chat/ChatUseCases.h"
#include "core/Errors.h"
#include "platform/imageio/PictureFileSaver.h"
#include "rendering/markdown/ChatMarkdownExport.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace kavex::cli {
namespace {

// Exports one chat as Markdown, to stdout or to a file with its pictures beside it. run() loads
// the pairs through chatPairs(), looks up the title with _titleOf() and builds one link per pair.
// For a file it saves the pictures, replaces the links of those that succeeded and only then
// formats the document. Failed pictures do not stop the export; reasonOf() words them for messages
// printed once the file is written.
QString reasonOf(imageio::PictureFileSaver::Failure failure) {
    using Failure = imageio::PictureFileSaver::Failure;
    switch (failure) {
    case Failure::none:
        break;
    case Failure::refusedAddress:
        return QStringLiteral("its address is not allowed");
    case Failure::tooManyBytes:
        return QStringLiteral("it is larger than 20 MB");
    case Failure::timedOut:
        return QStringLiteral("the download timed out");
    case Failure::failed:
        return QStringLiteral("the download failed");
    case Failure::notAPicture:
        return QStringLiteral("it is no PNG, JPEG or WebP picture");
    case Failure::notWritten:
        return QStringLiteral("its file could not be written");
    }
    return {};
}

} // namespace

ExportCommand::ExportCommand(ServiceRegistry& registry, QTextStream& out, QTextStream& err)
    : _registry(registry)
    , _out(out)
    , _err(err) {}

QCoro::Task<QString> ExportCommand::_titleOf(const QString& chatId) {
    // The list reads a failure as "no chats": the chat is then exported under a plain title.
    const QList<ChatInfo> chats = co_await _registry.get<GetChatsInfoUseCase>()->execute();
    for (const ChatInfo& chat : chats) {
        if (chat.id == chatId) {
            co_return chat.name;
        }
    }
    co_return QString();
}

QCoro::Task<int> ExportCommand::run(QString chatId, std::optional<QString> outputPath) {
    // Comes first, so that an unknown id ends the command before the title or any picture is
    // requested.
    const QList<MessageResponse> pairs = co_await chatPairs(_registry, chatId);
    const QString title = co_await _titleOf(chatId);

    // links has one entry per pair, empty where there is no picture; urls and pictured hold only
    // the pictures, in step. With pictures in pairs 0 and 2, pictured is {0, 2}, so the second
    // result below updates links[2] and is reported as question 3.
    QStringList links;
    QList<QUrl> urls;
    QList<qsizetype> pictured; // the pair of each picture
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const QString url = pairs[i].imageUrl.value_or(QString());
        links.append(url);
        if (!url.isEmpty()) {
            urls.append(QUrl(url));
            pictured.append(i);
        }
    }
    // Nothing is downloaded for stdout, so the links keep the backend addresses.
    if (!outputPath) {
        _out << rendering::ChatMarkdownExport::format(title, pairs, links);
        co_return 0;
    }

    const QFileInfo target(*outputPath);
    // Checked before the downloads, so that a mistyped folder fails without fetching or saving
    // pictures.
    if (!target.absoluteDir().exists()) {
        throw CliError(QStringLiteral("cannot write %1: no such folder").arg(*outputPath));
    }
    imageio::ImageService images;
    imageio::PictureFileSaver saver(images);
    // Arguments in locals: temporaries inside a co_await expression are not safe with g++ 12.
    const QDir folder = target.absoluteDir();
    // Drops only the last suffix: "notes.v2.md" gives "notes.v2" as the stem for the picture
    // names.
    const QString baseName = target.completeBaseName();
    const QList<imageio::PictureFileSaver::Saved> saved =
        co_await saver.save(urls, folder, baseName);
    QStringList failures;
    for (qsizetype k = 0; k < saved.size(); ++k) {
        // A picture that could not be had stays linked by its address.
        if (saved[k].ok()) {
            links[pictured[k]] = saved[k].fileName;
        } else {
            // Picture addresses carry secret ids: the question names the picture instead.
            failures.append(QStringLiteral("the picture of question %1 was not saved: %2")
                                .arg(pictured[k] + 1)
                                .arg(reasonOf(saved[k].failure)));
        }
    }
    // QSaveFile replaces the target only on commit(), so a failed write leaves an earlier export
    // as it was.
    QSaveFile file(target.absoluteFilePath());
    const QByteArray document = rendering::ChatMarkdownExport::format(title, pairs, links).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(document) != document.size() ||
        !file.commit()) {
        throw CliError(QStringLiteral("cannot write %1: %2").arg(*outputPath, file.errorString()));
    }
    // The document is already committed here: the command ends with status 1, yet the file stays,
    // with the missing pictures linked by address.
    if (!failures.isEmpty()) {
        for (const QString& failure : failures) {
            _err << "kavex-cli: " << failure << '\n';
        }
        throw CliError(QStringLiteral("%1 written, but %2 of %3 pictures could not be saved")
                           .arg(*outputPath)
                           .arg(failures.size())
                           .arg(saved.size()));
    }
    co_return 0;
}

} // namespace kavex::cli
