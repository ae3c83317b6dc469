// Renders the corpus with MathJax (SVG output) and compares each formula's width and
// height with ours (from `tex_bench CORPUS --metrics`, a JSON file).
//   node mathjax_compare.js CORPUS OURS.json
const fs = require('fs');
const { mathjax } = require('mathjax-full/js/mathjax.js');
const { TeX } = require('mathjax-full/js/input/tex.js');
const { SVG } = require('mathjax-full/js/output/svg.js');
const { liteAdaptor } = require('mathjax-full/js/adaptors/liteAdaptor.js');
const { RegisterHTMLHandler } = require('mathjax-full/js/handlers/html.js');
const { AllPackages } = require('mathjax-full/js/input/tex/AllPackages.js');
const readCorpus = require('./corpus.js');

const corpus = readCorpus(process.argv[2]);
const ours = JSON.parse(fs.readFileSync(process.argv[3], 'utf8'));
const adaptor = liteAdaptor();
RegisterHTMLHandler(adaptor);
const packages = AllPackages.filter((p) => p !== 'noundefined' && p !== 'noerrors');
const tex = new TeX({ packages, formatError: (jax, err) => { throw err; } });
const svg = new SVG({ fontCache: 'none' });
const doc = mathjax.document('', { InputJax: tex, OutputJax: svg });
const X_HEIGHT = 0.442; // MathJax sizes its SVG in ex of its TeX font

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : null;
};
const rows = [];
let mathjaxAccepted = 0;
let oursAccepted = 0;
let both = 0;
for (const e of corpus) {
  let mj = null;
  try {
    const node = doc.convert(e.formula, { display: e.display, em: 16, ex: 8, containerWidth: 1280 });
    const s = adaptor.firstChild(node);
    const w = parseFloat(adaptor.getAttribute(s, 'width')) * X_HEIGHT;
    const h = parseFloat(adaptor.getAttribute(s, 'height')) * X_HEIGHT;
    if (!adaptor.outerHTML(node).includes('data-mjx-error')) mj = { width: w, height: h };
  } catch (err) {
    mj = null;
  }
  const o = ours[e.name] && ours[e.name].ok ? ours[e.name] : null;
  if (mj) mathjaxAccepted++;
  if (o) oursAccepted++;
  const row = { name: e.name, mathjax: !!mj, ours: !!o };
  if (mj && o) {
    both++;
    row.width_ratio = +(o.width / mj.width).toFixed(3);
    row.height_ratio = +(o.height / mj.height).toFixed(3);
  }
  rows.push(row);
}
const paired = rows.filter((r) => r.width_ratio !== undefined);
console.log(JSON.stringify({
  formulas: corpus.length,
  accepted: { ours: oursAccepted, mathjax: mathjaxAccepted, both },
  median_width_ratio: median(paired.map((r) => r.width_ratio)),
  median_height_ratio: median(paired.map((r) => r.height_ratio)),
  per_formula: rows,
}));
