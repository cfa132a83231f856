/*
 * The script keeps the map's data in typed arrays and, after each change of
 * the view, makes elements only for what lies in it: the nodes (dots and
 * markers) of the level that the zoom shows, the links between them, and the
 * callsigns of that level whose box lies inside the map. What a level shows
 * (its nodes, their counts by station type, its links and bundles, and an
 * index of cells over them, so that a frame looks only at what is in view)
 * is worked out once, when the view first reaches it or while the view rests
 * a level away, for the levels last used. The sea, the base map and the grid
 * are painted on a canvas under the SVG. A map a turn of the world wide
 * pans east and west without an end, the world shown again past its seam.
 *
 * Pan and zoom: the wheel or a pinch zooms about the pointer, dragging pans,
 * a double-click zooms in (with Shift out), the buttons and the keys + - 0
 * and the arrows do the same, and 0 or the house button shows the whole map;
 * clicking a marker zooms in until it opens. A click, a tap or Enter on a
 * station (or a row of the stations not placed) keeps it lit and opens its
 * details; Escape or a click on the empty map closes them. The map fills
 * the window; on a narrow one the legend and the side panel open over the
 * map from their button.
 *
 * The URL's fragment is the view: #map=ZOOM/LAT/LON (ZOOM as in web maps,
 * the world 256 * 2^ZOOM pixels wide) or #CALLSIGN; the search field finds a
 * callsign (a prefix offers matches), a station not placed or the stations
 * of a locator, each search a step in the browser's history. Neither the
 * fragment nor the search text is ever written into the page but as an
 * input's value or a text node.
 */
(function () {
  var D = window.velmapData = JSON.parse(document.getElementById('velmap-data').textContent);
  var svgNS = 'http://www.w3.org/2000/svg';
  // The page's classes (narrow, focus, the switches' hide-...) go to the
  // root element, for the map and the HTML around it alike.
  var root = document.documentElement, svg = document.getElementById('map');
  root.classList.add('scripted');
  var view = document.getElementById('view');
  // The zoom goes to the grid alone: a custom property set on the whole view
  // makes the browser restyle every coast and border at each step.
  var grid = view.querySelector('.grid');
  var live = document.getElementById('live');
  var labelLayer = document.getElementById('labels');
  var side = document.getElementById('side');
  var search = document.getElementById('search'), searchStatus = document.getElementById('search-status');
  var matches = document.getElementById('search-matches');
  var mapClip = document.querySelector('#map-area rect'), sideClip = document.querySelector('#side-area rect');
  var sea = document.querySelector('.sea'), background = document.querySelector('.background');

  var m = D.x.length, nodeCount = D.parent.length, linkCount = D.from.length;
  var px = new Float64Array(m), py = new Float64Array(m), lw = new Float64Array(m), cover = new Float64Array(m);
  var typeOf = new Uint8Array(m), labelLevel = new Uint8Array(m);
  for (var i = 0; i < m; i++) {
    px[i] = D.x[i] / D.dotsPerPixel; py[i] = D.y[i] / D.dotsPerPixel; lw[i] = D.w[i] / 10; cover[i] = D.cover[i] / 10;
    var cls = D.stationClasses[D.sc[i]];
    typeOf[i] = cls.charAt(0) === 't' ? +cls.slice(1) : 0;
    var c = D.label.charCodeAt(i);
    labelLevel[i] = c === 126 ? 255 : c - 65;
  }
  var parent = new Int32Array(D.parent), seed = new Uint32Array(D.seed);
  var low = new Uint8Array(nodeCount), high = new Uint8Array(nodeCount);
  for (var i = 0; i < nodeCount; i++) { low[i] = D.low.charCodeAt(i) - 65; high[i] = D.high.charCodeAt(i) - 65; }
  var from = new Int32Array(D.from), to = new Int32Array(D.to);
  var faulty = new Uint8Array(linkCount), arrowed = new Uint8Array(linkCount);
  for (var i = 0; i < linkCount; i++) {
    var verdict = D.verdict.charAt(i);
    faulty[i] = verdict !== 'm' ? 1 : 0; arrowed[i] = verdict === 'o' ? 1 : 0;
  }
  // Texts of every station, each read from its joined string when it is needed.
  function Texts(joined, size) {
    var ends = new Int32Array(size), count = 0;
    for (var at = joined.indexOf('\x7f'); at >= 0; at = joined.indexOf('\x7f', at + 1)) ends[count++] = at;
    this.get = function (i) { return joined.slice(i > 0 ? ends[i - 1] + 1 : 0, ends[i]); };
  }
  var locators = new Texts(D.loc, m), notes = new Texts(D.note, m);
  var frequencies = new Texts(D.freq, m), radii = new Texts(D.radius, m), panelLinkTexts = new Texts(D.panelLinks, m);
  var rowCount = document.querySelectorAll('.station.unplaced').length;
  var rowTexts = new Texts(D.rowText, rowCount), rowLinkTexts = new Texts(D.rowLinks, rowCount);
  // The hover texts, made as they are needed in the words of the titles the
  // picture holds for what it shows without the script.
  function stationText(s) {
    var note = notes.get(s);
    return D.call[s] + '\nlocator ' + locators.get(s) + '\ntype ' + D.stationClasses[D.sc[s]].slice(1) + '\n' +
           (frequencies.get(s) === '' ? 'no frequency' : frequencies.get(s) + ' MHz') + '\n' +
           (radii.get(s) === '' ? 'no coverage radius' : 'radius ' + radii.get(s) + ' km') +
           (note ? '\n' + note : '') + '\nline ' + D.line[s];
  }
  function markName(number) {
    var mark = D.marks.charAt(number - 48);
    return mark === ' ' ? 'no mark' : 'mark ' + mark;
  }
  function linkText(k) {
    var a = D.call[from[k]], b = D.call[to[k]], verdict = D.verdict.charAt(k), oneWay = verdict === 'o';
    return a + (oneWay ? ' \u2192 ' : ' \u2013 ') + b + '\n' + a + ': ' + markName(D.fromMark.charCodeAt(k)) +
           (oneWay ? '' : ', ' + b + ': ' + markName(D.toMark.charCodeAt(k))) +
           (verdict === 'm' ? '\nmutual' : verdict === 'x' ? '\nmutual, but with different marks'
                                              : '\none-sided: ' + b + ' does not link back') +
           (D.km[k] < 0 ? '\ndistance unknown' : '\n' + D.km[k] + ' km');
  }
  // A station's details, for the eye, the finger and the keyboard alike:
  // what its hover text tells, then each of its links.
  var details = document.getElementById('details'), detailsHeading = document.getElementById('details-heading');
  var detailsFacts = document.getElementById('details-facts'), detailsLinks = document.getElementById('details-links');
  var detailsLinksHeading = document.getElementById('details-links-heading'), litRow = null;
  function fillList(list, items) {
    list.textContent = '';
    items.forEach(function (item) { list.appendChild(document.createElement('li')).textContent = item; });
  }
  function linkTexts(joined) { return joined.split('\x1e').slice(0, -1); }
  function showDetails(text, links) {
    var lines = text.split('\n');
    detailsHeading.textContent = lines[0];
    fillList(detailsFacts, lines.slice(1));
    fillList(detailsLinks, links);
    detailsLinksHeading.textContent = links.length === 0 ? 'No links' : links.length === 1 ? '1 link' : links.length + ' links';
    details.hidden = false;
  }
  function pointDetails(point) {
    var links = [];
    for (var k = linkStart[point]; k < linkStart[point + 1]; k++) links.push(linkText(linkList[k]));
    lightRow(null);
    showDetails(stationText(point), links.concat(linkTexts(panelLinkTexts.get(point))));
  }
  function rowDetails(row) {
    lightRow(row);
    showDetails(rowTexts.get(+row.getAttribute('data-row')), linkTexts(rowLinkTexts.get(+row.getAttribute('data-row'))));
  }
  function lightRow(row) {
    if (litRow) litRow.classList.remove('hot');
    litRow = row;
    if (row) row.classList.add('hot');
  }
  function closeDetails() {
    details.hidden = true;
    lightRow(null);
  }

  // Each point's links, for the highlight.
  var linkStart = new Int32Array(m + 1), linkList = new Int32Array(2 * linkCount);
  for (var i = 0; i < linkCount; i++) { linkStart[from[i] + 1]++; linkStart[to[i] + 1]++; }
  for (var i = 0; i < m; i++) linkStart[i + 1] += linkStart[i];
  var fill = linkStart.slice(0, m);
  for (var i = 0; i < linkCount; i++) { linkList[fill[from[i]]++] = i; linkList[fill[to[i]]++] = i; }
  // The points from west to east: each level lists its nodes in this order.
  var byX = new Uint32Array(m);
  for (var i = 0; i < m; i++) byX[i] = i;
  byX.sort(function (a, b) { return px[a] - px[b]; });

  var top = D.top, below = D.levelsBelow, maxZoom = D.maxZoom, minZoom = Math.pow(2, -below);
  var frame = { x: D.frameLeft, y: D.frameTop, w: D.frameWidth, h: D.frameHeight };
  var west = D.frameDegrees[0] / 1e6, north = D.frameDegrees[1] / 1e6;
  var lonScale = D.frameScale[0] / 1e9, perDegree = D.frameScale[1] / 1e9;
  var hidden = [false, false, false, false];
  var hiddenLinks = Object.create(null);  // the link classes that the legend's switches hide, by name
  var z = 1, tx = 0, ty = 0, area = { x: frame.x, y: frame.y, w: frame.w, h: frame.h }, narrow = false;
  var kept = -1, hovered = -1, moved = false;
  var lit = [];  // the points a locator's search found

  // The levels last used are kept: as many as fit in some 200 MB of arrays.
  var levels = [], keptLevels = Math.max(3, Math.min(12, Math.floor(2e8 / (20 * nodeCount + 28 * linkCount + 1))));
  function levelOf(zoom) { return Math.max(0, Math.min(top, Math.floor(Math.log2(zoom) + 1e-9) + below)); }
  function levelData(level) {
    for (var k = 0; k < levels.length; k++) if (levels[k].level === level) return levels[k];
    var anc = new Int32Array(nodeCount);
    for (var v = nodeCount - 1; v >= 0; v--) anc[v] = low[v] <= level ? v : anc[parent[v]];
    var nodes = [];
    for (var k = 0; k < m; k++) { var node = anc[byX[k]]; if (seed[node] === byX[k]) nodes.push(node); }
    var slot = new Int32Array(nodeCount).fill(-1);
    for (var k = 0; k < nodes.length; k++) slot[nodes[k]] = k;
    var counts = new Uint32Array(nodes.length * 4), faultyEnd = new Uint8Array(nodes.length);
    for (var s = 0; s < m; s++) counts[slot[anc[s]] * 4 + typeOf[s]]++;
    // The links between two dots, and every faulty link, one by one; the
    // other sound links as bundles between their ends' nodes, found by
    // sorting the pairs' keys.
    var single = new Int32Array(linkCount), singles = 0;
    var keys = new Float64Array(linkCount), pairs = 0;
    for (var i = 0; i < linkCount; i++) {
      var a = anc[from[i]], b = anc[to[i]];
      if (faulty[i]) { faultyEnd[slot[a]] = 1; faultyEnd[slot[b]] = 1; }
      if (a === b) continue;
      if (faulty[i] || (a < m && b < m)) single[singles++] = i;
      else keys[pairs++] = a < b ? a * nodeCount + b : b * nodeCount + a;
    }
    keys = keys.subarray(0, pairs).sort();
    var data = { level: level, anc: anc, nodes: nodes, slot: slot, counts: counts, faultyEnd: faultyEnd,
                 single: single.slice(0, singles), bundles: [] };
    for (var first = 0, last; first < pairs; first = last) {
      for (last = first + 1; last < pairs && keys[last] === keys[first]; last++) {}
      if (last - first >= 2)
        data.bundles.push([Math.floor(keys[first] / nodeCount), keys[first] % nodeCount, last - first]);
    }
    indexLevel(data);
    levels.unshift(data);
    if (levels.length > keptLevels) levels.pop();
    return data;
  }

  // A level's index, so that a frame touches only what lies in the view: a
  // grid of square cells over the frame, each listing the nodes in it and
  // the lines (single links and bundles) whose box meets it. A cell is some
  // 256 pixels wide at the level's least zoom, and there are never many more
  // cells than nodes; a line whose box spans more than a few cells goes to a
  // list of long lines that every frame looks at. A line's items number the
  // single links first, then the bundles.
  var kCellPixels = 256, kMostCellsALine = 16;
  function indexLevel(data) {
    var nodes = data.nodes, width = Math.max(frame.w, 1), height = Math.max(frame.h, 1);
    var cell = Math.max(kCellPixels / Math.pow(2, data.level - below), Math.sqrt(width * height / Math.max(4096, nodes.length)));
    var columns = Math.ceil(width / cell) + 1, rows = Math.ceil(height / cell) + 1, cells = columns * rows;
    function column(x) { return Math.max(0, Math.min(columns - 1, Math.floor((x - frame.x) / cell))); }
    function row(y) { return Math.max(0, Math.min(rows - 1, Math.floor((y - frame.y) / cell))); }
    var nodeStart = new Int32Array(cells + 1), nodeCell = new Int32Array(nodes.length);
    for (var k = 0; k < nodes.length; k++) {
      var s = seed[nodes[k]];
      nodeCell[k] = row(py[s]) * columns + column(px[s]);
      nodeStart[nodeCell[k] + 1]++;
    }
    for (var c = 0; c < cells; c++) nodeStart[c + 1] += nodeStart[c];
    var cellNodes = new Int32Array(nodes.length), filled = nodeStart.slice(0, cells);
    for (var k = 0; k < nodes.length; k++) cellNodes[filled[nodeCell[k]]++] = nodes[k];
    // Each line's cells, as the first and last column and row, or -1 for a
    // long line (one that goes out of the world's sides spans all of it).
    var singles = data.single.length, items = singles + data.bundles.length, world = D.worldWidth;
    var spans = new Int32Array(items * 4), lineStart = new Int32Array(cells + 1), long = [];
    for (var k = 0; k < items; k++) {
      var a, b;
      if (k < singles) { a = data.anc[from[data.single[k]]]; b = data.anc[to[data.single[k]]]; }
      else { a = data.bundles[k - singles][0]; b = data.bundles[k - singles][1]; }
      var ax = px[seed[a]], bx = px[seed[b]], ay = py[seed[a]], by = py[seed[b]];
      var c0 = column(Math.min(ax, bx)), c1 = column(Math.max(ax, bx)), r0 = row(Math.min(ay, by)), r1 = row(Math.max(ay, by));
      if (Math.abs(bx - ax) > world / 2 || (c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsALine) {
        long.push(k);
        spans[4 * k] = -1;
        continue;
      }
      spans[4 * k] = c0; spans[4 * k + 1] = c1; spans[4 * k + 2] = r0; spans[4 * k + 3] = r1;
      for (var r = r0; r <= r1; r++) for (var c = c0; c <= c1; c++) lineStart[r * columns + c + 1]++;
    }
    for (var c = 0; c < cells; c++) lineStart[c + 1] += lineStart[c];
    var cellLines = new Int32Array(lineStart[cells]);
    filled = lineStart.slice(0, cells);
    for (var k = 0; k < items; k++) {
      if (spans[4 * k] < 0) continue;
      for (var r = spans[4 * k + 2]; r <= spans[4 * k + 3]; r++)
        for (var c = spans[4 * k]; c <= spans[4 * k + 1]; c++) cellLines[filled[r * columns + c]++] = k;
    }
    data.index = { cell: cell, columns: columns, rows: rows, column: column, row: row, nodeStart: nodeStart,
                   cellNodes: cellNodes, lineStart: lineStart, cellLines: cellLines, long: new Int32Array(long),
                   seen: new Uint32Array(items), stamp: 0 };
  }
  // The parts of a line between two nodes, the short way: across the
  // antimeridian when that is shorter, as two lines out of the world's sides.
  function lineParts(a, b) {
    var ax = px[seed[a]], ay = py[seed[a]], bx = px[seed[b]], by = py[seed[b]];
    if (Math.abs(bx - ax) <= D.worldWidth / 2) return [[ax, ay, bx, by]];
    var shift = bx > ax ? -D.worldWidth : D.worldWidth;
    return [[ax, ay, bx + shift, by], [ax - shift, ay, bx, by]];
  }
  // What of the level lies in the box of the map's pixels: `visitNode` for
  // each node, `visitLine` for each line's item, once each.
  function visitBox(data, x0, y0, x1, y1, visitNode, visitLine) {
    var index = data.index;
    if (x1 < frame.x - index.cell || x0 > frame.x + frame.w + index.cell) return;
    var c0 = index.column(x0), c1 = index.column(x1), r0 = index.row(y0), r1 = index.row(y1);
    var stamp = ++index.stamp, seen = index.seen;
    if (stamp === 0xffffffff) { seen.fill(0); index.stamp = stamp = 1; }
    for (var r = r0; r <= r1; r++) {
      for (var c = c0; c <= c1; c++) {
        var at = r * index.columns + c;
        if (visitNode)
          for (var k = index.nodeStart[at]; k < index.nodeStart[at + 1]; k++) visitNode(index.cellNodes[k]);
        if (!visitLine) continue;
        for (var k = index.lineStart[at]; k < index.lineStart[at + 1]; k++) {
          var item = index.cellLines[k];
          if (seen[item] !== stamp) { seen[item] = stamp; visitLine(item); }
        }
      }
    }
    if (visitLine) for (var k = 0; k < index.long.length; k++) visitLine(index.long[k]);
  }

  // Each bundle's links, so that the legend's switches can leave some out:
  // found the first time a switch is off at the level.
  function bundleLinksOf(data) {
    if (data.bundleLinks) return data;
    var bundleOf = new Map(), start = new Int32Array(data.bundles.length + 1);
    for (var k = 0; k < data.bundles.length; k++) {
      bundleOf.set(data.bundles[k][0] * nodeCount + data.bundles[k][1], k);
      start[k + 1] = start[k] + data.bundles[k][2];
    }
    var links = new Int32Array(start[data.bundles.length]), filled = start.slice(0, data.bundles.length);
    for (var i = 0; i < linkCount; i++) {
      var a = data.anc[from[i]], b = data.anc[to[i]];
      if (faulty[i] || a === b || (a < m && b < m)) continue;
      var bundle = bundleOf.get(a < b ? a * nodeCount + b : b * nodeCount + a);
      if (bundle !== undefined) links[filled[bundle]++] = i;
    }
    data.bundleStart = start;
    data.bundleLinks = links;
    return data;
  }

  function countText(count) {
    if (count < 1000) return String(count);
    if (count < 10000) return Math.floor(count / 1000) + '.' + Math.floor(count / 100) % 10 + 'k';
    return Math.floor(count / 1000) + 'k';
  }
  function make(name, attributes, parentElement) {
    var element = document.createElementNS(svgNS, name);
    for (var key in attributes) element.setAttribute(key, attributes[key]);
    if (parentElement) parentElement.appendChild(element);
    return element;
  }
  function title(element, text) { make('title', {}, element).textContent = text; }
  // A world's copy shifted by shiftX pixels of the map (see copiesInView).
  var shiftX = 0;
  function sx(x) { return tx + z * (x + shiftX); }
  function sy(y) { return ty + z * y; }

  // The scale bar at the map's bottom left, and the place under the pointer
  // (its locator and coordinates) at its bottom right.
  var mapGroup = sea.parentNode;
  var scale = make('g', { id: 'scale' });
  var scaleBar = make('path', { d: '' }, scale), scaleText = make('text', {}, scale);
  var pointerPlace = make('text', { id: 'pointer-place' });
  svg.insertBefore(scale, mapGroup.nextSibling);
  svg.insertBefore(pointerPlace, scale.nextSibling);
  var kmPerDegree = 111.19492664455873;
  function drawScale() {
    var c = middle(), lat = north - ((c[1] - ty) / z - frame.y) / perDegree;
    var kmPerPixel = kmPerDegree * Math.cos(Math.max(-89, Math.min(89, lat)) * Math.PI / 180) /
                     (z * lonScale * perDegree);
    var most = 120 * kmPerPixel, length = Math.pow(10, Math.floor(Math.log10(most)));
    if (length * 5 <= most) length *= 5; else if (length * 2 <= most) length *= 2;
    var pixels = length / kmPerPixel, x = area.x + 10, y = area.y + area.h - 10;
    scaleBar.setAttribute('d', 'M' + x + ' ' + (y - 5) + 'V' + y + 'H' + (x + pixels).toFixed(1) + 'V' + (y - 5));
    scaleText.setAttribute('x', x + 4);
    scaleText.setAttribute('y', y - 4);
    scaleText.textContent = length >= 1 ? length + ' km' : Math.round(length * 1000) + ' m';
    scale.setAttribute('data-km-per-pixel', kmPerPixel);
  }
  // A grid locator of 6 characters and the coordinates of a point of the picture.
  function placeAt(x, y) {
    var lon = west + ((x - tx) / z - frame.x) / (lonScale * perDegree), lat = north - ((y - ty) / z - frame.y) / perDegree;
    if (lat < -90 || lat >= 90) return '';
    lon = ((lon + 180) % 360 + 360) % 360 - 180;
    var east = lon + 180, up = lat + 90, A = 65, a = 97;
    var locator = String.fromCharCode(A + Math.floor(east / 20), A + Math.floor(up / 10)) +
                  Math.floor(east % 20 / 2) + Math.floor(up % 10) +
                  String.fromCharCode(a + Math.floor(east % 2 * 12), a + Math.floor(up % 1 * 24));
    return locator + '  ' + Math.abs(lat).toFixed(3) + '\u00b0' + (lat < 0 ? 'S' : 'N') + ' ' +
           Math.abs(lon).toFixed(3) + '\u00b0' + (lon < 0 ? 'W' : 'E');
  }

  // The window's size decides where the map goes: it fills what the header
  // and the side column leave (page_style.css gives their sizes).
  function layOut() {
    var W = Math.max(window.innerWidth || frame.w, 240), H = Math.max(window.innerHeight || frame.h, 240);
    svg.setAttribute('width', W);
    svg.setAttribute('height', H);
    svg.setAttribute('viewBox', '0 0 ' + W + ' ' + H);
    narrow = W < 720;
    root.classList.toggle('narrow', narrow);
    if (!narrow) openSide(false);
    var header = narrow ? 100 : 60;
    area = narrow ? { x: 0, y: header, w: W, h: H - header }
                  : { x: 20, y: header, w: Math.max(W - 320, 100), h: Math.max(H - header - 20, 100) };
    for (var r of [mapClip, sea]) {
      r.setAttribute('x', area.x); r.setAttribute('y', area.y);
      r.setAttribute('width', area.w); r.setAttribute('height', area.h);
    }
    sideClip.setAttribute('x', area.x); sideClip.setAttribute('y', area.y);
    sideClip.setAttribute('width', W - area.x); sideClip.setAttribute('height', H - area.y);
    background.setAttribute('width', W); background.setAttribute('height', H);
    var ratio = window.devicePixelRatio || 1;
    baseCanvas.width = Math.round(area.w * ratio);
    baseCanvas.height = Math.round(area.h * ratio);
    baseCanvas.style.left = area.x + 'px';
    baseCanvas.style.top = area.y + 'px';
    baseCanvas.style.width = area.w + 'px';
    baseCanvas.style.height = area.h + 'px';
    pointerPlace.setAttribute('x', area.x + area.w - 8);
    pointerPlace.setAttribute('y', area.y + area.h - 8);
  }
  var sideButton = document.querySelector('.control[data-act="side"]');
  function openSide(open) {
    root.classList.toggle('side-open', open);
    sideButton.setAttribute('aria-expanded', open ? 'true' : 'false');
  }

  // A map about a turn of the world wide or more pans east and west without
  // an end, as web maps do: the view's middle stays within the turn about
  // the frame's middle, and the world shows again, shifted by its width,
  // wherever the view reaches past the frame.
  var wraps = D.frameWidth >= D.worldWidth * 0.999;
  // The shifts (in the map's pixels) of the copies of the world that meet
  // the view widened by `margin`: 0 alone for a map that does not wrap.
  function copiesInView(margin) {
    if (!wraps) return [0];
    var W = D.worldWidth, x0 = (area.x - tx) / z - margin, x1 = (area.x + area.w - tx) / z + margin, shifts = [];
    for (var n = Math.floor((x0 - frame.x - frame.w) / W); n <= Math.ceil((x1 - frame.x) / W); n++)
      if (x1 >= frame.x + n * W && x0 <= frame.x + frame.w + n * W) shifts.push(n * W);
    return shifts;
  }
  // A point's place in the copy of the world nearest the view's middle.
  function nearestCopy(x) {
    if (!wraps) return x;
    var middleX = (area.x + area.w / 2 - tx) / z;
    return x + D.worldWidth * Math.round((middleX - x) / D.worldWidth);
  }
  // The base map and the grid are painted on a canvas over the map's area,
  // under the SVG, in the style sheet's colours (read from their elements
  // at each frame, so that a change of the colour scheme shows): the
  // browser would raster the SVG's large paths anew at each step of the view,
  // and lay out every name of the grid anew at each change of its transform.
  // The SVG keeps them (group #view) for print and for a browser without a
  // canvas. A layer (a scale of the base map, a size of grid square) is made
  // into paths, each line or ring with its box, when the view first shows
  // it; a frame draws only those whose box meets the view.
  var baseCanvas = document.createElement('canvas'), baseContext = baseCanvas.getContext && baseCanvas.getContext('2d');
  function layerOf(elements, group, kind) {
    var close = group ? group.getAttribute('data-close') : null;
    return { elements: elements, open: group ? +group.getAttribute('data-open') : 0,
             close: close === null ? Infinity : +close, kind: kind, shapes: null, names: null };
  }
  var layers = [].map.call(view.querySelectorAll('.base-map > .zoomed'), function (group) {
    return layerOf(group.children, group, 'base');
  });
  if (grid) {
    layers.push(layerOf([].filter.call(grid.children, function (child) { return !child.classList.contains('zoomed'); }),
                        null, 'grid'));
    [].forEach.call(grid.querySelectorAll('.zoomed'), function (group) { layers.push(layerOf(group.children, group, 'grid')); });
  }
  var samples = { grid: view.querySelector('.grid path'), name: view.querySelector('.grid text') };
  ['land', 'land-part', 'lake', 'lake-part', 'coast', 'borders'].forEach(function (kind) {
    samples[kind] = view.querySelector('.base-map .' + kind);
  });
  if (baseContext) {
    baseCanvas.id = 'base';
    baseCanvas.setAttribute('aria-hidden', 'true');
    svg.parentNode.insertBefore(baseCanvas, svg);
    root.classList.add('canvas-base');
  }
  var zoomedGroups = view.querySelectorAll('.zoomed');
  // A path's data as velmap writes it (M and L, each with its x and y, and
  // Z), a ring of land or of a lake whole, other paths cut into their lines,
  // each with its box and its kind (the path's class, whose look it takes).
  function shapesOf(d, kind) {
    var ring = /^(land|lake)(-part)?$/.test(kind);
    var shapes = [], pieces = ring ? [d] : d.split('M');
    for (var k = 0; k < pieces.length; k++) {
      if (pieces[k] === '') continue;
      var text = ring ? pieces[k] : 'M' + pieces[k], numbers = text.match(/-?\d+(?:\.\d+)?/g) || [];
      var x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity;
      for (var j = 0; j + 1 < numbers.length; j += 2) {
        var x = +numbers[j], y = +numbers[j + 1];
        if (x < x0) x0 = x; if (x > x1) x1 = x; if (y < y0) y0 = y; if (y > y1) y1 = y;
      }
      if (numbers.length >= 2) shapes.push({ path: new Path2D(text), kind: kind, x0: x0, y0: y0, x1: x1, y1: y1 });
    }
    return shapes;
  }
  function readLayer(layer) {
    if (layer.shapes) return layer;
    layer.shapes = [];
    layer.names = [];
    for (var k = 0; k < layer.elements.length; k++) {
      var element = layer.elements[k];
      if (element.localName === 'path') {
        var kind = element.getAttribute('class') || 'grid';
        layer.shapes = layer.shapes.concat(shapesOf(element.getAttribute('d') || '', kind));
      } else if (element.localName === 'text') {
        layer.names.push({ x: +element.getAttribute('x'), y: +element.getAttribute('y'), text: element.textContent });
      }
    }
    return layer;
  }
  function paintMapLayers(copies) {
    if (!baseContext) return;
    var c = baseContext, ratio = window.devicePixelRatio || 1;
    var look = {};
    for (var name in samples) look[name] = samples[name] ? getComputedStyle(samples[name]) : null;
    // The canvas's pixels are the map area's, from its top left corner.
    c.setTransform(ratio, 0, 0, ratio, -ratio * area.x, -ratio * area.y);
    c.fillStyle = getComputedStyle(sea).fill;
    c.fillRect(area.x, area.y, area.w, area.h);
    var x0 = (area.x - tx) / z, x1 = (area.x + area.w - tx) / z, y0 = (area.y - ty) / z, y1 = (area.y + area.h - ty) / z;
    // A stroke keeps its width on the screen, as the SVG's does.
    function stroke(shape, style) {
      if (!style || style.stroke === 'none') return;
      c.strokeStyle = style.stroke;
      c.lineWidth = parseFloat(style.strokeWidth) / z;
      c.stroke(shape.path);
    }
    // Each layer in all the copies in view before the next layer, so that
    // one copy's land never covers another's grid where they meet.
    for (var l = 0; l < layers.length; l++) {
      var layer = layers[l];
      if (z < layer.open || z >= layer.close) continue;
      readLayer(layer);
      for (var k = 0; k < copies.length; k++) {
        var shift = copies[k];
        c.setTransform(ratio * z, 0, 0, ratio * z, ratio * (tx + z * shift - area.x), ratio * (ty - area.y));
        for (var j = 0; j < layer.shapes.length; j++) {
          var shape = layer.shapes[j];
          if (shape.x1 < x0 - shift || shape.x0 > x1 - shift || shape.y1 < y0 || shape.y0 > y1) continue;
          var style = layer.kind === 'grid' ? look.grid : look[shape.kind];
          if (!style) continue;
          if (style.fill !== 'none') { c.fillStyle = style.fill; c.fill(shape.path); }
          stroke(shape, style);
        }
        if (layer.names.length === 0 || !look.name) continue;
        // The names keep their size on the screen.
        c.setTransform(ratio, 0, 0, ratio, -ratio * area.x, -ratio * area.y);
        c.fillStyle = look.name.fill;
        c.font = look.name.fontStyle + ' ' + look.name.fontWeight + ' ' + parseFloat(look.name.fontSize) * z + 'px ' +
                 look.name.fontFamily;
        for (var j = 0; j < layer.names.length; j++) {
          var spot = layer.names[j], x = tx + z * (spot.x + shift), y = ty + z * spot.y;
          if (x >= area.x - 60 && x <= area.x + area.w && y >= area.y && y <= area.y + area.h + 20)
            c.fillText(spot.text, x, y);
        }
      }
    }
  }
  if (window.matchMedia) {
    var darkScheme = window.matchMedia('(prefers-color-scheme: dark)');
    if (darkScheme.addEventListener) darkScheme.addEventListener('change', function () { redraw(); });
  }

  function fitZoom() { return Math.min(area.w / frame.w, area.h / frame.h); }
  // The map never shrinks below the whole of it, and its edges never move
  // inside the map's area (a map smaller than the area stays in its middle).
  function settle() {
    var least = Math.max(minZoom, Math.min(fitZoom(), 1));
    z = Math.min(Math.max(z, least), maxZoom);
    var w = frame.w * z, h = frame.h * z;
    if (w <= area.w) tx = area.x + (area.w - w) / 2 - z * frame.x;
    else if (wraps) tx += z * D.worldWidth * Math.floor(((area.x + area.w / 2 - tx) / z - frame.x - frame.w / 2) / D.worldWidth + 0.5);
    else tx = Math.min(area.x - z * frame.x, Math.max(area.x + area.w - z * (frame.x + frame.w), tx));
    if (h <= area.h) ty = area.y + (area.h - h) / 2 - z * frame.y;
    else ty = Math.min(area.y - z * frame.y, Math.max(area.y + area.h - z * (frame.y + frame.h), ty));
    redraw();
  }
  function zoomAt(x, y, factor) {
    var least = Math.max(minZoom, Math.min(fitZoom(), 1));
    var next = Math.min(Math.max(z * factor, least), maxZoom);
    tx = x - (x - tx) * next / z;
    ty = y - (y - ty) * next / z;
    z = next;
    moved = true;
    settle();
  }
  function middle() { return [area.x + area.w / 2, area.y + area.h / 2]; }
  // A zoom past the largest (a fragment's, say) centres at the largest.
  function centreOn(x, y, zoom) {
    z = Math.min(Math.max(zoom, Math.max(minZoom, Math.min(fitZoom(), 1))), maxZoom);
    var c = middle();
    tx = c[0] - z * x;
    ty = c[1] - z * y;
    settle();
  }
  function whole() {
    z = Math.max(minZoom, fitZoom());
    moved = true;
    centreOn(frame.x + frame.w / 2, frame.y + frame.h / 2, z);
  }
  function panBy(dx, dy) { tx += dx; ty += dy; moved = true; settle(); }

  var pending = false;
  function redraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(draw);
  }

  function inView(x, y, margin) {
    return x >= area.x - margin && x <= area.x + area.w + margin && y >= area.y - margin && y <= area.y + area.h + margin;
  }
  function typeShown(point) { return !hidden[typeOf[point]]; }
  function focusPoint() { return kept >= 0 ? kept : hovered; }

  function draw() {
    pending = false;
    var level = levelOf(z), data = levelData(level);
    view.setAttribute('transform', 'translate(' + tx + ' ' + ty + ') scale(' + z + ')');
    for (var i = 0; i < zoomedGroups.length; i++) {
      var group = zoomedGroups[i], close = group.getAttribute('data-close');
      group.classList.toggle('closed', z < +group.getAttribute('data-open') || (close !== null && z >= +close));
    }
    var reach = kMarkerReach / z, copies = copiesInView(reach);
    if (grid) grid.style.setProperty('--z', z);
    paintMapLayers(copies);

    var focus = focusPoint(), hotNodes = new Set(), hotLinks = new Set();
    root.classList.toggle('focus', focus >= 0 || lit.length > 0);
    for (var k = 0; k < lit.length; k++) hotNodes.add(data.anc[lit[k]]);
    if (focus >= 0) {
      hotNodes.add(data.anc[focus]);
      for (var k = linkStart[focus]; k < linkStart[focus + 1]; k++) {
        var link = linkList[k];
        hotLinks.add(link);
        hotNodes.add(data.anc[from[link]]);
        hotNodes.add(data.anc[to[link]]);
      }
    }
    var coverage = make('g', { 'class': 'coverage' }), lines = make('g', { 'class': 'links' });
    var markers = make('g', { 'class': 'markers' }), stations = make('g', { 'class': 'stations' });
    coverage.style.opacity = Math.min(1, 4 / z);
    var labels = document.createDocumentFragment();
    // The view's box in the map's pixels, less the copy's shift.
    var x0, x1, y0 = (area.y - ty) / z - reach, y1 = (area.y + area.h - ty) / z + reach;
    function drawNode(node) {
      var s = seed[node], x = px[s], y = py[s];
      if (x < x0 || x > x1 || y < y0 || y > y1) return;
      var slot = data.slot[node], shown = 0;
      for (var t = 0; t < 4; t++) if (!hidden[t]) shown += data.counts[slot * 4 + t];
      if (shown === 0) return;
      var hot = hotNodes.has(node) ? ' hot' : '';
      if (node >= m) {
        var g = make('g', { 'class': 'cluster' + (data.faultyEnd[slot] ? ' faulty' : '') + hot, 'data-node': node,
                            tabindex: 0, role: 'button', 'aria-label': shown + ' stations: zoom in' }, markers);
        title(g, shown + ' stations (zoom in to see them)');
        make('circle', { cx: sx(x).toFixed(1), cy: sy(y).toFixed(1), r: D.markerRadius }, g);
        var text = make('text', { x: sx(x).toFixed(1), y: sy(y).toFixed(1) }, g);
        text.textContent = countText(shown);
        return;
      }
      var cls = D.stationClasses[D.sc[s]];
      var g = make('g', { 'class': 'station ' + cls + hot, 'data-i': s, tabindex: 0, role: 'button',
                          'aria-label': D.call[s] }, stations);
      title(g, stationText(s));
      make('circle', { cx: sx(x).toFixed(1), cy: sy(y).toFixed(1), r: D.dotRadius }, g);
      // A target a finger can hit: 24 pixels across, unseen.
      make('circle', { 'class': 'hit', cx: sx(x).toFixed(1), cy: sy(y).toFixed(1), r: kTouchRadius }, g);
      if (cover[s] > 0)
        make('circle', { 'class': cls + hot, cx: sx(x).toFixed(1), cy: sy(y).toFixed(1), r: (cover[s] * z).toFixed(1) },
             coverage);
      if (labelLevel[s] <= level) {
        var lx = sx(x), top_ = sy(y) + D.labelGap;
        if (lx - lw[s] / 2 >= area.x && lx + lw[s] / 2 <= area.x + area.w && top_ >= area.y &&
            top_ + D.labelHeight <= area.y + area.h) {
          var label = make('text', { 'class': cls, x: lx.toFixed(1), y: (top_ + D.labelBaseline).toFixed(1) }, labels);
          label.textContent = D.call[s];
        }
      }
    }
    // A line's parts on screen, [x1, y1, x2, y2, last] each, are found
    // before anything of the line is made.
    function partsOnScreen(a, b) {
      var parts = lineParts(a, b), shown = [];
      for (var k = 0; k < parts.length; k++) {
        var p = parts[k], x1 = sx(p[0]), y1 = sy(p[1]), x2 = sx(p[2]), y2 = sy(p[3]);
        if (Math.max(x1, x2) < area.x || Math.min(x1, x2) > area.x + area.w || Math.max(y1, y2) < area.y ||
            Math.min(y1, y2) > area.y + area.h)
          continue;
        shown.push([x1, y1, x2, y2, k === parts.length - 1]);
      }
      return shown;
    }
    // An arrow's tip stops short of its dot, on the line's last part only.
    function drawParts(parts, attributes, inside, title_) {
      for (var k = 0; k < parts.length; k++) {
        var x1 = parts[k][0], y1 = parts[k][1], x2 = parts[k][2], y2 = parts[k][3], own = {};
        for (var key in attributes) if (key !== 'marker-end' || parts[k][4]) own[key] = attributes[key];
        if (own['marker-end']) {
          var length = Math.hypot(x2 - x1, y2 - y1), shortening = Math.min(D.dotRadius + 1, length / 4);
          if (length > 0) { x2 -= (x2 - x1) * shortening / length; y2 -= (y2 - y1) * shortening / length; }
        }
        own.x1 = x1.toFixed(1); own.y1 = y1.toFixed(1); own.x2 = x2.toFixed(1); own.y2 = y2.toFixed(1);
        title(make('line', own, inside), title_);
      }
    }
    function drawLink(link) {
      if (!typeShown(from[link]) || !typeShown(to[link])) return;
      var a = data.anc[from[link]], b = data.anc[to[link]];
      if (a === b) return;
      var parts = partsOnScreen(a, b);
      if (parts.length === 0) return;
      var attributes = { 'class': D.linkClasses[D.lc[link]] + (hotLinks.has(link) ? ' hot' : ''),
                         'data-ends': D.call[from[link]] + ' ' + D.call[to[link]] };
      if (arrowed[link]) attributes['marker-end'] = 'url(#arrow)';
      drawParts(parts, attributes, lines, linkText(link));
    }
    // A bundle counts the links that the switches leave shown, and shows
    // only while two of them are.
    var classHidden = D.linkClasses.map(function (name) {
      return name.split(' ').some(function (part) { return hiddenLinks[part]; });
    });
    var filtering = hidden.indexOf(true) >= 0 || classHidden.indexOf(true) >= 0;
    if (filtering) bundleLinksOf(data);
    function drawBundle(k) {
      var bundle = data.bundles[k], count = bundle[2];
      if (filtering) {
        count = 0;
        for (var j = data.bundleStart[k]; j < data.bundleStart[k + 1]; j++) {
          var link = data.bundleLinks[j];
          if (!classHidden[D.lc[link]] && typeShown(from[link]) && typeShown(to[link])) count++;
        }
      }
      if (count < 2) return;
      var parts = partsOnScreen(bundle[0], bundle[1]);
      if (parts.length > 0)
        drawParts(parts, { 'class': 'bundle', 'stroke-width': Math.min(4, 0.8 + 0.5 * Math.log2(count)).toFixed(1) },
                  lines, count + ' links');
    }
    // Each copy of the world in view, west to east: its bundles under its
    // single links, its nodes from west to east as the level lists them;
    // the links lit over all.
    var singles = data.single.length;
    for (var c = 0; c < copies.length; c++) {
      shiftX = copies[c];
      x0 = (area.x - tx) / z - reach - shiftX;
      x1 = (area.x + area.w - tx) / z + reach - shiftX;
      var slots = [], singlesInView = [], bundlesInView = [];
      visitBox(data, x0, y0, x1, y1, function (node) { slots.push(data.slot[node]); }, function (item) {
        if (item >= singles) bundlesInView.push(item - singles);
        else if (!hotLinks.has(data.single[item])) singlesInView.push(data.single[item]);
      });
      bundlesInView.sort(ascending).forEach(drawBundle);
      singlesInView.sort(ascending).forEach(drawLink);
      slots.sort(ascending).forEach(function (slot) { drawNode(data.nodes[slot]); });
    }
    for (var c = 0; c < copies.length; c++) { shiftX = copies[c]; hotLinks.forEach(drawLink); }
    shiftX = 0;
    // The station or marker that has the keyboard's focus keeps it in its new element.
    var active = document.activeElement, refocus = null;
    if (active && live.contains(active))
      refocus = active.hasAttribute('data-i') ? '[data-i="' + active.getAttribute('data-i') + '"]'
                                              : '[data-node="' + active.getAttribute('data-node') + '"]';
    live.textContent = '';
    live.appendChild(coverage); live.appendChild(lines); live.appendChild(markers); live.appendChild(stations);
    var again = refocus && stations.parentNode.querySelector(refocus);
    if (again) again.focus({ preventScroll: true });
    labelLayer.textContent = '';
    labelLayer.appendChild(labels);
    movePanelLinks(data);
    drawScale();
    prepareNeighbours(level);
    if (moved) {
      moved = false;
      writeFragment('#' + mapFragment());
    }
  }
  function ascending(a, b) { return a - b; }
  // While the view rests, the levels a step in and a step out are made
  // ready, one at a time, so that a zoom into them does not wait for them.
  var preparing = false;
  function prepareNeighbours(level) {
    if (preparing) return;
    var wanted = [level + 1, level - 1].filter(function (next) {
      return next >= 0 && next <= top && !levels.some(function (data) { return data.level === next; });
    });
    if (wanted.length === 0) return;
    preparing = true;
    var later = window.requestIdleCallback || function (run) { return setTimeout(run, 50); };
    later(function () {
      preparing = false;
      if (pending) return;
      levelData(wanted[0]);
      levelData(levelOf(z));  // the level in view stays the one last used
      prepareNeighbours(levelOf(z));
    });
  }
  var kMarkerReach = 80;  // beyond the map's edge: a marker, dot or callsign that reaches into it
  var kTouchRadius = 12;

  // The lines to the side panel: the map's end at its station's place on
  // the map, the other end at the dot of its row in the side column. A line
  // whose row is scrolled out of the column's view is not drawn.
  var panelLinks = [].slice.call(document.querySelectorAll('.panel-links line')).map(function (line) {
    var end = line.getAttribute('data-map-end'), calls = line.getAttribute('data-ends').split(' ');
    var rows = calls.map(function (call, k) {
      var row = String(k + 1) === end ? null : document.getElementById('st-' + call);
      return row && row.querySelector('.dot');
    });
    return { line: line, end: end, point: end ? +line.getAttribute('data-point') : -1, rows: rows };
  });
  var shownData = null;
  function movePanelLinks(data) {
    shownData = data;
    // Without lines, nothing asks the browser for the layout in mid-frame.
    if (panelLinks.length === 0) return;
    var column = side.getBoundingClientRect(), open = side.getClientRects().length > 0;
    var matrix = svg.getScreenCTM().inverse();
    for (var i = 0; i < panelLinks.length; i++) {
      var p = panelLinks[i], ends = [], seen = true;
      for (var k = 0; k < 2; k++) {
        if (p.end === String(k + 1)) {
          var s = seed[data.anc[p.point]];
          ends.push([sx(nearestCopy(px[s])), sy(py[s])]);
          continue;
        }
        var box = p.rows[k] && open ? p.rows[k].getBoundingClientRect() : null;
        var y = box ? (box.top + box.bottom) / 2 : NaN;
        seen = seen && box !== null && y >= column.top && y <= column.bottom;
        if (box) ends.push([matrix.a * (box.left + box.right) / 2 + matrix.e, matrix.d * y + matrix.f]);
      }
      p.line.style.display = seen ? '' : 'none';
      if (!seen) continue;
      if (p.end === '2' && p.line.hasAttribute('marker-end')) {
        var dx = ends[1][0] - ends[0][0], dy = ends[1][1] - ends[0][1], length = Math.hypot(dx, dy);
        var shortening = Math.min(5, length / 4);
        if (length > 0) { ends[1][0] -= dx * shortening / length; ends[1][1] -= dy * shortening / length; }
      }
      p.line.setAttribute('x1', ends[0][0].toFixed(1)); p.line.setAttribute('y1', ends[0][1].toFixed(1));
      p.line.setAttribute('x2', ends[1][0].toFixed(1)); p.line.setAttribute('y2', ends[1][1].toFixed(1));
    }
  }
  side.addEventListener('scroll', function () { if (shownData) movePanelLinks(shownData); }, { passive: true });

  // The fragment: a view as web maps write it, or a callsign.
  function worldWidth() { return 360 * z * lonScale * perDegree; }
  function mapFragment() {
    var c = middle(), x = (c[0] - tx) / z, y = (c[1] - ty) / z;
    var lon = west + (x - frame.x) / (lonScale * perDegree), lat = north - (y - frame.y) / perDegree;
    lon -= 360 * Math.floor((lon + 180) / 360);
    return 'map=' + Math.log2(worldWidth() / 256).toFixed(2) + '/' + lat.toFixed(5) + '/' + lon.toFixed(5);
  }
  function writeFragment(fragment) {
    if (location.hash === fragment) return;
    try { history.replaceState(null, '', fragment); } catch (error) { /* a page without a history */ }
  }
  function readFragment() {
    var text;
    try { text = decodeURIComponent(location.hash.slice(1)); } catch (error) { return false; }
    var place = /^map=(-?\d+(?:\.\d+)?)\/(-?\d+(?:\.\d+)?)\/(-?\d+(?:\.\d+)?)$/.exec(text);
    if (place) {
      // The longitude taken into the turn of the world about the frame's middle.
      var zoom = 256 * Math.pow(2, +place[1]) / (360 * lonScale * perDegree), lon = +place[3];
      var middleLon = west + frame.w / 2 / (lonScale * perDegree);
      lon -= 360 * Math.floor((lon - middleLon + 180) / 360);
      centreOn(frame.x + (lon - west) * lonScale * perDegree, frame.y + (north - +place[2]) * perDegree, zoom);
      return true;
    }
    var point = pointOfCall(text), row = rowOfCall(text);
    if (point >= 0) { focusOn(point); return true; }
    if (row) { showRow(row); return true; }
    return false;
  }
  // Back and Forward, or a fragment typed: the view it names, or the whole
  // map for none.
  function followLocation() {
    kept = -1; lit = []; hovered = -1;
    closeDetails();
    if (!readFragment()) { whole(); moved = false; }
    redraw();
  }

  // A station not placed: its row of the side panel in view, lit, and its details.
  function rowOfCall(text) {
    var row = text === '' ? null : document.getElementById('st-' + text.toUpperCase());
    return row && row.classList.contains('unplaced') ? row : null;
  }
  function showRow(row) {
    if (narrow) openSide(true);
    rowDetails(row);
    row.scrollIntoView({ block: 'nearest' });
    redraw();
  }
  function locatorHas(text) {
    for (var i = 0, wanted = text.toUpperCase(); i < m; i++)
      if (locators.get(i).toUpperCase().lastIndexOf(wanted, 0) === 0) return true;
    return false;
  }

  var upperCalls = null;
  function callsUpper() {
    if (!upperCalls) upperCalls = D.call.map(function (call) { return call.toUpperCase(); });
    return upperCalls;
  }
  function pointOfCall(text) {
    var wanted = String(text).trim().toUpperCase();
    return wanted === '' ? -1 : callsUpper().indexOf(wanted);
  }
  // Brings a station into view at a zoom that shows its callsign, and keeps it lit.
  function focusOn(point) {
    var needed = Math.max(low[point], labelLevel[point] === 255 ? low[point] : labelLevel[point]);
    centreOn(px[point], py[point], Math.max(z, Math.pow(2, needed - below) * 1.0001));
    kept = point;
    pointDetails(point);
    redraw();
  }
  // A link in view with both its ends, its first station lit.
  function showLink(link) {
    var a = from[link], b = to[link];
    var fit = Math.min(area.w / (Math.abs(px[a] - px[b]) + 1e-9), area.h / (Math.abs(py[a] - py[b]) + 1e-9)) * 0.6;
    centreOn((px[a] + px[b]) / 2, (py[a] + py[b]) / 2, Math.max(Math.min(fit, maxZoom), Math.pow(2, low[a] - below) * 1.0001));
    kept = a;
    moved = true;
    redraw();
  }
  // The stations whose locator begins with the text, all in view.
  // The stations whose locator begins with the text, lit, at a zoom from
  // which each stands alone (no marker holds it), all in view when they fit.
  function showLocator(text) {
    var wanted = text.toUpperCase(), x0 = Infinity, x1 = -Infinity, y0 = Infinity, y1 = -Infinity, alone = 0;
    lit = [];
    for (var i = 0; i < m; i++) {
      if (locators.get(i).toUpperCase().lastIndexOf(wanted, 0) !== 0) continue;
      lit.push(i);
      alone = Math.max(alone, low[i]);
      x0 = Math.min(x0, px[i]); x1 = Math.max(x1, px[i]); y0 = Math.min(y0, py[i]); y1 = Math.max(y1, py[i]);
    }
    if (lit.length === 0) return 0;
    var fit = Math.min(area.w / Math.max(x1 - x0 + 60 / z, 1), area.h / Math.max(y1 - y0 + 60 / z, 1)) * 0.8;
    centreOn((x0 + x1) / 2, (y0 + y1) / 2, Math.max(fit, Math.pow(2, alone - below) * 1.0001));
    return lit.length;
  }
  // What a search found is said in words, for the eye and for a screen
  // reader (the status line is a live region), and not by colour only.
  // A search is a step in the browser's history: the entry it leaves holds
  // the view before it, so that Back returns there.
  function find(text) {
    var point = pointOfCall(text), wanted = String(text).trim(), row = rowOfCall(wanted);
    var locator = /^[A-Ra-r]{2}(\d\d([A-Xa-x]{2})?)?$/.test(wanted) && locatorHas(wanted);
    var found = point >= 0 || row !== null || locator, said = '';
    if (found) {
      try { history.pushState(null, '', '#' + mapFragment()); } catch (error) { /* a page without a history */ }
      lit = [];
      kept = -1;
    }
    if (point >= 0) {
      focusOn(point);
      writeFragment('#' + encodeURIComponent(D.call[point]));
      said = D.call[point] + ' found';
    } else if (row !== null) {
      showRow(row);
      writeFragment('#' + encodeURIComponent(row.id.slice(3)));
      said = row.id.slice(3) + ' found, not placed: ' + row.querySelector('.reason').textContent;
    } else if (locator) {
      var count = showLocator(wanted);
      closeDetails();
      moved = true;
      said = count + (count === 1 ? ' station in ' : ' stations in ') + wanted.toUpperCase();
    }
    search.classList.toggle('not-found', !found);
    search.setAttribute('aria-invalid', String(!found));
    searchStatus.classList.toggle('not-found', !found);
    searchStatus.textContent = found ? said : 'Not found: ' + wanted;
    return found;
  }
  function offerMatches() {
    var wanted = search.value.trim().toUpperCase(), calls = callsUpper(), options = document.createDocumentFragment();
    for (var i = 0, n = 0; wanted !== '' && i < calls.length && n < 20; i++) {
      if (calls[i].lastIndexOf(wanted, 0) !== 0) continue;
      var option = document.createElementNS('http://www.w3.org/1999/xhtml', 'option');
      option.value = D.call[i];
      options.appendChild(option);
      n++;
    }
    matches.textContent = '';
    matches.appendChild(options);
  }
  document.getElementById('search-form').addEventListener('submit', function (event) {
    event.preventDefault();
    find(search.value);
  });
  search.addEventListener('input', offerMatches);
  // Escape empties the field (as it does not in every browser) and what it said.
  search.addEventListener('keydown', function (event) {
    if (event.key !== 'Escape' || search.value === '') return;
    event.preventDefault();
    search.value = '';
    searchStatus.textContent = '';
    search.classList.remove('not-found');
    searchStatus.classList.remove('not-found');
    search.removeAttribute('aria-invalid');
    offerMatches();
  });

  // A pointer's position in the picture's own pixels.
  function pointOf(event) {
    var matrix = svg.getScreenCTM();
    var point = svg.createSVGPoint();
    point.x = event.clientX;
    point.y = event.clientY;
    point = matrix ? point.matrixTransform(matrix.inverse()) : point;
    return [point.x, point.y];
  }
  function inArea(p) { return p[0] >= area.x && p[0] <= area.x + area.w && p[1] >= area.y && p[1] <= area.y + area.h; }
  // What lies over the map: the header, the side column and the details.
  function onSide(event) { return !!closest(event.target, '#top, #side, #details'); }

  document.addEventListener('wheel', function (event) {
    var p = pointOf(event);
    if (!inArea(p) || onSide(event)) return;
    event.preventDefault();
    var delta = event.deltaY * (event.deltaMode === 1 ? 33 : event.deltaMode === 2 ? 400 : 1);
    zoomAt(p[0], p[1], Math.exp(-delta * 0.0047));
  }, { passive: false });

  // A press on the map that ends where it began is judged as it ends, at
  // the place it ends (the dots and markers are made anew as the view
  // changes, and the browser sends no click when the element pressed was
  // made anew before the release); the click that follows then does nothing
  // more.
  var pointers = {}, dragged = false, pressHandled = false;
  function pointerList() { return Object.keys(pointers).map(function (id) { return pointers[id]; }); }
  document.addEventListener('pointerdown', function (event) {
    pressHandled = false;
    // A finger has no place to read out under it.
    root.classList.toggle('touch', event.pointerType === 'touch');
    var p = pointOf(event);
    if (!inArea(p) || event.button !== 0 || onSide(event)) return;
    pointers[event.pointerId] = p;
    if (pointerList().length === 1) dragged = false;
  });
  document.addEventListener('pointermove', function (event) {
    var here = pointOf(event);
    pointerPlace.textContent = inArea(here) ? placeAt(here[0], here[1]) : '';
    var before = pointers[event.pointerId];
    if (!before) return;
    var p = pointOf(event);
    var all = pointerList();
    if (all.length === 2) {
      var other = all[0] === before ? all[1] : all[0];
      var was = Math.hypot(before[0] - other[0], before[1] - other[1]);
      var now = Math.hypot(p[0] - other[0], p[1] - other[1]);
      if (was > 0 && now > 0) zoomAt((p[0] + other[0]) / 2, (p[1] + other[1]) / 2, now / was);
      dragged = true;
    } else if (all.length === 1) {
      if (!dragged && Math.hypot(p[0] - before[0], p[1] - before[1]) <= 3) return;
      dragged = true;
      panBy(p[0] - before[0], p[1] - before[1]);
    }
    pointers[event.pointerId] = p;
  });
  function release(event) { delete pointers[event.pointerId]; }
  document.addEventListener('pointerup', function (event) {
    var pressed = !!pointers[event.pointerId] && !dragged && pointerList().length === 1;
    release(event);
    if (!pressed) return;
    var hit = document.elementFromPoint(event.clientX, event.clientY) || event.target;
    if (onSide(event)) return;
    pressHandled = true;
    pressAt(hit);
  });
  document.addEventListener('pointercancel', release);

  document.addEventListener('dblclick', function (event) {
    var p = pointOf(event);
    if (!inArea(p) || onSide(event)) return;
    event.preventDefault();
    zoomAt(p[0], p[1], event.shiftKey ? 0.5 : 2);
  });
  document.addEventListener('keydown', function (event) {
    // In the search field, keys are its own but Escape, once the field is empty.
    if (event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return;
    if (event.target === search && event.key !== 'Escape') return;
    // A station or marker reached by Tab opens as a click opens it.
    var reached = closest(event.target, '#live .station, #live .cluster');
    if (reached && (event.key === 'Enter' || event.key === ' ')) {
      event.preventDefault();
      pressAt(reached);
      return;
    }
    var c = middle(), step = Math.min(area.w, area.h) / 8;
    switch (event.key) {
      case '+': case '=': zoomAt(c[0], c[1], 2); break;
      case '-': case '_': zoomAt(c[0], c[1], 0.5); break;
      case '0': case 'Home': whole(); break;
      case 'ArrowLeft': panBy(step, 0); break;
      case 'ArrowRight': panBy(-step, 0); break;
      case 'ArrowUp': panBy(0, step); break;
      case 'ArrowDown': panBy(0, -step); break;
      case 'Escape': kept = -1; hovered = -1; lit = []; closeDetails(); redraw(); break;
      default: return;
    }
    event.preventDefault();
  });

  function closest(target, selector) { return target.closest ? target.closest(selector) : null; }
  // A marker zooms in until it opens; a station is kept, or let go when it
  // was; anywhere else the station kept is let go.
  function pressAt(target) {
    var marker = closest(target, 'g.cluster');
    if (marker) {
      var node = +marker.getAttribute('data-node'), s = seed[node];
      zoomAt(sx(nearestCopy(px[s])), sy(py[s]), Math.pow(2, high[node] + 1 - below) * 1.0001 / z);
      return;
    }
    var point = pointOfStation(closest(target, '.station'));
    lit = [];
    letGo = point === kept ? point : -1;
    kept = point === kept ? -1 : point;
    hovered = -1;
    if (kept >= 0) pointDetails(kept);
    else closeDetails();
    redraw();
  }
  function pointOfStation(station) { return station && station.hasAttribute('data-i') ? +station.getAttribute('data-i') : -1; }
  // A station let go by a click stays dark while the pointer stays on it
  // (its element is made anew under the pointer).
  var letGo = -1;
  document.addEventListener('mouseover', function (event) {
    if (kept >= 0 || pointerList().length) return;
    var point = pointOfStation(closest(event.target, '.station'));
    if (point === letGo) return;
    letGo = -1;
    if (point !== hovered) { hovered = point; redraw(); }
  });
  document.addEventListener('click', function (event) {
    if (dragged) { dragged = false; return; }
    var control = closest(event.target, '.control');
    if (control) {
      var c = middle(), action = control.getAttribute('data-act');
      if (action === 'in') zoomAt(c[0], c[1], 2);
      else if (action === 'out') zoomAt(c[0], c[1], 0.5);
      else if (action === 'side') { openSide(!root.classList.contains('side-open')); settle(); }
      else whole();
      return;
    }
    var judgement = closest(event.target, '.legend-link');
    if (judgement) {
      var name = judgement.getAttribute('data-link');
      hiddenLinks[name] = judgement.classList.toggle('off');
      judgement.setAttribute('aria-pressed', String(!hiddenLinks[name]));
      root.classList.toggle('hide-' + name, hiddenLinks[name]);
      redraw();
      return;
    }
    var row = closest(event.target, '.station.unplaced');
    if (row) {
      kept = -1;
      rowDetails(row);
      redraw();
      return;
    }
    if (closest(event.target, '#details-close')) {
      kept = -1;
      closeDetails();
      redraw();
      return;
    }
    var fault = closest(event.target, '.fault');
    if (fault) {
      if (fault.hasAttribute('data-link')) showLink(+fault.getAttribute('data-link'));
      else if (fault.hasAttribute('data-point')) focusOn(+fault.getAttribute('data-point'));
      return;
    }
    var type = closest(event.target, '.legend-type');
    if (type) {
      var number = +type.getAttribute('data-type');
      hidden[number] = !hidden[number];
      type.classList.toggle('off', hidden[number]);
      type.setAttribute('aria-pressed', String(!hidden[number]));
      root.classList.toggle('hide-t' + number, hidden[number]);
      redraw();
      return;
    }
    if (pressHandled || onSide(event)) return;
    pressAt(event.target);
  });
  // A window of another size keeps the view's middle where it was.
  window.addEventListener('resize', function () {
    var c = middle(), x = (c[0] - tx) / z, y = (c[1] - ty) / z;
    layOut();
    centreOn(x, y, z);
  });
  window.addEventListener('hashchange', followLocation);
  window.addEventListener('popstate', followLocation);

  window.velmapView = {
    zoomAt: zoomAt, whole: whole, panBy: panBy, find: find,
    state: function () {
      var place = mapFragment().split('/');
      return { zoom: z, x: tx, y: ty, maxZoom: maxZoom, level: levelOf(z), webZoom: Math.log2(worldWidth() / 256),
               focus: focusPoint() >= 0 ? D.call[focusPoint()] : null, lat: +place[1], lon: +place[2],
               lit: lit.map(function (point) { return D.call[point]; }) };
    },
    // Where a station shows on the screen: its dot, or the marker it is in.
    screenOf: function (call) {
      var point = pointOfCall(call);
      if (point < 0) return null;
      var s = seed[levelData(levelOf(z)).anc[point]], matrix = svg.getScreenCTM();
      return { x: matrix.a * sx(nearestCopy(px[s])) + matrix.e, y: matrix.d * sy(py[s]) + matrix.f, alone: s === point };
    },
    stationText: stationText,
    linkText: linkText,
    pictureOf: function (call) { var point = pointOfCall(call); return point < 0 ? null : { x: px[point], y: py[point] }; }
  };
  layOut();
  z = fitZoom();
  whole();
  moved = false;
  readFragment();
  draw();
})();
