// End-to-end test of `yurayu edit` in headless Chromium, driven by playwright-core: the page the
// user sees, the clicks and keys the user makes, and what reaches the running nodes and the
// saved scene. Run by ctest (through run_edit_page_test.sh) as
//   node edit_page_test.mjs YURAYU WORKDIR WEB_DIR
// on the demo scene, which it makes in WORKDIR. Chromium is the one on PATH (or YURAYU_CHROMIUM);
// the screenshot is left in WORKDIR.
//
// Nothing here waits a fixed time: after each step the test waits until the page is settled
// (every input answered, a frame of the revision those answers reported fetched for the current
// camera, and drawn), so a slow machine makes the test slower, not flaky.
import { createRequire } from 'node:module';
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, mkdirSync, rmSync } from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';

const [yurayu, workDir, webDir] = process.argv.slice(2);
const require = createRequire(path.resolve(webDir, 'package.json'));
const { chromium } = require('playwright-core');

function findChromium() {
  if (process.env.YURAYU_CHROMIUM) return process.env.YURAYU_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set YURAYU_CHROMIUM)');
}

rmSync(workDir, { recursive: true, force: true });
mkdirSync(workDir, { recursive: true });
execFileSync(yurayu, ['demo', '--out', path.join(workDir, 'demo')], { stdio: 'ignore' });
const scene = path.join(workDir, 'demo', 'demo.scene.json');
const saved = path.join(workDir, 'saved.json');
const screenshot = path.join(workDir, 'edit-page.png');

// ---- the editor process ----
const editor = spawn(yurayu, ['edit', scene, '--no-browser', '--save-as', saved], { stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
editor.stderr.on('data', (d) => { output += d; });
const exited = new Promise((resolve) => editor.on('exit', (code, signal) => resolve({ code, signal })));
const url = await new Promise((resolve, reject) => {
  editor.stdout.on('data', (d) => {
    output += d;
    const m = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
    if (m) resolve(m[0]);
  });
  exited.then(({ code }) => reject(new Error(`yurayu edit exited with ${code}:\n${output}`)));
});
const origin = new URL(url).origin;
const token = new URL(url).searchParams.get('token');

async function api(method, route, body) {
  const response = await fetch(origin + route, {
    method, headers: { 'X-Yurayu-Token': token, 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}
// The running node's settings as the details panel reads them.
const runningNode = async () => (await api('GET', '/api/details')).body.nodes[0].properties;
const spheres = async () => (await runningNode()).find((p) => p.name === 'SphericalLimits').value;

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const failures = [];
let page;
// YURAYU_E2E_TRACE=1 logs each step with its time and every input the page posts.
const trace = process.env.YURAYU_E2E_TRACE ? (text) => console.log(`${((Date.now() - started) / 1000).toFixed(1)} s  ${text}`) : () => {};
const started = Date.now();
try {
  page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  // Generous: SwiftShader draws on the CPU, and the machine may be busy.
  page.setDefaultTimeout(90000);
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  if (process.env.YURAYU_E2E_TRACE) page.on('requestfinished', async (r) => { if (r.method() === 'POST' && !r.postData().includes('delta')) trace(`POST ${r.url().replace(origin, '')} ${r.postData()} -> ${(await (await r.response()).text()).slice(0, 100)}`); });
  const settled = () => page.waitForFunction(() => window.yurayuEditor && window.yurayuEditor.settled(), null, { polling: 50 });
  const hud = () => page.textContent('#hud');
  const widget = () => page.evaluate(() => window.yurayuEditor.state.widget);
  const lines = () => page.evaluate(() => JSON.stringify(window.yurayuEditor.state.primitives.filter((p) => p.kind === 'lines')));
  // A page-space point to the pixel it is drawn at (CSS pixels of the page, as the screenshot has them).
  const screenOf = (p) => page.evaluate((q) => {
    const { camera, renderer } = window.yurayuEditor;
    const v = new camera.position.constructor(q[0], q[1], q[2]).project(camera);
    const rect = renderer.domElement.getBoundingClientRect();
    return { x: rect.left + (v.x + 1) / 2 * rect.width, y: rect.top + (1 - v.y) / 2 * rect.height };
  }, p);
  const engineToPage = (e) => [e[1], e[2], e[0]];

  await page.goto(url);
  await page.waitForSelector('#details-body section');
  await settled();

  // ---- playback: play moves the frames, pause holds them, step adds one ----
  trace('playback');
  await page.click('#play');
  await page.waitForFunction(() => window.yurayuEditor.state.frame >= 10);
  await page.click('#play');
  await settled();
  assert.equal(await page.evaluate(() => window.yurayuEditor.state.playing), false);
  const paused = await page.evaluate(() => window.yurayuEditor.state.frame);
  await page.click('#step');
  await settled();
  assert.equal(await page.evaluate(() => window.yurayuEditor.state.frame), paused + 1);

  // ---- picking: a click on the first sphere selects it in the edit mode ----
  trace('picking');
  assert.ok((await hud()).includes('Select Collision : None'), `HUD before picking: ${await hud()}`);
  // The view as a user starts picking: the character framed in the viewport.
  await page.evaluate(() => window.yurayuEditor.frameCharacter());
  await settled();
  // The limits on screen: each mesh with a hit proxy, at the centre of its drawn geometry.
  const limitCentres = () => page.evaluate(() => {
    const out = [];
    window.yurayuEditor.drawn.updateMatrixWorld(true);
    window.yurayuEditor.drawn.traverse((o) => {
      if (!o.isMesh || !o.userData.proxy) return;
      o.geometry.computeBoundingSphere();
      const c = o.geometry.boundingSphere.center.clone().applyMatrix4(o.matrixWorld);
      out.push({ proxy: o.userData.proxy, centre: c.toArray(), color: o.material.color.toArray().map((v) => Math.round(v * 255)),
                 opacity: o.material.opacity });
    });
    return out;
  });
  const firstSphere = (await limitCentres()).find((l) => l.proxy === 1);
  assert.ok(firstSphere, 'no limit drawn with the first hit proxy');
  const at = await screenOf(firstSphere.centre);
  await page.mouse.click(at.x, at.y);
  await settled();
  assert.ok((await hud()).includes('Select Collision : Spherical[0]'),
            `HUD after a click at ${JSON.stringify(at)} (picked ${JSON.stringify(await page.evaluate(() => window.yurayuEditor.lastPick))}): ${await hud()}`);

  // ---- the widget: a drag along its arrow moves the sphere's offset in the running node ----
  trace('the widget');
  const before = (await spheres())[0].OffsetLocation;
  const shown = await widget();
  assert.ok(shown.visible, 'no widget on the selected sphere');
  assert.equal(shown.mode, 'translate');
  const widgetAt = engineToPage(shown.location);
  const start = await screenOf(widgetAt);
  // Along engine +Y (the page's X): the arrow of the translate widget's X handle, across the screen.
  const ahead = await screenOf(engineToPage([shown.location[0], shown.location[1] + 8, shown.location[2]]));
  const length = Math.hypot(ahead.x - start.x, ahead.y - start.y);
  const dir = { x: (ahead.x - start.x) / length, y: (ahead.y - start.y) / length };
  // The handle is found as the user finds it: moving along the axis until the widget lights it up.
  let grab = null;
  for (let d = 12; d <= 240 && !grab; d += 6) {
    const p = { x: start.x + dir.x * d, y: start.y + dir.y * d };
    await page.mouse.move(p.x, p.y);
    if (await page.evaluate(() => window.yurayuEditor.widget.axis === 'X')) grab = p;
  }
  assert.ok(grab, 'no handle of the widget along its X axis');
  await page.mouse.down();
  for (let step = 1; step <= 5; step++) await page.mouse.move(grab.x + dir.x * 8 * step, grab.y + dir.y * 8 * step);
  await page.mouse.up();
  await settled();
  const after = (await spheres())[0].OffsetLocation;
  // The offset is in the driving bone's space, which is turned a little from the world's.
  assert.ok(after[1] > before[1] + 1, `the drag along +Y moved the offset to ${after} from ${before}`);

  // ---- keys: Space cycles the widget, Q flips its coordinate system ----
  trace('keys');
  await page.focus('#viewport');
  await page.keyboard.press(' ');
  await settled();
  assert.equal((await widget()).mode, 'rotate', 'Space did not cycle the widget to rotate');
  const spaceBefore = (await widget()).space;
  await page.keyboard.press('q');
  await settled();
  assert.notEqual((await widget()).space, spaceBefore, 'Q did not flip the coordinate system');

  // ---- Delete removes the sphere; Undo brings it back with its drag ----
  trace('Delete removes the sphere; Undo brings it back with its drag');
  const count = (await spheres()).length;
  await page.keyboard.press('Delete');
  await settled();
  assert.ok((await hud()).includes('Select Collision : None'), `HUD after Delete: ${await hud()}`);
  assert.equal((await spheres()).length, count - 1);
  await page.click('#undo');
  await settled();
  assert.equal((await spheres()).length, count);
  assert.deepEqual((await spheres())[0].OffsetLocation, after);

  // ---- the details panel: a stiffer tail moves differently at the same frame ----
  trace('the details panel');
  const linesBefore = await lines();
  const stiffness = page.locator('section[data-node="0"] [data-struct="PhysicsSettings"] [data-property="Stiffness"] input');
  assert.equal(Number(await stiffness.inputValue()), 0.05);
  await stiffness.fill('0.6');
  await stiffness.press('Enter');
  await page.waitForFunction(() => document.getElementById('status').textContent.trim() === 'set PhysicsSettings');
  await settled();
  assert.equal(await page.evaluate(() => window.yurayuEditor.state.frame), paused + 1, 'the edit kept the frame');
  assert.deepEqual((await spheres())[0].OffsetLocation, after, 'the edit lost the drag');
  assert.notEqual(await lines(), linesBefore, 'the stiffer tail drew the same lines');
  assert.equal((await runningNode()).find((p) => p.name === 'PhysicsSettings').value.Stiffness, 0.6);

  // ---- Undo takes back the drag alone: the later stiffness stays; Redo brings the drag back ----
  trace('Undo takes back the drag alone');
  const stiffnessNow = async () => (await runningNode()).find((p) => p.name === 'PhysicsSettings').value.Stiffness;
  await page.click('#undo');
  await settled();
  assert.deepEqual((await spheres())[0].OffsetLocation, before, 'Undo did not take back the drag');
  assert.equal(await stiffnessNow(), 0.6, 'Undo of the drag took back the later stiffness');
  await page.click('#redo');
  await settled();
  assert.deepEqual((await spheres())[0].OffsetLocation, after, 'Redo did not bring the drag back');
  assert.equal(await stiffnessNow(), 0.6, 'Redo of the drag lost the stiffness');

  // ---- a save holds the moved offset and the new stiffness ----
  trace('a save holds the moved offset and the new stiffness');
  await page.selectOption('#save-path', saved);
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('saved'));
  const resaved = JSON.parse(readFileSync(saved, 'utf8'));
  const round = (v) => v.map((x) => Math.round(x * 1000) / 1000);
  assert.deepEqual(round(resaved.nodes[0].properties.SphericalLimits[0].OffsetLocation), round(after));
  assert.equal(resaved.nodes[0].properties.PhysicsSettings.Stiffness, 0.6);

  // ---- the picture: the character and its limits are on screen, the limits in their colours ----
  trace('the picture');
  await settled();
  const png = await page.screenshot({ path: screenshot });
  const limits = await limitCentres();
  assert.ok(limits.length >= 2, `expected limits with hit proxies, got ${limits.length}`);
  const limitPoints = [];
  for (const l of limits) limitPoints.push(await screenOf(l.centre));
  // The character: the animated skeleton's bones, drawn as the grey lines, at their midpoints.
  const bonePoints = [];
  const boneMidpoints = await page.evaluate(() => {
    const out = [];
    window.yurayuEditor.drawn.traverse((o) => {
      if (!o.isLineSegments || o.userData.proxy) return;
      const c = o.material.color.toArray().map((v) => Math.round(v * 255));
      if (c.join() !== '140,143,153') return; // the viewport's colour for animated bones
      const p = o.geometry.attributes.position.array;
      for (let i = 0; i < p.length; i += 6) out.push([(p[i] + p[i + 3]) / 2, (p[i + 1] + p[i + 4]) / 2, (p[i + 2] + p[i + 5]) / 2]);
    });
    return out;
  });
  assert.ok(boneMidpoints.length >= 5, `expected the skeleton's bones, got ${boneMidpoints.length}`);
  for (const m of boneMidpoints) bonePoints.push(await screenOf(m));
  // The screenshot file itself, decoded by the browser: the pixels around each point.
  const pixels = await page.evaluate(async ({ data, points }) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width; canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    return points.map(({ x, y, step, reach }) => {
      const around = [];
      for (let dy = -reach; dy <= reach; dy += step) {
        for (let dx = -reach; dx <= reach; dx += step) around.push(Array.from(context.getImageData(Math.round(x) + dx, Math.round(y) + dy, 1, 1).data.slice(0, 3)));
      }
      return around;
    });
  // About a limit's centre a 7 x 7 grid 3 pixels apart (the thin lines drawn over it, bones and
  // joint markers, cover only some of it); about a bone's midpoint every pixel within 2.
  }, { data: png.toString('base64'), points: [...limitPoints.map((p) => ({ ...p, step: 3, reach: 9 })),
                                              ...bonePoints.map((p) => ({ ...p, step: 1, reach: 2 }))] });
  const background = [0x33, 0x36, 0x3c];
  const away = (p) => Math.abs(p[0] - background[0]) + Math.abs(p[1] - background[1]) + Math.abs(p[2] - background[2]);
  limits.forEach((l, i) => {
    // A translucent limit over the dark background: its own hue pulls the pixels about its centre.
    const inColour = pixels[i].filter((p) => away(p) >= 12 && [0, 1, 2].reduce((sum, k) => sum + (p[k] - background[k]) * (l.color[k] - background[k]), 0) > 0);
    assert.ok(inColour.length >= 0.6 * pixels[i].length,
              `limit ${l.proxy}: only ${inColour.length} of ${pixels[i].length} pixels about its centre are in its colour ${l.color}: ${JSON.stringify(pixels[i])}`);
  });
  const bonesSeen = bonePoints.filter((_, i) => pixels[limits.length + i].some((p) => away(p) >= 40)).length;
  assert.ok(bonesSeen >= 0.8 * bonePoints.length, `only ${bonesSeen} of ${bonePoints.length} bones show in the screenshot`);

  // ---- closing the page stops the editor ----
  trace('closing the page stops the editor');
  await page.close({ runBeforeUnload: true });
  const { code } = await Promise.race([exited, new Promise((r) => setTimeout(() => r({ code: 'still running' }), 20000).unref())]);
  trace(`the editor ended with ${code}`);
  assert.equal(code, 0, `yurayu edit did not end with the page:\n${output}`);
} catch (error) {
  failures.push(error.stack || String(error));
  if (page && !page.isClosed()) {
    await page.screenshot({ path: path.join(workDir, 'failure.png') }).catch(() => {});
    const where = await page.evaluate(() => {
      const e = window.yurayuEditor;
      return e && e.state ? { frame: e.state.frame, revision: e.state.revision, playing: e.state.playing, widget: e.state.widget,
                              settled: e.settled(), status: document.getElementById('status').textContent } : null;
    }).catch((e) => String(e));
    failures.push(`page state: ${JSON.stringify(where)}; screenshot in ${path.join(workDir, 'failure.png')}`);
  }
} finally {
  await browser.close();
  if (editor.exitCode === null) editor.kill('SIGINT');
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log('edit page test passed');
