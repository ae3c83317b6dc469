// SPDX-License-Identifier: MIT
#pragma once

#include "core/ServiceRegistry.h"

#include <QCoro/QCoroTask>
#include <QTextStream>

#include <optional>

namespace kavex::cli {

// `export`: writes a chat as Markdown, the same document the window's export writes. On
// stdout its pictures are linked by their backend addresses; with an output file they are
// saved beside it and linked by file name.
class ExportCommand {
public:
    ExportCommand(ServiceRegistry& registry, QTextStream& out, QTextStream& err);

    QCoro::Task<int> run(QString chatId, std::optional<QString> outputPath);

private:
    QCoro::Task<QString> _titleOf(const QString& chatId);

    ServiceRegistry& _registry;
    QTextStream& _out;
    QTextStream& _err;
};

} // namespace kavex::cli
