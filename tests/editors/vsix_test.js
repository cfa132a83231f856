'use strict';
// The VS Code extension as the target velmark_vsix packs it: the archive
// holds the manifest, the client, the grammar, the language configuration,
// the licence and the protocol library the client loads (no module needed
// only for packing), and extension/package.json names the extension with
// the project's version, the language with its files and encoding, the
// grammar, the settings and the client. The archive is unpacked and the
// client's modules are found from within it.
//   node vsix_test.js VSIX VERSION
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [vsix, version] = process.argv.slice(2);
const failures = [];
function check(what, test) {
  try {
    test();
  } catch (error) {
    failures.push(`${what}: ${error.message}`);
  }
}

const entries = childProcess.execFileSync('unzip', ['-Z1', vsix], { encoding: 'utf8' }).split('\n').filter(Boolean);
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'vsix-'));
try {
  childProcess.execFileSync('unzip', ['-q', vsix, '-d', scratch]);
  const extension = path.join(scratch, 'extension');
  const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
  const inArchive = (file) => entries.includes(path.posix.join('extension', path.posix.normalize(file)));

  check('the archive', () => {
    for (const file of ['extension.vsixmanifest', 'extension/package.json', 'extension/LICENSE.txt', 'extension/README.md',
      'extension/node_modules/vscode-languageserver-protocol/package.json',
      'extension/node_modules/vscode-jsonrpc/package.json']) {
      assert(entries.includes(file), `${file} missing`);
    }
    const development = entries.filter((entry) => entry.startsWith('extension/node_modules/@vscode/'));
    assert.deepStrictEqual(development, [], 'modules for packing only');
  });
  check('name and version', () => {
    assert.strictEqual(manifest.name, 'velmark');
    assert.strictEqual(manifest.version, version);
    assert.match(fs.readFileSync(path.join(scratch, 'extension.vsixmanifest'), 'utf8'), new RegExp(`Id="velmark" Version="${version}"`));
  });
  check('main', () => {
    assert(inArchive(manifest.main), `${manifest.main} is not in the archive`);
    assert(manifest.activationEvents.includes('onLanguage:velmark'), 'no activation on the language');
  });
  const contributes = manifest.contributes || {};
  check('contributes.languages', () => {
    const language = contributes.languages.find((entry) => entry.id === 'velmark');
    assert(language, 'no language velmark');
    assert.deepStrictEqual([...language.filenamePatterns].sort(), ['VELMARKD.TXT', 'velmark*.txt']);
    assert(inArchive(language.configuration), `${language.configuration} is not in the archive`);
    JSON.parse(fs.readFileSync(path.join(extension, language.configuration), 'utf8'));
  });
  check('contributes.grammars', () => {
    const grammar = contributes.grammars.find((entry) => entry.language === 'velmark');
    assert(grammar, 'no grammar for velmark');
    assert.strictEqual(grammar.scopeName, 'source.velmark');
    assert(inArchive(grammar.path), `${grammar.path} is not in the archive`);
    const rules = JSON.parse(fs.readFileSync(path.join(extension, grammar.path), 'utf8'));
    assert.strictEqual(rules.scopeName, grammar.scopeName);
  });
  check('contributes.configurationDefaults', () => {
    const defaults = contributes.configurationDefaults['[velmark]'];
    assert.strictEqual(defaults['files.encoding'], 'cp437');
    assert.strictEqual(defaults['files.eol'], '\r\n');
  });
  check('contributes.configuration', () => {
    const properties = contributes.configuration.properties;
    assert.strictEqual(properties['velmark.headerLines'].type, 'integer');
    assert.strictEqual(properties['velmark.headerWord'].type, 'string');
    assert.deepStrictEqual(properties['velmark.encoding'].enum, ['cp437', 'latin1']);
    assert.strictEqual(properties['velmark.encoding'].default, 'cp437');
    assert.strictEqual(properties['velmark.serverPath'].default, 'velmark-lsp');
  });
  check('the client\'s modules', () => {
    const client = fs.readFileSync(path.join(extension, manifest.main), 'utf8');
    const modules = [...client.matchAll(/require\('([^']+)'\)/g)].map((found) => found[1]);
    const builtIn = new Set(require('module').builtinModules);
    for (const name of modules) {
      if (name === 'vscode' || builtIn.has(name)) continue;
      const found = require.resolve(name, { paths: [extension] });
      assert(found.startsWith(extension + path.sep), `${name} is found outside the extension, at ${found}`);
    }
    assert(modules.includes('vscode-languageserver-protocol/node'), 'the protocol library is not loaded');
  });
} finally {
  fs.rmSync(scratch, { recursive: true, force: true });
}
for (const failure of failures) console.log(`FAILED: ${failure}`);
if (failures.length === 0) console.log(`${vsix}: extension velmark ${version} as packed`);
process.exit(failures.length === 0 ? 0 : 1);
