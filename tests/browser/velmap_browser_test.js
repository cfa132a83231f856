// Opens velmap's pictures in the system's headless Chromium and checks what a
// user sees: the callsigns shown never overlap one another, the title, the
// legend, the controls or the side panel, and stay inside the map, at the
// opening view and zoomed in; zoomed into one locator square, all its
// callsigns show; a crowded square's marker opens when clicked; the lines to
// the side panel follow the map; clicking a station lights its links; a
// legend switch hides its type; the buttons, keys and dragging move the view;
// and the page reports no script error.
//
//   node velmap_browser_test.js --velmap VELMAP --make-map MAKE_MAP_FILE --example MAP.TXT
//   node velmap_browser_test.js --open-time PICTURE.svg [PICTURE.svg ...]
//   node velmap_browser_test.js --velmap VELMAP --make-map MAKE_MAP_FILE --screenshots FOLDER
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, execSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

function loadPuppeteer() {
  try {
    return require('puppeteer-core');
  } catch (error) {
    console.error('puppeteer-core is missing: run scripts/ensure_tools.sh --tests');
    process.exit(1);
  }
}

function options(argv) {
  const found = { pictures: [] };
  for (let i = 0; i < argv.length; i++) {
    const name = argv[i].replace(/^--/, '');
    if (name === 'open-time') found.openTime = true;
    else if (argv[i].startsWith('--')) found[name] = argv[++i];
    else found.pictures.push(argv[i]);
  }
  return found;
}

async function launch(puppeteer, scratch) {
  const executablePath = execSync('command -v chromium', { shell: '/bin/sh', encoding: 'utf8' }).trim();
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--hide-scrollbars'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const profile = fs.mkdtempSync(path.join(scratch, 'profile-'));
  return puppeteer.launch({
    executablePath, headless: true, args, userDataDir: profile,
    env: { ...process.env, HOME: scratch }, protocolTimeout: 120000,
  });
}

function svgSize(file) {
  const head = fs.readFileSync(file, { encoding: 'utf8', flag: 'r' }).slice(0, 4000);
  const match = /<svg [^>]*width="(\d+)" height="(\d+)"/.exec(head);
  return { width: Number(match[1]), height: Number(match[2]) };
}

// Opens the picture at its own size; script errors are collected in `errors`.
async function open(browser, file, errors) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => errors.push(`${path.basename(file)}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`${path.basename(file)}: console: ${message.text()}`);
  });
  await page.setViewport(svgSize(file));
  const started = Date.now();
  await page.goto('file://' + file, { waitUntil: 'load', timeout: 120000 });
  await settled(page);
  return { page, seconds: (Date.now() - started) / 1000 };
}

// Waits until the script has drawn what the last input asked for.
function settled(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// The boxes on the screen of the shown callsigns and of what they must keep off.
function collectBoxes(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const shown = (element) => getComputedStyle(element).display !== 'none' &&
      !element.closest('[style*="display: none"]') && element.getClientRects().length > 0;
    const labels = [...document.querySelectorAll('#labels text')].filter(shown)
      .map((text) => ({ call: text.textContent, ...box(text) }));
    const keepOff = ['.heading', '.subheading', '.legend', '#controls', '.panel-heading', '.stations.panel']
      .flatMap((selector) => [...document.querySelectorAll(selector)])
      .filter((element) => element.getClientRects().length > 0)
      .map((element) => ({ name: element.getAttribute('class') || element.id, ...box(element) }));
    return { labels, keepOff, map: box(document.querySelector('.sea')), state: window.velmapView.state() };
  });
}

const kSlack = 0.5;  // of antialiasing: boxes that touch do not overlap
function overlap(a, b) {
  return a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack && b.top < a.bottom - kSlack;
}

// Every shown callsign keeps off the others and the fixed parts, and lies in the map.
function checkLabels(boxes, where) {
  const { labels, keepOff, map } = boxes;
  const sorted = [...labels].sort((a, b) => a.left - b.left);
  for (let i = 0; i < sorted.length; i++) {
    const a = sorted[i];
    for (let j = i + 1; j < sorted.length && sorted[j].left < a.right; j++)
      assert.ok(!overlap(a, sorted[j]), `${where}: labels ${a.call} and ${sorted[j].call} overlap`);
    for (const part of keepOff) assert.ok(!overlap(a, part), `${where}: label ${a.call} covers ${part.name}`);
    assert.ok(a.left >= map.left - kSlack && a.right <= map.right + kSlack && a.top >= map.top - kSlack &&
              a.bottom <= map.bottom + kSlack, `${where}: label ${a.call} leaves the map`);
  }
  return labels.length;
}

// The screen position of a station's dot, shown or still hidden in its square.
function dotOf(page, call) {
  return page.evaluate((call) => {
    const circle = document.getElementById('st-' + call).querySelector('circle');
    const view = window.velmapView.state();
    const matrix = document.documentElement.getScreenCTM();
    const x = view.x + view.zoom * +circle.getAttribute('cx'), y = view.y + view.zoom * +circle.getAttribute('cy');
    return { x: matrix.a * x + matrix.e, y: matrix.d * y + matrix.f };
  }, call);
}

async function wheelAt(page, point, delta) {
  await page.mouse.move(point.x, point.y);
  await page.mouse.wheel({ deltaY: delta });
  await settled(page);
}

// Opening view, then two steps of the wheel in: no overlaps, and a callsign
// once shown stays while its dot is well inside the map.
async function checkZoomingIn(page, where, labelledAtOpening) {
  let boxes = await collectBoxes(page);
  const opening = checkLabels(boxes, `${where}, opening view`);
  if (labelledAtOpening) assert.ok(opening > 0, `${where}: no callsign at the opening view`);
  const map = boxes.map;
  const middle = { x: (map.left + map.right) / 2, y: (map.top + map.bottom) / 2 };
  for (const step of [1, 2]) {
    const before = boxes.labels.map((label) => label.call);
    await wheelAt(page, { x: middle.x + 40 * step, y: middle.y - 30 * step }, -350);
    boxes = await collectBoxes(page);
    assert.ok(boxes.state.zoom > 1.9 ** step, `${where}: the wheel did not zoom in (${boxes.state.zoom})`);
    checkLabels(boxes, `${where}, zoomed in ${step}x`);
    const shown = new Set(boxes.labels.map((label) => label.call));
    for (const call of before) {
      const dot = await dotOf(page, call);
      if (dot.x > map.left + 60 && dot.x < map.right - 60 && dot.y > map.top + 20 && dot.y < map.bottom - 30)
        assert.ok(shown.has(call), `${where}: zooming in ${step}x hid ${call}`);
    }
  }
  assert.ok(boxes.labels.length > 0, `${where}: no callsign zoomed in`);
}

// Zoomed in by double-clicks on a square's station as far as the map goes:
// every callsign of that square shows.
async function checkOneSquare(page, where) {
  const square = await page.evaluate(() => {
    const area = document.querySelector('.sea').getBoundingClientRect();
    const middle = { x: (area.left + area.right) / 2, y: (area.top + area.bottom) / 2 };
    const bySquare = {};
    for (const station of document.querySelectorAll('#view .station')) {
      const locator = /\nlocator (\w{6})\n/.exec(station.querySelector('title').textContent);
      if (!locator) continue;
      const key = locator[1].toUpperCase();
      (bySquare[key] = bySquare[key] || []).push(station);
    }
    let best = null;
    for (const [key, stations] of Object.entries(bySquare)) {
      if (stations.length < 3) continue;
      const c = stations[0].querySelector('circle');
      const distance = Math.hypot(+c.getAttribute('cx') - middle.x, +c.getAttribute('cy') - middle.y);
      if (!best || distance < best.distance) best = { key, distance, calls: stations.map((s) => s.id.slice(3)) };
    }
    return best;
  });
  assert.ok(square, `${where}: no square holds three stations`);
  for (let i = 0; i < 20; i++) {
    const state = await page.evaluate(() => window.velmapView.state());
    if (state.zoom >= state.maxZoom) break;
    const dot = await dotOf(page, square.calls[0]);
    await page.mouse.click(dot.x, dot.y, { clickCount: 2 });
    await settled(page);
  }
  const boxes = await collectBoxes(page);
  assert.equal(boxes.state.zoom, boxes.state.maxZoom, `${where}: double-clicks did not reach the largest zoom`);
  checkLabels(boxes, `${where}, square ${square.key}`);
  const shown = new Set(boxes.labels.map((label) => label.call));
  for (const call of square.calls) assert.ok(shown.has(call), `${where}: ${call} of ${square.key} not shown`);
  return square;
}

// The lines to the side panel keep their map end at its station's dot,
// however the map moves.
async function checkPanelLinks(page, where) {
  const ends = await page.evaluate(() => [...document.querySelectorAll('.panel-links line[data-map-end]')]
    .map((line) => {
      const end = line.getAttribute('data-map-end');
      return { call: line.getAttribute('data-ends').split(' ')[+end - 1],
               x: +line.getAttribute('x' + end), y: +line.getAttribute('y' + end) };
    }));
  assert.ok(ends.length > 0, `${where}: no line to the side panel`);
  for (const end of ends) {
    const dot = await dotOf(page, end.call);
    assert.ok(Math.hypot(dot.x - end.x, dot.y - end.y) < 6, `${where}: the line to the panel left ${end.call}`);
  }
}

// A click on a crowded square's marker zooms in until its stations show.
async function checkMarkerClick(page, where) {
  const marker = await page.evaluate(() => {
    const area = document.querySelector('.sea').getBoundingClientRect();
    const markers = [...document.querySelectorAll('g.cluster:not(.opened)')].map((g) => {
      const r = g.querySelector('circle').getBoundingClientRect();
      return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2, open: +g.getAttribute('data-open') };
    });
    const middle = { x: (area.left + area.right) / 2, y: (area.top + area.bottom) / 2 };
    markers.sort((a, b) => Math.hypot(a.x - middle.x, a.y - middle.y) - Math.hypot(b.x - middle.x, b.y - middle.y));
    return markers[0];
  });
  assert.ok(marker, `${where}: no closed marker`);
  await page.mouse.click(marker.x, marker.y);
  await settled(page);
  const zoom = (await page.evaluate(() => window.velmapView.state())).zoom;
  assert.ok(zoom >= marker.open, `${where}: clicking a marker zoomed to ${zoom}, not to its ${marker.open}`);
  await page.keyboard.press('0');
  await settled(page);
}

// Clicking a station lights it and exactly its links; a second click ends it.
async function checkHighlight(page, call, where) {
  await page.keyboard.press('Escape');
  const dot = await dotOf(page, call);
  await page.mouse.click(dot.x, dot.y);
  const lit = await page.evaluate((call) => {
    const links = [...document.querySelectorAll('.link')];
    const own = links.filter((link) => link.getAttribute('data-ends').split(' ').includes(call));
    return {
      focus: document.documentElement.classList.contains('focus'),
      station: document.getElementById('st-' + call).classList.contains('hot'),
      own: own.length,
      ownHot: own.filter((link) => link.classList.contains('hot')).length,
      otherHot: links.filter((link) => !own.includes(link) && link.classList.contains('hot')).length,
    };
  }, call);
  assert.ok(lit.focus && lit.station, `${where}: clicking ${call} lit nothing`);
  assert.ok(lit.own > 0, `${where}: ${call} has no links to light`);
  assert.equal(lit.ownHot, lit.own, `${where}: not every link of ${call} is lit`);
  assert.equal(lit.otherHot, 0, `${where}: links of other stations are lit`);
  await page.mouse.click(dot.x, dot.y);
  assert.ok(!(await page.evaluate(() => document.documentElement.classList.contains('focus'))),
            `${where}: a second click on ${call} kept the focus`);
}

// The legend's switch for a type hides its stations, their callsigns and links.
async function checkLegendSwitch(page, type, where) {
  const switchBox = await page.evaluate((type) => {
    const r = document.querySelector(`.legend-type[data-type="${type}"]`).getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }, type);
  const visible = () => page.evaluate((type) => {
    const seen = (selector) => [...document.querySelectorAll(selector)]
      .filter((element) => element.getClientRects().length > 0).length;
    return { stations: seen(`#view .station.t${type}`), labels: seen(`#labels .t${type}`),
             links: seen(`.link.lt${type}`), others: seen(`#view .station:not(.t${type})`) };
  }, type);
  const before = await visible();
  assert.ok(before.stations > 0, `${where}: no station of type ${type} to hide`);
  await page.mouse.click(switchBox.x, switchBox.y);
  await settled(page);
  const after = await visible();
  assert.deepEqual([after.stations, after.labels, after.links], [0, 0, 0], `${where}: type ${type} still shows`);
  assert.equal(after.others, before.others, `${where}: the switch hid other types`);
  await page.mouse.click(switchBox.x, switchBox.y);
  await settled(page);
  assert.equal((await visible()).stations, before.stations, `${where}: type ${type} did not come back`);
}

// The buttons and keys: in, out and back to the whole map.
async function checkControls(page, where) {
  const state = () => page.evaluate(() => window.velmapView.state());
  const press = async (action) => {
    const r = await page.evaluate((action) => {
      const b = document.querySelector(`.control[data-act="${action}"]`).getBoundingClientRect();
      return { x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 };
    }, action);
    await page.mouse.click(r.x, r.y);
    await settled(page);
  };
  await press('in');
  assert.equal((await state()).zoom, 2, `${where}: + did not double the zoom`);
  await page.keyboard.press('ArrowLeft');
  await settled(page);
  assert.ok((await state()).x > -2000, `${where}: the arrow key did not pan`);
  await page.keyboard.press('-');
  assert.ok((await state()).zoom < 2, `${where}: - did not zoom out`);
  await press('whole');
  assert.deepEqual(await state(), { zoom: 1, x: 0, y: 0, maxZoom: (await state()).maxZoom },
                   `${where}: the whole-map button did not go back to the opening view`);
  // Dragging moves the map by as much as the pointer.
  await press('in');
  const before = await state();
  const map = (await collectBoxes(page)).map;
  const from = { x: (map.left + map.right) / 2, y: (map.top + map.bottom) / 2 };
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + 60, from.y + 40, { steps: 4 });
  await page.mouse.up();
  await settled(page);
  const after = await state();
  assert.ok(Math.abs(after.x - before.x - 60) < 1 && Math.abs(after.y - before.y - 40) < 1,
            `${where}: dragging did not pan the map with the pointer`);
  await page.keyboard.press('0');
  await settled(page);
  assert.equal((await state()).zoom, 1, `${where}: the key 0 did not show the whole map`);
}

function draw(velmap, map, picture) {
  try {
    execFileSync(velmap, [map, picture], { stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: faulty lines were left out
  }
}

async function runTests(opts, scratch, browser, errors) {
  const example = path.join(scratch, 'velmark.svg');
  draw(opts.velmap, opts.example, example);
  const big = path.join(scratch, 'stations10000.txt');
  execFileSync(opts['make-map'], ['10000', big]);
  const bigPicture = path.join(scratch, 'stations10000.svg');
  draw(opts.velmap, big, bigPicture);

  {
    const { page } = await open(browser, example, errors);
    await checkZoomingIn(page, 'example', true);
    await checkPanelLinks(page, 'example');
    await page.keyboard.press('0');
    await settled(page);
    await checkHighlight(page, 'QQ1AB', 'example');
    await checkLegendSwitch(page, 2, 'example');
    await checkControls(page, 'example');
    await page.close();
  }
  {
    const { page, seconds } = await open(browser, bigPicture, errors);
    console.log(`10000 stations: opened in ${seconds.toFixed(2)} s`);
    // Its crowded squares show as counts at first.
    assert.ok(await page.evaluate(() => document.querySelectorAll('.cluster:not(.opened)').length > 0),
              '10000 stations: no crowded square drawn as its count');
    await checkZoomingIn(page, '10000 stations', false);
    await page.keyboard.press('0');
    await settled(page);
    await checkMarkerClick(page, '10000 stations');
    const square = await checkOneSquare(page, '10000 stations');
    const withLinks = await page.evaluate((calls) => calls.find((call) =>
      [...document.querySelectorAll('.link')].some((l) => l.getAttribute('data-ends').split(' ').includes(call))),
      square.calls);
    if (withLinks) await checkHighlight(page, withLinks, '10000 stations');
    await checkLegendSwitch(page, 1, '10000 stations');
    await page.close();
  }
  assert.deepEqual(errors, [], 'the pages reported script errors');
  console.log('velmap browser tests passed');
}

async function timeOpening(pictures, browser, errors) {
  for (const picture of pictures) {
    const { page, seconds } = await open(browser, path.resolve(picture), errors);
    console.log(`${picture}: opened in ${seconds.toFixed(2)} s`);
    await page.close();
  }
  assert.deepEqual(errors, [], 'the pages reported script errors');
}

// The opening view and a zoomed view of a 10,000-station map.
async function takeScreenshots(opts, scratch, browser, errors) {
  const map = path.join(scratch, 'stations10000.txt');
  execFileSync(opts['make-map'], ['10000', map]);
  const picture = path.join(scratch, 'stations10000.svg');
  draw(opts.velmap, map, picture);
  const { page } = await open(browser, picture, errors);
  fs.mkdirSync(opts.screenshots, { recursive: true });
  const opening = path.join(opts.screenshots, 'velmap-10000-opening.png');
  await page.screenshot({ path: opening });
  const area = (await collectBoxes(page)).map;
  await page.evaluate((x, y) => window.velmapView.zoomAt(x, y, 12), (area.left + area.right) / 2 + 60,
                      (area.top + area.bottom) / 2 - 40);
  await settled(page);
  const zoomed = path.join(opts.screenshots, 'velmap-10000-zoomed.png');
  await page.screenshot({ path: zoomed });
  console.log(opening + '\n' + zoomed);
  assert.deepEqual(errors, [], 'the page reported script errors');
}

async function main() {
  const opts = options(process.argv.slice(2));
  const puppeteer = loadPuppeteer();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmap-browser-'));
  const errors = [];
  const browser = await launch(puppeteer, scratch);
  try {
    if (opts.openTime) await timeOpening(opts.pictures, browser, errors);
    else if (opts.screenshots) await takeScreenshots(opts, scratch, browser, errors);
    else await runTests(opts, scratch, browser, errors);
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
