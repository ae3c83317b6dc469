// SPDX-License-Identifier: MIT
#pragma once

#include "application/use_case/chat/ChatUseCases.h"
#include "core/Controller.h"
#include "domain/model/ChatInfo.h"
#include "presentation/controllers/ChatExportState.h"

namespace kavex {

namespace imageio {
class ImageService;
class PictureFileSaver;
} // namespace imageio

// Writes a chat from the history as a Markdown file: loads its pairs from the backend,
// saves its pictures beside the file, and tells the user how it went with a toast. One
// export runs at a time.
class ChatExportCubit : public Controller<ChatExportState> {
    Q_OBJECT
public:
    explicit ChatExportCubit(std::shared_ptr<GetChatMessagesUseCase> getMessages,
                             QObject* parent = nullptr);
    ~ChatExportCubit() override;

    // Never fails: every failure ends in an error toast. A second export while one runs is
    // refused with a toast.
    QCoro::Task<> exportChat(ChatInfo chat, QString path);
    // Shows that toast and answers true while an export runs: asked before a file is chosen.
    bool refusesAnother();

private:
    void _finish(const QString& error = {});

    std::shared_ptr<GetChatMessagesUseCase> _getMessages;
    imageio::ImageService* _images;
    imageio::PictureFileSaver* _saver;
};

} // namespace kavex
