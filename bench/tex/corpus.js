// Reads tests/tex/corpus.tsv: [{name, display, formula}].
const fs = require('fs');
module.exports = function readCorpus(path) {
  return fs.readFileSync(path, 'utf8').split('\n')
    .filter((l) => l && !l.startsWith('#'))
    .map((l) => l.split('\t'))
    .filter((p) => p.length === 3)
    .map(([name, style, formula]) => ({ name, display: style === 'display', formula }));
};
