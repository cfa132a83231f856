#include "svg_behaviour.hpp"

// The map's group #view is moved and scaled by the script; the custom
// property --z holds its zoom, so that dots, markers, lines and the grid's
// names keep their size on the screen. Without the script the picture is the
// opening view, and a renderer without custom properties uses the attributes.
const std::string_view kSvgStyle = R"css(
svg { touch-action: none; }
text { font-family: 'DejaVu Sans', Verdana, sans-serif; font-size: 11px; fill: #222; }
.background { fill: #ffffff; }
.sea { fill: #f6f8fb; stroke: #b8c2cc; stroke-width: 1; }
.grid path { fill: none; stroke: #d5dde5; stroke-width: 0.8; }
.grid text { font-size: 9px; fill: #9aa7b4; }
#view .grid text { font-size: calc(9px / var(--z, 1)); }
#view line, #view circle, #view path { vector-effect: non-scaling-stroke; }
#view .station circle { r: calc(4px / var(--z, 1)); }
.heading { font-size: 16px; font-weight: bold; }
.subheading { font-size: 12px; fill: #555; }
.legend-heading, .panel-heading { font-weight: bold; }
.coverage circle { fill-opacity: 0.04; stroke-opacity: 0.3; stroke-width: 0.8; }
.t1 circle, circle.t1, .t1-swatch { fill: #1f5fbf; stroke: #1f5fbf; }
.t2 circle, circle.t2, .t2-swatch { fill: #2e8b57; stroke: #2e8b57; }
.t3 circle, circle.t3, .t3-swatch { fill: #8e44ad; stroke: #8e44ad; }
.station circle { stroke: #ffffff; stroke-width: 1.2; }
.no-entry circle { fill: #ffffff; stroke: #777777; stroke-width: 1.5; }
.station { cursor: pointer; }
#labels text { text-anchor: middle; pointer-events: none; paint-order: stroke; stroke: #ffffff; stroke-width: 2.5px; stroke-opacity: 0.8; }
.zoomed.closed, .cluster.opened { display: none; }
.square-link { stroke: #b08a2e; stroke-opacity: 0.6; }
.cluster circle { fill: #f0b429; fill-opacity: 0.85; stroke: #9c6f00; stroke-width: 1; }
.cluster text { text-anchor: middle; dominant-baseline: central; fill: #3b2a00; font-weight: bold; }
.cluster { cursor: zoom-in; }
.control { cursor: pointer; }
.control rect { fill: #ffffff; stroke: #8896a5; }
.control text { text-anchor: middle; font-size: 16px; fill: #334; }
.link { fill: none; stroke-width: 1.6; stroke-linecap: round; }
.mark-none { stroke: #6b7785; }
.mark-excl { stroke: #1f77b4; }
.mark-hash { stroke: #2ca02c; }
.mark-dollar { stroke: #9467bd; }
.mark-percent { stroke: #17becf; }
.mark-amp { stroke: #8c564b; }
.mark-at { stroke: #e377c2; }
.one-sided { stroke: #d62728; stroke-dasharray: 6 4; }
.mistyped { stroke: #ff8c00; stroke-width: 2.4; }
.no-entry-link { stroke: #999999; stroke-dasharray: 2 3; }
.focus .link { opacity: 0.12; }
.focus .station, .focus .coverage circle { opacity: 0.3; }
.focus .link.hot, .focus .station.hot, .focus .coverage circle.hot { opacity: 1; }
.focus .link.hot { stroke-width: 3; }
.legend-type { cursor: pointer; }
.legend-type.off { opacity: 0.35; }
.hide-t1 .t1, .hide-t1 .lt1, .hide-t2 .t2, .hide-t2 .lt2, .hide-t3 .t3, .hide-t3 .lt3 { display: none; }
)css";

// Pan and zoom: the wheel or a pinch zooms about the pointer, dragging pans,
// a double-click zooms in (with Shift out), the buttons and the keys + - 0
// and the arrows do the same, and 0 or the house button shows the whole map;
// Escape lets go of a clicked station; clicking a crowded square's marker
// zooms in until it opens.
// After each change the callsigns are drawn anew in #labels: every label
// whose zoom the view has reached and whose box lies inside the map.
const std::string_view kSvgScript = R"js(
(function () {
  var svgNS = 'http://www.w3.org/2000/svg';
  var root = document.documentElement;
  var view = document.getElementById('view');
  var layer = document.getElementById('labels');
  var arrow = document.getElementById('arrow');
  var clip = document.querySelector('#map-area rect');
  var area = { x: +clip.getAttribute('x'), y: +clip.getAttribute('y'),
               w: +clip.getAttribute('width'), h: +clip.getAttribute('height') };
  var maxZoom = +view.getAttribute('data-max-zoom');
  var gap = +layer.getAttribute('data-gap'), height = +layer.getAttribute('data-height');
  var baseline = +layer.getAttribute('data-baseline');
  var z = 1, tx = 0, ty = 0;

  var labelled = view.querySelectorAll('.station[data-z]');
  var count = labelled.length;
  var lx = new Float64Array(count), ly = new Float64Array(count), lz = new Float64Array(count);
  var lw = new Float64Array(count), calls = [], types = [];
  for (var i = 0; i < count; i++) {
    var station = labelled[i], dot = station.lastElementChild;
    lx[i] = +dot.getAttribute('cx');
    ly[i] = +dot.getAttribute('cy');
    lz[i] = +station.getAttribute('data-z');
    lw[i] = +station.getAttribute('data-w');
    calls.push(station.id.slice(3));
    types.push(station.classList[1]);
  }
  var order = new Uint32Array(count);
  for (var i = 0; i < count; i++) order[i] = i;
  order.sort(function (a, b) { return lz[a] - lz[b]; });
  var squares = view.querySelectorAll('.zoomed, .cluster');
  // Zoomed in far, coverage circles would cover the whole map: they fade.
  var coverage = view.querySelector('.coverage');

  // The lines to the side panel: their map end moves with the map, and an
  // arrow's tip stays just short of the dot it points to.
  var panelLinks = [].slice.call(document.querySelectorAll('.panel-links line[data-map-end]')).map(function (line) {
    var end = line.getAttribute('data-map-end'), other = end === '1' ? '2' : '1';
    var station = document.getElementById('st-' + line.getAttribute('data-ends').split(' ')[+end - 1]);
    var dot = station.lastElementChild;
    return { line: line, end: end, x: +dot.getAttribute('cx'), y: +dot.getAttribute('cy'),
             ox: +line.getAttribute('x' + other), oy: +line.getAttribute('y' + other),
             tip: end === '2' && line.hasAttribute('marker-end') };
  });
  function movePanelLinks() {
    for (var i = 0; i < panelLinks.length; i++) {
      var p = panelLinks[i], x = tx + z * p.x, y = ty + z * p.y;
      if (p.tip) {
        var length = Math.hypot(x - p.ox, y - p.oy), shortening = Math.min(5, length / 4);
        if (length > 0) { x -= (x - p.ox) * shortening / length; y -= (y - p.oy) * shortening / length; }
      }
      p.line.setAttribute('x' + p.end, x.toFixed(1));
      p.line.setAttribute('y' + p.end, y.toFixed(1));
    }
  }

  function drawLabels() {
    var fragment = document.createDocumentFragment();
    for (var k = 0; k < count; k++) {
      var i = order[k];
      if (lz[i] > z) break;
      var x = tx + z * lx[i], top = ty + z * ly[i] + gap;
      if (x - lw[i] / 2 < area.x || x + lw[i] / 2 > area.x + area.w || top < area.y || top + height > area.y + area.h)
        continue;
      var text = document.createElementNS(svgNS, 'text');
      text.setAttribute('class', types[i]);
      text.setAttribute('x', x.toFixed(1));
      text.setAttribute('y', (top + baseline).toFixed(1));
      text.textContent = calls[i];
      fragment.appendChild(text);
    }
    layer.textContent = '';
    layer.appendChild(fragment);
  }

  var pending = false;
  function draw() {
    pending = false;
    view.setAttribute('transform', 'translate(' + tx + ' ' + ty + ') scale(' + z + ')');
    root.style.setProperty('--z', z);
    arrow.setAttribute('markerWidth', 9 / z);
    arrow.setAttribute('markerHeight', 9 / z);
    for (var i = 0; i < squares.length; i++) {
      var open = z >= +squares[i].getAttribute('data-open');
      if (squares[i].classList.contains('cluster')) squares[i].classList.toggle('opened', open);
      else squares[i].classList.toggle('closed', !open);
    }
    coverage.style.opacity = Math.min(1, 4 / z);
    movePanelLinks();
    drawLabels();
  }
  function redraw() {
    if (pending) return;
    pending = true;
    requestAnimationFrame(draw);
  }

  // The map always fills its area: it is never smaller than at the opening
  // view, and its edges never move inside the area.
  function settle() {
    z = Math.min(Math.max(z, 1), maxZoom);
    tx = Math.min(area.x * (1 - z), Math.max((area.x + area.w) * (1 - z), tx));
    ty = Math.min(area.y * (1 - z), Math.max((area.y + area.h) * (1 - z), ty));
    redraw();
  }
  function zoomAt(x, y, factor) {
    var next = Math.min(Math.max(z * factor, 1), maxZoom);
    tx = x - (x - tx) * next / z;
    ty = y - (y - ty) * next / z;
    z = next;
    settle();
  }
  function middle() { return [area.x + area.w / 2, area.y + area.h / 2]; }
  function whole() { z = 1; tx = 0; ty = 0; settle(); }
  function panBy(dx, dy) { tx += dx; ty += dy; settle(); }

  // A pointer's position in the picture's own pixels.
  function pointOf(event) {
    var matrix = root.getScreenCTM();
    var point = root.createSVGPoint();
    point.x = event.clientX;
    point.y = event.clientY;
    point = matrix ? point.matrixTransform(matrix.inverse()) : point;
    return [point.x, point.y];
  }
  function inArea(p) { return p[0] >= area.x && p[0] <= area.x + area.w && p[1] >= area.y && p[1] <= area.y + area.h; }

  root.addEventListener('wheel', function (event) {
    var p = pointOf(event);
    if (!inArea(p)) return;
    event.preventDefault();
    var delta = event.deltaY * (event.deltaMode === 1 ? 16 : event.deltaMode === 2 ? 400 : 1);
    zoomAt(p[0], p[1], Math.exp(-delta * 0.002));
  }, { passive: false });

  var pointers = {}, dragged = false;
  function pointerList() { return Object.keys(pointers).map(function (id) { return pointers[id]; }); }
  root.addEventListener('pointerdown', function (event) {
    var p = pointOf(event);
    if (!inArea(p) || event.button !== 0) return;
    pointers[event.pointerId] = p;
    if (pointerList().length === 1) dragged = false;
  });
  root.addEventListener('pointermove', function (event) {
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
      if (Math.abs(p[0] - before[0]) + Math.abs(p[1] - before[1]) > 0 || dragged) {
        if (dragged || Math.hypot(p[0] - before[0], p[1] - before[1]) > 3) {
          dragged = true;
          panBy(p[0] - before[0], p[1] - before[1]);
        } else {
          return;
        }
      }
    }
    pointers[event.pointerId] = p;
  });
  function release(event) { delete pointers[event.pointerId]; }
  root.addEventListener('pointerup', release);
  root.addEventListener('pointercancel', release);

  root.addEventListener('dblclick', function (event) {
    var p = pointOf(event);
    if (!inArea(p)) return;
    event.preventDefault();
    zoomAt(p[0], p[1], event.shiftKey ? 0.5 : 2);
  });
  document.addEventListener('keydown', function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    var c = middle(), step = Math.min(area.w, area.h) / 8;
    switch (event.key) {
      case '+': case '=': zoomAt(c[0], c[1], 1.5); break;
      case '-': case '_': zoomAt(c[0], c[1], 1 / 1.5); break;
      case '0': case 'Home': whole(); break;
      case 'ArrowLeft': panBy(step, 0); break;
      case 'ArrowRight': panBy(-step, 0); break;
      case 'ArrowUp': panBy(0, step); break;
      case 'ArrowDown': panBy(0, -step); break;
      case 'Escape': kept = null; show(null); break;
      default: return;
    }
    event.preventDefault();
  });

  var linksOf = {};
  var links = root.querySelectorAll('.link');
  for (var i = 0; i < links.length; i++) {
    var ends = links[i].getAttribute('data-ends').split(' ');
    for (var j = 0; j < ends.length; j++) (linksOf[ends[j]] = linksOf[ends[j]] || []).push(links[i]);
  }
  var hot = [];
  var kept = null;
  function show(call) {
    for (var i = 0; i < hot.length; i++) hot[i].classList.remove('hot');
    hot = [];
    root.classList.toggle('focus', call !== null);
    if (call === null) return;
    var own = root.querySelectorAll('[data-call="' + call + '"]');
    for (var i = 0; i < own.length; i++) hot.push(own[i]);
    var mine = linksOf[call] || [];
    var ends = [call];
    for (var i = 0; i < mine.length; i++) {
      hot.push(mine[i]);
      ends = ends.concat(mine[i].getAttribute('data-ends').split(' '));
    }
    for (var j = 0; j < ends.length; j++) {
      var partner = document.getElementById('st-' + ends[j]);
      if (partner) hot.push(partner);
    }
    for (var i = 0; i < hot.length; i++) hot[i].classList.add('hot');
  }
  function closest(target, selector) { return target.closest ? target.closest(selector) : null; }
  function callOf(station) { return station ? station.id.slice(3) : null; }
  root.addEventListener('mouseover', function (event) {
    if (kept === null && !pointerList().length) show(callOf(closest(event.target, '.station')));
  });
  root.addEventListener('click', function (event) {
    if (dragged) { dragged = false; return; }
    var control = closest(event.target, '.control');
    if (control) {
      var c = middle(), action = control.getAttribute('data-act');
      if (action === 'in') zoomAt(c[0], c[1], 2);
      else if (action === 'out') zoomAt(c[0], c[1], 0.5);
      else whole();
      return;
    }
    var marker = closest(event.target, 'g.cluster');
    if (marker) {
      var circle = marker.querySelector('circle'), open = +marker.getAttribute('data-open');
      if (open > 0) zoomAt(tx + z * +circle.getAttribute('cx'), ty + z * +circle.getAttribute('cy'), open * 1.02 / z);
      return;
    }
    var type = closest(event.target, '.legend-type');
    if (type) {
      type.classList.toggle('off');
      root.classList.toggle('hide-t' + type.getAttribute('data-type'));
      return;
    }
    var call = callOf(closest(event.target, '.station'));
    kept = call === kept ? null : call;
    show(kept);
  });

  window.velmapView = {
    zoomAt: zoomAt, whole: whole, panBy: panBy,
    state: function () { return { zoom: z, x: tx, y: ty, maxZoom: maxZoom }; }
  };
  draw();
})();
)js";
