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

// One row of the built-in macro table: the name as typed after the backslash, and the macro with
// its argument count and its body in TeX source. Rows are never parsed here. macroTable() indexes
// them by name, and findBuiltinMacro() hands out the entries. Macros defined inside a formula take
// another path: the parse functions below pass them to the expander's define().
struct MacroEntry {
    const char16_t* name;
    // The count has to cover the highest #n in the body. For \tmspace it is 3 although the body
    // uses only #1 and #2, so the third argument is still read and then dropped.
    BuiltinMacro macro;
};

// Bodies are TeX source, so each backslash is doubled for C++. A body may name another row: \angln
// becomes \angl{n}, and \angl in turn supplies the \overline and the right bar. When adding a row,
// make sure that it doesn't lead back to itself through such a chain. Names are case-sensitive, so
// \darr and \Darr are different arrows. An empty body with a count of 1, as for \message, swallows
// the argument and sets nothing.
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
    // Names from HTML entities and other packages that models copy.
    {u"Darr", {0, u"\\Downarrow"}},
    {u"dArr", {0, u"\\Downarrow"}},
    {u"darr", {0, u"\\downarrow"}},
    {u"Uarr", {0, u"\\Uparrow"}},
    {u"uArr", {0, u"\\Uparrow"}},
    {u"uarr", {0, u"\\uparrow"}},
    {u"Larr", {0, u"\\Leftarrow"}},
    {u"lArr", {0, u"\\Leftarrow"}},
    {u"larr", {0, u"\\leftarrow"}},
    {u"Rarr", {0, u"\\Rightarrow"}},
    {u"rArr", {0, u"\\Rightarrow"}},
    {u"rarr", {0, u"\\rightarrow"}},
    {u"Harr", {0, u"\\Leftrightarrow"}},
    {u"hArr", {0, u"\\Leftrightarrow"}},
    {u"Lrarr", {0, u"\\Leftrightarrow"}},
    {u"lrArr", {0, u"\\Leftrightarrow"}},
    {u"harr", {0, u"\\leftrightarrow"}},
    {u"lrarr", {0, u"\\leftrightarrow"}},
    {u"alef", {0, u"\\aleph"}},
    {u"alefsym", {0, u"\\aleph"}},
    {u"bull", {0, u"\\bullet"}},
    {u"clubs", {0, u"\\clubsuit"}},
    {u"diamonds", {0, u"\\diamondsuit"}},
    {u"hearts", {0, u"\\heartsuit"}},
    {u"spades", {0, u"\\spadesuit"}},
    {u"cnums", {0, u"\\mathbb{C}"}},
    {u"Complex", {0, u"\\mathbb{C}"}},
    {u"natnums", {0, u"\\mathbb{N}"}},
    {u"reals", {0, u"\\mathbb{R}"}},
    {u"real", {0, u"\\Re"}},
    {u"image", {0, u"\\Im"}},
    {u"Bbbk", {0, u"\\mathbb{k}"}},
    {u"empty", {0, u"\\emptyset"}},
    {u"exist", {0, u"\\exists"}},
    {u"infin", {0, u"\\infty"}},
    {u"isin", {0, u"\\in"}},
    {u"notni", {0, u"\\not\\ni"}},
    {u"lang", {0, u"\\langle"}},
    {u"rang", {0, u"\\rangle"}},
    {u"plusmn", {0, u"\\pm"}},
    {u"sdot", {0, u"\\cdot"}},
    {u"sect", {0, u"\\S"}},
    {u"sub", {0, u"\\subset"}},
    {u"sube", {0, u"\\subseteq"}},
    {u"supe", {0, u"\\supseteq"}},
    {u"thetasym", {0, u"\\vartheta"}},
    {u"weierp", {0, u"\\wp"}},
    {u"Dagger", {0, u"\\ddagger"}},
    {u"lq", {0, u"\\text{\\textquoteleft}"}},
    {u"rq", {0, u"\\text{\\textquoteright}"}},
    {u"textcopyright", {0, u"\\text{\u00A9}"}},
    {u"textregistered", {0, u"\\text{\u00AE}"}},
    {u"gvertneqq", {0, u"\\gneqq"}},
    {u"lvertneqq", {0, u"\\lneqq"}},
    {u"ngeqq", {0, u"\\ngeq"}},
    {u"nleqq", {0, u"\\nleq"}},
    {u"nsubseteqq", {0, u"\\nsubseteq"}},
    {u"nsupseteqq", {0, u"\\nsupseteq"}},
    {u"nshortmid", {0, u"\\nmid"}},
    {u"nshortparallel", {0, u"\\nparallel"}},
    {u"varsubsetneq", {0, u"\\subsetneq"}},
    {u"varsubsetneqq", {0, u"\\subsetneqq"}},
    {u"varsupsetneq", {0, u"\\supsetneq"}},
    {u"varsupsetneqq", {0, u"\\supsetneqq"}},
    {u"lBrace", {0, u"\\mathopen{\u2983}"}},
    {u"rBrace", {0, u"\\mathclose{\u2984}"}},
    {u"minuso", {0, u"\\mathbin{\\ominus}"}},
    {u"varcoppa", {0, u"\u03D9"}},
    {u"underbar", {1, u"\\underline{#1}"}},
    {u"plim", {0, u"\\mathop{\\mathrm{plim}}\\limits"}},
    {u"varinjlim", {0, u"\\mathop{\\underrightarrow{\\mathrm{lim}}}\\limits"}},
    {u"varprojlim", {0, u"\\mathop{\\underleftarrow{\\mathrm{lim}}}\\limits"}},
    {u"set", {1, u"\\{#1\\}"}},
    {u"Set", {1, u"\\left\\{#1\\right\\}"}},
    {u"Braket", {1, u"\\left\\langle #1\\right\\rangle"}},
    {u"angl", {1, u"\\left.\\overline{\\,#1\\,}\\right|"}},
    {u"angln", {0, u"\\angl{n}"}},
    {u"phase", {1, u"\\angle\\underline{#1}"}},
    {u"fbox", {1, u"\\boxed{\\text{#1}}"}},
    {u"newline", {0, u"\\\\"}},
    {u"TextOrMath", {2, u"#2"}},
    {u"message", {1, u""}},
    {u"errmessage", {1, u""}},
    {u"DOTSB", {0, u""}},
    {u"DOTSI", {0, u""}},
    {u"DOTSX", {0, u""}},
    {u"dotsx", {0, u"\\ldots"}},
    {u"tmspace", {3, u"\\hspace{#1#2}"}},
    {u"TeX", {0, u"\\textrm{T\\kern-.1667em\\raisebox{-.5ex}{E}\\kern-.125emX}"}},
    {u"LaTeX",
     {0, u"\\textrm{L\\kern-.36em\\raisebox{.2em}{$\\scriptstyle\\mathrm{A}$}\\kern-.15em\\TeX}"}},
    {u"KaTeX",
     {0, u"\\textrm{K\\kern-.17em\\raisebox{.2em}{$\\scriptstyle\\mathrm{A}$}\\kern-.15em\\TeX}"}},
    // Named colours of the Khan Academy palette, in shades from light (A) to dark.
    {u"blueA", {1, u"\\textcolor{D5E7F3}{#1}"}},
    {u"blueB", {1, u"\\textcolor{9DC7E2}{#1}"}},
    {u"blueC", {1, u"\\textcolor{66A6D2}{#1}"}},
    {u"blueD", {1, u"\\textcolor{2E86C1}{#1}"}},
    {u"blueE", {1, u"\\textcolor{205E87}{#1}"}},
    {u"goldA", {1, u"\\textcolor{F9EECC}{#1}"}},
    {u"goldB", {1, u"\\textcolor{F1D688}{#1}"}},
    {u"goldC", {1, u"\\textcolor{E8BF44}{#1}"}},
    {u"goldD", {1, u"\\textcolor{E0A800}{#1}"}},
    {u"goldE", {1, u"\\textcolor{9D7600}{#1}"}},
    {u"grayA", {1, u"\\textcolor{E6E6E6}{#1}"}},
    {u"grayB", {1, u"\\textcolor{D5D5D5}{#1}"}},
    {u"grayC", {1, u"\\textcolor{C4C4C4}{#1}"}},
    {u"grayD", {1, u"\\textcolor{B3B3B3}{#1}"}},
    {u"grayE", {1, u"\\textcolor{A2A2A2}{#1}"}},
    {u"grayF", {1, u"\\textcolor{919191}{#1}"}},
    {u"grayG", {1, u"\\textcolor{808080}{#1}"}},
    {u"grayH", {1, u"\\textcolor{6D6D6D}{#1}"}},
    {u"grayI", {1, u"\\textcolor{5A5A5A}{#1}"}},
    {u"greenA", {1, u"\\textcolor{D2ECDC}{#1}"}},
    {u"greenB", {1, u"\\textcolor{96D2AD}{#1}"}},
    {u"greenC", {1, u"\\textcolor{5AB87F}{#1}"}},
    {u"greenD", {1, u"\\textcolor{1E9E50}{#1}"}},
    {u"greenE", {1, u"\\textcolor{156F38}{#1}"}},
    {u"maroonA", {1, u"\\textcolor{E8D1D8}{#1}"}},
    {u"maroonB", {1, u"\\textcolor{C994A3}{#1}"}},
    {u"maroonC", {1, u"\\textcolor{AA576F}{#1}"}},
    {u"maroonD", {1, u"\\textcolor{8B1A3A}{#1}"}},
    {u"maroonE", {1, u"\\textcolor{611229}{#1}"}},
    {u"mintA", {1, u"\\textcolor{D8F4EC}{#1}"}},
    {u"mintB", {1, u"\\textcolor{70D7B9}{#1}"}},
    {u"mintC", {1, u"\\textcolor{2A8C70}{#1}"}},
    {u"purpleA", {1, u"\\textcolor{E8DAEF}{#1}"}},
    {u"purpleB", {1, u"\\textcolor{CAA8D9}{#1}"}},
    {u"purpleC", {1, u"\\textcolor{AC76C3}{#1}"}},
    {u"purpleD", {1, u"\\textcolor{8E44AD}{#1}"}},
    {u"purpleE", {1, u"\\textcolor{633079}{#1}"}},
    {u"redA", {1, u"\\textcolor{F7D6D6}{#1}"}},
    {u"redB", {1, u"\\textcolor{ED9E9E}{#1}"}},
    {u"redC", {1, u"\\textcolor{E36767}{#1}"}},
    {u"redD", {1, u"\\textcolor{D93030}{#1}"}},
    {u"redE", {1, u"\\textcolor{982222}{#1}"}},
    {u"tealA", {1, u"\\textcolor{D0EBEC}{#1}"}},
    {u"tealB", {1, u"\\textcolor{91D1D3}{#1}"}},
    {u"tealC", {1, u"\\textcolor{53B6B9}{#1}"}},
    {u"tealD", {1, u"\\textcolor{149CA0}{#1}"}},
    {u"tealE", {1, u"\\textcolor{0E6D70}{#1}"}},
    {u"blue", {1, u"\\textcolor{2E86C1}{#1}"}},
    {u"gray", {1, u"\\textcolor{808080}{#1}"}},
    {u"green", {1, u"\\textcolor{1E9E50}{#1}"}},
    {u"orange", {1, u"\\textcolor{E67E22}{#1}"}},
    {u"pink", {1, u"\\textcolor{E84393}{#1}"}},
    {u"purple", {1, u"\\textcolor{8E44AD}{#1}"}},
    {u"red", {1, u"\\textcolor{D93030}{#1}"}},
    {u"kaBlue", {1, u"\\textcolor{314453}{#1}"}},
    {u"kaGreen", {1, u"\\textcolor{71B307}{#1}"}},
    // Colons of the mathtools package.
    {u"vcentcolon", {0, u"\\mathrel{:}"}},
    {u"ratio", {0, u"\\mathrel{:}"}},
    {u"ordinarycolon", {0, u"\\mathord{:}"}},
    {u"dblcolon", {0, u"\\mathrel{::}"}},
    {u"coloncolon", {0, u"\\mathrel{::}"}},
    {u"colonequals", {0, u"\\mathrel{:=}"}},
    {u"coloneqq", {0, u"\\mathrel{:=}"}},
    {u"Coloneqq", {0, u"\\mathrel{::=}"}},
    {u"coloncolonequals", {0, u"\\mathrel{::=}"}},
    {u"coloneq", {0, u"\\mathrel{:-}"}},
    {u"Coloneq", {0, u"\\mathrel{::-}"}},
    {u"colonminus", {0, u"\\mathrel{:-}"}},
    {u"coloncolonminus", {0, u"\\mathrel{::-}"}},
    {u"eqcolon", {0, u"\\mathrel{-:}"}},
    {u"Eqcolon", {0, u"\\mathrel{-::}"}},
    {u"minuscolon", {0, u"\\mathrel{-:}"}},
    {u"minuscoloncolon", {0, u"\\mathrel{-::}"}},
    {u"eqqcolon", {0, u"\\mathrel{=:}"}},
    {u"Eqqcolon", {0, u"\\mathrel{=::}"}},
    {u"equalscolon", {0, u"\\mathrel{=:}"}},
    {u"equalscoloncolon", {0, u"\\mathrel{=::}"}},
    {u"colonapprox", {0, u"\\mathrel{:\\approx}"}},
    {u"Colonapprox", {0, u"\\mathrel{::\\approx}"}},
    {u"coloncolonapprox", {0, u"\\mathrel{::\\approx}"}},
    {u"approxcolon", {0, u"\\mathrel{\\approx:}"}},
    {u"approxcoloncolon", {0, u"\\mathrel{\\approx::}"}},
    {u"colonsim", {0, u"\\mathrel{:\\sim}"}},
    {u"Colonsim", {0, u"\\mathrel{::\\sim}"}},
    {u"coloncolonsim", {0, u"\\mathrel{::\\sim}"}},
    {u"simcolon", {0, u"\\mathrel{\\sim:}"}},
    {u"simcoloncolon", {0, u"\\mathrel{\\sim::}"}},
    // Font and operator names of older packages.
    {u"bold", {1, u"\\mathbf{#1}"}},
    {u"frak", {1, u"\\mathfrak{#1}"}},
    {u"mathsfit", {1, u"\\mathsf{#1}"}},
    {u"textmd", {1, u"\\textrm{#1}"}},
    {u"cotg", {0, u"\\operatorname{cotg}"}},
    {u"operatornamewithlimits", {1, u"\\operatorname*{#1}"}},
    {u"htmlClass", {2, u"#2"}},
    {u"htmlId", {2, u"#2"}},
    {u"htmlStyle", {2, u"#2"}},
    {u"htmlData", {2, u"#2"}},
};

using MacroTable = std::unordered_map<std::u16string_view, BuiltinMacro>;

// The table is built on the first call and shared by all later ones. Initialisation of a local
// static is thread-safe in C++, and nothing changes the table afterwards, so callers only read it.
const MacroTable& macroTable() {
    static const MacroTable table = [] {
        MacroTable t;
        // The keys are views of the string literals in kMacros. Those live as long as the program,
        // so the views can't dangle; a name built at run time couldn't be stored this way.
        // emplace() keeps the entry that is already there, so if a name were listed twice, the
        // first row would win.
        for (const MacroEntry& e : kMacros)
            t.emplace(std::u16string_view(e.name), e.macro);
        return t;
    }();
    return table;
}

// Reads the name for \newcommand and its kin, either bare as in \newcommand\a or in braces as in
// \newcommand{\a}. The tokens come raw from the expander, because the name may already be a macro
// and is wanted here as a name, not as its expansion. The checks rely on parseError() not
// returning.
Token readMacroName(Parser& p, QStringView command) {
    p.skipSpaces();
    MacroExpander& x = p.expander();
    Token t = x.nextRaw();
    // In braces, spaces are allowed on both sides of the name, so { \a } reads the same as {\a}.
    if (t.is(TokenKind::BeginGroup)) {
        t = x.nextRaw();
        while (t.is(TokenKind::Space))
            t = x.nextRaw();
        // Exactly one token may stand in the braces. With {\a\b} this reads \b where the closing
        // brace should be, and the error follows. Input that ends inside the braces stops here
        // too, since the end token is neither a space nor a closing brace.
        Token close = x.nextRaw();
        while (close.is(TokenKind::Space))
            close = x.nextRaw();
        if (!close.is(TokenKind::EndGroup))
            parseError(
                QStringLiteral("\\%1 expects one control sequence as its name").arg(command));
    }
    // Runs for both forms, so {x} and a bare x get the same message. A command token with an empty
    // name is refused as well, since it would give define() nothing to file the macro under.
    if (!t.is(TokenKind::Command) || t.name.isEmpty())
        parseError(QStringLiteral("\\%1 expects a control sequence as its name").arg(command));
    return t;
}

// Reads the parts in the order they are written: name, optional count in brackets, body. For
// \newcommand{\a}[2]{#1+#2} that gives \a, 2 and the tokens of #1+#2. The three spellings
// registered for this function differ only in the name shown in error messages.
NodePtr parseNewCommand(Parser& p, QStringView name, int) {
    const Token macro = readMacroName(p, name);
    int arguments = 0;
    // Without brackets the count stays 0. Empty brackets are not the same as none: toInt() fails
    // on an empty string, so [] is an error.
    if (const auto count = p.parseOptionalString()) {
        bool ok = false;
        arguments = count->trimmed().toInt(&ok);
        // TeX writes a parameter as # and a single digit from 1 to 9, so [9] is the largest count
        // and [10] is refused. Spaces around the number are fine, since it is trimmed first.
        if (!ok || arguments < 0 || arguments > 9)
            parseError(QStringLiteral("Invalid number of arguments for \\%1: '%2'")
                           .arg(macro.name, *count));
    }
    // A second bracket, as in \newcommand{\a}[2][x]{...}, would give a default for the first
    // argument. It has to be caught before the body is read, or the bracket would be taken for the
    // start of the body.
    if (p.peekToken().isChar(U'['))
        parseError(QStringLiteral("Optional macro arguments are not supported"));
    std::vector<Token> body = p.expander().readArgument();
    p.expander().define(macro.name.toString(), arguments, std::move(body));
    // A definition puts nothing on the page, so there is no node to return. The other functions
    // here return null for the same reason.
    return nullptr;
}

// Reads \def\a#1#2{...}. Here the count isn't given as a number but follows from the parameters
// between the name and the body. Unlike readMacroName(), it takes no braces around the name,
// because in \def an opening brace starts the body.
NodePtr parseDef(Parser& p, QStringView name, int) {
    MacroExpander& x = p.expander();
    const Token macro = x.nextRaw();
    if (!macro.is(TokenKind::Command) || macro.name.isEmpty())
        parseError(QStringLiteral("\\%1 expects a control sequence as its name").arg(name));
    int arguments = 0;
    // Each round reads one parameter as two tokens, # and its digit. The loop ends only at the
    // opening brace of the body or with an error.
    for (;;) {
        Token t = x.nextRaw();
        if (t.is(TokenKind::BeginGroup)) {
            // The brace goes back so that readArgument() meets the whole group and can find its
            // matching end.
            x.unget(t);
            break;
        }
        // Tested before the parameter check, so that \def\a#1 at the end of the input reports a
        // missing body and not a delimited parameter.
        if (t.is(TokenKind::End))
            parseError(QStringLiteral("Missing body for \\%1").arg(macro.name));
        // Other tokens in this place would be delimiters, which a call has to repeat, as the full
        // stop in \def\a#1.{...}. The expander is given only a count, so such a pattern can't be
        // passed on.
        if (!t.is(TokenKind::Parameter))
            parseError(QStringLiteral("Delimited macro parameters are not supported in \\%1")
                           .arg(macro.name));
        const Token number = x.nextRaw();
        // The digit must be the next in turn. With one parameter read, arguments is 1 and U'1' + 1
        // is '2', so #1#2 passes while #1#3 and a leading #2 fail.
        if (!number.is(TokenKind::Other) || number.ch != static_cast<char32_t>(U'1' + arguments))
            parseError(
                QStringLiteral("Parameters of \\%1 must be numbered in order").arg(macro.name));
        ++arguments;
        // After nine parameters the digit check above would expect U'1' + 9, which is the colon
        // that follows '9' in the character set. So #: would pass there, and this limit stops it.
        // An ordinary #10 fails earlier, because its '1' isn't that colon.
        if (arguments > 9)
            parseError(QStringLiteral("Too many parameters for \\%1").arg(macro.name));
    }
    std::vector<Token> body = x.readArgument();
    x.define(macro.name.toString(), arguments, std::move(body));
    return nullptr;
}

// \global and \long change nothing for a formula of its own.
NodePtr parsePrefix(Parser&, QStringView, int) {
    // Nothing is read from the parser, so in \global\def\a{x} the \def comes next and is handled
    // as usual.
    return nullptr;
}

// \let\a=b and \let\a b: \a becomes the token b; \futurelet\a b c: \a becomes c, and b c
// are read on.
NodePtr parseLet(Parser& p, QStringView name, int future) {
    // An alias is stored as a macro without arguments whose body is a single token. future is the
    // number given at registration: 0 for \let and 1 for \futurelet.
    MacroExpander& x = p.expander();
    const Token macro = x.nextRaw();
    if (!macro.is(TokenKind::Command) || macro.name.isEmpty())
        parseError(QStringLiteral("\\%1 expects a control sequence as its name").arg(name));
    // For \futurelet\a\b c, first is \b and second is c. No spaces and no equals sign are skipped
    // in this form; the two tokens are taken just as they come.
    if (future) {
        const Token first = x.nextRaw();
        const Token second = x.nextRaw();
        if (second.is(TokenKind::End))
            parseError(QStringLiteral("\\%1 needs two tokens after the name").arg(name));
        x.define(macro.name.toString(), 0, {second});
        // Both tokens go back in their old order, so \b is read next with c behind it. \a is
        // defined before that, because \b is usually a macro that looks at \a to learn what
        // follows it.
        x.insert({first, second});
        return nullptr;
    }
    // Spaces before the equals sign don't count, so \let\a =b and \let\a=b agree. When there is no
    // equals sign, the token found here is already the target.
    Token t = x.nextRaw();
    while (t.is(TokenKind::Space))
        t = x.nextRaw();
    // Only one equals sign is dropped, so \let\a== makes \a an equals sign. After it at most one
    // space is skipped; a second space token would itself become the target.
    if (t.isChar(U'=')) {
        t = x.nextRaw();
        if (t.is(TokenKind::Space))
            t = x.nextRaw();
    }
    // Placed after all the skipping, so one test covers both \let\a and \let\a= at the end of the
    // input.
    if (t.is(TokenKind::End))
        parseError(QStringLiteral("Missing token for \\%1").arg(name));
    x.define(macro.name.toString(), 0, {t});
    return nullptr;
}

} // namespace

// Returns null for a name that isn't built in. Otherwise the pointer leads into the static table,
// which doesn't change once built, so it stays valid and the caller must not delete it.
const BuiltinMacro* findBuiltinMacro(QStringView name) {
    const MacroTable& t = macroTable();
    // The view covers the name's characters without copying them. The length is passed explicitly
    // because a QStringView need not end in a null character.
    auto it = t.find(std::u16string_view(name.utf16(), static_cast<size_t>(name.size())));
    return it == t.end() ? nullptr : &it->second;
}

// The number after each function arrives as its last parameter. Only parseLet() reads it, so the 1
// for \futurelet is what separates it from \let.
void registerMacros(CommandRegistry& r) {
    r.add({u"newcommand", u"renewcommand", u"providecommand"}, parseNewCommand, 0, AnyMode);
    r.add({u"def", u"gdef", u"edef", u"xdef"}, parseDef, 0, AnyMode);
    r.add({u"global", u"long"}, parsePrefix, 0, AnyMode);
    r.add(u"let", parseLet, 0, AnyMode);
    r.add(u"futurelet", parseLet, 1, AnyMode);
}

} // namespace tex
