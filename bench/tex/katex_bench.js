// KaTeX renderToString over the corpus: layouts per second and median microseconds.
//   node katex_bench.js CORPUS
const katex = require('katex');
require('katex/contrib/mhchem');
const readCorpus = require('./corpus.js');

const corpus = readCorpus(process.argv[2]);
const repeats = 300;
let accepted = 0;
for (const e of corpus) {
  try {
    katex.renderToString(e.formula, { displayMode: e.display, throwOnError: true });
    accepted++;
  } catch (err) {
    e.failed = true;
  }
}
// Warm the JIT before timing.
for (let i = 0; i < 20; i++)
  for (const e of corpus) katex.renderToString(e.formula, { displayMode: e.display, throwOnError: false });
const perFormula = [];
const start = process.hrtime.bigint();
for (const e of corpus) {
  const t = process.hrtime.bigint();
  for (let i = 0; i < repeats; i++)
    katex.renderToString(e.formula, { displayMode: e.display, throwOnError: false });
  perFormula.push(Number(process.hrtime.bigint() - t) / 1000 / repeats);
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
perFormula.sort((a, b) => a - b);
console.log(JSON.stringify({
  formulas: corpus.length,
  accepted,
  layouts_per_second: (corpus.length * repeats) / seconds,
  median_us: perFormula[Math.floor(perFormula.length / 2)],
  max_us: perFormula[perFormula.length - 1],
}));
