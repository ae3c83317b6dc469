// SPDX-License-Identifier: MIT
#pragma once

namespace tex {

// Bounds that keep time and memory small for any input.
inline constexpr int kMaxSourceLength = 20000;
inline constexpr int kMaxDepth = 60;
inline constexpr int kMaxAtoms = 20000;
inline constexpr int kMaxExpansions = 5000;
inline constexpr int kMaxPendingTokens = 100000;
inline constexpr int kMaxExpandedTokens = 200000;
inline constexpr int kMaxMatrixCells = 4000;
inline constexpr int kMaxMatrixColumns = 100;
inline constexpr int kMaxAssemblyRepeats = 200;
inline constexpr double kMaxDimensionEm = 200.0;
inline constexpr int kMaxMacroDefinitions = 200;

} // namespace tex
