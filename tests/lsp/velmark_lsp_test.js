'use strict';
// Drives velmark-lsp through the protocol library that a well-known editor's
// client is built on, and holds each answer against what the batch programs
// give for the same bytes: the diagnostics against velcheck's error list,
// formatting against the file keldoran writes, the repairs against the file
// velfix writes. Hand-made files show the edge cases, generated ones the
// bulk. Any difference fails the test.
//
//   node velmark_lsp_test.js --server S --velcheck V --keldoran K --velfix F
//                            --make-map M --example EXAMPLE
const assert = require('assert');
const { spawn, spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const rpc = require('vscode-languageserver-protocol/node');

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
for (const name of ['server', 'velcheck', 'keldoran', 'velfix', 'make-map', 'example'])
  if (!options[name]) throw new Error(`--${name} is missing`);
  else options[name] = path.resolve(options[name]);

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmark-lsp-test-'));
process.on('exit', () => fs.rmSync(scratch, { recursive: true, force: true }));

// --- The server, through the library ---------------------------------------

class Session {
  static async start({ initializationOptions, capabilities = {}, configuration } = {}) {
    const session = new Session();
    session.process = spawn(options.server, [], { stdio: ['pipe', 'pipe', 'pipe'] });
    session.stderr = '';
    session.process.stderr.on('data', (data) => (session.stderr += data));
    session.exited = new Promise((resolve) => session.process.on('exit', (code) => resolve(code)));
    session.connection = rpc.createProtocolConnection(
      new rpc.StreamMessageReader(session.process.stdout), new rpc.StreamMessageWriter(session.process.stdin));
    session.published = [];
    session.waiting = [];
    session.connection.onNotification(rpc.PublishDiagnosticsNotification.type, (params) => {
      session.published.push(params);
      session.waiting = session.waiting.filter((wait) => !wait(params));
    });
    session.configuration = configuration;
    session.connection.onRequest(rpc.ConfigurationRequest.type, (params) =>
      params.items.map(() => session.configuration ?? null));
    session.connection.listen();
    session.initialized = await session.connection.sendRequest(rpc.InitializeRequest.type, {
      processId: process.pid, rootUri: null, capabilities, initializationOptions,
    });
    await session.connection.sendNotification(rpc.InitializedNotification.type, {});
    return session;
  }

  // The next diagnostics published for the document at the version.
  diagnostics(uri, version) {
    const known = this.published.find((p) => p.uri === uri && p.version === version);
    if (known) return Promise.resolve(known.diagnostics);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no diagnostics for ${uri} version ${version}`)), 20000);
      this.waiting.push((params) => {
        if (params.uri !== uri || params.version !== version) return false;
        clearTimeout(timer);
        resolve(params.diagnostics);
        return true;
      });
    });
  }

  async open(uri, text, version = 1) {
    await this.connection.sendNotification(rpc.DidOpenTextDocumentNotification.type, {
      textDocument: { uri, languageId: 'velmark', version, text },
    });
    return this.diagnostics(uri, version);
  }

  async change(uri, version, contentChanges) {
    await this.connection.sendNotification(rpc.DidChangeTextDocumentNotification.type, {
      textDocument: { uri, version }, contentChanges,
    });
    return this.diagnostics(uri, version);
  }

  request(type, params) { return this.connection.sendRequest(type, params); }

  async end() {
    await this.connection.sendRequest(rpc.ShutdownRequest.type);
    await this.connection.sendNotification(rpc.ExitNotification.type);
    const code = await this.exited;
    this.connection.dispose();
    assert.strictEqual(code, 0, `exit after shutdown: ${this.stderr}`);
  }
}

// --- Texts and edits as the editor holds them ------------------------------

const latin1 = (bytes) => Buffer.from(bytes).toString('latin1');
const bytesOf = (text) => Buffer.from(text, 'latin1');

// Offsets of the editor's lines: they end at CR LF, CR or LF.
function lineStarts(text) {
  const starts = [0];
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '\r' && text[i + 1] === '\n') ++i;
    if (text[i] === '\r' || text[i] === '\n') starts.push(i + 1);
  }
  return starts;
}

function offsetOf(text, starts, position) {
  if (position.line >= starts.length) return text.length;
  return Math.min(starts[position.line] + position.character, text.length);
}

function applyEdits(text, edits) {
  const starts = lineStarts(text);
  const placed = edits.map((edit) => ({
    from: offsetOf(text, starts, edit.range.start), to: offsetOf(text, starts, edit.range.end), newText: edit.newText,
  }));
  placed.sort((a, b) => b.from - a.from);
  for (const edit of placed) text = text.slice(0, edit.from) + edit.newText + text.slice(edit.to);
  return text;
}

// Diagnostics as they would be for any document: the related places' URIs left out.
const placeless = (diagnostics) => JSON.parse(JSON.stringify(diagnostics, (key, value) => (key === 'uri' ? undefined : value)));

function editsOf(action, uri) { return action.edit.changes[uri]; }

// --- The batch programs ------------------------------------------------------

let fileCount = 0;
function freshFolder() {
  const folder = path.join(scratch, `run${++fileCount}`);
  fs.mkdirSync(folder);
  return folder;
}

function run(program, args, cwd) {
  const result = spawnSync(program, args, { cwd, input: '', encoding: 'latin1' });
  if (result.error) throw result.error;
  return result;
}

const mapLines = (bytes) => latin1(bytes).split('\r\n');

// velcheck's error list for the bytes behind `header` lines, its line
// numbers counted in the whole file.
function velcheckList(bytes, header = 0) {
  const folder = freshFolder();
  const body = mapLines(bytes).slice(header).join('\r\n');
  fs.writeFileSync(path.join(folder, 'map.txt'), bytesOf(body));
  run(options.velcheck, ['map.txt'], folder);
  const lines = latin1(fs.readFileSync(path.join(folder, 'MAP.ERR'))).split('\r\n');
  const faults = [];
  for (const line of lines.slice(2)) {
    const match = /^ *(-?\d+): (.*)$/.exec(line);
    if (!match) continue;
    const number = Number(match[1]);
    faults.push({ line: number === 0 ? 0 : number + header, message: match[2] });
  }
  return { linkPhase: lines[0].startsWith('Linklist'), faults };
}

function keldoran(bytes, args) {
  const folder = freshFolder();
  fs.writeFileSync(path.join(folder, 'source.txt'), bytes);
  const result = run(options.keldoran, ['source.txt', 'target.txt', ...args], folder);
  const target = path.join(folder, 'target.txt');
  return { output: result.stdout, written: fs.existsSync(target) ? fs.readFileSync(target) : null };
}

function velfix(bytes, flags) {
  const folder = freshFolder();
  fs.writeFileSync(path.join(folder, 'map.txt'), bytes);
  const result = run(options.velfix, [...flags, '-o', 'out.txt', 'map.txt'], folder);
  return { written: fs.readFileSync(path.join(folder, 'out.txt')), stdout: result.stdout };
}

function makeMap(lines, flags) {
  const file = path.join(freshFolder(), 'generated.txt');
  const made = run(options['make-map'], [String(lines), file, ...flags]);
  assert.strictEqual(made.status, 0, made.stderr);
  return fs.readFileSync(file);
}

// --- The comparisons ---------------------------------------------------------

const recordCodes = new Set(['record', 'double-entry']);
const linkCodes = new Set(['one-sided', 'mistyped']);

// The diagnostics agree with velcheck's error list: its record faults, or,
// for a file of sound records, its link faults (a station without a line,
// which velcheck reports once under line 0, is shown at every entry naming it).
function assertAgreesWithVelcheck(diagnostics, bytes, header, what) {
  const list = velcheckList(bytes, header);
  const shown = (codes) => diagnostics.filter((d) => codes.has(d.code)).map((d) => `${d.range.start.line + 1}: ${d.message}`);
  const sorted = (items) => [...items].sort();
  if (!list.linkPhase) {
    assert.deepStrictEqual(shown(recordCodes), list.faults.map((f) => `${f.line}: ${f.message}`), `${what}: record faults`);
    return list;
  }
  assert.deepStrictEqual(shown(recordCodes), [], `${what}: no record faults`);
  assert.deepStrictEqual(sorted(shown(linkCodes)),
    sorted(list.faults.filter((f) => f.line > 0).map((f) => `${f.line}: ${f.message}`)), `${what}: link faults`);
  assert.deepStrictEqual(
    sorted(new Set(diagnostics.filter((d) => d.code === 'no-entry').map((d) => d.message))),
    sorted(list.faults.filter((f) => f.line === 0).map((f) => f.message)), `${what}: stations without a line`);
  return list;
}

const wholeRange = { start: { line: 0, character: 0 }, end: { line: 1e6, character: 0 } };

async function codeActions(session, uri, range, only) {
  return session.request(rpc.CodeActionRequest.type, {
    textDocument: { uri }, range, context: { diagnostics: [], ...(only ? { only } : {}) },
  });
}

async function format(session, uri) {
  return session.request(rpc.DocumentFormattingRequest.type, {
    textDocument: { uri }, options: { tabSize: 8, insertSpaces: false },
  });
}

// Breaks a sound generated file in places: a record fault, a double entry,
// a link to a station without a line and a mistyped link.
function damaged(bytes, seed) {
  const lines = mapLines(bytes);
  const pick = (n) => (seed * 7919 + n * 104729) % (lines.length - 1);
  lines[pick(1)] = lines[pick(1)].replace(/^([^,]*),([^,]*),/, '$1,$2XXXXXXX,');
  lines[pick(2)] = lines[pick(2)].replace(/\(/, '(QQ0NONE, ');
  lines[pick(3)] = lines[pick(3)].replace(/\(([A-Z0-9]+)[!#$%&@]?/, '($1!');
  const twin = pick(4);
  lines.splice(twin + 1, 0, lines[twin]);
  return bytesOf(lines.join('\r\n'));
}

// --- The cases ---------------------------------------------------------------

const cases = [];
const test = (name, body) => cases.push({ name, body });

const example = fs.readFileSync(options.example);

test('diagnostics of the example: velcheck\'s faults, and the links judged among the sound lines', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 4 } } });
  const uri = 'file:///example.txt';
  const diagnostics = await session.open(uri, latin1(example));
  assertAgreesWithVelcheck(diagnostics, example, 4, 'example');
  // Line 9 is faulty (its locator), so the link to its station says so.
  const faulty = diagnostics.find((d) => d.code === 'no-entry' && d.message.startsWith('QR9OB'));
  assert.strictEqual(faulty.message, 'QR9OB: no entry: its line 9 is faulty');
  assert.strictEqual(faulty.relatedInformation[0].location.range.start.line, 8);
  const locator = diagnostics.find((d) => d.message === 'Locator too long');
  assert.deepStrictEqual(locator.range, { start: { line: 8, character: 6 }, end: { line: 8, character: 13 } });
  // The link velfix repairs is one-sided: on its entry, the partner's line related.
  const oneSided = diagnostics.filter((d) => d.code === 'one-sided');
  assert.deepStrictEqual(oneSided.map((d) => d.message), ["QQ7JK: not in QR1KA's linklist"]);
  const text = latin1(example);
  const starts = lineStarts(text);
  assert.strictEqual(text.slice(offsetOf(text, starts, oneSided[0].range.start), offsetOf(text, starts, oneSided[0].range.end)), 'QR1KA');
  assert.ok(latin1(example).split('\r\n')[oneSided[0].relatedInformation[0].location.range.start.line].startsWith('QR1KA,'));
  await session.end();
});

test('diagnostics of the example without a header setting: the header lines are judged like any', async () => {
  const session = await Session.start();
  assertAgreesWithVelcheck(await session.open('file:///e.txt', latin1(example)), example, 0, 'example');
  await session.end();
});

const severalLines = ['QQ1AB,JO,2,1,1,(QQ2AB#, QQ3AB),a', 'QQ2AB,JO,2,1,1,(QQ1AB),b', 'QQ3AB,JO,2,1,1,(),c',
  'qq1ab,JO,2,1,1,(QQ4AB),d', 'QQ4AB,JO,2,1,1,(QQ2AB),e', 'QQ5AB,JO,2,1,1,(QQ6AB),f', 'QQ6AB,JO,2,1,1,(),g',
  'QQ5AB,JO,2,1,1,(),h'];

const handMade = [
  ['sound links', ['QQ1AB,JO31AB,2,438.125,25,(QQ2CD#,QQ3EF),Relay north', 'QQ2CD,JO31CD,1,144.800,10,(QQ1AB),Hilltop',
    'QQ3EF,JO32EF,3, , ,(QQ4XX),']],
  ['each record fault', ['QQ1AB-1,JO31AB,2,1,1,(),', 'QQ2AB,JO31ABC,2,1,1,(),', 'QQ3AB,JO,x,1,1,(),', 'QQ4AB,JO,4,1,1,(),',
    'QQ5AB,JO,2,1.2.3,1,(),', 'QQ6AB,JO,2,1,km,(),', 'QQ7AB,JO,2,1,1,QQ1AB),', 'QQ8AB,JO,2,1,1,(QQ1AB,', 'QQ9AB,JO,2,1,1,(QQ1 AB),',
    'QR1AB,JO,2,1,1,(),' + 'x'.repeat(71), 'QR2AB,,2,1,1,(),', '', 'QR3AB,JO,2,1,1,()', '#QR4AB,JO,2,1,1,(),', 'QR4AB,JO,2,1,1,(),']],
  ['marks, twice-named partners and self links', ['QQ1AB,JO,2,1,1,(QQ2AB#,QQ2AB$,QQ1AB),', 'QQ2AB,JO,2,1,1,(QQ1AB#),',
    'QQ3AB,JO,2,1,1,(QQ1AB@, QQ4AB),', 'QQ4AB,JO,2,1,1,(qq3ab),']],
  // velcheck reports a station of several lines on its last one, whichever line holds the entry.
  ['a station of several lines', severalLines],
];

test('diagnostics of hand-made files agree with velcheck', async () => {
  const session = await Session.start();
  for (const [what, lines] of handMade) {
    const bytes = bytesOf(lines.join('\r\n') + '\r\n');
    const diagnostics = await session.open(`file:///${what.replace(/ /g, '_')}.txt`, latin1(bytes));
    assertAgreesWithVelcheck(diagnostics, bytes, 0, what);
  }
  await session.end();
});

test('a link fault of a station of several lines: on velcheck\'s line, the entry related, its quick fixes found there', async () => {
  const session = await Session.start();
  const bytes = bytesOf(severalLines.join('\r\n') + '\r\n');
  const uri = 'file:///several.txt';
  const text = latin1(bytes);
  const starts = lineStarts(text);
  const covered = (range) => text.slice(offsetOf(text, starts, range.start), offsetOf(text, starts, range.end));
  const diagnostics = await session.open(uri, text);
  const shown = (message) => diagnostics.find((d) => d.message === message);
  // The entry on an earlier line: marked at the callsign of velcheck's line, the entry among the related places.
  const earlier = shown("QQ1AB: not in QQ3AB's linklist");
  assert.deepStrictEqual([earlier.range.start.line, covered(earlier.range)], [3, 'qq1ab']);
  assert.deepStrictEqual(earlier.relatedInformation.map((r) => [r.location.range.start.line, covered(r.location.range), r.message]),
    [[2, 'QQ3AB,JO,2,1,1,(),c', "QQ3AB's line does not list QQ1AB"], [0, 'QQ3AB', 'the entry, on line 1']]);
  // The entry on velcheck's line is marked itself.
  const own = shown("QQ1AB: not in QQ4AB's linklist");
  assert.deepStrictEqual([own.range.start.line, covered(own.range)], [3, 'QQ4AB']);
  assert.deepStrictEqual(own.relatedInformation.length, 1);
  // A station of several lines whose entry is on its first line.
  const first = shown("QQ5AB: not in QQ6AB's linklist");
  assert.deepStrictEqual([first.range.start.line, covered(first.range)], [7, 'QQ5AB']);
  // The editor asks for fixes where it shows the fault: both repair that link alone.
  const fixes = (await codeActions(session, uri, earlier.range))
    .filter((a) => a.kind === 'quickfix' && a.diagnostics[0].message === earlier.message);
  assert.strictEqual(fixes.length, 2);
  for (const fix of fixes) {
    const fixed = applyEdits(text, editsOf(fix, uri));
    const left = (await session.open(`${uri}.${fix.isPreferred}`, fixed)).map((d) => d.message);
    assert.deepStrictEqual(left.sort(), diagnostics.map((d) => d.message).filter((m) => m !== earlier.message).sort(), fix.title);
  }
  await session.end();
});

test('diagnostics of generated files agree with velcheck, sound, with one-sided links and damaged', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 3 } } });
  let version = 0;
  for (const seed of [1, 2, 3]) {
    const sound = makeMap(400, ['--header', '3', '--seed', String(seed), '--one-sided', String(seed * 3)]);
    const uri = `file:///generated${seed}.txt`;
    const list = assertAgreesWithVelcheck(await session.open(uri, latin1(sound), ++version), sound, 3, `seed ${seed}`);
    assert.ok(list.linkPhase && list.faults.length >= seed * 3, `seed ${seed}: velcheck reports the one-sided links`);
    const broken = damaged(sound, seed);
    const diagnostics = await session.change(uri, ++version, [{ text: latin1(broken) }]);
    assert.ok(!velcheckList(broken, 3).linkPhase, 'the damage is a record fault');
    assertAgreesWithVelcheck(diagnostics, broken, 3, `damaged seed ${seed}`);
    for (const code of ['one-sided', 'mistyped', 'no-entry'])
      assert.ok(diagnostics.some((d) => d.code === code), `damaged seed ${seed}: a ${code} link among faulty lines`);
  }
  await session.end();
});

test('incremental changes give the diagnostics of opening the final text', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 4 } } });
  let text = latin1(example);
  await session.open('file:///edited.txt', text);
  const edits = [
    { range: { start: { line: 8, character: 12 }, end: { line: 8, character: 13 } }, text: '' },  // the locator fixed
    { range: { start: { line: 10, character: 27 }, end: { line: 10, character: 32 } }, text: 'QQ1AB, QR1KA' },
    { range: { start: { line: 20, character: 0 }, end: { line: 22, character: 5 } }, text: 'QQ0AA,JO,1, , ,(QQ1AB)' },
    { range: { start: { line: 30, character: 3 }, end: { line: 30, character: 3 } }, text: 'é\r\n' },
  ];
  let version = 1;
  let last;
  for (const edit of edits) {
    last = await session.change('file:///edited.txt', ++version, [edit]);
    text = applyEdits(text, [{ range: edit.range, newText: edit.text }]);
  }
  const fresh = await session.open('file:///fresh.txt', text, 1);
  assert.deepStrictEqual(placeless(last), placeless(fresh));
  assertAgreesWithVelcheck(fresh, bytesOf(text), 4, 'edited');
  // Several changes in one notification apply in turn.
  const turns = await session.change('file:///edited.txt', ++version, [
    { range: { start: { line: 4, character: 0 }, end: { line: 4, character: 0 } }, text: 'QQ0ZZ,JO,1, , ,(),\r\n' },
    { range: { start: { line: 4, character: 0 }, end: { line: 5, character: 0 } }, text: '' },
  ]);
  assert.deepStrictEqual(placeless(turns), placeless(fresh));
  await session.end();
});

test('formatting is keldoran\'s file, byte for byte, under each header setting', async () => {
  const settings = [
    [{ velmark: { headerLines: 4 } }, ['4']],
    [{ velmark: { headerWord: '---' } }, ['"---"']],
    [{}, []],
  ];
  const generated = makeMap(300, ['--header', '2', '--order', 'shuffled', '--seed', '5']);
  const blankAndLowerCase = bytesOf(['zz9 last', '', '  qq1ab,JO,1,1,1,(qq3ef, QQ2CD#),x', '#qq0a', 'QQ0A X', 'QQ0A', '',
    'qq0b,JO,1,1,1,(qq0a-1@, qq0a),comment', 'QQ0C', 'B 1', 'A 1', 'A 1'].join('\r\n') + '\r\n');
  for (const [initializationOptions, args] of settings) {
    const session = await Session.start({ initializationOptions });
    for (const [what, bytes] of [['example', example], ['generated', generated], ['blank lines and small letters', blankAndLowerCase]]) {
      const uri = `file:///${what.replace(/ /g, '_')}.txt`;
      await session.open(uri, latin1(bytes));
      const edits = await format(session, uri);
      const sorted = keldoran(bytes, args);
      if (!sorted.written) {
        // The text ends inside the header: keldoran asks, and writes nothing unasked.
        assert.match(sorted.output, /Keine Veraenderung vorgenommen!/, `${what} ${args}`);
        assert.deepStrictEqual(edits, [], `${what} ${args}: nothing to sort, nothing changed`);
        continue;
      }
      assert.ok(bytesOf(applyEdits(latin1(bytes), edits)).equals(sorted.written), `${what} ${args}: formatted as keldoran sorts`);
    }
    await session.end();
  }
});

// Formatting gives keldoran's bytes as the editor holds them: with CR LF, or
// with LF line ends (a buffer read with DOS line ends), with or without a
// final line end, and what follows a character 26 stays; only the lines that
// change are edited, and a sorted file gets no edit.
test('formatting edits the lines that change, in the editor\'s line ends, to keldoran\'s bytes', async () => {
  const lines = ['QQ3EF,JO,1,1,1,(),c', 'QQ1AB,JO,1,1,1,(qq3ef),a', 'QQ2CD,JO,1,1,1,(),b'];
  const texts = [
    ['a final line end', lines.join('\r\n') + '\r\n'],
    ['no final line end', lines.join('\r\n')],
    ['a character 26 and a tail', lines.join('\r\n') + '\r\n\x1aQQ0A,tail\r\n'],
    ['no line end before a character 26', lines.join('\r\n') + '\x1a tail'],
  ];
  const session = await Session.start();
  const formatted = async (uri, text) => {
    await session.open(uri, text);
    return format(session, uri);
  };
  for (const [what, crlf] of texts) {
    const sorted = keldoran(bytesOf(crlf), []).written;
    const asFile = applyEdits(crlf, await formatted(`file:///${what.replace(/ /g, '_')}.txt`, crlf));
    assert.ok(bytesOf(asFile).equals(sorted), `${what}, CR LF: ${JSON.stringify(asFile)}`);
    const lf = crlf.replace(/\r\n/g, '\n');
    const edits = await formatted(`file:///${what.replace(/ /g, '_')}_lf.txt`, lf);
    assert.ok(edits.every((edit) => !edit.newText.includes('\r')), `${what}, LF: line ends as the editor's`);
    const inEditor = applyEdits(lf, edits);
    assert.ok(bytesOf(inEditor.replace(/\n/g, '\r\n')).equals(sorted), `${what}, LF: ${JSON.stringify(inEditor)}`);
  }
  const many = Array.from({ length: 400 }, (_, i) => `QQ${String(i).padStart(3, '0')}A,JO,1,1,1,(),x`);
  const sortedText = many.join('\r\n') + '\r\n';
  assert.deepStrictEqual(await formatted('file:///sorted.txt', sortedText), [], 'a sorted file');
  [many[10], many[11]] = [many[11], many[10]];
  const swapped = await formatted('file:///swapped.txt', many.join('\r\n') + '\r\n');
  assert.deepStrictEqual(swapped.map((edit) => edit.range.start.line), [10, 11], 'two lines swapped, two lines edited');
  await session.end();
});

test('formatting a line keldoran refuses fails with its message and changes nothing', async () => {
  const session = await Session.start();
  const refused = [
    ['a missing bracket', ['QQ1AB,JO,1,1,1,(QQ2CD),a', 'QQ2CD,JO,1,1,1,(QQ1AB,b', 'QQ3EF']],
    ['a callsign too long', ['QQ1AB,JO,1,1,1,(abcdefghi),a']],
    ['a line too long', ['QQ1AB,JO,1,1,1,(),' + 'x'.repeat(300)]],
  ];
  for (const [what, lines] of refused) {
    const bytes = bytesOf(lines.join('\r\n') + '\r\n');
    const uri = `file:///${what.replace(/ /g, '_')}.txt`;
    await session.open(uri, latin1(bytes));
    const sorted = keldoran(bytes, []);
    assert.strictEqual(sorted.written, null, `${what}: keldoran writes nothing`);
    const message = sorted.output.split('\n').filter((line) => line.trim() !== '').pop();
    await assert.rejects(format(session, uri), (error) => error.message === message, `${what}: keldoran's message ${message}`);
  }
  await session.end();
});

// The code page is the setting's, never a guess from the characters: two
// lines apart only by a German letter sort as their code-page bytes do (ü is
// 0x81, é 0x82), where Latin-1's (0xFC, 0xE9) would put them the other way.
test('code-page text is read as the setting says: code page 437 unless latin1 is set', async () => {
  const glyphs = { 0x81: 'ü', 0x82: 'é', 0xe1: 'ß', 0xb0: '░', 0xdb: '█' };
  const decode = (bytes) => [...bytes].map((b) => (b < 0x80 ? String.fromCharCode(b) : glyphs[b])).join('');
  const encode = (text) => Buffer.from([...text].map((c) => {
    const code = c.charCodeAt(0);
    return code < 0x80 ? code : Number(Object.keys(glyphs).find((b) => glyphs[b] === c));
  }));
  const line = (comment) => Buffer.concat([bytesOf('QQ1AB,JO,1,1,1,(),'), Buffer.from(comment), bytesOf('\r\n')]);
  const cp437 = Buffer.concat([line([0x82]), line([0x81]), line([0x47, 0x72, 0x81, 0xe1, 0x65])]);
  const sorted = keldoran(cp437, []).written;
  assert.ok(sorted.indexOf(Buffer.from([0x81])) < sorted.indexOf(Buffer.from([0x82])), 'ü before é in code page 437');
  const session = await Session.start();
  await session.open('file:///cp437.txt', decode(cp437));
  assert.ok(encode(applyEdits(decode(cp437), await format(session, 'file:///cp437.txt'))).equals(sorted), 'read as code page 437');
  await session.end();

  const latin = Buffer.concat([line([0xe9]), line([0xfc])]);
  const latinSorted = keldoran(latin, []).written;
  assert.ok(latinSorted.indexOf(Buffer.from([0xe9])) < latinSorted.indexOf(Buffer.from([0xfc])), 'é before ü in Latin-1');
  const latinSession = await Session.start({ initializationOptions: { velmark: { encoding: 'latin1' } } });
  await latinSession.open('file:///latin1.txt', latin1(latin));
  assert.ok(bytesOf(applyEdits(latin1(latin), await format(latinSession, 'file:///latin1.txt'))).equals(latinSorted), 'read as Latin-1');
  await latinSession.end();
});

test('positions: UTF-16 by default, UTF-8 when offered, and a line feed inside a line', async () => {
  const lines = ['QQ1AB,Jé🙂34567,1,1,1,(),comment', 'QQ2AB,JO,1,1,1,(),two\nparts', 'QQ3AB,JO,9,1,1,(),'];
  const text = lines.join('\r\n') + '\r\n';
  const locator = (diagnostics) => diagnostics.find((d) => d.message === 'Locator too long').range;
  const utf16 = await Session.start();
  assert.strictEqual(utf16.initialized.capabilities.positionEncoding, 'utf-16');
  const d16 = await utf16.open('file:///p.txt', text);
  assert.deepStrictEqual(locator(d16), { start: { line: 0, character: 6 }, end: { line: 0, character: 15 } });
  // The line feed inside line 2 starts a line of the editor's: line 3's fault is on its line 4.
  assert.deepStrictEqual(d16.find((d) => d.message === 'Wrong type value 9').range,
    { start: { line: 3, character: 9 }, end: { line: 3, character: 10 } });
  await utf16.end();
  const utf8 = await Session.start({ capabilities: { general: { positionEncodings: ['utf-8', 'utf-16'] } } });
  assert.strictEqual(utf8.initialized.capabilities.positionEncoding, 'utf-8');
  assert.deepStrictEqual(locator(await utf8.open('file:///p.txt', text)), { start: { line: 0, character: 6 }, end: { line: 0, character: 18 } });
  await utf8.end();
});

test('source.fixAll writes what velfix writes', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 3 } } });
  const files = [['example', example], ['generated', makeMap(500, ['--header', '3', '--seed', '9', '--one-sided', '12'])]];
  for (const [what, bytes] of files) {
    const uri = `file:///${what}.txt`;
    await session.open(uri, latin1(bytes));
    const actions = await codeActions(session, uri, wholeRange, ['source.fixAll']);
    assert.deepStrictEqual(actions.map((a) => a.kind), ['source.fixAll'], `${what}: only what was asked for`);
    const fixed = bytesOf(applyEdits(latin1(bytes), editsOf(actions[0], uri)));
    assert.ok(fixed.equals(velfix(bytes, []).written), `${what}: fixed as velfix writes`);
  }
  await session.end();
});

test('quick fixes of a one-sided link are velfix\'s two repairs', async () => {
  const session = await Session.start();
  for (const seed of [11, 12, 13]) {
    const bytes = makeMap(200, ['--seed', String(seed), '--one-sided', '1']);
    const uri = `file:///one${seed}.txt`;
    const diagnostics = await session.open(uri, latin1(bytes));
    const oneSided = diagnostics.filter((d) => d.code === 'one-sided');
    assert.strictEqual(oneSided.length, 1);
    const actions = await codeActions(session, uri, oneSided[0].range);
    const fixes = actions.filter((a) => a.kind === 'quickfix');
    assert.deepStrictEqual(fixes.map((a) => a.isPreferred), [true, false]);
    for (const [fix, flags] of [[fixes[0], []], [fixes[1], ['--drop-one-sided']]]) {
      assert.deepStrictEqual(fix.diagnostics.map((d) => d.message), [oneSided[0].message]);
      const fixed = bytesOf(applyEdits(latin1(bytes), editsOf(fix, uri)));
      assert.ok(fixed.equals(velfix(bytes, flags).written), `seed ${seed}: ${fix.title} as velfix ${flags}`);
      const after = await session.open(`${uri}.${flags.length}`, latin1(fixed));
      assert.deepStrictEqual(after, [], 'nothing left to report');
    }
  }
  await session.end();
});

test('quick fixes of a missing station and of a mistyped link', async () => {
  const session = await Session.start();
  // Two stations without a line in one list: each link's quick fix drops
  // that link alone, and the two in turn make velfix --drop-missing's file.
  const missing = bytesOf(['QQ1AB,JO,1,1,1,(QQ2AB#, QQ9XX, QQ3AB, qq8yy),a', 'QQ2AB,JO,1,1,1,(QQ1AB#),b', 'QQ3AB,JO,1,1,1,(QQ1AB),c', ''].join('\r\n'));
  const dropOne = async (uri, text, callsign) => {
    const diagnostic = (await session.open(uri, text)).find((d) => d.code === 'no-entry' && d.message.startsWith(callsign));
    const fixes = (await codeActions(session, uri, diagnostic.range)).filter((a) => a.kind === 'quickfix');
    assert.strictEqual(fixes.length, 1, callsign);
    return applyEdits(text, editsOf(fixes[0], uri));
  };
  const withoutOne = await dropOne('file:///missing.txt', latin1(missing), 'QQ9XX');
  assert.strictEqual(withoutOne.split('\r\n')[0], 'QQ1AB,JO,1,1,1,(QQ2AB#, QQ3AB, qq8yy),a');
  const withoutBoth = await dropOne('file:///missing2.txt', withoutOne, 'QQ8YY');
  assert.ok(bytesOf(withoutBoth).equals(velfix(missing, ['--drop-missing']).written));

  const mistyped = bytesOf(['QQ1AB,JO,1,1,1,(QQ2AB#),a', 'QQ2AB,JO,1,1,1,(QQ1AB),b', ''].join('\r\n'));
  const diagnostics = await session.open('file:///mistyped.txt', latin1(mistyped));
  assert.strictEqual(diagnostics.filter((d) => d.code === 'mistyped').length, 2);
  const first = diagnostics.find((d) => d.range.start.line === 0);
  for (const fix of (await codeActions(session, 'file:///mistyped.txt', first.range)).filter((a) => a.kind === 'quickfix')) {
    const fixed = applyEdits(latin1(mistyped), editsOf(fix, 'file:///mistyped.txt'));
    assert.deepStrictEqual(await session.open(`file:///m${fix.title.length}.txt`, fixed), [], `${fix.title}: the marks agree`);
    assert.ok(['QQ1AB,JO,1,1,1,(QQ2AB),a', 'QQ2AB,JO,1,1,1,(QQ1AB#),b'].some((line) => fixed.includes(line)));
  }
  await session.end();
});

test('a repair velfix refuses is not offered, and the diagnostic says why', async () => {
  // QQ2AB's line, 252 characters, has no room for ",QQ1AB".
  const filler = Array.from({ length: 36 }, (_, i) => `QR${String(i).padStart(2, '0')}X`);
  const lines = ['QQ1AB,JO,1,1,1,(QQ2AB),a', `QQ2AB,JO,1,1,1,(${filler.join(',')}),${'x'.repeat(19)}`];
  for (const callsign of filler) lines.push(`${callsign},JO,1,1,1,(QQ2AB),`);
  assert.strictEqual(lines[1].length, 252);
  const bytes = bytesOf(lines.join('\r\n') + '\r\n');
  assert.match(velfix(bytes, []).stdout, /1 repairs? refused/);
  const session = await Session.start();
  const diagnostics = await session.open('file:///refused.txt', latin1(bytes));
  const oneSided = diagnostics.find((d) => d.code === 'one-sided');
  assert.match(oneSided.message, /^QQ1AB: not in QQ2AB's linklist \(velfix would not add it back: .*255 characters\)$/);
  const titles = (await codeActions(session, 'file:///refused.txt', oneSided.range)).map((a) => a.title);
  assert.ok(!titles.some((t) => t.startsWith('Add')), `no add-back offered: ${titles}`);
  await session.end();
});

test('settings from the workspace configuration, asked for and pushed', async () => {
  const session = await Session.start({
    capabilities: { workspace: { configuration: true } }, configuration: { headerLines: 4 },
  });
  const uri = 'file:///configured.txt';
  const published = session.published.length;
  await session.open(uri, latin1(example));
  // The configuration's answer comes after the open at the latest: wait for
  // diagnostics without the header's faults.
  const headerFree = async () => {
    for (let tries = 0; tries < 100; ++tries) {
      const last = session.published.filter((p) => p.uri === uri).pop();
      if (last && !last.diagnostics.some((d) => d.range.start.line < 4)) return last.diagnostics;
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    throw new Error('the configured header was never applied');
  };
  assertAgreesWithVelcheck(await headerFree(), example, 4, 'configured');
  assert.ok(session.published.length > published);
  session.configuration = { headerWord: 'Maintained' };
  await session.connection.sendNotification(rpc.DidChangeConfigurationNotification.type, { settings: null });
  for (let tries = 0; tries < 100; ++tries) {
    const last = session.published.filter((p) => p.uri === uri).pop();
    if (last.diagnostics.some((d) => d.range.start.line === 2)) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assertAgreesWithVelcheck(session.published.filter((p) => p.uri === uri).pop().diagnostics, example, 2, 'asked again');
  await session.connection.sendNotification(rpc.DidChangeConfigurationNotification.type, { settings: { velmark: { headerLines: 0 } } });
  for (let tries = 0; tries < 100; ++tries) {
    const last = session.published.filter((p) => p.uri === uri).pop();
    if (last.diagnostics.some((d) => d.range.start.line === 0)) break;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assertAgreesWithVelcheck(session.published.filter((p) => p.uri === uri).pop().diagnostics, example, 0, 'pushed');
  await session.end();
});

test('navigation: definition, references, symbols, hover and completion', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 4 } } });
  const uri = 'file:///navigate.txt';
  const text = latin1(example);
  await session.open(uri, text);
  const lines = text.split('\r\n');
  const at = (line, column) => ({ textDocument: { uri }, position: { line, character: column } });
  const entryOf = (line, callsign) => at(line, lines[line].toUpperCase().indexOf(callsign.toUpperCase(), lines[line].indexOf('(')) + 1);
  // Line 11 (QQ7JK) links to QR1KA, whose line is 25.
  const definition = await session.request(rpc.DefinitionRequest.type, entryOf(10, 'QR1KA'));
  assert.deepStrictEqual(definition.map((l) => l.range.start.line), [24]);
  const named = (callsign) => lines.flatMap((line, index) =>
    index >= 4 && new RegExp(`\\(.*\\b${callsign}\\b.*\\)`, 'i').test(line) ? [index] : []);
  const references = await session.request(rpc.ReferencesRequest.type, { ...entryOf(10, 'QR1KA'), context: { includeDeclaration: false } });
  assert.deepStrictEqual(references.map((l) => l.range.start.line).sort((a, b) => a - b), named('QR1KA'));
  const withOwn = await session.request(rpc.ReferencesRequest.type, { ...entryOf(10, 'QR1KA'), context: { includeDeclaration: true } });
  assert.strictEqual(withOwn.length, references.length + 1);
  // A symbol for every line whose callsign velcheck takes.
  const symbols = await session.request(rpc.DocumentSymbolRequest.type, { textDocument: { uri } });
  assert.strictEqual(symbols.length, lines.slice(4).filter((line) => /^#?\s*[A-Za-z0-9]+\s*,/.test(line.trim())).length);
  assert.deepStrictEqual(symbols.find((s) => s.name === 'QR1KA').detail, 'JO42XM');
  const hover = await session.request(rpc.HoverRequest.type, at(24, 1));
  assert.match(hover.contents.value, /\*\*QR1KA\*\* \(line 25\)/);
  assert.match(hover.contents.value, /locator JO42XM \(centre 52\.520\d*, 9\.958\d*\)/);
  assert.match(hover.contents.value, /frequency 433\.650/);
  assert.match(hover.contents.value, /link to QQ6XY%: mutual, \d+ km/);
  const entryHover = await session.request(rpc.HoverRequest.type, entryOf(10, 'QR1KA'));
  assert.match(entryHover.contents.value, /^\*\*QR1KA\*\*: line 25\n\nthe link from QQ7JK is one-sided, \d+ km$/);
  const completion = await session.request(rpc.CompletionRequest.type, at(10, 27));
  assert.strictEqual(completion.isIncomplete, false);
  const labels = completion.items.map((item) => item.label);
  for (const symbol of symbols) assert.ok(labels.includes(symbol.name), `${symbol.name} offered`);
  assert.deepStrictEqual((await session.request(rpc.CompletionRequest.type, at(10, 5))).items, [], 'nothing outside a link list');
  const marks = (await session.request(rpc.CompletionRequest.type, at(10, 32))).items.map((item) => item.label);
  assert.ok(['!', '#', '$', '%', '&', '@'].every((mark) => marks.includes(mark)), 'marks behind a callsign');
  await session.end();
});

test('rename: every line and entry of the station, refused for a bad or a taken name', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerLines: 4 } } });
  const uri = 'file:///rename.txt';
  const text = latin1(example);
  await session.open(uri, text);
  const line = text.split('\r\n')[24];  // QR1KA
  const prepared = await session.request(rpc.PrepareRenameRequest.type, { textDocument: { uri }, position: { line: 24, character: 2 } });
  assert.deepStrictEqual(prepared, { range: { start: { line: 24, character: 0 }, end: { line: 24, character: 5 } }, placeholder: 'QR1KA' });
  const edit = await session.request(rpc.RenameRequest.type, { textDocument: { uri }, position: { line: 24, character: 2 }, newName: 'qq0new' });
  const renamed = bytesOf(applyEdits(text, edit.changes[uri]));
  assert.ok(line.startsWith('QR1KA,'));
  // velcheck finds the same faults, the station under its new name.
  const swap = (message) => message.replace(/QR1KA/g, 'QQ0NEW');
  const before = velcheckList(bytesOf(text), 4).faults.map((f) => `${f.line}: ${swap(f.message)}`);
  assert.deepStrictEqual(velcheckList(renamed, 4).faults.map((f) => `${f.line}: ${f.message}`), before);
  assert.ok(!/QR1KA/i.test(latin1(renamed).split('\r\n').slice(4).filter((l) => !/JO53SLX/.test(l)).join('\n')));
  const refused = [['QQ1-AB', /no callsign/], ['qq7jk', /QQ7JK names a station already/], ['', /no callsign/],
    ['QQ1ABCDEF', /8 characters at most/], ['Q'.repeat(300), /8 characters at most/], ['QQü1', /no callsign/]];
  for (const [newName, problem] of refused)
    await assert.rejects(session.request(rpc.RenameRequest.type, { textDocument: { uri }, position: { line: 24, character: 2 }, newName }),
      (error) => problem.test(error.message), newName);
  await session.end();
});

// What an editor may do wrong or abruptly: an answer to a request the
// server never sent is no configuration; an escaped surrogate without its
// partner is U+FFFD, the rest of the message read; a header word that no
// line holds is told to the user; an editor that closes the server's output
// ends it as a failed write does, not by SIGPIPE.
test('robust: stray answers, lone surrogates, a missing header word, a closed output', async () => {
  const session = await Session.start({ initializationOptions: { velmark: { headerWord: 'nowhere' } } });
  const shown = [];
  session.connection.onNotification('window/showMessage', (params) => shown.push(params));
  // An array answer to an id of the client's own choosing, as if a configuration.
  session.process.stdin.write(framed(JSON.stringify({ jsonrpc: '2.0', id: 'not-the-servers', result: [{ headerLines: 1 }] })));
  const text = 'QQ1AB,JO,1,1,1,(),a\ud800b\r\nQQ2CD,JO,9,1,1,(),c\r\n';
  const diagnostics = await session.open('file:///robust.txt', text);
  assert.deepStrictEqual(diagnostics, [], 'every line is the header, and no answer changed that');
  assert.ok(shown.some((m) => m.type === 2 && /holds the header word "nowhere"/.test(m.message)), JSON.stringify(shown));
  await session.end();

  const server = spawn(options.server, [], { stdio: ['pipe', 'pipe', 'pipe'] });
  server.stdout.destroy();
  const ended = new Promise((resolve) => server.on('exit', (code, signal) => resolve({ code, signal })));
  server.stdin.on('error', () => {});
  server.stdin.write(framed('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}'));
  server.stdin.end();
  assert.deepStrictEqual(await ended, { code: 101, signal: null });
});

// The server's raw output, each message behind its header and nothing else.
function framesOf(output) {
  const bodies = [];
  let rest = output;
  while (rest.length > 0) {
    const match = /^Content-Length: (\d+)\r\n\r\n/.exec(rest.toString('latin1'));
    assert.ok(match, `a message header where the output goes on: ${rest.toString('latin1').slice(0, 60)}`);
    const start = match[0].length;
    bodies.push(JSON.parse(rest.subarray(start, start + Number(match[1])).toString('utf8')));
    rest = rest.subarray(start + Number(match[1]));
  }
  return bodies;
}

const framed = (body) => `Content-Length: ${Buffer.byteLength(body)}\r\n\r\n${body}`;

test('the command line, and nothing but protocol messages on standard output', () => {
  const version = spawnSync(options.server, ['--version'], { encoding: 'utf8' });
  assert.strictEqual(version.status, 0);
  assert.match(version.stdout, /^velmark-lsp \(velmark-tools\) \d+\.\d+\.\d+\n$/);
  assert.match(spawnSync(options.server, ['--help'], { encoding: 'utf8' }).stdout, /^Usage: velmark-lsp /);
  const wrong = spawnSync(options.server, ['--frobnicate'], { encoding: 'utf8', input: '' });
  assert.strictEqual(wrong.status, 2);
  assert.match(wrong.stderr, /unknown argument --frobnicate/);

  const input = [
    framed('{"jsonrpc":"2.0","id":1,"method":"textDocument/hover","params":{}}'),
    framed('{"jsonrpc":"2.0","id":2,"method":"initialize","params":{"capabilities":{}}}'),
    framed('{"jsonrpc":"2.0","id":3,'),
    'Content-Type: nothing else\r\n\r\n',
    framed(`{"jsonrpc":"2.0","id":4,"method":"x","params":"${'y'.repeat(300)}"}`),
    framed('{"jsonrpc":"2.0","id":5,"method":"textDocument/unknown"}'),
    framed('{"jsonrpc":"2.0","id":6,"method":"shutdown"}'),
    framed('{"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":{}}'),
  ].join('');
  for (const [more, status] of [[framed('{"jsonrpc":"2.0","method":"exit"}'), 0], ['', 0]]) {
    const run = spawnSync(options.server, ['--max-message-bytes=200'], { input: input + more });
    assert.strictEqual(run.status, status, run.stderr.toString());
    const answers = framesOf(run.stdout).map((m) => (m.method ? [m.method, m.params.type] : [m.id ?? null, m.error ? m.error.code : 'result']));
    // The message over the limit is also told to the user.
    assert.deepStrictEqual(answers, [[1, -32002], [2, 'result'], [null, -32700], [null, -32600], [null, -32600],
      ['window/showMessage', 1], [5, -32601], [6, 'result'], [7, -32600]]);
    assert.match(run.stderr.toString(), /more than the limit of 200 bytes/);
  }
  // Without shutdown, exit and the end of the input both end with 1.
  const init = framed('{"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}}');
  assert.strictEqual(spawnSync(options.server, [], { input: init + framed('{"jsonrpc":"2.0","method":"exit"}') }).status, 1);
  assert.strictEqual(spawnSync(options.server, [], { input: init }).status, 1);
});

(async () => {
  let failed = 0;
  for (const { name, body } of cases) {
    try {
      await body();
      console.log(`ok - ${name}`);
    } catch (error) {
      ++failed;
      console.log(`not ok - ${name}\n${error.stack}`);
    }
  }
  console.log(failed === 0 ? `all ${cases.length} cases passed` : `${failed} of ${cases.length} cases failed`);
  process.exit(failed === 0 ? 0 : 1);
})();
