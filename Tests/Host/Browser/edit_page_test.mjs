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
