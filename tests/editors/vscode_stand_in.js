'use strict';
// The part of VS Code's extension API that editors/vscode/extension.js uses,
// with the same names, constructors and fields, for vscode_client_test.js to
// run the client outside VS Code. What the client registers and shows is
// kept in `seen`; `open`, `change` and `configure` act as VS Code would.
const seen = {
  providers: {},
  diagnostics: new Map(),
  published: [],
  messages: [],
  output: [],
};

class Position {
  constructor(line, character) {
    Object.assign(this, { line, character });
  }
}
class Range {
  constructor(start, end) {
    Object.assign(this, { start, end });
  }
}
class Location {
  constructor(uri, range) {
    Object.assign(this, { uri, range });
  }
}
class Uri {
  constructor(text) {
    this.text = text;
  }
  static parse(text) {
    return new Uri(text);
  }
  toString() {
    return this.text;
  }
}
const DiagnosticSeverity = { Error: 0, Warning: 1, Information: 2, Hint: 3 };
class Diagnostic {
  constructor(range, message, severity) {
    Object.assign(this, { range, message, severity });
  }
}
class DiagnosticRelatedInformation {
  constructor(location, message) {
    Object.assign(this, { location, message });
  }
}
class TextEdit {
  constructor(range, newText) {
    Object.assign(this, { range, newText });
  }
}
class WorkspaceEdit {
  constructor() {
    this.entries = new Map();
  }
  set(uri, edits) {
    this.entries.set(uri.toString(), edits);
  }
}
class CodeActionKind {
  constructor(value) {
    this.value = value;
  }
  append(part) {
    return new CodeActionKind(this.value ? `${this.value}.${part}` : part);
  }
}
CodeActionKind.Empty = new CodeActionKind('');
CodeActionKind.QuickFix = new CodeActionKind('quickfix');
CodeActionKind.SourceFixAll = new CodeActionKind('source.fixAll');
class CodeAction {
  constructor(title, kind) {
    Object.assign(this, { title, kind });
  }
}
class SymbolInformation {
  constructor(name, kind, containerName, location) {
    Object.assign(this, { name, kind, containerName, location });
  }
}
class DocumentSymbol {
  constructor(name, detail, kind, range, selectionRange) {
    Object.assign(this, { name, detail, kind, range, selectionRange, children: [] });
  }
}
class CompletionItem {
  constructor(label, kind) {
    Object.assign(this, { label, kind });
  }
}
class CompletionList {
  constructor(items, isIncomplete) {
    Object.assign(this, { items, isIncomplete });
  }
}
class MarkdownString {
  constructor(value = '') {
    this.value = value;
  }
  appendText(text) {
    this.value += text;
    return this;
  }
  appendCodeblock(code, language) {
    this.value += `\n\`\`\`${language}\n${code}\n\`\`\`\n`;
    return this;
  }
}
class Hover {
  constructor(contents, range) {
    Object.assign(this, { contents, range });
  }
}

// An event as VS Code offers it: a function that takes a listener.
function emitter() {
  const listeners = [];
  const event = (listener) => {
    listeners.push(listener);
    return { dispose: () => listeners.splice(listeners.indexOf(listener), 1) };
  };
  event.fire = (value) => listeners.forEach((listener) => listener(value));
  return event;
}

let settings = {};
const events = {
  open: emitter(),
  change: emitter(),
  save: emitter(),
  close: emitter(),
  configuration: emitter(),
};
const documents = [];

function register(kind) {
  return (selector, provider) => {
    seen.providers[kind] = provider;
    return { dispose() {} };
  };
}

const vscode = {
  Position, Range, Location, Uri, Diagnostic, DiagnosticSeverity, DiagnosticRelatedInformation, TextEdit,
  WorkspaceEdit, CodeAction, CodeActionKind, SymbolInformation, DocumentSymbol, CompletionItem, CompletionList,
  MarkdownString, Hover,
  workspace: {
    getConfiguration: (section) => ({ get: (name) => settings[`${section}.${name}`] }),
    workspaceFolders: undefined,
    textDocuments: documents,
    onDidOpenTextDocument: events.open,
    onDidChangeTextDocument: events.change,
    onDidSaveTextDocument: events.save,
    onDidCloseTextDocument: events.close,
    onDidChangeConfiguration: events.configuration,
    applyEdit: async () => true,
  },
  window: {
    createOutputChannel: () => ({
      append: (text) => seen.output.push(text),
      appendLine: (text) => seen.output.push(`${text}\n`),
      dispose() {},
    }),
    showErrorMessage: (message) => seen.messages.push(message),
    showInformationMessage: (message) => seen.messages.push(message),
  },
  languages: {
    createDiagnosticCollection: () => ({
      set: (uri, diagnostics) => {
        seen.diagnostics.set(uri.toString(), diagnostics);
        seen.published.push({ uri: uri.toString(), diagnostics });
      },
      delete: (uri) => seen.diagnostics.delete(uri.toString()),
      dispose() {},
    }),
    registerCodeActionsProvider: register('codeActions'),
    registerDocumentFormattingEditProvider: register('formatting'),
    registerHoverProvider: register('hover'),
    registerDefinitionProvider: register('definition'),
    registerReferenceProvider: register('references'),
    registerDocumentSymbolProvider: register('symbols'),
    registerCompletionItemProvider: register('completion'),
    registerRenameProvider: register('rename'),
  },
};

// A document of VS Code's: its text as the editor decoded it, CR LF kept.
function document(uri, text) {
  return { uri: Uri.parse(uri), languageId: 'velmark', version: 1, getText: () => text };
}

module.exports = {
  vscode,
  seen,
  document,
  // The settings as VS Code's configuration holds them, before activation.
  settle(given) {
    settings = given;
  },
  open(given) {
    documents.push(given);
    events.open.fire(given);
  },
  change(event) {
    events.change.fire(event);
  },
  configure(given) {
    settings = given;
    events.configuration.fire({ affectsConfiguration: (section) => section === 'velmark' });
  },
};
