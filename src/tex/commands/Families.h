// SPDX-License-Identifier: MIT
#pragma once

#include "tex/Dimension.h"
#include "tex/Node.h"

#include <optional>

namespace tex {

class CommandRegistry;
class Parser;

void registerAccents(CommandRegistry& registry);
void registerBoxes(CommandRegistry& registry);
void registerChemistry(CommandRegistry& registry);
void registerColour(CommandRegistry& registry);
void registerDecorations(CommandRegistry& registry);
void registerDelimiters(CommandRegistry& registry);
void registerEnvironments(CommandRegistry& registry);
void registerFonts(CommandRegistry& registry);
void registerFractions(CommandRegistry& registry);
void registerMacros(CommandRegistry& registry);
void registerOperators(CommandRegistry& registry);
void registerRadicals(CommandRegistry& registry);
void registerSpacing(CommandRegistry& registry);
void registerText(CommandRegistry& registry);

/// \over, \choose, \atop, \above: the infix forms of fractions (Fractions.cpp).
NodePtr makeInfixFraction(QStringView name, NodeList numerator, NodeList denominator,
                          std::optional<Dimension> thickness = std::nullopt);
/// f', f'': the nucleus followed by prime glyphs, which the font draws raised (Scripts.cpp).
NodePtr makePrimed(NodePtr base, int primes);
/// A large operator for its code point typed directly (∑, ∫), or null (Operators.cpp).
NodePtr makeTypedOperator(char32_t codePoint);
/// Lines separated by & and \\ at the top level: typeset as an aligned block (Environments.cpp).
NodePtr parseTopLevelAlignment(Parser& parser, NodeList firstCell);

} // namespace tex
