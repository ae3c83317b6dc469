// SPDX-License-Identifier: MIT
#pragma once

#include "Node.h"

#include <QStringView>

#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace tex {

class Parser;

/// Parses a command's arguments and returns its atom (or nullptr for commands that only
/// change the parser's state). `data` is the value given at registration.
using CommandHandler = NodePtr (*)(Parser& parser, QStringView name, int data);

enum CommandMode : quint8 { MathMode = 1, TextMode = 2, AnyMode = 3 };

struct Command {
    CommandHandler handler;
    int data;
    quint8 modes;
};

/// Every command the parser knows, filled by one registration function per family.
class CommandRegistry {
public:
    static const CommandRegistry& instance();

    void add(const char16_t* name, CommandHandler handler, int data = 0, quint8 modes = MathMode);
    void add(std::initializer_list<const char16_t*> names, CommandHandler handler, int data = 0,
             quint8 modes = MathMode);
    [[nodiscard]] const Command* find(QStringView name) const;

private:
    CommandRegistry();
    std::unordered_map<std::u16string_view, Command> _commands;
};

} // namespace tex
