'use strict';
// The VS Code extension's grammar (editors/vscode/syntaxes) through
// vscode-textmate and vscode-oniguruma, the grammar engine VS Code itself
// runs (installed by scripts/ensure_tools.sh --tests into node_modules/
// here): at each place of highlight_positions.tsv in velmark-highlight.txt,
// every character's innermost scope is the group's.
//   node textmate_test.js
const fs = require('fs');
const path = require('path');
const textmate = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const here = __dirname;
const grammarFile = path.join(here, '..', '..', 'editors', 'vscode', 'syntaxes', 'velmark.tmLanguage.json');

const scopes = {
  Callsign: 'variable.other.callsign.velmark',
  Locator: 'string.unquoted.locator.velmark',
  Type: 'constant.numeric.type.velmark',
  Frequency: 'constant.numeric.frequency.velmark',
  Radius: 'constant.numeric.radius.velmark',
  Links: 'entity.name.type.links.velmark',
  LinkMark: 'keyword.operator.link-type.velmark',
  Comment: 'comment.line.velmark',
  Delimiter: 'punctuation.separator.velmark',
  '-': 'source.velmark',
};

async function main() {
  const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (sources) => new oniguruma.OnigScanner(sources),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) =>
      scopeName === 'source.velmark'
        ? textmate.parseRawGrammar(fs.readFileSync(grammarFile, 'utf8'), grammarFile)
        : null,
  });
  const grammar = await registry.loadGrammar('source.velmark');

  // The lines without their line ends, as VS Code hands them over; a byte a
  // character (Node has no decoder of code page 437, and the one byte beyond
  // ASCII stands behind every position).
  const lines = fs.readFileSync(path.join(here, 'velmark-highlight.txt'), 'latin1').split('\r\n');
  const innermost = [];
  let state = textmate.INITIAL;
  for (const line of lines) {
    const result = grammar.tokenizeLine(line, state);
    const scopeAt = [];
    for (const token of result.tokens) {
      for (let column = token.startIndex; column < Math.min(token.endIndex, line.length); column++) {
        scopeAt[column] = token.scopes[token.scopes.length - 1];
      }
    }
    innermost.push(scopeAt);
    state = result.ruleStack;
  }

  let rows = 0;
  const failures = [];
  for (const row of fs.readFileSync(path.join(here, 'highlight_positions.tsv'), 'utf8').split('\n')) {
    const match = /^(\d+)\t(\d+)\t([^\t]+)\t(.+)$/.exec(row);
    if (!match) continue;
    rows++;
    const [, line, column, group, text] = match;
    const where = `${line}:${column} ${JSON.stringify(text)}`;
    const start = Number(column) - 1;
    if (lines[line - 1].slice(start, start + text.length) !== text) {
      failures.push(`${where} is not in the fixture`);
      continue;
    }
    for (let offset = 0; offset < text.length; offset++) {
      const found = innermost[line - 1][start + offset];
      if (found !== scopes[group]) {
        failures.push(`${where}, column ${start + offset + 1}: ${found}, not ${scopes[group]}`);
        break;
      }
    }
  }
  if (rows === 0) failures.push('no positions read');
  for (const failure of failures) console.log(`FAILED: ${failure}`);
  console.log(`${rows} positions checked`);
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack}`);
  process.exit(1);
});
