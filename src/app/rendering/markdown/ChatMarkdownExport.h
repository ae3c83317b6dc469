// SPDX-License-Identifier: MIT
#pragma once

#include "domain/model/MessageResponse.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kavex::rendering {

// A conversation as one Markdown document: the chat's name as the heading, each question
// quoted with its picture, each answer as written with its formulas normalised. The window's
// export and the command line's write the same text through this one formatter.
class ChatMarkdownExport {
public:
    // Longest name of a file we suggest, in characters, before ".md".
    static constexpr int kMaxFileBaseLength = 80;

    // pictureLinks: for each pair by its position, where its picture is to be found (a file
    // name beside the document or an address); an empty or missing entry shows none.
    [[nodiscard]] static QString format(const QString& title, const QList<MessageResponse>& pairs,
                                        const QStringList& pictureLinks = {});

    // The chat's name made safe as a file name on every desktop: no path separators,
    // reserved or control characters, no leading dot; "chat" when nothing is left.
    [[nodiscard]] static QString fileBaseName(const QString& title);
};

} // namespace kavex::rendering
