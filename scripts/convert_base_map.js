// Converts Natural Earth's land and country borders, as the npm package
// world-atlas ships them (TopoJSON, Natural Earth 4.1.0), into the compact
// text that velmap embeds: velmap/base_map/natural_earth.txt. Run once when
// the data is to change; nothing is fetched at build or test time.
//
//   npm pack world-atlas@2.0.2 && tar -xzf world-atlas-2.0.2.tgz
//   node scripts/convert_base_map.js package/ > velmap/base_map/natural_earth.txt
//
// The output has one line a ring of land or a piece of border:
//   scale 110 | scale 50      the scales that follow (1:110m, 1:50m)
//   land X Y DX DY ...       a ring of land (its outline is the coast)
//   border X Y DX DY ...     a border between two countries
// in hundredths of a degree of longitude (X) and latitude (Y), each point
// after the first as its difference from the one before.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

function decodeArcs(topology) {
  const [sx, sy] = topology.transform.scale, [tx, ty] = topology.transform.translate;
  return topology.arcs.map((arc) => {
    let x = 0, y = 0;
    return arc.map(([dx, dy]) => {
      x += dx;
      y += dy;
      return [x * sx + tx, y * sy + ty];
    });
  });
}

function arcPoints(arcs, index) {
  return index >= 0 ? arcs[index] : arcs[~index].slice().reverse();
}

function ring(arcs, indices) {
  const points = [];
  for (const index of indices) {
    const part = arcPoints(arcs, index);
    points.push(...(points.length ? part.slice(1) : part));
  }
  return points;
}

function polygons(geometry) {
  if (geometry.type === 'Polygon') return [geometry.arcs];
  if (geometry.type === 'MultiPolygon') return geometry.arcs;
  if (geometry.type === 'GeometryCollection') return geometry.geometries.flatMap(polygons);
  return [];
}

// The arcs that two different countries share.
function borders(topology, arcs) {
  const users = new Map();
  topology.objects.countries.geometries.forEach((country, number) => {
    for (const polygon of polygons(country))
      for (const indices of polygon)
        for (const index of indices) {
          const arc = index >= 0 ? index : ~index;
          if (!users.has(arc)) users.set(arc, new Set());
          users.get(arc).add(number);
        }
  });
  return [...users].filter(([, countries]) => countries.size > 1).map(([arc]) => arcs[arc]);
}

// A ring or line that crosses the antimeridian (a jump of more than half
// the world between two points) as its pieces on either side; a ring's
// pieces are closed along the meridian, where the data cut them.
function pieces(points, closed) {
  const runs = [[]];
  points.forEach((point, i) => {
    if (i > 0 && Math.abs(point[0] - points[i - 1][0]) > 180) runs.push([]);
    runs[runs.length - 1].push(point);
  });
  if (closed && runs.length > 1) runs[0] = runs.pop().concat(runs[0]);
  if (!closed) return runs;
  // The runs on one side of the meridian make one ring.
  const west = runs.filter((run) => run[0][0] < 0).flat(), east = runs.filter((run) => run[0][0] >= 0).flat();
  return [west, east].filter((run) => run.length > 0);
}

function line(kind, points) {
  const values = [];
  let x = 0, y = 0;
  points.forEach(([lon, lat], i) => {
    const px = Math.round(lon * 100), py = Math.round(lat * 100);
    if (i > 0 && px === x && py === y) return;
    values.push(i === 0 ? px : px - x, i === 0 ? py : py - y);
    x = px;
    y = py;
  });
  return values.length >= 4 ? `${kind} ${values.join(' ')}\n` : '';
}

const folder = process.argv[2];
if (!folder) {
  console.error('usage: node convert_base_map.js WORLD_ATLAS_FOLDER');
  process.exit(2);
}
const version = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8')).version;
let out = `# Natural Earth 4.1.0 (public domain), land and country borders at 1:110m and 1:50m,\n` +
          `# from the npm package world-atlas ${version} (ISC licence), converted by scripts/convert_base_map.js.\n`;
for (const scale of ['110', '50']) {
  const topology = JSON.parse(fs.readFileSync(path.join(folder, `countries-${scale}m.json`), 'utf8'));
  const arcs = decodeArcs(topology);
  out += `scale ${scale}\n`;
  for (const polygon of polygons(topology.objects.land))
    for (const indices of polygon) for (const piece of pieces(ring(arcs, indices), true)) out += line('land', piece);
  for (const border of borders(topology, arcs)) for (const piece of pieces(border, false)) out += line('border', piece);
}
process.stdout.write(out);
