'use strict';
// The client of velmark-lsp for VS Code: starts the server (velmark.serverPath,
// with --stdio) on the first map file, speaks the Language Server Protocol to
// it over the child's standard streams through vscode-languageserver-protocol,
// and turns its answers into VS Code's diagnostics, quick fixes, formatting
// and navigation. The settings velmark.headerLines, velmark.headerWord and
// velmark.encoding go to the server as its initialization options and as the
// workspace configuration it asks for.
const childProcess = require('child_process');
const vscode = require('vscode');
const protocol = require('vscode-languageserver-protocol/node');

const language = 'velmark';
const selector = { language };

// The section `velmark` as the server reads it: only the settings given.
function settings() {
  const configuration = vscode.workspace.getConfiguration('velmark');
  const section = {};
  for (const name of ['headerLines', 'headerWord', 'encoding']) {
    const value = configuration.get(name);
    if (value !== undefined && value !== null && value !== '') section[name] = value;
  }
  return section;
}

// --- From the protocol's shapes to VS Code's and back ------------------------

const toPosition = (position) => new vscode.Position(position.line, position.character);
const toRange = (range) => new vscode.Range(toPosition(range.start), toPosition(range.end));
const fromPosition = (position) => ({ line: position.line, character: position.character });
const fromRange = (range) => ({ start: fromPosition(range.start), end: fromPosition(range.end) });
const toUri = (uri) => vscode.Uri.parse(uri);
const toLocation = (location) =>
  new vscode.Location(toUri(location.uri || location.targetUri), toRange(location.range || location.targetSelectionRange));
const toTextEdit = (edit) => new vscode.TextEdit(toRange(edit.range), edit.newText);

const severities = {
  1: vscode.DiagnosticSeverity.Error,
  2: vscode.DiagnosticSeverity.Warning,
  3: vscode.DiagnosticSeverity.Information,
  4: vscode.DiagnosticSeverity.Hint,
};

function toDiagnostic(given) {
  const diagnostic = new vscode.Diagnostic(
    toRange(given.range), given.message, severities[given.severity] ?? vscode.DiagnosticSeverity.Error);
  diagnostic.source = given.source;
  diagnostic.code = given.code;
  diagnostic.relatedInformation = (given.relatedInformation || []).map(
    (related) => new vscode.DiagnosticRelatedInformation(toLocation(related.location), related.message));
  return diagnostic;
}

function fromDiagnostic(diagnostic) {
  const reversed = Object.keys(severities).find((key) => severities[key] === diagnostic.severity);
  return {
    range: fromRange(diagnostic.range),
    message: diagnostic.message,
    severity: Number(reversed),
    source: diagnostic.source,
    code: typeof diagnostic.code === 'object' ? diagnostic.code.value : diagnostic.code,
  };
}

function toWorkspaceEdit(given) {
  const edit = new vscode.WorkspaceEdit();
  for (const [uri, edits] of Object.entries(given.changes || {})) edit.set(toUri(uri), edits.map(toTextEdit));
  for (const change of given.documentChanges || []) {
    if (change.textDocument) edit.set(toUri(change.textDocument.uri), change.edits.map(toTextEdit));
  }
  return edit;
}

function toCodeAction(given) {
  const action = new vscode.CodeAction(given.title, given.kind ? vscode.CodeActionKind.Empty.append(given.kind) : undefined);
  if (given.edit) action.edit = toWorkspaceEdit(given.edit);
  if (given.diagnostics) action.diagnostics = given.diagnostics.map(toDiagnostic);
  action.isPreferred = given.isPreferred;
  return action;
}

function toSymbol(given) {
  if (given.location) {
    return new vscode.SymbolInformation(given.name, given.kind - 1, given.containerName || '', toLocation(given.location));
  }
  const symbol = new vscode.DocumentSymbol(
    given.name, given.detail || '', given.kind - 1, toRange(given.range), toRange(given.selectionRange));
  symbol.children = (given.children || []).map(toSymbol);
  return symbol;
}

function toCompletion(given) {
  const item = new vscode.CompletionItem(given.label, given.kind ? given.kind - 1 : undefined);
  item.detail = given.detail;
  item.sortText = given.sortText;
  item.filterText = given.filterText;
  if (given.textEdit) {
    item.range = toRange(given.textEdit.range || given.textEdit.replace);
    item.insertText = given.textEdit.newText;
  } else if (given.insertText !== undefined) {
    item.insertText = given.insertText;
  }
  return item;
}

function toHover(given) {
  const contents = Array.isArray(given.contents) ? given.contents : [given.contents];
  const shown = contents.map((content) => {
    if (typeof content === 'string') return new vscode.MarkdownString(content);
    if (content.kind === 'plaintext') return new vscode.MarkdownString().appendText(content.value);
    if (content.language) return new vscode.MarkdownString().appendCodeblock(content.value, content.language);
    return new vscode.MarkdownString(content.value);
  });
  return new vscode.Hover(shown, given.range ? toRange(given.range) : undefined);
}

// --- The connection ------------------------------------------------------

class Client {
  constructor(context) {
    this.context = context;
    this.output = vscode.window.createOutputChannel('Velmark language server');
    this.diagnostics = vscode.languages.createDiagnosticCollection(language);
    this.opened = new Set();
  }

  async start() {
    const program = vscode.workspace.getConfiguration('velmark').get('serverPath') || 'velmark-lsp';
    this.child = childProcess.spawn(program, ['--stdio'], { stdio: ['pipe', 'pipe', 'pipe'] });
    this.child.stderr.on('data', (data) => this.output.append(data.toString()));
    this.exited = new Promise((resolve) => this.child.once('exit', resolve));
    const started = new Promise((resolve, reject) => {
      this.child.once('spawn', resolve);
      this.child.once('error', reject);
    });
    try {
      await started;
    } catch (error) {
      vscode.window.showErrorMessage(`velmark-lsp could not be started as ${program}: ${error.message}`);
      return false;
    }
    this.connection = protocol.createProtocolConnection(
      new protocol.StreamMessageReader(this.child.stdout), new protocol.StreamMessageWriter(this.child.stdin));
    this.connection.onNotification(protocol.PublishDiagnosticsNotification.type, (params) =>
      this.diagnostics.set(toUri(params.uri), params.diagnostics.map(toDiagnostic)));
    this.connection.onRequest(protocol.ConfigurationRequest.type, (params) =>
      params.items.map((item) => (item.section === 'velmark' ? settings() : null)));
    this.connection.onRequest(protocol.ApplyWorkspaceEditRequest.type, async (params) =>
      ({ applied: await vscode.workspace.applyEdit(toWorkspaceEdit(params.edit)) }));
    this.connection.onNotification(protocol.LogMessageNotification.type, (params) => this.output.appendLine(params.message));
    this.connection.onNotification(protocol.ShowMessageNotification.type, (params) =>
      vscode.window.showInformationMessage(params.message));
    this.connection.listen();

    const folder = vscode.workspace.workspaceFolders?.[0];
    await this.connection.sendRequest(protocol.InitializeRequest.type, {
      processId: process.pid,
      clientInfo: { name: 'velmark for VS Code' },
      rootUri: folder ? folder.uri.toString() : null,
      workspaceFolders: folder ? [{ uri: folder.uri.toString(), name: folder.name }] : null,
      initializationOptions: { velmark: settings() },
      capabilities: {
        general: { positionEncodings: ['utf-16'] },
        workspace: { configuration: true, didChangeConfiguration: {}, applyEdit: true },
        textDocument: {
          synchronization: { didSave: true },
          publishDiagnostics: { relatedInformation: true, versionSupport: true },
          codeAction: {
            codeActionLiteralSupport: { codeActionKind: { valueSet: ['quickfix', 'source.fixAll'] } },
            isPreferredSupport: true,
          },
          formatting: {},
          hover: { contentFormat: ['markdown', 'plaintext'] },
          definition: { linkSupport: true },
          references: {},
          documentSymbol: { hierarchicalDocumentSymbolSupport: true },
          completion: { completionItem: {} },
          rename: { prepareSupport: true },
        },
      },
    });
    this.connection.sendNotification(protocol.InitializedNotification.type, {});
    this.listen();
    return true;
  }

  listen() {
    const subscriptions = this.context.subscriptions;
    subscriptions.push(
      vscode.workspace.onDidOpenTextDocument((document) => this.open(document)),
      vscode.workspace.onDidChangeTextDocument((event) => this.change(event)),
      vscode.workspace.onDidSaveTextDocument((document) => this.save(document)),
      vscode.workspace.onDidCloseTextDocument((document) => this.close(document)),
      vscode.workspace.onDidChangeConfiguration((event) => {
        if (event.affectsConfiguration('velmark')) {
          this.connection.sendNotification(protocol.DidChangeConfigurationNotification.type,
            { settings: { velmark: settings() } });
        }
      }),
      vscode.languages.registerCodeActionsProvider(selector, {
        provideCodeActions: async (document, range, context) => {
          const actions = await this.connection.sendRequest(protocol.CodeActionRequest.type, {
            textDocument: { uri: document.uri.toString() },
            range: fromRange(range),
            context: {
              diagnostics: context.diagnostics.map(fromDiagnostic),
              only: context.only ? [context.only.value] : undefined,
            },
          });
          return (actions || []).map(toCodeAction);
        },
      }, { providedCodeActionKinds: [vscode.CodeActionKind.QuickFix, vscode.CodeActionKind.SourceFixAll] }),
      vscode.languages.registerDocumentFormattingEditProvider(selector, {
        provideDocumentFormattingEdits: async (document, options) => {
          const edits = await this.connection.sendRequest(protocol.DocumentFormattingRequest.type, {
            textDocument: { uri: document.uri.toString() },
            options: { tabSize: options.tabSize, insertSpaces: options.insertSpaces },
          });
          return (edits || []).map(toTextEdit);
        },
      }),
      vscode.languages.registerHoverProvider(selector, {
        provideHover: async (document, position) => {
          const hover = await this.connection.sendRequest(protocol.HoverRequest.type, this.at(document, position));
          return hover ? toHover(hover) : undefined;
        },
      }),
      vscode.languages.registerDefinitionProvider(selector, {
        provideDefinition: async (document, position) => {
          const found = await this.connection.sendRequest(protocol.DefinitionRequest.type, this.at(document, position));
          return found ? [].concat(found).map(toLocation) : undefined;
        },
      }),
      vscode.languages.registerReferenceProvider(selector, {
        provideReferences: async (document, position, context) => {
          const found = await this.connection.sendRequest(protocol.ReferencesRequest.type,
            { ...this.at(document, position), context: { includeDeclaration: context.includeDeclaration } });
          return (found || []).map(toLocation);
        },
      }),
      vscode.languages.registerDocumentSymbolProvider(selector, {
        provideDocumentSymbols: async (document) => {
          const symbols = await this.connection.sendRequest(protocol.DocumentSymbolRequest.type,
            { textDocument: { uri: document.uri.toString() } });
          return (symbols || []).map(toSymbol);
        },
      }),
      vscode.languages.registerCompletionItemProvider(selector, {
        provideCompletionItems: async (document, position) => {
          const found = await this.connection.sendRequest(protocol.CompletionRequest.type, this.at(document, position));
          const items = Array.isArray(found) ? found : found?.items || [];
          return new vscode.CompletionList(items.map(toCompletion), Boolean(found?.isIncomplete));
        },
      }, '(', ','),
      vscode.languages.registerRenameProvider(selector, {
        prepareRename: async (document, position) => {
          const found = await this.connection.sendRequest(protocol.PrepareRenameRequest.type, this.at(document, position));
          if (!found) throw new Error('No station to rename here');
          if (found.range) return { range: toRange(found.range), placeholder: found.placeholder };
          return found.start ? toRange(found) : undefined;
        },
        provideRenameEdits: async (document, position, newName) => {
          const edit = await this.connection.sendRequest(protocol.RenameRequest.type,
            { ...this.at(document, position), newName });
          return edit ? toWorkspaceEdit(edit) : undefined;
        },
      }),
    );
    for (const document of vscode.workspace.textDocuments) this.open(document);
  }

  at(document, position) {
    return { textDocument: { uri: document.uri.toString() }, position: fromPosition(position) };
  }

  open(document) {
    if (document.languageId !== language || this.opened.has(document.uri.toString())) return;
    this.opened.add(document.uri.toString());
    this.connection.sendNotification(protocol.DidOpenTextDocumentNotification.type, {
      textDocument: { uri: document.uri.toString(), languageId: language, version: document.version, text: document.getText() },
    });
  }

  change(event) {
    const uri = event.document.uri.toString();
    if (!this.opened.has(uri) || event.contentChanges.length === 0) return;
    this.connection.sendNotification(protocol.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version: event.document.version },
      contentChanges: event.contentChanges.map((change) => ({
        range: fromRange(change.range),
        rangeLength: change.rangeLength,
        text: change.text,
      })),
    });
  }

  save(document) {
    if (!this.opened.has(document.uri.toString())) return;
    this.connection.sendNotification(protocol.DidSaveTextDocumentNotification.type,
      { textDocument: { uri: document.uri.toString() } });
  }

  close(document) {
    const uri = document.uri.toString();
    if (!this.opened.delete(uri)) return;
    this.connection.sendNotification(protocol.DidCloseTextDocumentNotification.type, { textDocument: { uri } });
    this.diagnostics.delete(document.uri);
  }

  // shutdown and exit as the protocol asks; a server that does not end in
  // time is ended.
  async stop() {
    if (!this.connection) return;
    try {
      await Promise.race([
        this.connection.sendRequest(protocol.ShutdownRequest.type),
        new Promise((resolve) => setTimeout(resolve, 2000)),
      ]);
      this.connection.sendNotification(protocol.ExitNotification.type);
    } catch {
      // The server is gone already.
    }
    const timer = setTimeout(() => this.child.kill(), 2000);
    await this.exited;
    clearTimeout(timer);
    this.connection.dispose();
    this.diagnostics.dispose();
    this.output.dispose();
  }
}

let client;

async function activate(context) {
  client = new Client(context);
  if (!(await client.start())) client = undefined;
}

async function deactivate() {
  if (client) await client.stop();
  client = undefined;
}

module.exports = { activate, deactivate };
