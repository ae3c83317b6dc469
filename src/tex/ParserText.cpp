// SPDX-License-Identifier: MIT
// The parser in text mode (\text, \mbox …): characters gather into runs of one shape,
// spaces count, $…$ returns to math.
#include "ListNode.h"
#include "Parser.h"
#include "TexError.h"
#include "TextNode.h"

namespace tex {

namespace {

// Reads text-mode material into nodes. parseTextArgument switches the parser to text mode and the
// wanted shape, hands the work to _parseText and then puts both back; parseTextRest calls
// _parseText directly and works in whatever mode and shape are current. _parseText gathers
// characters into a run and closes it into a TextNode whenever a group, math or an ordinary
// command interrupts, so the nodes keep the source order.
QString describeText(const Token& t) {
    return t.is(TokenKind::End) ? QStringLiteral("end of input")
                                : QLatin1Char('\'') + tokenText(t) + QLatin1Char('\'');
}

} // namespace

NodeList Parser::parseTextArgument(QStringView command, TextShape shape) {
    skipSpaces();
    const ParseMode savedMode = _mode;
    const TextShape savedShape = _textShape;
    _mode = ParseMode::Text;
    _textShape = shape;
    NodeList list;
    if (peekToken().is(TokenKind::BeginGroup)) {
        nextToken();
        list = _parseText(true);
    } else {
        const Token& t = peekToken();
        // Checked here because _parseText(false) would quietly return an empty list at the end of
        // input or at a closing brace.
        if (t.is(TokenKind::End) || t.is(TokenKind::EndGroup) || t.is(TokenKind::AlignTab))
            parseError(QStringLiteral("Missing argument 1 for \\%1").arg(command));
        list = _parseText(false);
    }
    _mode = savedMode;
    _textShape = savedShape;
    return list;
}

NodeList Parser::parseTextRest() {
    // The closing brace stays unread, since the code that opened the group still has to consume
    // it.
    return _parseText(true, false);
}

NodeList Parser::_parseText(bool braced, bool consumeClose) {
    _enter(true);
    NodeList list;
    QString run;
    // The shape is read when the run is closed, not when its characters arrive, so a run must be
    // flushed before anything that could change the shape.
    auto flush = [&] {
        if (!run.isEmpty()) {
            list.push_back(std::make_unique<TextNode>(run, _textShape));
            run.clear();
        }
    };
    // A case that ends in `continue` keeps reading; one that breaks out of the switch reaches the
    // final `break` and ends the loop. Unbraced, the second pass stops at once: \text ab takes
    // only the a.
    for (bool first = true;; first = false) {
        if (!braced && !first)
            break;
        const Token& t = peekToken();
        switch (t.kind) {
        case TokenKind::End:
            if (braced)
                parseError(QStringLiteral("Missing close brace '}' in text"));
            break;
        case TokenKind::EndGroup:
            if (braced && consumeClose)
                nextToken();
            break;
        case TokenKind::Letter:
        case TokenKind::Other:
        case TokenKind::Space:
        case TokenKind::Active: {
            const Token c = nextToken();
            countAtoms();
            if (c.is(TokenKind::Space) || c.is(TokenKind::Active))
                run += c.is(TokenKind::Space) ? QLatin1Char(' ') : QChar(0xA0);
            else
                run += c.name.toString();
            continue;
        }
        case TokenKind::BeginGroup: {
            nextToken();
            flush();
            // The inner group's nodes are spliced into this list, so braces leave no node of their
            // own.
            NodeList inner = _parseText(true);
            for (NodePtr& n : inner)
                list.push_back(std::move(n));
            continue;
        }
        case TokenKind::MathShift: {
            nextToken();
            flush();
            const ParseMode saved = _mode;
            // Math mode must be on before parseExpression reads its first token; the saved mode
            // returns only after the closing token has been taken.
            _mode = ParseMode::Math;
            NodeList math = parseExpression();
            if (!nextToken().is(TokenKind::MathShift))
                parseError(QStringLiteral("Missing closing '$' in text"));
            _mode = saved;
            list.push_back(std::make_unique<ListNode>(std::move(math)));
            continue;
        }
        case TokenKind::Command: {
            const Token c = nextToken();
            // Escaped specials and the control space are plain characters here: they join the
            // current run without a flush.
            if (c.name.size() == 1 && QStringView(u"$%&#_{} ").contains(c.name[0])) {
                run += c.name.toString();
                continue;
            }
            flush();
            if (c.name == u"(") {
                // \( … \): math inside text, as $ … $ is.
                const ParseMode saved = _mode;
                _mode = ParseMode::Math;
                NodeList math = parseExpression();
                if (!nextToken().isCommand(u")"))
                    parseError(QStringLiteral("Missing closing '\\)' in text"));
                _mode = saved;
                list.push_back(std::make_unique<ListNode>(std::move(math)));
                continue;
            }
            if (NodePtr n = _parseCommand(c))
                list.push_back(std::move(n));
            continue;
        }
        default: {
            const Token c = nextToken();
            parseError(QStringLiteral("Unexpected %1 in text").arg(describeText(c)));
        }
        }
        break;
    }
    flush();
    _leave(true);
    return list;
}

} // namespace tex
