// SPDX-License-Identifier: MIT
#pragma once

#include "Token.h"

#include <vector>

namespace tex {

/// Splits TeX source into tokens with TeX's category codes; comments are dropped.
std::vector<Token> tokenize(QStringView source);

} // namespace tex
