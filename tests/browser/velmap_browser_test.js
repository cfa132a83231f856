// Opens velmap's web pages in the system's headless Chromium and in Firefox
// ESR, and checks what a user sees: the page as the HTML parser built it;
// the callsigns shown never overlap one another, the title, the legend, the
// controls or the side panel, and stay inside the map, at the opening view
// and zoomed in; zoomed into one locator square, all its callsigns show; a
// crowded square's marker opens when clicked; the lines to the side panel
// follow the map; clicking a station lights its links; a legend switch hides
// its type; the buttons, keys and dragging move the view; and the page
// reports no script error. Mobile and touch emulation, print's emulation and
// printing to PDF are Chromium's in Puppeteer: the phone's checks (the narrow
// layout, taps, one finger's pan and a pinch) and the printed page run in
// Chromium only; Firefox shows the dark page in a second browser whose
// preference asks for the dark colour scheme. Puppeteer gives
// Firefox a double-click as one click, so there the wheel zooms into a
// square instead.
//
//   node velmap_browser_test.js --velmap VELMAP --make-map MAKE_MAP_FILE --example MAP.TXT
//   node velmap_browser_test.js --open-time PAGE.html [PAGE.html ...]
//   node velmap_browser_test.js --velmap VELMAP --make-map MAKE_MAP_FILE --screenshots FOLDER
//   node velmap_browser_test.js --benchmark [--profile] PAGE.html [PAGE.html ...]
//
// --benchmark opens each page in Chromium in a 1400x1000 window and prints,
// on one line a page, the time to the first frame the script has drawn, the
// median and the 90th percentile of 40 arrow-key pans and of 40 wheel steps
// (each from the event to the frame that shows it, over the busiest place,
// the wheel 20 steps in and 20 out: see timeInputs), the script's heap and the memory of the
// page's renderer and of all the browser's processes; --profile adds what
// the main thread and the script spent their time on.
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
    else if (name === 'benchmark') found.benchmark = true;
    else if (name === 'profile') found.profile = true;
    else if (argv[i].startsWith('--')) found[name] = argv[++i];
    else found.pictures.push(argv[i]);
  }
  return found;
}

// Debian's Chromium over the DevTools protocol, or Firefox ESR over
// WebDriver BiDi; each with its own profile and HOME in the scratch folder.
async function launch(puppeteer, scratch, engine = 'chromium', dark = false) {
  const program = engine === 'firefox' ? 'firefox-esr' : 'chromium';
  const executablePath = execSync(`command -v ${program}`, { shell: '/bin/sh', encoding: 'utf8' }).trim();
  const profile = fs.mkdtempSync(path.join(scratch, `profile-${engine}-`));
  const common = { executablePath, headless: true, userDataDir: profile, env: { ...process.env, HOME: scratch },
                   protocolTimeout: 120000 };
  if (engine === 'firefox') {
    const extraPrefsFirefox = dark ? { 'layout.css.prefers-color-scheme.content-override': 0 } : {};
    return puppeteer.launch({ ...common, browser: 'firefox', extraPrefsFirefox });
  }
  const args = ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--hide-scrollbars'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ ...common, args });
}

// Opens the picture in a window of the given size (a desktop's unless told),
// at the given fragment; script errors are collected in `errors`.
async function open(browser, file, errors, { width = 1400, height = 1000, hash = '', phone = false } = {}) {
  const page = await browser.newPage();
  page.on('pageerror', (error) => errors.push(`${path.basename(file)}: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(`${path.basename(file)}: console: ${message.text()}`);
  });
  page.on('dialog', (dialog) => { errors.push(`${path.basename(file)}: a dialog: ${dialog.message()}`); dialog.dismiss(); });
  // The page is one offline file: it asks for nothing but itself (and the
  // test's own axe-core).
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith('file://' + file) && !url.startsWith('data:') && !url.endsWith('/axe.min.js'))
      errors.push(`${path.basename(file)}: a request for ${url}`);
  });
  // A phone: its screen in CSS pixels, mobile emulation (which lays out a
  // page that does not ask for the device's width 980 pixels wide) and touch.
  await page.setViewport({ width, height, isMobile: phone, hasTouch: phone, deviceScaleFactor: phone ? 3 : 1 });
  const started = Date.now();
  await page.goto('file://' + file + hash, { waitUntil: 'load', timeout: 120000 });
  await settled(page);
  return { page, seconds: (Date.now() - started) / 1000 };
}

function pause(milliseconds) {
  return new Promise((done) => setTimeout(done, milliseconds));
}

// Waits until the script has drawn what the last input asked for.
function settled(page) {
  return page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

// What shows on the screen: the callsigns, the markers and dots (as circles),
// and the fixed parts that callsigns must keep off.
function collectBoxes(page) {
  return page.evaluate(() => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const circle = (element, name) => {
      const r = element.getBoundingClientRect();
      return { name, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2, r: (r.right - r.left) / 2 };
    };
    const shown = (element) => getComputedStyle(element).display !== 'none' && element.getClientRects().length > 0;
    // A callsign's box is its glyphs' ink, measured in its own font: the
    // browsers' boxes of a text differ (Firefox's holds the font's whole
    // line height and the halo's stroke).
    const measure = document.createElement('canvas').getContext('2d');
    measure.textAlign = 'center';
    const origin = document.getElementById('map').getBoundingClientRect();
    const ink = (text) => {
      const style = getComputedStyle(text);
      measure.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
      const m = measure.measureText(text.textContent);
      const x = origin.left + +text.getAttribute('x'), y = origin.top + +text.getAttribute('y');
      return { left: x - m.actualBoundingBoxLeft, right: x + m.actualBoundingBoxRight,
               top: y - m.actualBoundingBoxAscent, bottom: y + m.actualBoundingBoxDescent };
    };
    const labels = [...document.querySelectorAll('#labels text')].filter(shown)
      .map((text) => ({ call: text.textContent, ...ink(text) }));
    const markers = [...document.querySelectorAll('#live .cluster')].filter(shown)
      .map((g) => circle(g.querySelector('circle'), 'marker ' + g.querySelector('text').textContent));
    const dots = [...document.querySelectorAll('#live .station')].filter(shown)
      .map((g) => circle(g.querySelector('circle'), g.querySelector('title').textContent.split('\n')[0]));
    const keepOff = ['.heading', '.subheading', '.legend', '#controls', '#search-form', '.panel-heading', '.stations.panel']
      .flatMap((selector) => [...document.querySelectorAll(selector)])
      .filter(shown)
      .map((element) => ({ name: element.getAttribute('class') || element.id, ...box(element) }));
    return { labels, markers, dots, keepOff, map: box(document.querySelector('.sea')), state: window.velmapView.state() };
  });
}

const kSlack = 0.5;  // of antialiasing: boxes that touch do not overlap
function overlap(a, b) {
  return a.left < b.right - kSlack && b.left < a.right - kSlack && a.top < b.bottom - kSlack && b.top < a.bottom - kSlack;
}
function boxMeetsCircle(box, c) {
  const dx = c.x - Math.min(Math.max(c.x, box.left), box.right), dy = c.y - Math.min(Math.max(c.y, box.top), box.bottom);
  return Math.hypot(dx, dy) < c.r - kSlack;
}

// Every shown callsign keeps off the others, the fixed parts, every marker
// and every dot but its own, and lies in the map; no two markers or dots
// overlap.
function checkLabels(boxes, where) {
  const { labels, keepOff, map, markers, dots } = boxes;
  const sorted = [...labels].sort((a, b) => a.left - b.left);
  for (let i = 0; i < sorted.length; i++) {
    const a = sorted[i];
    for (let j = i + 1; j < sorted.length && sorted[j].left < a.right; j++)
      assert.ok(!overlap(a, sorted[j]), `${where}: labels ${a.call} and ${sorted[j].call} overlap`);
    for (const part of keepOff) assert.ok(!overlap(a, part), `${where}: label ${a.call} covers ${part.name}`);
    assert.ok(a.left >= map.left - kSlack && a.right <= map.right + kSlack && a.top >= map.top - kSlack &&
              a.bottom <= map.bottom + kSlack,
              `${where}: label ${a.call} leaves the map (${JSON.stringify(a)} in ${JSON.stringify(map)})`);
  }
  const circles = [...markers, ...dots].sort((a, b) => a.x - b.x);
  for (let i = 0; i < circles.length; i++) {
    const c = circles[i];
    for (let j = i + 1; j < circles.length && circles[j].x - c.x < c.r + 20; j++) {
      const d = circles[j];
      assert.ok(Math.hypot(c.x - d.x, c.y - d.y) >= c.r + d.r - 2 * kSlack, `${where}: ${c.name} and ${d.name} overlap`);
    }
  }
  for (const label of labels)
    for (const c of circles)
      if (c.name !== label.call)
        assert.ok(!boxMeetsCircle(label, c), `${where}: label ${label.call} covers ${c.name}`);
  return labels.length;
}

// The screen position of a station: its dot, or the marker it is in.
function dotOf(page, call) {
  return page.evaluate((call) => window.velmapView.screenOf(call), call);
}

async function wheelAt(page, point, delta) {
  await page.mouse.move(point.x, point.y);
  await page.mouse.wheel({ deltaY: delta });
  await settled(page);
}

// The heights on screen of the grid's names that show in the SVG (which
// print shows; on the screen the page paints them on its canvas from the
// same style): the page's canvas is set aside while they are measured.
function gridNameHeights(page) {
  return page.evaluate(() => {
    const root = document.documentElement, painted = root.classList.contains('canvas-base');
    root.classList.remove('canvas-base');
    const heights = [...document.querySelectorAll('#view .grid text')]
      .filter((text) => !text.closest('.closed'))
      .map((text) => text.getBoundingClientRect().height)
      .filter((height) => height > 0);
    root.classList.toggle('canvas-base', painted);
    return heights;
  });
}

// Opening view, then two steps of the wheel in: no overlaps, a callsign once
// shown stays while its dot is well inside the map, and the grid's names keep
// their size on screen.
async function checkZoomingIn(page, where, labelledAtOpening) {
  let boxes = await collectBoxes(page);
  const opening = checkLabels(boxes, `${where}, opening view`);
  if (labelledAtOpening) assert.ok(opening > 0, `${where}: no callsign at the opening view`);
  const map = boxes.map;
  const middle = { x: (map.left + map.right) / 2, y: (map.top + map.bottom) / 2 };
  const openingNames = await gridNameHeights(page);
  assert.ok(openingNames.length > 0, `${where}: no grid name at the opening view`);
  for (const step of [1, 2]) {
    const before = boxes.labels.map((label) => label.call);
    const zoomBefore = boxes.state.zoom;
    await wheelAt(page, { x: middle.x + 40 * step, y: middle.y - 30 * step }, -150);
    boxes = await collectBoxes(page);
    assert.ok(boxes.state.zoom > zoomBefore * 1.9, `${where}: the wheel did not zoom in (${boxes.state.zoom})`);
    checkLabels(boxes, `${where}, zoomed in ${step}x`);
    const names = await gridNameHeights(page);
    assert.ok(names.length > 0 && names.every((height) => Math.abs(height - openingNames[0]) < 0.5),
              `${where}: the grid's names are not as large zoomed in ${step}x as at the opening view (${names})`);
    const shown = new Set(boxes.labels.map((label) => label.call));
    for (const call of before) {
      const dot = await dotOf(page, call);
      if (dot.x > map.left + 60 && dot.x < map.right - 60 && dot.y > map.top + 20 && dot.y < map.bottom - 30)
        assert.ok(shown.has(call), `${where}: zooming in ${step}x hid ${call}`);
    }
  }
  assert.ok(boxes.labels.length > 0, `${where}: no callsign zoomed in`);
}

// Zoomed in by double-clicks on a square's station (by the wheel in
// Firefox) as far as the map goes: every callsign of that square shows.
async function checkOneSquare(page, where, engine) {
  const square = await page.evaluate(() => {
    const data = window.velmapData, bySquare = {};
    data.x.forEach((x, i) => {
      const desc = window.velmapView.stationText(i);
      const locator = /\nlocator (\w{6})\n/.exec(desc);
      if (locator) (bySquare[locator[1].toUpperCase()] = bySquare[locator[1].toUpperCase()] || []).push(i);
    });
    const area = document.querySelector('.sea').getBoundingClientRect();
    const state = window.velmapView.state();
    const middle = { x: (area.left + area.right) / 2, y: (area.top + area.bottom) / 2 };
    let best = null;
    for (const [key, points] of Object.entries(bySquare)) {
      if (points.length < 3) continue;
      const x = state.x + state.zoom * data.x[points[0]] / data.dotsPerPixel;
      const y = state.y + state.zoom * data.y[points[0]] / data.dotsPerPixel;
      const distance = Math.hypot(x - middle.x, y - middle.y);
      if (!best || distance < best.distance) best = { key, distance, calls: points.map((i) => data.call[i]) };
    }
    return best;
  });
  assert.ok(square, `${where}: no square holds three stations`);
  for (let i = 0; i < 30; i++) {
    const state = await page.evaluate(() => window.velmapView.state());
    if (state.zoom >= state.maxZoom) break;
    const dot = await dotOf(page, square.calls[0]);
    // Puppeteer sends Firefox a double-click as one click: the wheel zooms there.
    if (engine === 'firefox') await wheelAt(page, dot, -300);
    else await page.mouse.click(dot.x, dot.y, { clickCount: 2 });
    await settled(page);
  }
  const boxes = await collectBoxes(page);
  assert.equal(boxes.state.zoom, boxes.state.maxZoom, `${where}: zooming in did not reach the largest zoom`);
  checkLabels(boxes, `${where}, square ${square.key}`);
  const shown = new Set(boxes.labels.map((label) => label.call));
  for (const call of square.calls) assert.ok(shown.has(call), `${where}: ${call} of ${square.key} not shown`);
  return square;
}

// The lines to the side panel keep their map end at its station's place,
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

// With more stations not placed than the side column shows, the column
// scrolls (the wheel over it) down to its last row, and a line to the panel
// is drawn only while its row is in the column's view, to the row's dot.
async function checkPanelScroll(browser, file, errors, where) {
  const { page } = await open(browser, file, errors);
  const lines = () => page.evaluate(() => {
    const column = document.getElementById('side').getBoundingClientRect();
    return [...document.querySelectorAll('.panel-links line')].map((line) => {
      const rowEnd = line.getAttribute('data-map-end') === '1' ? 2 : 1;
      const call = line.getAttribute('data-ends').split(' ')[rowEnd - 1];
      const dot = document.getElementById('st-' + call).querySelector('.dot').getBoundingClientRect();
      const y = (dot.top + dot.bottom) / 2;
      return { call, drawn: line.getClientRects().length > 0 && getComputedStyle(line).display !== 'none',
               rowSeen: y >= column.top && y <= column.bottom && y <= window.innerHeight,
               off: Math.hypot(+line.getAttribute('x' + rowEnd) - (dot.left + dot.right) / 2,
                               +line.getAttribute('y' + rowEnd) - y) };
    });
  });
  const check = (found, step) => {
    assert.equal(found.length, 251, `${where}: lines to the panel`);
    const wrong = found.filter((line) => line.drawn !== line.rowSeen || (line.drawn && line.off > 3));
    assert.deepEqual(wrong.slice(0, 3), [], `${where}, ${step}: lines to rows out of view, or off their rows`);
    assert.ok(found.some((line) => line.drawn), `${where}, ${step}: no line to the panel drawn`);
  };
  const opening = await lines();
  check(opening, 'opening view');
  assert.ok(!opening[opening.length - 1].rowSeen, `${where}: the last row is in view at the opening`);
  const column = await page.evaluate(() => document.getElementById('side').getBoundingClientRect().toJSON());
  await page.mouse.move((column.left + column.right) / 2, (column.top + column.bottom) / 2);
  for (let i = 0; i < 60; i++) {
    const done = await page.evaluate(() => {
      const side = document.getElementById('side');
      return side.scrollTop + side.clientHeight >= side.scrollHeight - 1;
    });
    if (done) break;
    await page.mouse.wheel({ deltaY: 400 });
    await settled(page);
  }
  await settled(page);
  const scrolled = await lines();
  check(scrolled, 'scrolled to the end');
  const last = scrolled[scrolled.length - 1];
  assert.ok(last.rowSeen && last.drawn, `${where}: the last row ${last.call} cannot be reached`);
  await page.close();
}

// A click on a marker zooms in until it opens: the level after is above the
// marker's last.
async function checkMarkerClick(page, where) {
  const marker = await page.evaluate(() => {
    const area = document.querySelector('.sea').getBoundingClientRect();
    const middle = { x: (area.left + area.right) / 2, y: (area.top + area.bottom) / 2 };
    const markers = [...document.querySelectorAll('#live .cluster')].map((g) => {
      const r = g.querySelector('circle').getBoundingClientRect();
      return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2, node: +g.getAttribute('data-node') };
    });
    markers.sort((a, b) => Math.hypot(a.x - middle.x, a.y - middle.y) - Math.hypot(b.x - middle.x, b.y - middle.y));
    return markers[0];
  });
  assert.ok(marker, `${where}: no marker`);
  await page.mouse.click(marker.x, marker.y);
  await settled(page);
  const still = await page.evaluate((node) => !!document.querySelector(`#live .cluster[data-node="${node}"]`),
                                    marker.node);
  assert.ok(!still, `${where}: clicking a marker did not open it`);
  await page.keyboard.press('0');
  await settled(page);
}

// Clicking a station lights it and exactly its links; a second click ends it.
async function checkHighlight(page, call, where) {
  await page.keyboard.press('Escape');
  const dot = await dotOf(page, call);
  assert.ok(dot.alone, `${where}: ${call} is inside a marker`);
  await page.mouse.click(dot.x, dot.y);
  await settled(page);
  const lit = await page.evaluate((call) => {
    const links = [...document.querySelectorAll('.link')];
    const own = links.filter((link) => link.getAttribute('data-ends').split(' ').includes(call));
    const station = [...document.querySelectorAll('#live .station.hot')]
      .some((g) => g.querySelector('title').textContent.split('\n')[0] === call);
    return {
      focus: document.documentElement.classList.contains('focus'), station,
      own: own.length,
      ownHot: own.filter((link) => link.classList.contains('hot')).length,
      otherHot: links.filter((link) => !own.includes(link) && link.classList.contains('hot')).length,
    };
  }, call);
  assert.ok(lit.focus && lit.station, `${where}: clicking ${call} lit nothing`);
  assert.ok(lit.own > 0, `${where}: ${call} has no links to light`);
  assert.equal(lit.ownHot, lit.own, `${where}: not every link of ${call} is lit`);
  assert.equal(lit.otherHot, 0, `${where}: links of other stations are lit`);
  // Past the double-click time, so that the second click is not a double-click
  // (which zooms in, and may bring another station under the pointer).
  // The pointer stays on the dot, and the dot's element is made anew between
  // the press and the release (as a hover or a late frame does), so that the
  // click lands on the element they share: it still lets the station go, and
  // the station does not light up again by hover.
  await pause(700);
  await page.mouse.move(dot.x, dot.y);
  await page.mouse.down();
  await page.evaluate(() => window.velmapView.zoomAt(0, 0, 1));
  await settled(page);
  await page.mouse.up();
  await settled(page);
  assert.ok(!(await page.evaluate(() => document.documentElement.classList.contains('focus'))),
            `${where}: a second click on ${call} kept the focus`);
}

// The legend's switch for a type hides its stations, their callsigns and
// links, and the markers' counts leave them out.
async function checkLegendSwitch(page, type, where) {
  const switchBox = await page.evaluate((type) => {
    const r = document.querySelector(`.legend-type[data-type="${type}"]`).getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }, type);
  const visible = () => page.evaluate((type) => {
    const seen = (selector) => [...document.querySelectorAll(selector)]
      .filter((element) => element.getClientRects().length > 0).length;
    const counted = [...document.querySelectorAll('#live .cluster title')]
      .reduce((sum, title) => sum + parseInt(title.textContent, 10), 0);
    return { stations: seen(`#live .station.t${type}`), labels: seen(`#labels .t${type}`),
             links: seen(`.link.lt${type}`), others: seen(`#live .station:not(.t${type})`), counted };
  }, type);
  const before = await visible();
  assert.ok(before.stations > 0 || before.counted > 0, `${where}: no station of type ${type} to hide`);
  await page.mouse.click(switchBox.x, switchBox.y);
  await settled(page);
  const after = await visible();
  assert.deepEqual([after.stations, after.labels, after.links], [0, 0, 0], `${where}: type ${type} still shows`);
  assert.ok(after.others >= before.others, `${where}: the switch hid other types`);
  if (before.counted > 0) assert.ok(after.counted < before.counted, `${where}: the markers still count type ${type}`);
  await page.mouse.click(switchBox.x, switchBox.y);
  await settled(page);
  assert.deepEqual(await visible(), before, `${where}: type ${type} did not come back`);
}

// The page as the browser's HTML parser built it: in standards mode (the
// doctype), UTF-8, its parts where the file puts them (a tag that the parser
// cannot keep where it stands moves elsewhere or ends the element it is in),
// the whole map in the SVG namespace, the texts in HTML's, no id twice.
async function checkPageStructure(page, where) {
  const found = await page.evaluate(() => {
    const svgNS = 'http://www.w3.org/2000/svg', htmlNS = 'http://www.w3.org/1999/xhtml';
    const map = document.getElementById('map');
    const ids = [...document.querySelectorAll('[id]')].map((e) => e.id);
    return {
      mode: document.compatMode, charset: document.characterSet, lang: document.documentElement.lang,
      body: [...document.body.children].map((e) => e.localName + (e.id ? '#' + e.id : '')),
      mapParent: map.parentElement.localName,
      foreignInMap: [...map.querySelectorAll('*')].filter((e) => e.namespaceURI !== svgNS).map((e) => e.localName),
      svgOutside: [...document.querySelectorAll('*')].filter((e) => e.namespaceURI === svgNS && !e.closest('svg'))
        .map((e) => e.localName),
      htmlInSide: [...document.querySelectorAll('#top *, #side *, #details *')]
        .filter((e) => e.namespaceURI !== htmlNS && !e.closest('svg')).map((e) => e.localName),
      twice: ids.filter((id, i) => ids.indexOf(id) !== i),
      title: document.title,
    };
  });
  assert.deepEqual(found, {
    mode: 'CSS1Compat', charset: 'UTF-8', lang: 'en',
    body: ['header#top', 'aside#side', 'main', 'section#details', 'script#velmap-data', 'script'],
    mapParent: 'main', foreignInMap: [], svgOutside: [], htmlInSide: [], twice: [], title: found.title,
  }, `${where}: the page's structure`);
  assert.match(found.title, /^Network of /, `${where}: the page's title`);
}

// axe-core (from tests/browser/node_modules, put into the page by the test
// alone: the page itself fetches nothing) finds no violation of its rules.
async function checkAccessibility(page, where) {
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const violations = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] });
    return results.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')}`);
  });
  assert.deepEqual(violations, [], `${where}: axe-core's violations`);
}

// The switches and buttons are buttons with their state: a switch that
// hides its kind is no longer pressed, and shows it pressed again.
async function checkSwitchStates(page, where) {
  const state = () => page.evaluate(() => [...document.querySelectorAll('#side button[aria-pressed]')]
    .map((b) => `${b.textContent.trim()}=${b.getAttribute('aria-pressed')}`));
  const before = await state();
  assert.ok(before.length === 14 && before.every((entry) => entry.endsWith('=true')),
            `${where}: the legend's switches ${before}`);
  const oneSided = await page.$('::-p-aria([name="one-sided (arrow: no link back)"][role="button"])');
  assert.ok(oneSided, `${where}: no switch named for the one-sided links`);
  const box = await oneSided.boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
  await settled(page);
  const after = await state();
  assert.deepEqual(after.filter((entry) => entry.endsWith('=false')), ['one-sided (arrow: no link back)=false'],
                   `${where}: the one-sided switch's state`);
  await page.keyboard.press('Enter');  // the switch keeps the focus: the keyboard presses it again
  await settled(page);
  assert.deepEqual(await state(), before, `${where}: Enter did not press the switch back`);
}

// The relative luminance of a CSS colour as getComputedStyle gives it.
function luminance(colour) {
  const [r, g, b] = (colour.match(/[\d.]+/g) || [0, 0, 0]).slice(0, 3).map((v) => {
    const c = +v / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// A dark colour scheme gives a dark page with light texts, its map dark too,
// and no violation for axe-core; the base map is credited in either.
// `darkPage` is the page opened in a dark colour scheme.
async function checkDarkMode(page, darkPage, where) {
  const colours = (shown) => shown.evaluate(() => ({
    page: getComputedStyle(document.body).backgroundColor, heading: getComputedStyle(document.querySelector('.heading')).color,
    sea: getComputedStyle(document.querySelector('.sea')).fill,
    label: getComputedStyle(document.querySelector('#labels text')).fill,
    credit: [...document.querySelectorAll('.credit')].filter((e) => e.getClientRects().length).map((e) => e.textContent),
  }));
  const light = await colours(page);
  const dark = await colours(darkPage);
  assert.ok(luminance(light.page) > 0.8 && luminance(light.heading) < 0.1, `${where}: the light page ${JSON.stringify(light)}`);
  assert.ok(luminance(dark.page) < 0.05 && luminance(dark.heading) > 0.6 && luminance(dark.sea) < 0.1 &&
            luminance(dark.label) > 0.6, `${where}: the dark page ${JSON.stringify(dark)}`);
  assert.deepEqual([light.credit, dark.credit], [['Base map: Natural Earth'], ['Base map: Natural Earth']],
                   `${where}: the base map's credit`);
  await checkAccessibility(darkPage, `${where}, dark`);
}

// Printed, the page is one page of the heading, the map and the legend,
// without the controls, the faults and the list of stations not placed.
async function checkPrint(page, where) {
  const pdf = Buffer.from(await page.pdf({ preferCSSPageSize: true, printBackground: true })).toString('latin1');
  const pages = (pdf.match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.equal(pages, 1, `${where}: printed on ${pages} pages`);
  await page.emulateMediaType('print');
  const shown = await page.evaluate(() => Object.fromEntries(
    ['#map', '.legend', '.heading', '#controls', '#search', '#faults', '.stations.panel', '.credit']
      .map((selector) => [selector, document.querySelector(selector).getClientRects().length > 0])));
  await page.emulateMediaType('screen');
  assert.deepEqual(shown, { '#map': true, '.legend': true, '.heading': true, '#controls': false, '#search': false,
                            '#faults': false, '.stations.panel': false, '.credit': true }, `${where}: what prints`);
}

// The details a station shows: its heading, its facts and its links.
function detailsShown(page) {
  return page.evaluate(() => {
    const details = document.getElementById('details');
    if (details.hidden || details.getClientRects().length === 0) return null;
    return { heading: document.getElementById('details-heading').textContent,
             facts: [...document.querySelectorAll('#details-facts li')].map((li) => li.textContent),
             links: [...document.querySelectorAll('#details-links li')].map((li) => li.textContent) };
  });
}

// The partners of a station in a map file: the callsigns its link list
// names and those whose lists name it, upper-cased.
function partnersInFile(mapText, call) {
  const partners = new Set();
  for (const line of mapText.split(/\r?\n/)) {
    const fields = /^([^,]*),[^,]*,[^,]*,[^,]*,[^,]*,\(([^)]*)\)/.exec(line);
    if (!fields) continue;
    const own = fields[1].trim().toUpperCase();
    const listed = fields[2].split(',').map((entry) => entry.trim().replace(/[ !#$%&@]+$/, '').toUpperCase()).filter(Boolean);
    if (own === call) listed.forEach((partner) => partners.add(partner));
    else if (listed.includes(call)) partners.add(own);
  }
  partners.delete(call);
  return [...partners].sort();
}

// A click on a station, Enter on a station reached by Tab, and a click on
// a row of the stations not placed open its details: the facts as its line
// writes them, and each link with its partner, marks, judgement and length;
// Escape and a click on the empty map close them.
async function checkDetails(page, mapFile, where) {
  const mapText = fs.readFileSync(mapFile, 'latin1');
  await page.keyboard.press('0');
  await settled(page);
  const dot = await dotOf(page, 'QQ1AB');
  await page.mouse.click(dot.x, dot.y);
  await settled(page);
  const shown = await detailsShown(page);
  assert.ok(shown, `${where}: a click on QQ1AB opened no details`);
  assert.deepEqual({ heading: shown.heading, facts: shown.facts },
                   { heading: 'QQ1AB', facts: ['locator JO53FD', 'type 2', '145.2875 MHz', 'no coverage radius', 'Airfield', 'line 44'] },
                   `${where}: QQ1AB's details`);
  const partners = shown.links.map((text) => {
    const [first, marks, judgement, length] = text.split('\n');
    assert.ok(/^(mutual|one-sided)/.test(judgement) && /^(\d+ km|distance unknown)$/.test(length) && /mark/.test(marks),
              `${where}: QQ1AB's link ${JSON.stringify(text)}`);
    return first.split(/ [\u2013\u2192] /).find((call) => call !== 'QQ1AB');
  });
  assert.deepEqual(partners.sort(), partnersInFile(mapText, 'QQ1AB'), `${where}: QQ1AB's links in its details`);
  await page.keyboard.press('Escape');
  await settled(page);
  assert.equal(await detailsShown(page), null, `${where}: Escape did not close the details`);

  await page.mouse.click(dot.x, dot.y);
  await settled(page);
  const empty = await page.evaluate(() => {
    const area = document.querySelector('.sea').getBoundingClientRect();
    for (let y = area.top + 10; y < area.bottom; y += 7)
      for (let x = area.left + 10; x < area.right - 300; x += 7) {
        const hit = document.elementFromPoint(x, y);
        if (hit && !hit.closest('.station, .cluster, #details')) return { x, y };
      }
    return null;
  });
  await page.mouse.click(empty.x, empty.y);
  await settled(page);
  assert.equal(await detailsShown(page), null, `${where}: a click on the empty map did not close the details`);

  await page.evaluate(() => document.getElementById('search').focus());
  let reached = null;
  for (let i = 0; i < 80 && !reached; i++) {
    await page.keyboard.press('Tab');
    reached = await page.evaluate(() => {
      const e = document.activeElement;
      return e && e.closest('#live .station') ? e.getAttribute('aria-label') : null;
    });
  }
  assert.ok(reached, `${where}: Tab reached no station on the map`);
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal((await detailsShown(page))?.heading, reached, `${where}: Enter on ${reached} did not open its details`);
  await page.keyboard.press('Escape');
  await settled(page);

  const row = await page.evaluate(() => document.getElementById('st-QQ6OP').getBoundingClientRect().toJSON());
  await page.mouse.click(row.x + row.width / 2, row.y + row.height / 2);
  await settled(page);
  const unplaced = await detailsShown(page);
  assert.deepEqual(unplaced && { heading: unplaced.heading, facts: unplaced.facts, links: unplaced.links.length },
                   { heading: 'QQ6OP', facts: ['no locator', 'type 3', '145.2875 MHz', 'radius 12.5 km', 'Town hall', 'line 36'],
                     links: partnersInFile(mapText, 'QQ6OP').length }, `${where}: the details of QQ6OP, not placed`);
  await page.keyboard.press('Escape');
  await settled(page);
}

// A station not placed is found: its row in the side column's view, lit,
// with its details.
async function checkSearchNotPlaced(page, where) {
  await typeInSearch(page, 'qq6op');
  await page.keyboard.press('Enter');
  await settled(page);
  const found = await page.evaluate(() => {
    const row = document.getElementById('st-QQ6OP').getBoundingClientRect(), side = document.getElementById('side').getBoundingClientRect();
    return { lit: document.getElementById('st-QQ6OP').classList.contains('hot'),
             inView: row.top >= side.top && row.bottom <= Math.min(side.bottom, window.innerHeight),
             said: document.getElementById('search-status').textContent, hash: location.hash };
  });
  assert.deepEqual(found, { lit: true, inView: true, said: 'QQ6OP found, not placed: no locator', hash: '#QQ6OP' },
                   `${where}: the search of QQ6OP, not placed`);
  assert.equal((await detailsShown(page))?.heading, 'QQ6OP', `${where}: the search did not open QQ6OP's details`);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#search', (field) => field.value), '', `${where}: Escape left the search field full`);
  await page.keyboard.press('Escape');
  await settled(page);
  assert.equal(await detailsShown(page), null, `${where}: Escape in the empty search field left the details open`);
}

// The browser kept every rule of the style sheets, at every depth (inside
// @media too): a rule it cannot parse (a selector it does not know, a brace
// too many or too few) is dropped whole.
async function checkStyleRules(page, where) {
  let written = 0;
  for (const name of ['svg_style.css', 'page_style.css']) {
    const source = fs.readFileSync(path.join(__dirname, '..', '..', 'velmap', name), 'utf8');
    written += source.replace(/\/\*[\s\S]*?\*\//g, '').split('}').length - 1;
  }
  const parsed = await page.evaluate(() => {
    const count = (rules) => [...rules].reduce((sum, rule) => sum + 1 + (rule.cssRules ? count(rule.cssRules) : 0), 0);
    return count(document.querySelector('style').sheet.cssRules);
  });
  assert.equal(parsed, written, `${where}: the browser parsed ${parsed} of the style sheets' ${written} rules`);
}

// A bundle of links drawn as one line counts only the links that the
// legend's switches leave shown, as the markers' counts do: with every
// mutual mark hidden no bundle is left, a station type hidden leaves fewer
// links bundled, and switched back the bundles are as before.
async function checkBundles(page, where) {
  const bundled = () => page.evaluate(() => [...document.querySelectorAll('#live .bundle title')]
    .reduce((sum, title) => sum + parseInt(title.textContent, 10), 0));
  const centres = (selector) => page.evaluate((selector) => [...document.querySelectorAll(selector)].map((g) => {
    const r = g.getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  }), selector);
  const press = async (places) => {
    for (const place of places) await page.mouse.click(place.x, place.y);
    await settled(page);
  };
  const before = await bundled();
  assert.ok(before > 0, `${where}: no bundled links to check the switches on`);
  const marks = await centres('.legend-link[data-link^="mark-"]');
  assert.equal(marks.length, 7, `${where}: the legend's switches of the marks`);
  await press(marks);
  assert.equal(await bundled(), 0, `${where}: bundles still count links whose marks are hidden`);
  await press(marks);
  assert.equal(await bundled(), before, `${where}: the bundles did not come back with their marks`);
  const type = await centres('.legend-type[data-type="1"]');
  await press(type);
  const withoutType = await bundled();
  assert.ok(withoutType < before, `${where}: bundles still count the links of hidden type 1 (${withoutType} of ${before})`);
  await press(type);
  assert.equal(await bundled(), before, `${where}: the bundles did not come back with type 1`);
}

// The buttons and keys: in and out by the same factor, and back to the whole map.
async function checkControls(page, where) {
  const state = () => page.evaluate(() => window.velmapView.state());
  // A button found as a screen reader names it.
  const press = async (action) => {
    const name = { in: 'zoom in', out: 'zoom out', whole: 'whole map' }[action];
    const button = await page.$(`::-p-aria([name="${name}"][role="button"])`);
    assert.ok(button, `${where}: no button named ${name}`);
    const b = await button.boundingBox();
    await page.mouse.click(b.x + b.width / 2, b.y + b.height / 2);
    await settled(page);
  };
  const opening = await state();
  await press('in');
  assert.ok(Math.abs((await state()).zoom / opening.zoom - 2) < 1e-9, `${where}: + did not double the zoom`);
  await page.keyboard.press('+');
  await settled(page);
  assert.ok(Math.abs((await state()).zoom / opening.zoom - 4) < 1e-9, `${where}: the key + zooms unlike the button`);
  await page.keyboard.press('ArrowLeft');
  await settled(page);
  await page.keyboard.press('-');
  await settled(page);
  assert.ok(Math.abs((await state()).zoom / opening.zoom - 2) < 1e-9, `${where}: - did not halve the zoom`);
  await press('whole');
  assert.deepEqual(await state(), opening, `${where}: the whole-map button did not go back to the opening view`);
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
  assert.equal((await state()).zoom, opening.zoom, `${where}: the key 0 did not show the whole map`);
}

function draw(velmap, map, picture) {
  try {
    execFileSync(velmap, [map, picture], { stdio: 'pipe' });
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: faulty lines were left out
  }
}

// The 4-character square that holds the most stations, and its centre.
function busiestPlace(page) {
  return page.evaluate(() => {
    const counts = {};
    for (let i = 0; i < window.velmapData.x.length; i++) {
      const desc = window.velmapView.stationText(i);
      const locator = /\nlocator (\w{4})/.exec(desc);
      if (locator) counts[locator[1].toUpperCase()] = (counts[locator[1].toUpperCase()] || 0) + 1;
    }
    const square = Object.keys(counts).reduce((a, b) => (counts[a] >= counts[b] ? a : b));
    const letter = (i) => square.charCodeAt(i) - 65, digit = (i) => square.charCodeAt(i) - 48;
    return { square, count: counts[square], lon: letter(0) * 20 - 180 + digit(2) * 2 + 1,
             lat: letter(1) * 10 - 90 + digit(3) + 0.5 };
  });
}

async function goTo(page, hash) {
  await page.evaluate((hash) => { location.hash = hash; }, hash);
  await settled(page);
  await settled(page);
}

// Every faulty link whose ends show inside the map is drawn.
async function checkFaultyLinks(page, where) {
  const missing = await page.evaluate(() => {
    const d = window.velmapData, area = document.querySelector('.sea').getBoundingClientRect(), lost = [];
    let seen = 0;
    const inside = (p) => p.x > area.left && p.x < area.right && p.y > area.top && p.y < area.bottom;
    for (let k = 0; k < d.from.length; k++) {
      if (d.verdict[k] === 'm') continue;
      const a = window.velmapView.screenOf(d.call[d.from[k]]), b = window.velmapView.screenOf(d.call[d.to[k]]);
      if (!inside(a) || !inside(b) || (Math.abs(a.x - b.x) < 1 && Math.abs(a.y - b.y) < 1)) continue;
      seen++;
      if (!document.querySelector(`#live .link[data-ends="${d.call[d.from[k]]} ${d.call[d.to[k]]}"]`))
        lost.push(d.call[d.from[k]] + ' ' + d.call[d.to[k]]);
    }
    return { lost, seen };
  });
  assert.deepEqual(missing.lost, [], `${where}: faulty links not drawn`);
  return missing.seen;
}

// Tab reaches the search field, the buttons, the legend's switches and the
// fault list; Enter presses what it reached; a notch of the wheel zooms 1.5 to 2 times.
async function checkKeyboard(browser, file, errors, where) {
  const { page } = await open(browser, file, errors);
  const opening = (await page.evaluate(() => window.velmapView.state())).zoom;
  const reached = [];
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press('Tab');
    reached.push(await page.evaluate(() => {
      const e = document.activeElement;
      if (e.classList.contains('fault')) return 'fault';
      return e.id || e.getAttribute('data-act') || e.getAttribute('data-type') || e.getAttribute('data-link');
    }));
  }
  assert.equal(reached[0], 'search', `${where}: Tab first reached ${reached[0]}`);
  assert.deepEqual(reached.slice(1, 4), ['in', 'out', 'whole'], `${where}: Tab then reached ${reached.slice(1, 4)}`);
  assert.ok(reached.includes('one-sided') && reached.includes('2'), `${where}: Tab missed the legend's switches`);
  assert.ok(reached.includes('fault'), `${where}: Tab missed the fault list: ${reached}`);
  await page.evaluate(() => document.querySelector('.control[data-act="in"]').focus());
  await page.keyboard.press('Enter');
  await settled(page);
  const pressed = (await page.evaluate(() => window.velmapView.state())).zoom;
  assert.ok(Math.abs(pressed / opening - 2) < 1e-9, `${where}: Enter on the + button zoomed ${pressed / opening} times`);
  const map = (await collectBoxes(page)).map;
  await wheelAt(page, { x: (map.left + map.right) / 2, y: (map.top + map.bottom) / 2 }, -100);
  const notch = (await page.evaluate(() => window.velmapView.state())).zoom / pressed;
  assert.ok(notch >= 1.5 && notch <= 2, `${where}: a notch of the wheel zoomed ${notch} times`);
  await page.close();
}

// A click on a fault of the list brings its link into view, its station lit;
// the legend's switch of a judgement hides its links.
async function checkFaultList(page, where) {
  await page.keyboard.press('0');
  const fault = await page.evaluate(() => {
    const button = document.querySelector('.fault[data-link]');
    const k = +button.getAttribute('data-link'), d = window.velmapData;
    button.scrollIntoView();
    const r = button.getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2, from: d.call[d.from[k]], to: d.call[d.to[k]] };
  });
  await page.mouse.click(fault.x, fault.y);
  await settled(page);
  const shown = await page.evaluate((ends) => ({
    focus: window.velmapView.state().focus,
    lines: [...document.querySelectorAll(`#live .link[data-ends="${ends}"]`)].filter((l) => l.getClientRects().length).length,
  }), `${fault.from} ${fault.to}`);
  assert.equal(shown.focus, fault.from, `${where}: the fault list did not light ${fault.from}`);
  assert.ok(shown.lines > 0, `${where}: the fault list did not show the link ${fault.from} ${fault.to}`);
  const count = () => page.evaluate(() => [...document.querySelectorAll('#live .link.one-sided')]
    .filter((l) => l.getClientRects().length).length);
  const toggle = () => page.evaluate(() => document.querySelector('.legend-link[data-link="one-sided"]')
    .dispatchEvent(new MouseEvent('click', { bubbles: true })));
  const before = await count();
  await toggle();
  await settled(page);
  assert.equal(await count(), 0, `${where}: the switch did not hide the one-sided links`);
  await toggle();
  await settled(page);
  assert.equal(await count(), before, `${where}: the one-sided links did not come back`);
  await page.keyboard.press('Escape');
}

// The hover texts the script makes read as the titles the picture holds for
// what its opening view shows without the script: every station dot and
// every link line of the file, matched by point and by ends.
async function checkHoverTexts(page, picture, where) {
  const svg = fs.readFileSync(picture, 'utf8');
  const unescape = (text) => text.replace(/&(lt|gt|amp|quot|apos|#x?[0-9a-fA-F]+);/g, (all, name) =>
    ({ lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" })[name] ??
    String.fromCodePoint(name[1] === 'x' ? parseInt(name.slice(2), 16) : parseInt(name.slice(1), 10)));
  const stations = [...svg.matchAll(/<g class="station [^"]*" id="st-[^"]*" data-i="(\d+)"><title>([^<]*)<\/title>/g)]
    .map((found) => ({ point: +found[1], text: unescape(found[2]) }));
  const links = [...svg.matchAll(/<line class="link [^"]*" data-ends="([^"]*)"[^>]*><title>([^<]*)<\/title>/g)]
    .map((found) => ({ ends: unescape(found[1]), text: unescape(found[2]) }));
  assert.ok(stations.length > 0 && links.length > 0, `${where}: the picture holds no station or link titles`);
  const made = await page.evaluate((stations, links) => {
    const d = window.velmapData, view = window.velmapView, ends = new Map();
    for (let k = 0; k < d.from.length; k++) ends.set(d.call[d.from[k]] + ' ' + d.call[d.to[k]], k);
    return {
      stations: stations.map((station) => view.stationText(station.point)),
      links: links.map((link) => (ends.has(link.ends) ? view.linkText(ends.get(link.ends)) : null)),
    };
  }, stations, links);
  stations.forEach((station, i) =>
    assert.equal(made.stations[i], station.text, `${where}: the hover text of point ${station.point}`));
  let onMap = 0;
  links.forEach((link, i) => {
    if (made.links[i] === null) return;  // a line to the side panel, which the script does not redraw
    onMap++;
    assert.equal(made.links[i], link.text, `${where}: the hover text of the link ${link.ends}`);
  });
  assert.ok(onMap > 0, `${where}: no link of the map found among the titles`);
}

// The place under the pointer names a station's locator where its dot is,
// and the scale bar agrees with the great-circle lengths of the links.
async function checkScaleAndPlace(page, where) {
  await page.keyboard.press('0');
  await settled(page);
  const station = await page.evaluate(() => {
    const d = window.velmapData, text = window.velmapView.stationText;
    const i = d.call.findIndex((call, i) => /\nlocator \w{6}\n/.test(text(i)));
    return { call: d.call[i], locator: /\nlocator (\w{6})\n/.exec(text(i))[1] };
  });
  const dot = await dotOf(page, station.call);
  await page.mouse.move(dot.x, dot.y);
  const place = await page.evaluate(() => document.getElementById('pointer-place').textContent);
  assert.ok(place.toUpperCase().startsWith(station.locator.toUpperCase()),
            `${where}: at ${station.call} (${station.locator}) the pointer shows ${place}`);
  const checked = await page.evaluate(() => {
    const d = window.velmapData, scale = document.getElementById('scale');
    const kmPerPixel = +scale.getAttribute('data-km-per-pixel'), text = scale.querySelector('text').textContent;
    const results = [];
    for (let k = 0; k < d.from.length; k++) {
      const km = +(/\n(\d+) km$/.exec(window.velmapView.linkText(k)) || [0, 0])[1];
      if (km < 40) continue;
      const a = window.velmapView.screenOf(d.call[d.from[k]]), b = window.velmapView.screenOf(d.call[d.to[k]]);
      results.push(Math.hypot(a.x - b.x, a.y - b.y) * kmPerPixel / km);
    }
    return { text, ratios: results };
  });
  assert.match(checked.text, /^[125]0* k?m$/, `${where}: the scale bar reads ${checked.text}`);
  assert.ok(checked.ratios.length > 0, `${where}: no link of 40 km or more`);
  for (const ratio of checked.ratios)
    assert.ok(ratio > 0.8 && ratio < 1.2, `${where}: the scale bar is off by a factor of ${ratio} for a link`);
}

// Land and sea differ where they should: at the opening view (the coarse
// scale) and at web zoom 6 (the fine one) over a coast. The page paints
// them on its canvas: the pixel there is the land's colour, or the sea's,
// as the style sheet gives them.
async function checkLandAndSea(page, where) {
  const cases = [{ hash: '', land: [48.14, 11.58], sea: [35, -40] },
                 { hash: '#map=6/43.3/4.5', land: [44.5, 4], sea: [42, 5] }];
  for (const c of cases) {
    if (c.hash) await goTo(page, c.hash);
    else { await page.keyboard.press('0'); await settled(page); }
    const found = await page.evaluate((c) => {
      const d = window.velmapData, state = window.velmapView.state();
      const canvas = document.getElementById('base'), box = canvas.getBoundingClientRect();
      const context = canvas.getContext('2d'), ratio = canvas.width / box.width;
      const colour = (fill) => (fill.match(/\d+/g) || []).slice(0, 3).map(Number);
      const what = ([lat, lon]) => {
        const x = d.frameLeft + (lon - d.frameDegrees[0] / 1e6) * d.frameScale[0] / 1e9 * d.frameScale[1] / 1e9;
        const y = d.frameTop + (d.frameDegrees[1] / 1e6 - lat) * d.frameScale[1] / 1e9;
        const pixel = context.getImageData(Math.round((state.x + state.zoom * x - box.left) * ratio),
                                           Math.round((state.y + state.zoom * y - box.top) * ratio), 1, 1).data;
        return [pixel[0], pixel[1], pixel[2]];
      };
      return { land: what(c.land), sea: what(c.sea), landFill: colour(getComputedStyle(document.querySelector('.land')).fill),
               seaFill: colour(getComputedStyle(document.querySelector('.sea')).fill) };
    }, c);
    const near = (a, b) => a.every((value, k) => Math.abs(value - b[k]) <= 2);
    assert.ok(near(found.land, found.landFill) && near(found.sea, found.seaFill) && !near(found.landFill, found.seaFill),
              `${where}${c.hash || ', opening view'}: land and sea do not differ: ${JSON.stringify(found)}`);
  }
}

// Stations about Suva (Fiji, east of 180) and about Nuku'alofa (Tonga,
// west of it), linked within and across the groups.
const kPacificStations = [['QF1AA', 'RH91AA', 'QF2AA, QT1AA'], ['QF2AA', 'RH81XX', 'QF1AA'], ['QF3AA', 'RH92LL', 'QF1AA'],
                          ['QT1AA', 'AG28AA', 'QT2AA, QF1AA'], ['QT2AA', 'AG28MM', 'QT1AA'], ['QT3AA', 'AG38XX', 'QT1AA']];
function drawPacific(velmap, scratch) {
  const map = path.join(scratch, 'pacific.txt'), picture = path.join(scratch, 'pacific.html');
  fs.writeFileSync(map, kPacificStations.map(([call, locator, links]) => `${call},${locator},1, , ,(${links}),\r\n`).join(''));
  draw(velmap, map, picture);
  return picture;
}

// A network about the antimeridian opens as one piece, all its callsigns in
// view; a fragment's longitude west of 180 (as web maps write Tonga's)
// shows the place it names, and the fragment written gives the longitudes
// in [-180, 180).
async function checkPacific(browser, file, errors, where) {
  const { page } = await open(browser, file, errors);
  const inArea = (p, area) => p.x > area.left && p.x < area.right && p.y > area.top && p.y < area.bottom;
  const opening = await page.evaluate((calls) => ({
    at: calls.map((call) => window.velmapView.screenOf(call)),
    area: document.querySelector('.sea').getBoundingClientRect().toJSON(), state: window.velmapView.state() }),
  kPacificStations.map(([call]) => call));
  const shown = (await collectBoxes(page)).labels.map((label) => label.call);
  // In one piece, Tonga lies east of Fiji, and the view is far closer than the world's.
  const fijiEast = Math.max(...opening.at.slice(0, 3).map((p) => p.x));
  const tongaWest = Math.min(...opening.at.slice(3).map((p) => p.x));
  assert.ok(opening.at.every((p) => inArea(p, opening.area)) && shown.some((call) => call.startsWith('QF')) &&
            shown.some((call) => call.startsWith('QT')) && fijiEast < tongaWest && opening.state.webZoom > 4,
            `${where}: the opening view does not show both groups: ${JSON.stringify({ opening, shown })}`);
  for (const [hash, call, lon] of [['#map=9/-21.5/-175.5', 'QT1AA', -175.5], ['#map=9/-18.8/179.2', 'QF1AA', 179.2]]) {
    await goTo(page, hash);
    const found = await page.evaluate((call) => ({
      at: window.velmapView.screenOf(call), area: document.querySelector('.sea').getBoundingClientRect().toJSON(),
      state: window.velmapView.state(), hash: location.hash }), call);
    assert.ok(inArea(found.at, found.area) && Math.abs(found.state.lon - lon) < 0.01,
              `${where}: ${hash} does not show ${call}: ${JSON.stringify(found)}`);
    await page.keyboard.press('ArrowLeft');
    await settled(page);
    const written = await page.evaluate(() => +location.hash.split('/')[2]);
    assert.ok(written >= -180 && written < 180, `${where}: the fragment after ${hash} and a pan is ${written}`);
  }
  await page.close();
}

// A world-spread map pans east and west without an end: over the
// antimeridian, the stations west of it show east of it again, and a pan
// of one world's width shows the same view, its fragment's longitude kept
// in [-180, 180).
async function checkWorldWraps(browser, file, errors, where) {
  const { page } = await open(browser, file, errors, { hash: '#map=4/-15/179' });
  const seen = () => page.evaluate(() => {
    const d = window.velmapData, state = window.velmapView.state();
    const seam = state.x + state.zoom * (d.frameLeft + (180 - d.frameDegrees[0] / 1e6) * d.frameScale[0] / 1e9 * d.frameScale[1] / 1e9);
    const origin = document.getElementById('map').getBoundingClientRect();
    const places = [...document.querySelectorAll('#live .station > circle:first-child, #live .cluster > circle')]
      .map((circle) => ({ x: Math.round(+circle.getAttribute('cx')), y: Math.round(+circle.getAttribute('cy')) }));
    return { seam: seam - origin.left, places, lon: state.lon, hash: location.hash,
             world: state.zoom * d.worldWidth };
  });
  const before = await seen();
  assert.ok(before.places.some((p) => p.x < before.seam) && before.places.some((p) => p.x > before.seam),
            `${where}: nothing shows on one side of the antimeridian: ${JSON.stringify(before)}`);
  for (let step = 0; step < 3; step++) {
    await page.evaluate((width) => window.velmapView.panBy(-width, 0), before.world);
    await settled(page);
    const after = await seen();
    const key = (list) => list.map((p) => `${p.x},${p.y}`).sort();
    assert.deepEqual(key(after.places), key(before.places), `${where}: ${step + 1} worlds east, the view differs`);
    assert.ok(after.lon >= -180 && after.lon < 180 && Math.abs(after.lon - before.lon) < 0.01,
              `${where}: ${step + 1} worlds east, the view's longitude is ${after.lon} (${after.hash})`);
  }
  await page.close();
}

// A world-spread network at the opening view and at web-map zooms 2 to 12
// over its busiest place: nothing overlaps, faulty links show.
async function checkWorldZooms(page, where) {
  checkLabels(await collectBoxes(page), `${where}, opening view`);
  let faultySeen = await checkFaultyLinks(page, `${where}, opening view`);
  const place = await busiestPlace(page);
  assert.ok(place.count > 50, `${where}: the busiest square ${place.square} holds only ${place.count} stations`);
  let labelsSeen = 0;
  for (let zoom = 2; zoom <= 12; zoom++) {
    await goTo(page, `#map=${zoom}/${place.lat}/${place.lon}`);
    const boxes = await collectBoxes(page);
    assert.ok(Math.abs(boxes.state.webZoom - zoom) < 0.01 || (zoom === 2 && boxes.state.webZoom > 2),
              `${where}: #map=${zoom}/… opened at web zoom ${boxes.state.webZoom}`);
    labelsSeen += checkLabels(boxes, `${where}, web zoom ${zoom} over ${place.square}`);
    faultySeen += await checkFaultyLinks(page, `${where}, web zoom ${zoom}`);
  }
  assert.ok(labelsSeen > 0, `${where}: no callsign at any zoom`);
  assert.ok(faultySeen > 0, `${where}: no faulty link in sight at any zoom`);
}

// The fragment follows the view, and opening the picture at it gives the same view.
async function checkViewFragment(browser, file, errors, where) {
  const { page } = await open(browser, file, errors);
  await page.keyboard.press('+');
  await page.keyboard.press('ArrowLeft');
  await page.keyboard.press('ArrowUp');
  await settled(page);
  const { hash, state } = await page.evaluate(() => ({ hash: location.hash, state: window.velmapView.state() }));
  assert.match(hash, /^#map=-?\d+\.\d\d\/-?\d+\.\d{5}\/-?\d+\.\d{5}$/, `${where}: the fragment is ${hash}`);
  await page.close();
  const again = (await open(browser, file, errors, { hash })).page;
  const reopened = await again.evaluate(() => window.velmapView.state());
  assert.ok(Math.abs(reopened.zoom / state.zoom - 1) < 0.01 && Math.abs(reopened.x - state.x) < 2 &&
            Math.abs(reopened.y - state.y) < 2, `${where}: ${hash} opened another view`);
  await again.close();
}

// Types into the emptied search field (a triple click, which selects its
// text in Chromium, reaches Firefox as one click).
async function typeInSearch(page, text) {
  await page.click('#search');
  await page.$eval('#search', (field) => { field.value = ''; });
  await page.keyboard.type(text);
}

// Typing a prefix offers callsigns; a callsign in any case and Enter brings
// it into view with its callsign, lit, and names it in the fragment.
async function checkSearch(page, call, where) {
  await page.keyboard.press('0');
  await typeInSearch(page, call.slice(0, 3).toLowerCase());
  const offered = await page.evaluate(() => [...document.querySelectorAll('#search-matches option')].map((o) => o.value));
  assert.ok(offered.length > 0 && offered.every((c) => c.startsWith(call.slice(0, 3))),
            `${where}: the prefix ${call.slice(0, 3)} offered ${offered}`);
  await typeInSearch(page, call.toLowerCase());
  await page.keyboard.press('Enter');
  await settled(page);
  const boxes = await collectBoxes(page);
  assert.equal(boxes.state.focus, call, `${where}: the search did not light ${call}`);
  assert.ok(boxes.labels.some((label) => label.call === call), `${where}: the search did not show ${call}'s callsign`);
  checkLabels(boxes, `${where}, found ${call}`);
  assert.equal(await page.evaluate(() => location.hash), '#' + call, `${where}: the fragment does not name ${call}`);
  assert.equal(await page.evaluate(() => document.getElementById('search-status').textContent), `${call} found`,
               `${where}: the search's status line`);
  assert.equal((await detailsShown(page))?.heading, call, `${where}: the search did not open ${call}'s details`);
  await page.keyboard.press('Escape');
}

// The search and the fragment over a world map: a locator's search zooms
// until each of its stations stands alone, lit; it is a step in the
// history, which Back undoes; a fragment beyond the largest zoom opens at
// the largest over its place; a window of another size keeps the middle.
async function checkSearchAndLinks(browser, file, errors, where) {
  const { page } = await open(browser, file, errors);
  const place = await busiestPlace(page);
  await typeInSearch(page, place.square.toLowerCase());
  await page.keyboard.press('Enter');
  await settled(page);
  const found = await page.evaluate(() => {
    const state = window.velmapView.state();
    return { lit: state.lit, alone: state.lit.filter((call) => window.velmapView.screenOf(call).alone).length,
             hot: document.querySelectorAll('#live .station.hot').length,
             said: document.getElementById('search-status').textContent };
  });
  assert.ok(found.lit.length === place.count && found.alone === found.lit.length && found.hot > 0,
            `${where}: the search of ${place.square} (${place.count} stations) lit ${found.lit.length}, ` +
            `${found.alone} of them alone, ${found.hot} drawn lit`);
  assert.equal(found.said, `${place.count} stations in ${place.square}`, `${where}: the locator search's status line`);
  await page.keyboard.press('Escape');
  assert.equal(await page.$eval('#search', (field) => field.value), '', `${where}: Escape left the search field full`);

  await goTo(page, `#map=5/${place.lat}/${place.lon}`);
  const before = await page.evaluate(() => window.velmapView.state());
  const call = await page.evaluate(() => window.velmapData.call[77]);
  await typeInSearch(page, call);
  await page.keyboard.press('Enter');
  await settled(page);
  assert.equal((await page.evaluate(() => window.velmapView.state())).focus, call, `${where}: the search did not find ${call}`);
  await page.goBack();
  await settled(page);
  await settled(page);
  const back = await page.evaluate(() => ({ state: window.velmapView.state(), hash: location.hash,
                                             details: !document.getElementById('details').hidden }));
  assert.ok(Math.abs(back.state.zoom / before.zoom - 1) < 1e-6 && Math.abs(back.state.lat - before.lat) < 1e-4 &&
            Math.abs(back.state.lon - before.lon) < 1e-4 && back.state.focus === null && !back.details,
            `${where}: Back after the search of ${call} went to ${back.hash} ${JSON.stringify(back.state)}, not the view before`);

  for (const [width, height] of [[1000, 700], [1400, 1000]]) {
    const was = await page.evaluate(() => window.velmapView.state());
    await page.setViewport({ width, height });
    await settled(page);
    const now = await page.evaluate(() => window.velmapView.state());
    assert.ok(Math.abs(now.lat - was.lat) < 1e-3 && Math.abs(now.lon - was.lon) < 1e-3 && now.zoom === was.zoom,
              `${where}: resized to ${width}x${height}, the view's middle moved from ${was.lat}/${was.lon} to ${now.lat}/${now.lon}`);
  }
  await page.close();

  const beyond = (await open(browser, file, errors, { hash: `#map=30/${place.lat}/${place.lon}` })).page;
  const opened = await beyond.evaluate(() => ({ state: window.velmapView.state(), dots: document.querySelectorAll('#live .station').length,
                                                 scale: document.querySelector('#scale text').textContent }));
  assert.ok(opened.state.zoom === opened.state.maxZoom && Math.abs(opened.state.lat - place.lat) < 1e-3 &&
            Math.abs(opened.state.lon - place.lon) < 1e-3 && opened.dots > 0,
            `${where}: #map=30/${place.lat}/${place.lon} opened ${JSON.stringify(opened)}`);
  await beyond.close();
}

// Markup in the fragment or the search field stays text.
async function checkInjection(browser, file, errors, where) {
  const markup = '<img src=x onerror="window.pwned=1">';
  for (const hash of ['#' + encodeURIComponent(markup), '#' + markup, '#map=' + encodeURIComponent(markup)]) {
    const { page } = await open(browser, file, errors, { hash });
    await typeInSearch(page, markup);
    await page.keyboard.press('Enter');
    await settled(page);
    const found = await page.evaluate(() => ({ images: document.getElementsByTagName('img').length,
                                               html: document.getElementsByTagNameNS('http://www.w3.org/1999/xhtml', 'img').length,
                                               pwned: typeof window.pwned, missed: document.getElementById('search').classList.contains('not-found') }));
    assert.deepEqual(found, { images: 0, html: 0, pwned: 'undefined', missed: true }, `${where}: ${hash} reached the page`);
    // Said in words, in a live region, and the field marked invalid: not by colour only.
    const said = await page.evaluate(() => {
      const status = document.getElementById('search-status');
      return { text: status.textContent, live: status.getAttribute('role'),
               invalid: document.getElementById('search').getAttribute('aria-invalid') };
    });
    assert.deepEqual(said, { text: 'Not found: ' + markup, live: 'status', invalid: 'true' },
                     `${where}: a search that found nothing`);
    await page.close();
  }
}

// On a phone the picture fills the screen, its controls are large enough to
// tap, the legend opens from its button, one finger pans, and nothing overlaps.
async function checkPhone(browser, file, errors, where) {
  const { page } = await open(browser, file, errors, { width: 390, height: 844, phone: true });
  const sizes = await page.evaluate(() => {
    const box = (element) => element.getBoundingClientRect().toJSON();
    return { root: { width: window.innerWidth, height: window.innerHeight }, map: box(document.querySelector('.sea')),
             buttons: [...document.querySelectorAll('.control')].filter((g) => g.getClientRects().length > 0)
               .map((g) => box(g).height),
             search: box(document.getElementById('search')).height,
             legend: document.querySelector('.legend').getClientRects().length };
  });
  assert.ok(sizes.root.width === 390 && sizes.root.height === 844, `${where}: the picture is ${sizes.root.width}x${sizes.root.height}`);
  // Laid out at the phone's width, unscaled, in the narrow layout, so that
  // a callsign is as high on the screen as on a desktop's.
  const scale = await page.evaluate(() => ({
    layout: document.documentElement.clientWidth, zoom: window.visualViewport.scale,
    narrow: document.documentElement.classList.contains('narrow') }));
  assert.ok(scale.layout === 390 && scale.zoom === 1 && scale.narrow,
            `${where}: laid out ${scale.layout} pixels wide at ${scale.zoom} times`);
  assert.ok(sizes.map.width >= 380 && sizes.map.height >= 700, `${where}: the map is ${sizes.map.width}x${sizes.map.height}`);
  assert.ok(sizes.buttons.length === 4 && sizes.buttons.every((h) => h >= 40), `${where}: buttons of ${sizes.buttons}`);
  assert.ok(sizes.search >= 36, `${where}: a search field ${sizes.search} high`);
  assert.equal(sizes.legend, 0, `${where}: the legend covers the map`);
  checkLabels(await collectBoxes(page), `${where}, opening view`);
  const side = await page.evaluate(() => {
    const r = document.querySelector('.control[data-act="side"]').getBoundingClientRect();
    return { x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2 };
  });
  await page.touchscreen.tap(side.x, side.y);
  await settled(page);
  assert.ok(await page.evaluate(() => document.querySelector('.legend').getClientRects().length > 0),
            `${where}: the side button did not open the legend`);
  // Every control a finger reaches, and the dots on the map, at least 24 pixels each way.
  const small = await page.evaluate(() => [...document.querySelectorAll('button, input, #live .station .hit')]
    .filter((e) => e.getClientRects().length > 0)
    .map((e) => ({ name: e.id || e.getAttribute('data-act') || e.textContent.slice(0, 20) || e.getAttribute('class'),
                   ...e.getBoundingClientRect().toJSON() }))
    .filter((box) => box.width < 24 || box.height < 24)
    .map((box) => `${box.name} ${box.width}x${box.height}`));
  assert.deepEqual(small, [], `${where}: touch targets under 24 pixels`);
  await checkAccessibility(page, `${where}, the side panel open`);
  await page.touchscreen.tap(side.x, side.y);
  await settled(page);
  await page.evaluate(() => window.velmapView.zoomAt(195, 450, 16));
  await settled(page);
  const before = await page.evaluate(() => window.velmapView.state());
  await page.touchscreen.touchStart(200, 500);
  await page.touchscreen.touchMove(230, 520);
  await page.touchscreen.touchMove(260, 540);
  await page.touchscreen.touchEnd();
  await settled(page);
  const after = await page.evaluate(() => window.velmapView.state());
  assert.ok(Math.abs(after.x - before.x - 60) < 2 && Math.abs(after.y - before.y - 40) < 2,
            `${where}: one finger did not pan the map`);
  // Two fingers moving apart from 100 to 200 pixels zoom in twice as far.
  const session = await page.target().createCDPSession();
  const touch = (type, points) => session.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
  await touch('touchStart', [[145, 450], [245, 450]]);
  for (const spread of [60, 80, 100]) await touch('touchMove', [[195 - spread, 450], [195 + spread, 450]]);
  await touch('touchEnd', []);
  await settled(page);
  const pinched = await page.evaluate(() => window.velmapView.state());
  assert.ok(Math.abs(pinched.zoom / after.zoom - 2) < 0.05, `${where}: a pinch zoomed ${pinched.zoom / after.zoom} times`);
  // A finger has no place under it to read out.
  await page.touchscreen.tap(200, 600);
  await settled(page);
  const readout = await page.evaluate(() => {
    const place = document.getElementById('pointer-place');
    return place.getClientRects().length > 0 && getComputedStyle(place).display !== 'none' ? place.textContent : '';
  });
  assert.equal(readout, '', `${where}: the pointer's place shows on a touch screen`);
  await page.evaluate(() => window.velmapView.find(window.velmapData.call[4321]));
  await settled(page);
  const labelHeight = await page.evaluate(() => {
    const label = document.querySelector('#labels text');
    return label ? label.getBoundingClientRect().height * window.visualViewport.scale : 0;
  });
  assert.ok(labelHeight >= 10, `${where}: callsigns ${labelHeight} pixels high on the screen`);
  // The search opened the station's details; a tap on the empty map closes
  // them, and a tap on the station opens them again.
  const found = await page.evaluate(() => window.velmapData.call[4321]);
  assert.equal((await detailsShown(page))?.heading, found, `${where}: the search opened no details`);
  const empty = await page.evaluate(() => {
    for (let y = 110; y < 400; y += 5)
      for (let x = 10; x < 380; x += 5) {
        const hit = document.elementFromPoint(x, y);
        if (hit && !hit.closest('.station, .cluster, #details, #top')) return { x, y };
      }
    return null;
  });
  await page.touchscreen.tap(empty.x, empty.y);
  await settled(page);
  assert.equal(await detailsShown(page), null, `${where}: a tap on the empty map did not close the details`);
  const dot = await dotOf(page, found);
  await page.touchscreen.tap(dot.x, dot.y);
  await settled(page);
  assert.equal((await detailsShown(page))?.heading, found, `${where}: a tap on ${found} opened no details`);
  await page.close();
}

// The picture fills the window and follows its size.
// The header's texts keep off the search field, its status line and the
// buttons: the heading gives way as the window narrows.
async function checkFillsTheWindow(page, where) {
  await page.evaluate(() => { document.getElementById('search-status').textContent = 'QQ6OP found, not placed: no locator'; });
  for (const [width, height] of [[1400, 1000], [800, 600], [1000, 700]]) {
    await page.setViewport({ width, height });
    await settled(page);
    const map = await page.evaluate(() => document.querySelector('.sea').getBoundingClientRect().toJSON());
    assert.ok(map.right >= width - 320 - 1 && map.bottom >= height - 21,
              `${where}: in ${width}x${height} the map ends at ${map.right}, ${map.bottom}`);
    checkLabels(await collectBoxes(page), `${where}, ${width}x${height}`);
    const header = await page.evaluate(() => {
      const box = (selector) => ({ name: selector, ...document.querySelector(selector).getBoundingClientRect().toJSON() });
      const texts = ['.heading', '.subheading'].map(box), others = ['#search-form', '#search-status', '#controls'].map(box);
      const meet = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
      return texts.flatMap((text) => others.filter((other) => meet(text, other)).map((other) => `${text.name} ${other.name}`));
    });
    assert.deepEqual(header, [], `${where}: in ${width}x${height} the header's parts overlap`);
  }
  await page.evaluate(() => { document.getElementById('search-status').textContent = ''; });
}

// The pictures the checks open, drawn once for both browsers.
function drawPictures(opts, scratch) {
  const example = path.join(scratch, 'velmark.html');
  draw(opts.velmap, opts.example, example);
  const big = path.join(scratch, 'stations10000.txt');
  execFileSync(opts['make-map'], ['10000', big]);
  const bigPicture = path.join(scratch, 'stations10000.html');
  draw(opts.velmap, big, bigPicture);
  const world = path.join(scratch, 'world10000.txt');
  execFileSync(opts['make-map'], ['10000', world, '--world', '/usr/share/zoneinfo/zone1970.tab', '--one-sided', '40']);
  const worldPicture = path.join(scratch, 'world10000.html');
  draw(opts.velmap, world, worldPicture);
  // A comment that tries to end the script and the CDATA section.
  const hostile = path.join(scratch, 'hostile.txt');
  fs.writeFileSync(hostile, 'QQ1AA,JO31AA,1, , ,(QQ1BB),]]></script><img src=x onerror="window.pwned=1">\r\n' +
                            'QQ1BB,JO62AA,1, , ,(QQ1AA),\'";}</title>\r\n');
  const hostilePicture = path.join(scratch, 'hostile.html');
  draw(opts.velmap, hostile, hostilePicture);
  const antimeridian = path.join(scratch, 'antimeridian.txt');
  fs.writeFileSync(antimeridian, 'QQ1AA,RF73AA,1, , ,(QQ2BB),Auckland\r\nQQ2BB,AH38AA,1, , ,(QQ1AA),Tonga\r\n' +
                                 'QQ3CC,JO31AA,1, , ,(),far away\r\n');
  const antimeridianPicture = path.join(scratch, 'antimeridian.html');
  draw(opts.velmap, antimeridian, antimeridianPicture);
  // 251 stations without a locator, each linked from one of 30 placed ones.
  const unplaced = path.join(scratch, 'unplaced.txt');
  const placedLines = [], unplacedLines = [];
  for (let i = 0; i < 251; i++) {
    const placed = `QP${i % 30}AA`, call = `QU${String(i).padStart(3, '0')}`;
    unplacedLines.push(`${call}, ,1, , ,(${placed}),`);
    if (i < 30) placedLines.push(`${placed},JO${3 + (i % 5)}${Math.floor(i / 5)}AA,1, , ,(),`);
  }
  fs.writeFileSync(unplaced, [...placedLines, ...unplacedLines].map((line) => line + '\r\n').join(''));
  const unplacedPicture = path.join(scratch, 'unplaced.html');
  draw(opts.velmap, unplaced, unplacedPicture);
  const pacificPicture = drawPacific(opts.velmap, scratch);
  return { example, exampleMap: opts.example, bigPicture, worldPicture, hostilePicture, antimeridianPicture, unplacedPicture,
           pacificPicture };
}

// Mobile and touch emulation, and the DevTools protocol's touch events,
// are Chromium's: the phone's checks run in Chromium only.
// `openDark(file)` opens a page in a dark colour scheme: { page, close }.
async function runTests(pictures, browser, errors, engine, openDark) {
  const { example, exampleMap, bigPicture, worldPicture, hostilePicture, antimeridianPicture, unplacedPicture,
          pacificPicture } = pictures;
  const where = (name) => (engine === 'chromium' ? name : `${name} (${engine})`);

  {
    const { page } = await open(browser, example, errors);
    await checkPageStructure(page, where('example'));
    await checkAccessibility(page, where('example'));
    await checkSwitchStates(page, where('example'));
    const dark = await openDark(example);
    await checkDarkMode(page, dark.page, where('example'));
    await dark.close();
    if (engine === 'chromium') await checkPrint(page, where('example'));
    await checkStyleRules(page, where('example'));
    await checkZoomingIn(page, 'example', true);
    await checkPanelLinks(page, where('example'));
    await page.keyboard.press('0');
    await settled(page);
    await checkHighlight(page, 'QQ1AB', where('example'));
    await checkLegendSwitch(page, 2, where('example'));
    await checkControls(page, where('example'));
    await checkFillsTheWindow(page, where('example'));
    await checkScaleAndPlace(page, where('example'));
    await checkHoverTexts(page, example, where('example'));
    await checkDetails(page, exampleMap, where('example'));
    await checkSearchNotPlaced(page, where('example'));
    const skipped = await page.evaluate(() => [...document.querySelectorAll('#faults .skipped')].map((row) => row.textContent));
    assert.ok(skipped.length === 5 && skipped.includes('line 9: Locator too long'),
              `example: the fault list shows the skipped lines ${skipped}`);
    await page.close();
  }
  {
    const { page } = await open(browser, hostilePicture, errors);
    const texts = await page.evaluate(() => ({
      images: document.getElementsByTagName('img').length + document.getElementsByTagNameNS('http://www.w3.org/1999/xhtml', 'img').length,
      pwned: typeof window.pwned, comment: window.velmapView.stationText(0).split('\n')[5] }));
    assert.deepEqual(texts, { images: 0, pwned: 'undefined', comment: ']]></script><img src=x onerror="window.pwned=1">' },
                     `${where('hostile texts')}: a comment reached the page as markup`);
    await checkHoverTexts(page, hostilePicture, where('hostile texts'));
    await page.close();
  }
  {
    // Auckland to Tonga: two short lines out of the world's sides, at every zoom.
    const { page } = await open(browser, antimeridianPicture, errors);
    await checkHoverTexts(page, antimeridianPicture, where('antimeridian'));
    for (const zoom of [1, 8]) {
      if (zoom > 1) {
        await page.evaluate(() => {
          const p = window.velmapView.screenOf('QQ1AA');
          window.velmapView.zoomAt(p.x, p.y, 8);
        });
      }
      await settled(page);
      const lines = await page.evaluate(() => [...document.querySelectorAll('#live .link')].map((line) => ({
        ends: line.getAttribute('data-ends'), width: Math.abs(line.x2.baseVal.value - line.x1.baseVal.value) })));
      const z = (await page.evaluate(() => window.velmapView.state())).zoom;
      const total = lines.reduce((sum, line) => sum + line.width, 0);
      assert.ok(lines.length >= 1 && lines.length <= 2 && lines.every((line) => line.ends === 'QQ1AA QQ2BB') &&
                total < 60 * z, `antimeridian, zoom ${zoom}: the link goes the long way (${JSON.stringify(lines)})`);
    }
    await page.close();
  }
  {
    const { page, seconds } = await open(browser, bigPicture, errors);
    console.log(`10000 stations: opened in ${seconds.toFixed(2)} s`);
    assert.ok(await page.evaluate(() => document.querySelectorAll('#live .cluster').length > 0),
              '10000 stations: no marker at the opening view');
    await checkZoomingIn(page, '10000 stations', false);
    await page.keyboard.press('0');
    await settled(page);
    await checkMarkerClick(page, where('10000 stations'));
    const square = await checkOneSquare(page, where('10000 stations'), engine);
    const withLinks = await page.evaluate((calls) => calls.find((call) =>
      [...document.querySelectorAll('.link')].some((l) => l.getAttribute('data-ends').split(' ').includes(call))),
      square.calls);
    if (withLinks) await checkHighlight(page, withLinks, where('10000 stations'));
    await checkLegendSwitch(page, 1, where('10000 stations'));
    await page.close();
  }
  {
    const { page, seconds } = await open(browser, worldPicture, errors);
    console.log(`10000 stations over the world: opened in ${seconds.toFixed(2)} s`);
    await checkWorldZooms(page, where('world'));
    await checkLandAndSea(page, where('world'));
    await goTo(page, '#map=3/20/0');
    await checkLegendSwitch(page, 2, where('world'));
    await checkBundles(page, where('world'));
    await checkFaultList(page, where('world'));
    const call = await page.evaluate(() => window.velmapData.call[4321]);
    await checkSearch(page, call, where('world'));
    await page.close();
    const opened = (await open(browser, worldPicture, errors, { hash: '#' + call })).page;
    const boxes = await collectBoxes(opened);
    assert.equal(boxes.state.focus, call, `world: #${call} did not light it`);
    assert.equal((await detailsShown(opened))?.heading, call, `world: #${call} did not open its details`);
    assert.ok(boxes.labels.some((label) => label.call === call), `world: #${call} did not show its callsign`);
    await opened.close();
    await checkViewFragment(browser, worldPicture, errors, where('world'));
    await checkWorldWraps(browser, worldPicture, errors, where('world'));
    await checkPacific(browser, pacificPicture, errors, where('Fiji and Tonga'));
    await checkKeyboard(browser, worldPicture, errors, where('world'));
    await checkInjection(browser, worldPicture, errors, where('world'));
    await checkSearchAndLinks(browser, worldPicture, errors, where('world'));
    if (engine === 'chromium') await checkPhone(browser, worldPicture, errors, where('world on a phone'));
  }
  await checkPanelScroll(browser, unplacedPicture, errors, where('251 stations not placed'));
  assert.deepEqual(errors, [], `the pages reported script errors in ${engine}`);
  console.log(`velmap browser tests passed in ${engine}`);
}

async function timeOpening(pictures, browser, errors) {
  for (const picture of pictures) {
    const { page, seconds } = await open(browser, path.resolve(picture), errors);
    console.log(`${picture}: opened in ${seconds.toFixed(2)} s`);
    await page.close();
  }
  assert.deepEqual(errors, [], 'the pages reported script errors');
}

// The resident memory of the renderers among a process's descendants (the
// page's own processes), and of all of them, in MB.
function treeMegabytes(pid) {
  const rows = execSync('ps -e -o pid=,ppid=,rss=,args=', { encoding: 'utf8' }).trim().split('\n').map((line) => {
    const [, child, parent, rss, args] = /^\s*(\d+)\s+(\d+)\s+(\d+)\s+(.*)$/.exec(line);
    return { child: +child, parent: +parent, rss: +rss, renderer: args.includes('--type=renderer') };
  });
  const inTree = new Set([pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const row of rows)
      if (inTree.has(row.parent) && !inTree.has(row.child)) { inTree.add(row.child); grew = true; }
  }
  const mine = rows.filter((row) => inTree.has(row.child));
  const sum = (list) => list.reduce((total, row) => total + row.rss, 0) / 1024;
  return { renderer: sum(mine.filter((row) => row.renderer)), all: sum(mine) };
}

// Times `count` inputs (arrow-key pans or wheel steps) in the page over the
// middle of its map, each made right after a frame: `cost`, the main
// thread's work for it (the event's handler, then the frame that shows it:
// its animation callbacks, where the script draws, and the browser's style,
// layout, paint and commit, up to a task posted from the frame's last
// callback), without the wait for the frame's turn on the screen's clock;
// `next`, the time from the event to the start of the frame after the one
// that shows it, which waits for that frame's raster on the browser's other
// threads too, in steps of the screen's 60 frames a second. In
// milliseconds, each list sorted.
function timeInputs(page, kind, count) {
  return page.evaluate(async (kind, count) => {
    const root = document.documentElement, area = document.querySelector('.sea').getBoundingClientRect();
    const frameDone = () => new Promise((done) => requestAnimationFrame((frameStart) => {
      const channel = new MessageChannel();
      channel.port1.onmessage = () => done({ frameStart, end: performance.now() });
      channel.port2.postMessage(0);
    }));
    const nextFrame = () => new Promise((done) => requestAnimationFrame(() => done(performance.now())));
    // Pans go round a square (right, down, left, up) and wheel steps in, then
    // out, so that the view ends where it began.
    const keys = ['ArrowRight', 'ArrowDown', 'ArrowLeft', 'ArrowUp'];
    const cost = [], next = [];
    await frameDone();
    for (let i = 0; i < count; i++) {
      const started = performance.now();
      if (kind === 'pan') {
        root.dispatchEvent(new KeyboardEvent('keydown', { key: keys[Math.floor(i * 4 / count)], bubbles: true,
                                                          cancelable: true }));
      } else {
        root.dispatchEvent(new WheelEvent('wheel', { deltaY: i < count / 2 ? -100 : 100, bubbles: true,
          cancelable: true, clientX: (area.left + area.right) / 2, clientY: (area.top + area.bottom) / 2 }));
      }
      const handled = performance.now(), frame = await frameDone();
      cost.push(handled - started + frame.end - Math.max(frame.frameStart, handled));
      next.push(await nextFrame() - started);
      await frameDone();
    }
    const sorted = (list) => list.sort((a, b) => a - b);
    return { cost: sorted(cost), next: sorted(next) };
  }, kind, count);
}

function percentile(sorted, share) {
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

// What the main thread spent its time on while `run` ran: the trace's
// complete events by name (their own time, without what they called) and
// the script's functions by their own time in a sampling profile.
async function profiled(page, run) {
  const session = await page.target().createCDPSession();
  await session.send('Profiler.enable');
  await session.send('Profiler.setSamplingInterval', { interval: 200 });
  await session.send('Profiler.start');
  await page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] });
  await run();
  const trace = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
  const { profile } = await session.send('Profiler.stop');
  // The page's main thread: of the renderers' main threads, the busiest.
  const mains = new Set(trace.traceEvents.filter((e) => e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => `${e.pid}/${e.tid}`));
  const busy = {};
  for (const e of trace.traceEvents)
    if (e.ph === 'X' && mains.has(`${e.pid}/${e.tid}`)) busy[`${e.pid}/${e.tid}`] = (busy[`${e.pid}/${e.tid}`] || 0) + e.dur;
  const main = Object.keys(busy).sort((a, b) => busy[b] - busy[a])[0];
  const events = trace.traceEvents.filter((e) => e.ph === 'X' && `${e.pid}/${e.tid}` === main)
    .sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  const own = {}, open = [];
  for (const e of events) {
    while (open.length && open[open.length - 1].ts + open[open.length - 1].dur <= e.ts) open.pop();
    if (open.length) own[open[open.length - 1].name] -= e.dur;
    own[e.name] = (own[e.name] || 0) + e.dur;
    open.push(e);
  }
  const byFunction = {}, interval = (profile.endTime - profile.startTime) / Math.max(1, profile.samples.length);
  for (const node of profile.nodes) {
    const name = `${node.callFrame.functionName || '(anonymous)'}:${node.callFrame.lineNumber + 1}`;
    byFunction[name] = (byFunction[name] || 0) + node.hitCount * interval;
  }
  const top = (table, scale) => Object.entries(table).sort((a, b) => b[1] - a[1]).slice(0, 8)
    .map(([name, time]) => `${name} ${(time / scale).toFixed(0)} ms`).join(', ');
  return `main thread: ${top(own, 1000)}\n  script: ${top(byFunction, 1000)}`;
}

// --benchmark: each page opened, then 40 pans and 40 wheel steps over its
// busiest place at web zoom 4, and 40 pans there at web zoom 10 (with
// --profile, the first two once more under the profiler).
async function benchmark(pictures, browser, errors, withProfile) {
  for (const picture of pictures) {
    const { page, seconds } = await open(browser, path.resolve(picture), errors);
    const place = await busiestPlace(page);
    await goTo(page, `#map=4/${place.lat}/${place.lon}`);
    const pans = await timeInputs(page, 'pan', 40);
    const steps = await timeInputs(page, 'wheel', 40);
    await goTo(page, `#map=10/${place.lat}/${place.lon}`);
    const closePans = await timeInputs(page, 'pan', 40);
    const session = await page.target().createCDPSession();
    await session.send('Performance.enable');
    const metrics = (await session.send('Performance.getMetrics')).metrics;
    const heap = metrics.find((metric) => metric.name === 'JSHeapUsedSize').value / 1048576;
    const memory = treeMegabytes(browser.process().pid);
    const ms = (times) => `median ${percentile(times.cost, 0.5).toFixed(1)} ms, 90th percentile ` +
                          `${percentile(times.cost, 0.9).toFixed(1)} ms (to the next frame: median ` +
                          `${percentile(times.next, 0.5).toFixed(1)} ms, 90th percentile ` +
                          `${percentile(times.next, 0.9).toFixed(1)} ms)`;
    console.log(`${picture}: open ${seconds.toFixed(2)} s; pan ${ms(pans)}; wheel step ${ms(steps)}; ` +
                `pan at web zoom 10 ${ms(closePans)}; ` +
                `script heap ${heap.toFixed(0)} MB, renderer ${memory.renderer.toFixed(0)} MB, ` +
                `browser in all ${memory.all.toFixed(0)} MB`);
    if (withProfile) {
      console.log('  ' + await profiled(page, async () => {
        await timeInputs(page, 'pan', 40);
        await timeInputs(page, 'wheel', 40);
      }));
    }
    await page.close();
  }
  assert.deepEqual(errors, [], 'the pages reported script errors');
}

// The opening view of a world-spread 10,000-station map, the same map
// zoomed in over its busiest place, and on a phone a station of that place
// with its details.
async function takeScreenshots(opts, scratch, browser, errors) {
  const map = path.join(scratch, 'world10000.txt');
  execFileSync(opts['make-map'], ['10000', map, '--world', '/usr/share/zoneinfo/zone1970.tab', '--one-sided', '40']);
  const picture = path.join(scratch, 'world10000.html');
  draw(opts.velmap, map, picture);
  const { page } = await open(browser, picture, errors, { width: 1400, height: 900 });
  fs.mkdirSync(opts.screenshots, { recursive: true });
  const opening = path.join(opts.screenshots, 'velmap-world-opening.png');
  await page.screenshot({ path: opening });
  const place = await busiestPlace(page);
  await goTo(page, `#map=11/${place.lat}/${place.lon}`);
  const zoomed = path.join(opts.screenshots, 'velmap-world-zoomed.png');
  await page.screenshot({ path: zoomed });
  await page.close();
  const phone = (await open(browser, picture, errors, { width: 390, height: 844, phone: true })).page;
  // A station of the busiest square, found by its fragment: lit, with its details.
  const station = await phone.evaluate((square) => {
    const d = window.velmapData;
    return d.call.find((call, i) => window.velmapView.stationText(i).includes('\nlocator ' + square));
  }, place.square);
  await goTo(phone, '#' + station);
  const onPhone = path.join(opts.screenshots, 'velmap-phone.png');
  await phone.screenshot({ path: onPhone });
  console.log(opening + '\n' + zoomed + '\n' + onPhone);
  assert.deepEqual(errors, [], 'the page reported script errors');
}

async function main() {
  const opts = options(process.argv.slice(2));
  const puppeteer = loadPuppeteer();
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'velmap-browser-'));
  const errors = [];
  let browser = await launch(puppeteer, scratch);
  try {
    if (opts.openTime) await timeOpening(opts.pictures, browser, errors);
    else if (opts.benchmark) await benchmark(opts.pictures, browser, errors, opts.profile);
    else if (opts.screenshots) await takeScreenshots(opts, scratch, browser, errors);
    else {
      const pictures = drawPictures(opts, scratch);
      const chromium = browser;
      await runTests(pictures, browser, errors, 'chromium', async (file) => {
        const { page } = await open(chromium, file, errors);
        await page.emulateMediaFeatures([{ name: 'prefers-color-scheme', value: 'dark' }]);
        await settled(page);
        return { page, close: () => page.close() };
      });
      await browser.close();
      browser = await launch(puppeteer, scratch, 'firefox');
      // Firefox takes its colour scheme from a preference, for the whole browser.
      await runTests(pictures, browser, errors, 'firefox', async (file) => {
        const dark = await launch(puppeteer, scratch, 'firefox', true);
        const { page } = await open(dark, file, errors);
        return { page, close: () => dark.close() };
      });
    }
  } finally {
    await browser.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error.message || error);
  process.exit(1);
});
