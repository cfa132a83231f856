// Converts Natural Earth's land and country borders, as the npm package
// world-atlas ships them (TopoJSON, Natural Earth 4.1.0), into the compact
// texts that velmap embeds: the world's scales, 1:110m and 1:50m, in
// velmap/base_map/natural_earth.txt and the fine one, 1:10m, on its own in
// velmap/base_map/natural_earth_10m.txt, so that the coarse text stays as it
// was. Run once when the data is to change; nothing is fetched at build or
// test time.
//
//   npm pack world-atlas@2.0.2 && tar -xzf world-atlas-2.0.2.tgz
//   node scripts/convert_base_map.js package/ 110 50 > velmap/base_map/natural_earth.txt
//   node scripts/convert_base_map.js package/ 10 > velmap/base_map/natural_earth_10m.txt
//
// The output has one line a ring of land or a piece of border:
//   scale 110 100            the scale that follows (1:110m) and its units a degree
//   land X Y DX DY ...       a ring of land (its outline is the coast)
//   lake X Y DX DY ...       a hole in the land ring before it (the Caspian Sea)
//   border X Y DX DY ...     a border between two countries
// in the scale's units of longitude (X) and latitude (Y), each point after
// the first as its difference from the one before.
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

// Units a degree of each scale. world-atlas stores every scale on a grid of
// 0.0036 degrees of longitude by 0.0017 of latitude. At 1:110m and 1:50m a
// hundredth of a degree (1.1 km) lies within the scale's own error (1:50m's
// coast strays a kilometre or two from 1:10m's); 1:10m keeps its detail down
// to that grid, which hundredths would blur, and thousandths (0.001 degrees,
// 111 m) move a point by at most a third of the grid's step.
const kUnits = {110: 100, 50: 100, 10: 1000};

function line(kind, points, units) {
  const values = [];
  let x = 0, y = 0;
  points.forEach(([lon, lat], i) => {
    const px = Math.round(lon * units), py = Math.round(lat * units);
    if (i > 0 && px === x && py === y) return;
    values.push(i === 0 ? px : px - x, i === 0 ? py : py - y);
    x = px;
    y = py;
  });
  return values.length >= 4 ? `${kind} ${values.join(' ')}\n` : '';
}

const [folder, ...scales] = process.argv.slice(2);
if (!folder || scales.length === 0 || !scales.every((scale) => scale in kUnits)) {
  console.error(`usage: node convert_base_map.js WORLD_ATLAS_FOLDER SCALE... (of ${Object.keys(kUnits).join(', ')})`);
  process.exit(2);
}
const version = JSON.parse(fs.readFileSync(path.join(folder, 'package.json'), 'utf8')).version;
const named = scales.map((scale) => `1:${scale}m`);
let out = `# Natural Earth 4.1.0 (public domain), land and country borders at ${named.join(' and ')},\n` +
          `# from the npm package world-atlas ${version} (ISC licence), converted by scripts/convert_base_map.js.\n`;
if (scales.includes('10'))
  out += `# In thousandths of a degree: world-atlas holds 1:10m on a grid of 0.0036 by 0.0017 degrees,\n` +
         `# which hundredths would blur; thousandths keep its points within 0.0005 degrees (55 m).\n`;
for (const scale of scales) {
  const topology = JSON.parse(fs.readFileSync(path.join(folder, `countries-${scale}m.json`), 'utf8'));
  const arcs = decodeArcs(topology);
  const units = kUnits[scale];
  out += `scale ${scale} ${units}\n`;
  // A polygon's first ring is its outline; the rings after it are its holes.
  for (const polygon of polygons(topology.objects.land))
    polygon.forEach((indices, k) => {
      for (const piece of pieces(ring(arcs, indices), true)) out += line(k === 0 ? 'land' : 'lake', piece, units);
    });
  for (const border of borders(topology, arcs)) for (const piece of pieces(border, false)) out += line('border', piece, units);
}
process.stdout.write(out);
