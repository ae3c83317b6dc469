#!/usr/bin/env bash
# The TeX engine beside the reference renderers, on the test corpus, in one run:
# speed against KaTeX renderToString, widths and heights against MathJax's SVG output.
# Prints {"speed": {"kavex": …, "katex": …, "ratio": …}, "mathjax_comparison": …}.
#   bench/tex/run.sh [build dir]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
corpus="$root/tests/tex/corpus.tsv"
export NODE_PATH="$root/deps/npm/node_modules"
ours=$("$build/bench/tex/tex_bench" "$corpus")
katex=$(node "$root/bench/tex/katex_bench.js" "$corpus")
metrics=$(mktemp)
trap 'rm -f "$metrics"' EXIT
"$build/bench/tex/tex_bench" "$corpus" --metrics >"$metrics"
comparison=$(node "$root/bench/tex/mathjax_compare.js" "$corpus" "$metrics")
ratio=$(node -e "const a=$ours,b=$katex;console.log((a.layouts_per_second/b.layouts_per_second).toFixed(1))")
printf '{"speed":{"kavex":%s,"katex":%s,"throughput_ratio":%s},"mathjax_comparison":%s}\n' \
  "$ours" "$katex" "$ratio" "$comparison"
