// The preview editor page: a three.js viewport that draws what the server's debug drawing drew,
// the HUD text, the transform widget, playback and the details panel. The page holds no state
// of the scene: every click, key and widget drag goes to the server, which hands it to the edit
// mode, and the next frame shows the result.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/OrbitControls.js';
import { TransformControls } from 'three/addons/TransformControls.js';
import { buildDrawList, disposeDrawList, GeometryCache, pickProxy, toPage, toEngine } from './drawlist.js';
import { renderDetails } from './details.js';

const token = new URLSearchParams(location.search).get('token') || '';
const $ = (id) => document.getElementById(id);
const statusLine = $('status');

function setStatus(text, isError = false) {
  statusLine.textContent = text;
  statusLine.classList.toggle('error', isError);
}

// Requests that change state go out one at a time in the order they were made, so that a drag's
// deltas, its end and a following key reach the edit mode in the user's order. Each answer
// carries the session's revision after the change: the page is up to date (settled()) once it
// shows a frame of that revision or later.
let queue = Promise.resolve();
let pendingPosts = 0;
let wantedRevision = -1;
function api(method, path, body) {
  const run = async () => {
    const response = await fetch(path, {
      method,
      headers: { 'X-Yurayu-Token': token, ...(body ? { 'Content-Type': 'application/json' } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    const data = await response.json().catch(() => ({}));
    if (!response.ok) throw new Error(data.error || `${response.status}`);
    return data;
  };
  // Reads need no order; only what changes state queues.
  if (method === 'GET') return run();
  pendingPosts++;
  const result = queue.then(run, run).then((data) => {
    if (typeof data.revision === 'number') wantedRevision = Math.max(wantedRevision, data.revision);
    return data;
  }).finally(() => { pendingPosts--; refresh(); });
  queue = result.catch(() => {});
  return result;
}

async function send(path, body) {
  try {
    return await api('POST', path, body);
  } catch (error) {
    setStatus(error.message, true);
    return null;
  }
}

// ---- viewport ----
const viewport = $('viewport');
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
renderer.setClearColor(0x33363c);
viewport.prepend(renderer.domElement);
const scene = new THREE.Scene();
const camera = new THREE.PerspectiveCamera(40, 1, 1, 100000);
camera.position.set(260, 160, 260);
const orbit = new OrbitControls(camera, renderer.domElement);
orbit.target.set(0, 90, 0);
orbit.update();
const grid = new THREE.GridHelper(400, 20, 0x555a63, 0x44484f);
scene.add(grid);
let drawn = null;
let mesh = null;
const geometry = new GeometryCache();

// Drawing is on demand (a new frame, the camera, the widget): SwiftShader's WebGL in a headless
// browser takes a large share of a core for each picture, and a paused editor needs none.
let renderQueued = false;
let renderedRevision = -1;
function requestRender() {
  if (renderQueued) return;
  renderQueued = true;
  requestAnimationFrame(() => {
    renderQueued = false;
    renderer.render(scene, camera);
    renderedRevision = state ? state.revision : -1;
  });
}
orbit.addEventListener('change', requestRender);

const widgetTarget = new THREE.Object3D();
scene.add(widgetTarget);
const widget = new TransformControls(camera, renderer.domElement);
widget.attach(widgetTarget);
widget.setSpace('local');
const widgetHelper = widget.getHelper ? widget.getHelper() : widget;
scene.add(widgetHelper);
widgetHelper.visible = false;
widget.enabled = false;
widget.addEventListener('change', requestRender);

function resize() {
  const w = viewport.clientWidth, h = viewport.clientHeight;
  renderer.setSize(w, h);
  camera.aspect = w / Math.max(1, h);
  camera.updateProjectionMatrix();
  requestRender();
}
window.addEventListener('resize', resize);
resize();

function pixelsPerUnit(distance) {
  const h = viewport.clientHeight;
  return h / (2 * distance * Math.tan(THREE.MathUtils.degToRad(camera.fov) / 2));
}

// ---- frames ----
let state = null;
let framedOnce = false;

function applyWidget(w) {
  const visible = !!(w && w.visible);
  widgetHelper.visible = visible;
  widget.enabled = visible;
  for (const b of document.querySelectorAll('#widget-modes button')) b.classList.toggle('active', visible && b.dataset.mode === w.mode);
  if (!visible || dragging) return;
  // Only what changed is set: setting the mode or moving the target drops the handle the
  // pointer hovers, and a frame can arrive between the hover and the press.
  const at = toPage(w.location);
  if (!widgetTarget.position.equals(at)) {
    widgetTarget.position.copy(at);
    widgetTarget.quaternion.identity();
    widgetTarget.scale.set(1, 1, 1);
  }
  if (w.mode && w.mode !== 'none' && widget.mode !== w.mode) widget.setMode(w.mode);
  const space = w.space === 'world' ? 'world' : 'local';
  if (widget.space !== space) widget.setSpace(space);
}

// ---- the character's skinned mesh (glTF characters): skinned on the CPU each frame ----
let skin = null;
async function loadMesh() {
  const data = await api('GET', '/api/mesh');
  if (!data || !data.positions || !data.positions.length) return;
  const count = data.positions.length / 3;
  const geometry = new THREE.BufferGeometry();
  geometry.setAttribute('position', new THREE.BufferAttribute(new Float32Array(count * 3), 3));
  geometry.setIndex(data.indices);
  const material = new THREE.MeshLambertMaterial({ color: 0xb8a898, transparent: true, opacity: 0.45, depthWrite: false, side: THREE.DoubleSide });
  mesh = new THREE.Mesh(geometry, material);
  mesh.renderOrder = 0;
  mesh.frustumCulled = false;
  scene.add(mesh);
  skin = { bind: data.positions, joints: data.joints, weights: data.weights, count };
  if (state) { skinMesh(state); frameCharacter(); }
  requestRender();
}
scene.add(new THREE.HemisphereLight(0xffffff, 0x444444, 2.2));

function skinMesh(frame) {
  if (!skin || !frame.skin) return;
  const out = mesh.geometry.attributes.position.array;
  const m = frame.skin;
  for (let v = 0; v < skin.count; v++) {
    const x = skin.bind[v * 3], y = skin.bind[v * 3 + 1], z = skin.bind[v * 3 + 2];
    let ex = 0, ey = 0, ez = 0;
    for (let i = 0; i < 4; i++) {
      const w = skin.weights[v * 4 + i];
      if (!w) continue;
      const s = m[skin.joints[v * 4 + i]];
      ex += w * (s[0] * x + s[4] * y + s[8] * z + s[12]);
      ey += w * (s[1] * x + s[5] * y + s[9] * z + s[13]);
      ez += w * (s[2] * x + s[6] * y + s[10] * z + s[14]);
    }
    // engine (X, Y, Z) to page (Y, Z, X)
    out[v * 3] = ey; out[v * 3 + 1] = ez; out[v * 3 + 2] = ex;
  }
  mesh.geometry.attributes.position.needsUpdate = true;
  mesh.geometry.computeVertexNormals();
}

function showFrame(frame) {
  state = frame;
  skinMesh(frame);
  if (drawn) { scene.remove(drawn); disposeDrawList(drawn); }
  drawn = buildDrawList(frame, geometry);
  scene.add(drawn);
  showTexts(frame.texts);
  $('frame').textContent = `frame ${frame.frame} / ${frame.frames - 1}  ${frame.time.toFixed(3)} s`;
  const scrub = $('scrub');
  scrub.max = String(frame.frames - 1);
  if (document.activeElement !== scrub) scrub.value = String(frame.frame);
  $('play').textContent = frame.playing ? 'Pause' : 'Play';
  applyWidget(frame.widget);
  if (!framedOnce) { frameCharacter(); framedOnce = true; }
  for (const section of document.querySelectorAll('#details-body section')) {
    section.classList.toggle('selected', Number(section.dataset.node) === frame.selectedNode);
  }
  requestRender();
}

// The HUD and labels at the canvas positions the editor drew them at.
function showTexts(texts) {
  const hud = $('hud');
  hud.replaceChildren();
  for (const t of texts) {
    const line = document.createElement('div');
    line.className = 'hud-text';
    line.textContent = t.text;
    line.style.left = `${t.x}px`;
    line.style.top = `${t.y}px`;
    line.style.color = `rgb(${t.color.slice(0, 3).map((c) => Math.round(c * 255)).join(',')})`;
    hud.append(line);
  }
}

function frameCharacter() {
  const box = new THREE.Box3().setFromObject(drawn);
  if (mesh) { mesh.geometry.computeBoundingBox(); box.union(mesh.geometry.boundingBox); }
  if (box.isEmpty()) return;
  const centre = box.getCenter(new THREE.Vector3());
  // Far enough that the box's bounding sphere fits the vertical field of view (the narrower one
  // in a landscape viewport), seen from the front right and a little above.
  const radius = box.getSize(new THREE.Vector3()).length() / 2;
  const distance = radius / Math.sin(THREE.MathUtils.degToRad(camera.fov) / 2);
  orbit.target.copy(centre);
  camera.position.copy(centre).add(new THREE.Vector3(0.9, 0.45, 0.9).normalize().multiplyScalar(distance));
  orbit.update();
  grid.position.y = box.min.y;
}

// The camera as the engine's scene view takes it: clip = (x, y, z, 1) * M with engine-space row
// vectors. three's column-major elements of P * V * A (A: engine to page axes) are exactly the
// rows of M, so the 16 numbers go as they are.
const engineToPage = new THREE.Matrix4().set(0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1);
function currentView() {
  camera.updateMatrixWorld();
  const m = new THREE.Matrix4().multiplyMatrices(camera.projectionMatrix, camera.matrixWorldInverse).multiply(engineToPage);
  const numbers = m.elements.map((v) => v.toPrecision(6)).join(',');
  return { key: `${viewport.clientWidth},${viewport.clientHeight}:${numbers}`,
           query: `&w=${viewport.clientWidth}&h=${viewport.clientHeight}&view=${numbers}` };
}

// One frame fetch at a time: a poll, an input's answer or a camera move while one is out only
// asks for one more after it, so fetches never pile up behind a slow one (and never overtake it
// with an older frame). A poll names the revision shown, so an unchanged frame is a few bytes,
// and the highest geometry id held, so meshes already here are not sent again.
let revision = -1;
let shownView = '';
let fetching = false;
let fetchAgain = false;
function refresh() {
  if (fetching) { fetchAgain = true; return; }
  fetching = true;
  fetchFrame().finally(() => {
    fetching = false;
    if (fetchAgain) { fetchAgain = false; refresh(); }
  });
}
async function fetchFrame() {
  const view = currentView();
  const newView = view.key !== shownView;
  try {
    const frame = await api('GET', `/api/frame?since=${newView ? -1 : revision}&geometry=${geometry.highest}${newView ? view.query : ''}`);
    if (newView) shownView = view.key;
    if (!frame.unchanged) {
      revision = frame.revision;
      showFrame(frame);
    }
  } catch (error) {
    setStatus(`lost the editor: ${error.message}`, true);
  }
}
setInterval(() => { if (!fetching) refresh(); }, 50);

// The page shows every change its inputs made, for the camera it has, drawn.
function settled() {
  return pendingPosts === 0 && !fetching && state !== null && state.revision >= wantedRevision &&
         shownView === currentView().key && renderedRevision === state.revision && !renderQueued;
}

// ---- input: clicks, keys, the widget ----
let pointerDown = null;
let lastPick = null;
renderer.domElement.addEventListener('pointerdown', (e) => { pointerDown = { x: e.clientX, y: e.clientY }; viewport.focus(); });
renderer.domElement.addEventListener('pointerup', (e) => {
  if (!pointerDown || dragging || widgetWasDragged) { pointerDown = null; widgetWasDragged = false; return; }
  const moved = Math.hypot(e.clientX - pointerDown.x, e.clientY - pointerDown.y);
  pointerDown = null;
  if (moved > 4 || !drawn) return;
  const rect = renderer.domElement.getBoundingClientRect();
  const ndc = new THREE.Vector2(((e.clientX - rect.left) / rect.width) * 2 - 1, -((e.clientY - rect.top) / rect.height) * 2 + 1);
  const proxy = pickProxy(drawn, camera, ndc, pixelsPerUnit);
  lastPick = { proxy, ndc: [ndc.x, ndc.y] };
  send('/api/input', { kind: 'click', proxy, x: Math.round(e.clientX - rect.left), y: Math.round(e.clientY - rect.top),
                        button: e.button === 2 ? 'right' : 'left' });
});

const engineKeys = { ' ': 'SpaceBar', Delete: 'Delete', Backspace: 'BackSpace', Escape: 'Escape', Enter: 'Enter' };
viewport.addEventListener('keydown', (e) => {
  if (e.ctrlKey || e.metaKey) return;
  let key = engineKeys[e.key];
  if (!key && /^[a-zA-Z]$/.test(e.key)) key = e.key.toUpperCase();
  if (!key) return;
  e.preventDefault();
  send('/api/input', { kind: 'key', key, event: 'pressed' });
});

let dragging = false;
let widgetWasDragged = false;
let lastPosition = new THREE.Vector3(), lastQuaternion = new THREE.Quaternion(), lastScale = new THREE.Vector3(1, 1, 1);
widget.addEventListener('dragging-changed', (e) => {
  orbit.enabled = !e.value;
  dragging = e.value;
  if (e.value) {
    widgetWasDragged = true;
    lastPosition.copy(widgetTarget.position);
    lastQuaternion.copy(widgetTarget.quaternion);
    lastScale.copy(widgetTarget.scale);
    // The grabbed axes, page to engine: page X, Y, Z are engine Y, Z, X.
    const axis = (widget.axis || '').replace(/[XYZ]/g, (a) => ({ X: 'Y', Y: 'Z', Z: 'X' })[a]);
    api('POST', '/api/input', { kind: 'track-start', axis }).catch((err) => setStatus(err.message, true));
  } else {
    api('POST', '/api/input', { kind: 'track-end' }).catch((err) => setStatus(err.message, true));
  }
});
widget.addEventListener('objectChange', () => {
  if (!dragging) return;
  const drag = toEngine(widgetTarget.position.clone().sub(lastPosition));
  // The rotation step as engine pitch, yaw, roll in degrees, from the change of the widget's orientation.
  const step = lastQuaternion.clone().invert().multiply(widgetTarget.quaternion);
  const axis = new THREE.Vector3(step.x, step.y, step.z);
  const sinHalf = axis.length();
  const angle = 2 * Math.atan2(sinHalf, step.w) * 180 / Math.PI;
  const engineAxis = sinHalf > 1e-9 ? toEngine(axis.divideScalar(sinHalf)) : [0, 0, 1];
  const scale = toEngine(new THREE.Vector3(widgetTarget.scale.x / lastScale.x - 1, widgetTarget.scale.y / lastScale.y - 1,
                                           widgetTarget.scale.z / lastScale.z - 1));
  lastPosition.copy(widgetTarget.position);
  lastQuaternion.copy(widgetTarget.quaternion);
  lastScale.copy(widgetTarget.scale);
  api('POST', '/api/input', { kind: 'delta', drag, rotationAxis: engineAxis, rotationDegrees: angle, scale })
    .catch((err) => setStatus(err.message, true));
});
for (const b of document.querySelectorAll('#widget-modes button')) {
  b.addEventListener('click', () => send('/api/input', { kind: 'widget-mode', mode: b.dataset.mode }));
}

// ---- toolbar ----
$('play').addEventListener('click', () => send('/api/playback', { command: state && state.playing ? 'pause' : 'play' }));
$('step').addEventListener('click', () => send('/api/playback', { command: 'step' }));
$('reset').addEventListener('click', () => send('/api/playback', { command: 'reset' }));
$('scrub').addEventListener('input', (e) => send('/api/playback', { command: 'scrub', frame: Number(e.target.value) }));
$('speed').addEventListener('change', (e) => send('/api/playback', { command: 'speed', speed: Number(e.target.value) }));
$('undo').addEventListener('click', () => send('/api/undo', {}));
$('redo').addEventListener('click', () => send('/api/redo', {}));
$('save').addEventListener('click', save);
async function save() {
  const path = $('save-path').value;
  const result = await send('/api/save', { path });
  if (result) setStatus(`saved ${result.saved}`);
}
$('save-limits').addEventListener('click', async () => {
  const result = await send('/api/save', JSON.parse($('save-limits-path').value));
  if (result) setStatus(`saved ${result.saved}`);
});
document.addEventListener('keydown', (e) => {
  if (!(e.ctrlKey || e.metaKey)) return;
  if (e.key === 'z') { e.preventDefault(); send('/api/undo', {}); }
  else if (e.key === 'y') { e.preventDefault(); send('/api/redo', {}); }
  else if (e.key === 's') { e.preventDefault(); save(); }
});

// ---- details ----
async function loadDetails(details) {
  details = details || await api('GET', '/api/details');
  renderDetails($('details-body'), details, async (edit) => {
    const updated = await send('/api/property', edit);
    if (updated) { loadDetails(updated); setStatus(`set ${edit.property}`); }
  });
  for (const heading of document.querySelectorAll('#details-body section h3')) {
    heading.title = 'Select this node: its limits become pickable in the viewport';
    heading.addEventListener('click', () => send('/api/input', { kind: 'select', node: Number(heading.parentElement.dataset.node) }));
  }
  const select = $('save-path');
  if (!select.options.length) {
    for (const path of details.savePaths) select.append(new Option(path, path));
  }
  // A limits data asset is saved only where --save-limits named: its own file or another.
  const limits = $('save-limits-path');
  if (!limits.options.length) {
    for (const asset of details.limitsAssets || []) {
      for (const path of asset.savePaths) {
        const label = path === asset.file ? `limits: ${path}` : `limits: ${asset.file} → ${path}`;
        limits.append(new Option(label, JSON.stringify({ asset: asset.file, path })));
      }
    }
    const anyAsset = (details.limitsAssets || []).length > 0;
    limits.hidden = !limits.options.length;
    $('save-limits').hidden = !anyAsset;
    $('save-limits').disabled = !limits.options.length;
    if (anyAsset && !limits.options.length) $('save-limits').title = 'Start yurayu edit with --save-limits FILE to save the limits data asset';
  }
}
loadDetails().catch((error) => setStatus(error.message, true));
loadMesh().catch((error) => setStatus(error.message, true));

// The server stops when the page goes away.
window.addEventListener('pagehide', () => navigator.sendBeacon(`/api/close?token=${encodeURIComponent(token)}`));

window.yurayuEditor = { get state() { return state; }, get lastPick() { return lastPick; }, get drawn() { return drawn; },
                        camera, orbit, renderer, scene, widget, widgetTarget, refresh, frameCharacter, settled };
