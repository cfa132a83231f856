#include "svg_behaviour.hpp"

const std::string_view kSvgStyle = R"css(
text { font-family: 'DejaVu Sans', Verdana, sans-serif; font-size: 11px; fill: #222; }
.background { fill: #ffffff; }
.sea { fill: #f6f8fb; stroke: #b8c2cc; stroke-width: 1; }
.grid line { stroke: #d5dde5; stroke-width: 0.8; }
.grid text { font-size: 9px; fill: #9aa7b4; }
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
.crowded text { display: none; }
.crowded.hot text { display: inline; }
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

const std::string_view kSvgScript = R"js(
(function () {
  var root = document.documentElement;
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
    for (var i = 0; i < mine.length; i++) {
      hot.push(mine[i]);
      var ends = mine[i].getAttribute('data-ends').split(' ');
      for (var j = 0; j < ends.length; j++) {
        var partner = document.getElementById('st-' + ends[j]);
        if (partner) hot.push(partner);
      }
    }
    for (var i = 0; i < hot.length; i++) hot[i].classList.add('hot');
  }
  function stationAt(target) { return target.closest ? target.closest('.station') : null; }
  root.addEventListener('mouseover', function (event) {
    var station = stationAt(event.target);
    if (kept === null) show(station ? station.getAttribute('data-call') : null);
  });
  root.addEventListener('click', function (event) {
    var type = event.target.closest ? event.target.closest('.legend-type') : null;
    if (type) {
      type.classList.toggle('off');
      root.classList.toggle('hide-t' + type.getAttribute('data-type'));
      return;
    }
    var station = stationAt(event.target);
    var call = station ? station.getAttribute('data-call') : null;
    kept = call === kept ? null : call;
    show(kept);
  });
})();
)js";
