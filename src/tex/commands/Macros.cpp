// SPDX-License-Identifier: MIT
// Macros: the library's own (written in TeX) and \newcommand, \renewcommand, \def.
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/Limits.h"
#include "tex/MacroExpander.h"
#include "tex/Parser.h"
#include "tex/TexError.h"

#include <string_view>
#include <unordered_map>

namespace tex {

namespace {

struct MacroEntry {
    const char16_t* name;
    BuiltinMacro macro;
};

constexpr MacroEntry kMacros[] = {
    {u"iff", {0, u"\\;\\Longleftrightarrow\\;"}},
    {u"implies", {0, u"\\;\\Longrightarrow\\;"}},
    {u"impliedby", {0, u"\\;\\Longleftarrow\\;"}},
    {u"bmod", {0, u"\\mathbin{\\mathrm{mod}}"}},
    {u"pmod", {1, u"\\mkern8mu(\\mathrm{mod}\\mkern6mu#1)"}},
    {u"pod", {1, u"\\mkern8mu(#1)"}},
    {u"mod", {1, u"\\mkern12mu\\mathrm{mod}\\,\\,#1"}},
    {u"lt", {0, u"<"}},
    {u"gt", {0, u">"}},
    {u"hdots", {0, u"\\ldots"}},
    {u"R", {0, u"\\mathbb{R}"}},
    {u"N", {0, u"\\mathbb{N}"}},
    {u"Z", {0, u"\\mathbb{Z}"}},
    {u"Q", {0, u"\\mathbb{Q}"}},
    {u"C", {0, u"\\mathbb{C}"}},
    {u"Reals", {0, u"\\mathbb{R}"}},
    {u"varlimsup", {0, u"\\limsup"}},
    {u"varliminf", {0, u"\\liminf"}},
    {u"textdegree", {0, u"\\degree"}},
    {u"mathstrut", {0, u"\\vphantom{(}"}},
    // Bra-ket and norms as the braket and physics packages write them; models use them freely.
    {u"bra", {1, u"\\mathopen{\\langle}#1\\mathclose{|}"}},
    {u"ket", {1, u"\\mathopen{|}#1\\mathclose{\\rangle}"}},
    {u"braket", {1, u"\\mathopen{\\langle}#1\\mathclose{\\rangle}"}},
    {u"Bra", {1, u"\\left\\langle #1\\right|"}},
    {u"Ket", {1, u"\\left|#1\\right\\rangle"}},
    {u"abs", {1, u"\\left|#1\\right|"}},
    {u"norm", {1, u"\\left\\|#1\\right\\|"}},
    {u"ensuremath", {1, u"#1"}},
    {u"hfill", {0, u""}},
    {u"AA", {0, u"\\mathring{\\mathrm{A}}"}},
};

using MacroTable = std::unordered_map<std::u16string_view, BuiltinMacro>;

const MacroTable& macroTable() {
    static const MacroTable table = [] {
        MacroTable t;
        for (const MacroEntry& e : kMacros)
            t.emplace(std::u16string_view(e.name), e.macro);
        return t;
    }();
    return table;
}

Token readMacroName(Parser& p, QStringView command) {
    p.skipSpaces();
    MacroExpander& x = p.expander();
    Token t = x.nextRaw();
    if (t.is(TokenKind::BeginGroup)) {
        t = x.nextRaw();
        while (t.is(TokenKind::Space))
            t = x.nextRaw();
        Token close = x.nextRaw();
        while (close.is(TokenKind::Space))
            close = x.nextRaw();
        if (!close.is(TokenKind::EndGroup))
            parseError(
                QStringLiteral("\\%1 expects one control sequence as its name").arg(command));
    }
    if (!t.is(TokenKind::Command) || t.name.isEmpty())
        parseError(QStringLiteral("\\%1 expects a control sequence as its name").arg(command));
    return t;
}

NodePtr parseNewCommand(Parser& p, QStringView name, int) {
    const Token macro = readMacroName(p, name);
    int arguments = 0;
    if (const auto count = p.parseOptionalString()) {
        bool ok = false;
        arguments = count->trimmed().toInt(&ok);
        if (!ok || arguments < 0 || arguments > 9)
            parseError(QStringLiteral("Invalid number of arguments for \\%1: '%2'")
                           .arg(macro.name, *count));
    }
    if (p.peekToken().isChar(U'['))
        parseError(QStringLiteral("Optional macro arguments are not supported"));
    std::vector<Token> body = p.expander().readArgument();
    p.expander().define(macro.name.toString(), arguments, std::move(body));
    return nullptr;
}

NodePtr parseDef(Parser& p, QStringView name, int) {
    MacroExpander& x = p.expander();
    const Token macro = x.nextRaw();
    if (!macro.is(TokenKind::Command) || macro.name.isEmpty())
        parseError(QStringLiteral("\\%1 expects a control sequence as its name").arg(name));
    int arguments = 0;
    for (;;) {
        Token t = x.nextRaw();
        if (t.is(TokenKind::BeginGroup)) {
            x.unget(t);
            break;
        }
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("Missing body for \\%1").arg(macro.name));
        if (!t.is(TokenKind::Parameter))
            parseError(QStringLiteral("Delimited macro parameters are not supported in \\%1")
                           .arg(macro.name));
        const Token number = x.nextRaw();
        if (!number.is(TokenKind::Other) || number.ch != static_cast<char32_t>(U'1' + arguments))
            parseError(
                QStringLiteral("Parameters of \\%1 must be numbered in order").arg(macro.name));
        ++arguments;
        if (arguments > 9)
            parseError(QStringLiteral("Too many parameters for \\%1").arg(macro.name));
    }
    std::vector<Token> body = x.readArgument();
    x.define(macro.name.toString(), arguments, std::move(body));
    return nullptr;
}

} // namespace

const BuiltinMacro* findBuiltinMacro(QStringView name) {
    const MacroTable& t = macroTable();
    auto it = t.find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
    return it == t.end() ? nullptr : &it->second;
}

void registerMacros(CommandRegistry& r) {
    r.add({u"newcommand", u"renewcommand", u"providecommand"}, parseNewCommand, 0, AnyMode);
    r.add(u"def", parseDef, 0, AnyMode);
}

} // namespace tex
