// SPDX-License-Identifier: MIT
#include "CommandRegistry.h"

#include "commands/Families.h"

namespace tex {

// Holds the table that maps command names to handlers. The first call to instance() builds it by
// running the registration functions, and callers then get it as const, so lookups need no lock.
const CommandRegistry& CommandRegistry::instance() {
    static const CommandRegistry registry;
    return registry;
}

CommandRegistry::CommandRegistry() {
    _commands.reserve(512);
    // These must use the reference they are given: calling instance() from here would re-enter its
    // unfinished initialisation. Where two register the same name, the later one wins.
    registerAccents(*this);
    registerBoxes(*this);
    registerChemistry(*this);
    registerColour(*this);
    registerDecorations(*this);
    registerDelimiters(*this);
    registerEnvironments(*this);
    registerFonts(*this);
    registerFractions(*this);
    registerMacros(*this);
    registerOperators(*this);
    registerRadicals(*this);
    registerSpacing(*this);
    registerText(*this);
}

void CommandRegistry::add(const char16_t* name, CommandHandler handler, int data, quint8 modes) {
    // The key is a view and copies no text, so names must outlive the registry, as string literals
    // do.
    _commands[std::u16string_view(name)] = Command{handler, data, modes};
}

void CommandRegistry::add(std::initializer_list<const char16_t*> names, CommandHandler handler,
                          int data, quint8 modes) {
    for (const char16_t* name : names)
        add(name, handler, data, modes);
}

const Command* CommandRegistry::find(QStringView name) const {
    auto it = _commands.find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
    return it == _commands.end() ? nullptr : &it->second;
}

} // namespace tex
