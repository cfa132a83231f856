'use strict';
// The VS Code extension's client (editors/vscode/extension.js) run in Node
// against the built velmark-lsp, VS Code's API given by vscode_stand_in.js
// and the protocol library taken from editors/vscode/node_modules, as the
// .vsix carries it: a map file open before activation gets the server's
// diagnostic, velmark.headerLines reaches the server as the initialization
// options, as the answer to its request for the workspace configuration and
// as a change of the configuration, a quick fix is offered at the
// diagnostic, an edit of the document reaches the server, a file opened
// later is judged, and deactivation comes to an end.
//   node vscode_client_test.js VELMARK_LSP
const Module = require('module');
const path = require('path');
const standIn = require('./vscode_stand_in');

const server = process.argv[2];
const { vscode, seen } = standIn;
const load = Module._load;
Module._load = function loadWithVscode(request, ...rest) {
  return request === 'vscode' ? vscode : load.call(this, request, ...rest);
};
const extension = require(path.join(__dirname, '..', '..', 'editors', 'vscode', 'extension.js'));

const failures = [];
const check = (ok, what) => {
  if (!ok) failures.push(what);
  return ok;
};
async function waitFor(what, predicate) {
  const deadline = Date.now() + 15000;
  while (Date.now() < deadline) {
    if (predicate()) return true;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return check(false, `no ${what}`);
}
const diagnosticsOf = (uri) => seen.diagnostics.get(uri) || [];
const named = (uri, message) => diagnosticsOf(uri).find((diagnostic) => diagnostic.message === message);

async function main() {
  const map = 'file:///maps/velmark.txt';
  const opened = standIn.document(map, 'Velmark map, test\r\nQQ1AA,JO31AA,1, , ,(QQ2BB),a\r\n');
  standIn.settle({ 'velmark.headerLines': 1, 'velmark.serverPath': server });
  standIn.open(opened);
  await extension.activate({ subscriptions: [] });
  // Changed before the server asks for the workspace configuration (after
  // `initialized`): its first judgement follows the initialization options,
  // the next one the answer.
  standIn.settle({ 'velmark.headerLines': 0, 'velmark.serverPath': server });
  const onHeaderLine = (diagnostics) => diagnostics.some((found) => found.range.start.line === 0);

  if (await waitFor('diagnostic "QQ2BB: no entry"', () => named(map, 'QQ2BB: no entry'))) {
    const first = seen.published.find((publication) => publication.uri === map);
    check(!onHeaderLine(first.diagnostics), 'the header line of the initialization options is judged');
    const diagnostic = named(map, 'QQ2BB: no entry');
    const { start, end } = diagnostic.range;
    check(diagnostic.range instanceof vscode.Range && start instanceof vscode.Position,
      'the diagnostic\'s range is no Range of Positions');
    check([start.line, start.character, end.line, end.character].join() === '1,20,1,25',
      `the diagnostic stands at ${JSON.stringify(diagnostic.range)}`);
    check(diagnostic.severity === vscode.DiagnosticSeverity.Error, `severity ${diagnostic.severity}`);

    const actions = await seen.providers.codeActions.provideCodeActions(opened, diagnostic.range,
      { diagnostics: [diagnostic], only: vscode.CodeActionKind.QuickFix });
    const fixes = actions.filter((action) => action.kind && action.kind.value === 'quickfix' && action.edit);
    check(fixes.length > 0 && fixes.every((fix) => fix.edit.entries.has(map)), 'no quick fix that edits the map file');
  }
  // Without a header block the title line is a station line, and a faulty one.
  await waitFor('diagnostic on the header line after the workspace configuration',
    () => onHeaderLine(diagnosticsOf(map)));

  // The link to the station without a line deleted in the editor.
  standIn.change({
    document: { uri: opened.uri, version: 2 },
    contentChanges: [{ range: new vscode.Range(new vscode.Position(1, 20), new vscode.Position(1, 25)), rangeLength: 5, text: '' }],
  });
  await waitFor('judgement of the edited text', () => !named(map, 'QQ2BB: no entry'));

  standIn.configure({ 'velmark.headerLines': 1, 'velmark.serverPath': server });
  await waitFor('header line left alone after the change of the settings', () => !onHeaderLine(diagnosticsOf(map)));

  const later = 'file:///maps/velmark-b.txt';
  standIn.open(standIn.document(later, 'Velmark map, more\r\nQQ2BB,JO31BB,1, , ,(QQ1AA),b\r\n'));
  await waitFor('diagnostic "QQ1AA: no entry" in the file opened later', () => named(later, 'QQ1AA: no entry'));

  const stopped = await Promise.race([
    extension.deactivate().then(() => true),
    new Promise((resolve) => setTimeout(() => resolve(false), 10000)),
  ]);
  check(stopped, 'deactivation did not end');
  check(seen.messages.length === 0, `messages shown: ${seen.messages.join('; ')}`);

  for (const failure of failures) console.log(`FAILED: ${failure}`);
  if (failures.length === 0) console.log('the client got the diagnostics, a quick fix and the settings through');
  process.exit(failures.length === 0 ? 0 : 1);
}

main().catch((error) => {
  console.log(`FAILED: ${error.stack}`);
  process.exit(1);
});
