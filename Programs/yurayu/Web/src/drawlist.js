// Turns the server's draw list (the primitives the debug drawing sent to the engine's primitive
// draw interface, in world centimetres, engine axes) into three.js objects. Engine axes map to the
// page's as the glTF import does in reverse: page (x, y, z) = engine (Y, Z, X), so +Z up in the
// engine is +Y up here and a glTF character's mesh lines up with its bones.
import * as THREE from 'three';

export function toPage(p) {
  return new THREE.Vector3(p[1], p[2], p[0]);
}

export function toEngine(v) {
  return [v.z, v.x, v.y];
}

const FOREGROUND = 1;

function colorOf(c) {
  return new THREE.Color(c[0], c[1], c[2]);
}

// One object per (kind, hit proxy, depth group, colour) so that a raycast tells the proxy and a
// frame of a few thousand lines stays a few dozen draw calls.
export function buildDrawList(list) {
  const group = new THREE.Group();
  const lineBuckets = new Map();
  const pointBuckets = new Map();
  for (const prim of list.primitives) {
    const key = `${prim.proxy}|${prim.group}|${prim.size}`;
    if (prim.kind === 'line') {
      let b = lineBuckets.get(key);
      if (!b) { b = { proxy: prim.proxy, group: prim.group, size: prim.size, pos: [], col: [] }; lineBuckets.set(key, b); }
      const a = toPage(prim.a), e = toPage(prim.b), c = colorOf(prim.color);
      b.pos.push(a.x, a.y, a.z, e.x, e.y, e.z);
      b.col.push(c.r, c.g, c.b, c.r, c.g, c.b);
    } else if (prim.kind === 'point') {
      let b = pointBuckets.get(key);
      if (!b) { b = { proxy: prim.proxy, group: prim.group, size: prim.size, pos: [], col: [] }; pointBuckets.set(key, b); }
      const p = toPage(prim.p), c = colorOf(prim.color);
      b.pos.push(p.x, p.y, p.z);
      b.col.push(c.r, c.g, c.b);
    } else if (prim.kind === 'mesh') {
      const geometry = new THREE.BufferGeometry();
      const pos = new Float32Array(prim.positions.length);
      for (let i = 0; i < prim.positions.length; i += 3) {
        pos[i] = prim.positions[i + 1]; pos[i + 1] = prim.positions[i + 2]; pos[i + 2] = prim.positions[i];
      }
      geometry.setAttribute('position', new THREE.BufferAttribute(pos, 3));
      // Engine triangles are counter-clockwise in a left-handed frame; the axis swap mirrors them,
      // so draw both sides rather than guess the winding.
      geometry.setIndex(prim.indices);
      const material = new THREE.MeshBasicMaterial({
        color: colorOf(prim.color), transparent: prim.color[3] < 1, opacity: prim.color[3],
        side: THREE.DoubleSide, depthWrite: prim.color[3] >= 1, depthTest: prim.group !== FOREGROUND,
      });
      const mesh = new THREE.Mesh(geometry, material);
      mesh.userData.proxy = prim.proxy;
      mesh.renderOrder = prim.group === FOREGROUND ? 20 : 1;
      group.add(mesh);
    }
  }
  for (const b of lineBuckets.values()) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(b.pos, 3));
    geometry.setAttribute('color', new THREE.Float32BufferAttribute(b.col, 3));
    const material = new THREE.LineBasicMaterial({ vertexColors: true, depthTest: b.group !== FOREGROUND, transparent: b.group === FOREGROUND });
    const lines = new THREE.LineSegments(geometry, material);
    lines.userData.proxy = b.proxy;
    lines.renderOrder = b.group === FOREGROUND ? 30 : 10;
    group.add(lines);
  }
  for (const b of pointBuckets.values()) {
    const geometry = new THREE.BufferGeometry();
    geometry.setAttribute('position', new THREE.Float32BufferAttribute(b.pos, 3));
    geometry.setAttribute('color', new THREE.Float32BufferAttribute(b.col, 3));
    const material = new THREE.PointsMaterial({ vertexColors: true, size: Math.max(2, b.size), sizeAttenuation: false,
                                                depthTest: b.group !== FOREGROUND, transparent: b.group === FOREGROUND });
    const points = new THREE.Points(geometry, material);
    points.userData.proxy = b.proxy;
    points.renderOrder = b.group === FOREGROUND ? 40 : 11;
    group.add(points);
  }
  return group;
}

export function disposeDrawList(group) {
  group.traverse((o) => {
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
