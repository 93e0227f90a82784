// Turns the server's draw list (the primitives the debug drawing sent to the engine's primitive
// draw interface, in world centimetres, engine axes; its form is in DrawListWriter.h) into
// three.js objects. Engine axes map to the page's as the glTF import does in reverse:
// page (x, y, z) = engine (Y, Z, X), so +Z up in the engine is +Y up here and a glTF
// character's mesh lines up with its bones.
import * as THREE from 'three';

export function toPage(p) {
  return new THREE.Vector3(p[1], p[2], p[0]);
}

export function toEngine(v) {
  return [v.z, v.x, v.y];
}

const FOREGROUND = 1;
// Positions come as integers in hundredths of a centimetre (FDrawListWriter::PositionScale).
const UNIT = 1 / 100;

function colorOf(c) {
  return new THREE.Color(c[0] / 255, c[1] / 255, c[2] / 255);
}

// A batch's positions are steps from the vertex before (the first from the origin): back to
// page-space vertices, in centimetres.
function decodePositions(deltas) {
  const out = new Float32Array(deltas.length);
  let x = 0, y = 0, z = 0;
  for (let i = 0; i < deltas.length; i += 3) {
    x += deltas[i]; y += deltas[i + 1]; z += deltas[i + 2];
    out[i] = y * UNIT; out[i + 1] = z * UNIT; out[i + 2] = x * UNIT;
  }
  return out;
}

// Engine (X, Y, Z) to page (Y, Z, X) as a matrix P; a mesh's engine transform A, T is drawn as
// P A P^-1 with translation P T, applied to geometry already in page axes.
function pageMatrix(t) {
  const a = (r, c) => t[r * 3 + c];
  const map = [1, 2, 0]; // page axis i is engine axis map[i]
  const m = new THREE.Matrix4();
  const e = [];
  for (let r = 0; r < 3; r++) {
    for (let c = 0; c < 3; c++) e.push(a(map[r], map[c]));
    e.push(t[9 + map[r]]);
  }
  m.set(...e, 0, 0, 0, 1);
  return m;
}

// The meshes' geometry, sent once by the server under an id and kept until a frame no longer
// draws it (the server never draws that id again). The highest id held goes with every poll.
export class GeometryCache {
  constructor() { this.byId = new Map(); this.highest = 0; }
  take(list) {
    for (const g of list.geometry || []) {
      const geometry = new THREE.BufferGeometry();
      geometry.setAttribute('position', new THREE.BufferAttribute(decodeAbsolute(g.p), 3));
      geometry.setIndex(g.indices);
      this.byId.set(g.id, geometry);
      this.highest = Math.max(this.highest, g.id);
    }
  }
  // After a frame is shown: what it did not use goes.
  keepOnly(used) {
    for (const [id, geometry] of this.byId) {
      if (!used.has(id)) { geometry.dispose(); this.byId.delete(id); }
    }
  }
}

function decodeAbsolute(p) {
  const out = new Float32Array(p.length);
  for (let i = 0; i < p.length; i += 3) {
    out[i] = p[i + 1] * UNIT; out[i + 1] = p[i + 2] * UNIT; out[i + 2] = p[i] * UNIT;
  }
  return out;
}

const materials = new Map();
function meshMaterial(color, group) {
  const key = `${color.join(',')}|${group}`;
  let m = materials.get(key);
  if (!m) {
    const alpha = color[3] / 255;
    // Engine triangles are counter-clockwise in a left-handed frame; the axis swap mirrors them,
    // so draw both sides rather than guess the winding.
    m = new THREE.MeshBasicMaterial({
      color: colorOf(color), transparent: alpha < 1, opacity: alpha,
      side: THREE.DoubleSide, depthWrite: alpha >= 1, depthTest: group !== FOREGROUND,
    });
    materials.set(key, m);
  }
  return m;
}

// One three.js object per batch (hit proxy, depth group, size, colour), so that a raycast tells
// the proxy and a frame of a few thousand lines stays a few dozen draw calls.
export function buildDrawList(list, cache) {
  cache.take(list);
  const group = new THREE.Group();
  const used = new Set();
  for (const prim of list.primitives) {
    if (prim.kind === 'mesh') {
      const geometry = cache.byId.get(prim.geometry);
      if (!geometry) throw new Error(`the frame draws geometry ${prim.geometry}, which never came`);
      used.add(prim.geometry);
      const mesh = new THREE.Mesh(geometry, meshMaterial(prim.color, prim.group));
      mesh.userData.proxy = prim.proxy;
      mesh.userData.shared = true;
      if (prim.transform) {
        mesh.matrixAutoUpdate = false;
        mesh.matrix.copy(pageMatrix(prim.transform));
      }
      mesh.renderOrder = prim.group === FOREGROUND ? 20 : 1;
      group.add(mesh);
      continue;
    }
    const vertices = decodePositions(prim.p);
    const geometry = new THREE.BufferGeometry();
    const color = colorOf(prim.color);
    const foreground = prim.group === FOREGROUND;
    let object;
    if (prim.kind === 'lines') {
      // Strips to segments: a strip of n vertices is n - 1 segments.
      let segments = 0;
      for (const n of prim.strips) segments += n - 1;
      const pos = new Float32Array(segments * 6);
      let v = 0, o = 0;
      for (const n of prim.strips) {
        for (let i = 0; i < n - 1; i++, v++) {
          pos.set(vertices.subarray(v * 3, v * 3 + 6), o);
          o += 6;
        }
        v++;
      }
      geometry.setAttribute('position', new THREE.BufferAttribute(pos, 3));
      const material = new THREE.LineBasicMaterial({ color, depthTest: !foreground, transparent: foreground });
      object = new THREE.LineSegments(geometry, material);
      object.renderOrder = foreground ? 30 : 10;
    } else {
      geometry.setAttribute('position', new THREE.BufferAttribute(vertices, 3));
      const material = new THREE.PointsMaterial({ color, size: Math.max(2, prim.size), sizeAttenuation: false,
                                                  depthTest: !foreground, transparent: foreground });
      object = new THREE.Points(geometry, material);
      object.renderOrder = foreground ? 40 : 11;
    }
    object.userData.proxy = prim.proxy;
    group.add(object);
  }
  cache.keepOnly(used);
  return group;
}

// Lines and points are the frame's own; meshes share the cached geometry and materials.
export function disposeDrawList(group) {
  group.traverse((o) => {
    if (o.userData.shared) return;
    if (o.geometry) o.geometry.dispose();
    if (o.material) o.material.dispose();
  });
}

// The hit proxy under a screen point: solids first (what the user sees filled), then lines and
// points within a few pixels. 0 when the click hit nothing that carries a proxy.
export function pickProxy(group, camera, ndc, pixelsPerUnitAtDistance) {
  const raycaster = new THREE.Raycaster();
  raycaster.setFromCamera(ndc, camera);
  const solids = [], wires = [];
  group.traverse((o) => {
    if (!o.userData.proxy) return;
    (o.isMesh ? solids : wires).push(o);
  });
  const hit = raycaster.intersectObjects(solids, false)[0];
  if (hit) return hit.object.userData.proxy;
  const distance = camera.position.length();
  raycaster.params.Line.threshold = 6 / pixelsPerUnitAtDistance(distance);
  raycaster.params.Points.threshold = 6 / pixelsPerUnitAtDistance(distance);
  const wireHit = raycaster.intersectObjects(wires, false)[0];
  return wireHit ? wireHit.object.userData.proxy : 0;
}
