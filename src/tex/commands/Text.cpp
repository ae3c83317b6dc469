// SPDX-License-Identifier: MIT
// Text inside formulas: \text, \textbf, \textit, \mbox …, in the text fonts (Cyrillic too).
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/ListNode.h"
#include "tex/Parser.h"
#include "tex/TextNode.h"

#include <algorithm>
#include <utility>

namespace tex {

namespace {

// Builds the nodes for text set inside formulas. parseText chooses a shape and has the parser read
// the argument in it, while accents and symbols become text nodes in the parser's current shape.
// The number stored at registration is a shape, a combining mark or a table row, depending on the
// handler.
NodePtr parseText(Parser& p, QStringView name, int shape) {
    TextShape s = static_cast<TextShape>(shape);
    if (p.mode() == ParseMode::Text) {
        // Nested shapes combine: \textbf{\textit{…}} is bold italic.
        const TextShape outer = p.textShape();
        const bool bold = s == TextShape::Bold || outer == TextShape::Bold ||
                          outer == TextShape::BoldItalic || s == TextShape::BoldItalic;
        const bool italic = s == TextShape::Italic || outer == TextShape::Italic ||
                            outer == TextShape::BoldItalic || s == TextShape::BoldItalic;
        // Three outcomes: \text and the boxes take over the outer shape; \textrm, \textup and
        // \textnormal skip both branches and reset to the regular shape they were registered with;
        // the others use the flags. \textsf inside \textbf therefore stays bold.
        if (name == u"text" || name == u"mbox" || name == u"hbox")
            s = outer;
        else if (name != u"textrm" && name != u"textup" && name != u"textnormal")
            s = bold && italic ? TextShape::BoldItalic
                : bold         ? TextShape::Bold
                : italic       ? TextShape::Italic
                               : TextShape::Regular;
    }
    return std::make_unique<ListNode>(p.parseTextArgument(name, s));
}

// \'{e}, \"{o}, \c{c} …: the letter with a combining mark, composed where Unicode can.
NodePtr parseTextAccent(Parser& p, QStringView name, int mark) {
    QString text = p.parseStringArgument(name, 1);
    // The argument arrives as source text, so \i is still a command here and has to be replaced by
    // its dotless letter.
    if (text == u"\\i")
        text = QStringLiteral("\u0131");
    if (text == u"\\j")
        text = QStringLiteral("\u0237");
    // The mark belongs right after the first letter: "ea" with an acute becomes "éa". A letter
    // stored as a surrogate pair takes two units and must not be split. For an empty argument the
    // min below gives position 0, leaving the mark alone.
    const qsizetype first = !text.isEmpty() && text[0].isHighSurrogate() ? 2 : 1;
    text.insert(std::min(first, text.size()), QChar(char16_t(mark)));
    return std::make_unique<TextNode>(text.normalized(QString::NormalizationForm_C), p.textShape());
}

struct TextSymbol {
    const char16_t* name;
    const char16_t* text;
};

constexpr TextSymbol kTextSymbols[] = {
    {u"i", u"\u0131"},
    {u"j", u"\u0237"},
    {u"ss", u"\u00DF"},
    {u"o", u"\u00F8"},
    {u"O", u"\u00D8"},
    {u"ae", u"\u00E6"},
    {u"AE", u"\u00C6"},
    {u"oe", u"\u0153"},
    {u"OE", u"\u0152"},
    {u"aa", u"\u00E5"},
    {u"l", u"\u0142"},
    {u"L", u"\u0141"},
    {u"textendash", u"\u2013"},
    {u"textemdash", u"\u2014"},
    {u"textbackslash", u"\\"},
    {u"textasciitilde", u"~"},
    {u"textquoteleft", u"\u2018"},
    {u"textquoteright", u"\u2019"},
    {u"textbullet", u"\u2022"},
    {u"textdagger", u"\u2020"},
    {u"textellipsis", u"\u2026"},
    {u"textdegree", u"\u00B0"},
    {u"textnumero", u"\u2116"},
};

NodePtr parseTextSymbol(Parser& p, QStringView, int index) {
    // Without a length, fromUtf16 reads up to the literal's terminating zero.
    return std::make_unique<TextNode>(QString::fromUtf16(kTextSymbols[index].text), p.textShape());
}

// Handlers take a plain int, so the shape is cast here and cast back in parseText.
constexpr int shape(TextShape s) {
    return static_cast<int>(s);
}

} // namespace

void registerText(CommandRegistry& r) {
    for (const char16_t* name :
         {u"text", u"textrm", u"textup", u"textnormal", u"mbox", u"hbox", u"textsf", u"texttt"})
        r.add(name, parseText, shape(TextShape::Regular), AnyMode);
    r.add(u"textbf", parseText, shape(TextShape::Bold), AnyMode);
    r.add(u"textit", parseText, shape(TextShape::Italic), AnyMode);
    r.add(u"emph", parseText, shape(TextShape::Italic), AnyMode);
    static constexpr std::pair<const char16_t*, char16_t> kAccents[] = {
        {u"'", 0x301}, {u"`", 0x300}, {u"^", 0x302}, {u"\"", 0x308}, {u"~", 0x303},
        {u"=", 0x304}, {u".", 0x307}, {u"u", 0x306}, {u"v", 0x30C},  {u"H", 0x30B},
        {u"c", 0x327}, {u"r", 0x30A}, {u"k", 0x328},
    };
    // Accents and symbols exist in text mode only, whereas the \text family is registered for any
    // mode.
    for (const auto& [name, mark] : kAccents)
        r.add(name, parseTextAccent, mark, TextMode);
    for (int i = 0; i < static_cast<int>(std::size(kTextSymbols)); ++i)
        r.add(kTextSymbols[i].name, parseTextSymbol, i, TextMode);
}

} // namespace tex
