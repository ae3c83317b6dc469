// SPDX-License-Identifier: MIT
// Text inside formulas: \text, \textbf, \textit, \mbox …, in the text fonts (Cyrillic too).
#include "Families.h"
#include "tex/CommandRegistry.h"
#include "tex/Parser.h"

namespace tex {

namespace {

NodePtr parseText(Parser& p, QStringView name, int shape) {
    TextShape s = static_cast<TextShape>(shape);
    if (p.mode() == ParseMode::Text) {
        // Nested shapes combine: \textbf{\textit{…}} is bold italic.
        const TextShape outer = p.textShape();
        const bool bold = s == TextShape::Bold || outer == TextShape::Bold ||
                          outer == TextShape::BoldItalic || s == TextShape::BoldItalic;
        const bool italic = s == TextShape::Italic || outer == TextShape::Italic ||
                            outer == TextShape::BoldItalic || s == TextShape::BoldItalic;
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
}

} // namespace tex
