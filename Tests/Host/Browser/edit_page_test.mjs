// End-to-end test of `yurayu edit` in headless Chromium, driven by playwright-core: the page the
// user sees, the clicks and keys the user makes, and what reaches the running nodes and the
// saved scene. Run by ctest as
//   node edit_page_test.mjs YURAYU SCENE WORKDIR WEB_DIR
// Chromium is the one on PATH (or YURAYU_CHROMIUM); the screenshot is left in WORKDIR.
import { createRequire } from 'node:module';
import { spawn, execFileSync } from 'node:child_process';
import { readFileSync, copyFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import assert from 'node:assert/strict';

const [yurayu, sourceScene, workDir, webDir] = process.argv.slice(2);
const require = createRequire(path.resolve(webDir, 'package.json'));
const { chromium } = require('playwright-core');

function findChromium() {
  if (process.env.YURAYU_CHROMIUM) return process.env.YURAYU_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try { return execFileSync('which', [name], { encoding: 'utf8' }).trim(); } catch { /* next */ }
  }
  throw new Error('no chromium on PATH (install Debian\'s chromium, or set YURAYU_CHROMIUM)');
}

const scene = path.join(workDir, 'scene.json');
const saved = path.join(workDir, 'saved.json');
copyFileSync(sourceScene, scene);

// ---- the editor process ----
const editor = spawn(yurayu, ['edit', scene, '--no-browser', '--save-as', saved], { stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
editor.stderr.on('data', (d) => { output += d; });
const url = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error(`no address from yurayu edit:\n${output}`)), 20000);
  editor.stdout.on('data', (d) => {
    output += d;
    const m = output.match(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
    if (m) { clearTimeout(timer); resolve(m[0]); }
  });
  editor.on('exit', (code) => reject(new Error(`yurayu edit exited with ${code}:\n${output}`)));
});
const origin = new URL(url).origin;
const token = new URL(url).searchParams.get('token');
const exited = new Promise((resolve) => editor.on('exit', (code, signal) => resolve({ code, signal })));

async function api(method, route, body) {
  const response = await fetch(origin + route, {
    method, headers: { 'X-Yurayu-Token': token, 'Content-Type': 'application/json' }, body: body && JSON.stringify(body),
  });
  return { status: response.status, body: await response.json() };
}

const browser = await chromium.launch({
  executablePath: findChromium(),
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run'],
});
const failures = [];
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  page.on('pageerror', (error) => failures.push(`page error: ${error.message}`));
  if (process.env.YURAYU_E2E_TRACE) page.on('requestfinished', async (r) => { if (r.method() === 'POST' || r.url().includes('since=-1')) console.log('POST', r.url().slice(22), r.postData(), (await (await r.response()).text()).slice(0, 80)); });
  await page.goto(url);
  await page.waitForFunction(() => window.yurayuEditor && window.yurayuEditor.state && window.yurayuEditor.state.primitives.length > 0);
  await page.waitForSelector('#details-body section');

  // ---- playback: play moves the frames, pause holds them, step adds one ----
  await page.click('#play');
  await page.waitForFunction(() => window.yurayuEditor.state.frame >= 10, null, { timeout: 15000 });
  await page.click('#play');
  await page.waitForFunction(() => !window.yurayuEditor.state.playing);
  const paused = await page.evaluate(() => window.yurayuEditor.state.frame);
  await page.click('#step');
  await page.waitForFunction((f) => window.yurayuEditor.state.frame === f + 1, paused);

  // ---- the details panel: a stiffer tail moves differently at the same frame ----
  const beforeEdit = await page.evaluate(() => JSON.stringify(window.yurayuEditor.state.primitives));
  const stiffness = page.locator('section[data-node="0"] [data-struct="PhysicsSettings"] [data-property="Stiffness"] input');
  assert.equal(Number(await stiffness.inputValue()), 0.05);
  await stiffness.fill('0.6');
  await stiffness.press('Enter');
  await page.waitForFunction((b) => JSON.stringify(window.yurayuEditor.state.primitives) !== b, beforeEdit);
  assert.equal((await page.textContent('#status')).trim(), 'set PhysicsSettings');

  // ---- save: only to the paths named on the command line ----
  await page.selectOption('#save-path', saved);
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('saved'));
  const savedScene = JSON.parse(readFileSync(saved, 'utf8'));
  assert.equal(savedScene.nodes[0].properties.PhysicsSettings.Stiffness, 0.6);

  // ---- picking: a click on the first sphere selects it in the edit mode ----
  const hudText = () => page.evaluate(() => window.yurayuEditor.state.texts.map((t) => t.text).join('\n'));
  await page.waitForFunction(() => window.yurayuEditor.state.texts.some((t) => t.text === 'Select Collision : None'));
  const screenOf = (engine) => page.evaluate((p) => {
    const { camera, renderer } = window.yurayuEditor;
    const v = new camera.position.constructor(p[1], p[2], p[0]).project(camera);
    const rect = renderer.domElement.getBoundingClientRect();
    return { x: rect.left + (v.x + 1) / 2 * rect.width, y: rect.top + (1 - v.y) / 2 * rect.height };
  }, engine);
  const details = async () => (await api('GET', '/api/details')).body;
  const firstSphere = async () => (await details()).nodes[0].properties.find((p) => p.name === 'SphericalLimits').value;
  // The view as a user starts picking: the character framed in the viewport.
  await page.evaluate(() => window.yurayuEditor.frameCharacter());
  await page.evaluate(() => window.yurayuEditor.refresh(true));
  await page.waitForTimeout(500);
  const sphereMesh = await page.evaluate(() => {
    const mesh = window.yurayuEditor.state.primitives.find((p) => p.kind === 'mesh' && p.proxy === 1);
    let x = 0, y = 0, z = 0; const n = mesh.positions.length / 3;
    for (let i = 0; i < mesh.positions.length; i += 3) { x += mesh.positions[i]; y += mesh.positions[i + 1]; z += mesh.positions[i + 2]; }
    return [x / n, y / n, z / n];
  });
  const at = await screenOf(sphereMesh);
  await page.mouse.click(at.x, at.y);
  await page.waitForFunction(() => window.yurayuEditor.state.texts.some((t) => t.text === 'Select Collision : Spherical[0]'), null, { timeout: 10000 })
    .catch(async (error) => {
      throw new Error(`${error.message}: at ${JSON.stringify(at)} rect ${JSON.stringify(await page.evaluate(() => window.yurayuEditor.renderer.domElement.getBoundingClientRect()))} camera ${JSON.stringify(await page.evaluate(() => window.yurayuEditor.camera.position.toArray()))} sphere ${JSON.stringify(sphereMesh)} picked ${JSON.stringify(await page.evaluate(() => window.yurayuEditor.lastPick))}, HUD ${await hudText()}, status ${await page.textContent('#status')}`);
    });
  assert.ok((await hudText()).includes('Select Collision : Spherical[0]'));

  // ---- the widget: a drag along its arrow moves the sphere's offset in the running node ----
  const before = (await firstSphere())[0].OffsetLocation;
  await page.waitForFunction(() => window.yurayuEditor.state.widget.visible);
  const widgetAt = await page.evaluate(() => window.yurayuEditor.state.widget.location);
  const origin = await screenOf(widgetAt);
  // Along engine +Y (the page's X): the arrow of the translate widget's X handle, across the screen.
  await page.waitForFunction(() => window.yurayuEditor.widget.enabled);
  await page.waitForTimeout(300);
  const up = await screenOf([widgetAt[0], widgetAt[1] + 8, widgetAt[2]]);
  const dir = { x: up.x - origin.x, y: up.y - origin.y };
  const length = Math.hypot(dir.x, dir.y);
  // The handle is found as the user finds it: moving along the axis until the widget lights it up.
  let grab = null;
  for (let d = 12; d <= 240 && !grab; d += 6) {
    const p = { x: origin.x + dir.x / length * d, y: origin.y + dir.y / length * d };
    await page.mouse.move(p.x, p.y);
    if (await page.evaluate(() => window.yurayuEditor.widget.axis === 'X')) grab = p;
  }
  assert.ok(grab, 'no handle of the widget along its X axis');
  await page.mouse.down();
  for (let step = 1; step <= 5; step++) await page.mouse.move(grab.x + dir.x / length * 8 * step, grab.y + dir.y / length * 8 * step);
  await page.mouse.up();
  await page.waitForTimeout(300);
  const after = (await firstSphere())[0].OffsetLocation;
  assert.notDeepEqual(after, before, 'the drag did not move the sphere');
  assert.ok(after[1] > before[1], `the drag along +Y moved the offset to ${after} from ${before}`);

  // ---- keys: Space cycles the widget, Q flips its coordinate system (not consumed) ----
  const widgetMode = () => page.evaluate(() => window.yurayuEditor.state.widget.mode);
  const widgetSpace = () => page.evaluate(() => window.yurayuEditor.state.widget.space);
  await page.focus('#viewport');
  const modeBefore = await widgetMode();
  await page.keyboard.press(' ');
  await page.waitForFunction((m) => window.yurayuEditor.state.widget.mode !== m, modeBefore);
  const spaceBefore = await widgetSpace();
  const q = await api('POST', '/api/input', { kind: 'key', key: 'Q' });
  assert.equal(q.body.consumed, false, 'Q is left to the viewport');
  await page.evaluate(() => window.yurayuEditor.refresh(true));
  await page.waitForFunction((s) => window.yurayuEditor.state.widget.space !== s, spaceBefore);

  // ---- Delete removes the sphere; Undo brings it back ----
  const count = (await firstSphere()).length;
  await page.keyboard.press('Delete');
  await page.waitForFunction(() => window.yurayuEditor.state.texts.some((t) => t.text === 'Select Collision : None'));
  assert.equal((await firstSphere()).length, count - 1);
  await page.click('#undo');
  await page.waitForTimeout(300);
  assert.equal((await firstSphere()).length, count);
  assert.deepEqual((await firstSphere())[0].OffsetLocation, after);

  // ---- a save after the drag holds the moved offset ----
  await page.click('#save');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('saved'));
  const resaved = JSON.parse(readFileSync(saved, 'utf8'));
  assert.deepEqual(resaved.nodes[0].properties.SphericalLimits[0].OffsetLocation.map((v) => Math.round(v * 1000) / 1000),
                   after.map((v) => Math.round(v * 1000) / 1000));

  // ---- the picture: the character and its limits are on screen in the limits' colours ----
  await page.evaluate(() => window.yurayuEditor.refresh(true));
  await page.waitForTimeout(300);
  const limitPixels = await page.evaluate(() => {
    const { state, camera, renderer } = window.yurayuEditor;
    const canvas = renderer.domElement;
    const copy = document.createElement('canvas');
    copy.width = canvas.width; copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const results = [];
    for (const prim of state.primitives) {
      if (prim.kind !== 'mesh' || !prim.proxy) continue;
      // The limit's centre, engine to page axes, projected to the canvas.
      let x = 0, y = 0, z = 0; const n = prim.positions.length / 3;
      for (let i = 0; i < prim.positions.length; i += 3) { x += prim.positions[i]; y += prim.positions[i + 1]; z += prim.positions[i + 2]; }
      const v = new camera.position.constructor(y / n, z / n, x / n).project(camera);
      const px = Math.round((v.x + 1) / 2 * canvas.width), py = Math.round((1 - v.y) / 2 * canvas.height);
      const [r, g, b] = context.getImageData(px, py, 1, 1).data;
      results.push({ proxy: prim.proxy, color: prim.color, pixel: [r, g, b] });
    }
    return results;
  });
  assert.ok(limitPixels.length >= 2, `expected limits with hit proxies, got ${limitPixels.length}`);
  for (const { proxy, color, pixel } of limitPixels) {
    // A translucent limit over the dark background: its own hue dominates the pixel at its centre.
    const background = [0x33, 0x36, 0x3c];
    const towardLimit = [0, 1, 2].map((i) => (pixel[i] - background[i]) * (color[i] - background[i] / 255));
    assert.ok(towardLimit.reduce((a, b) => a + b, 0) > 0, `limit ${proxy}: pixel ${pixel} does not lean toward its colour ${color}`);
  }
  await page.screenshot({ path: path.join(workDir, 'edit-page.png') });

  // ---- closing the page stops the editor ----
  await page.close({ runBeforeUnload: true });
  const { code } = await Promise.race([exited, new Promise((r) => setTimeout(() => r({ code: 'still running' }), 10000))]);
  assert.equal(code, 0, `yurayu edit did not end with the page:\n${output}`);
} catch (error) {
  failures.push(error.stack || String(error));
} finally {
  await browser.close();
  if (editor.exitCode === null) editor.kill('SIGINT');
}
if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log('edit page test passed');
