// Runs scene.html in Debian's Chromium (found on PATH), headless with the GPU off, and prints its
// figures as one JSON line. The page is served from memory with cross-origin isolation, which
// gives performance.now() its finer steps.
'use strict';
const fs = require('fs');
const path = require('path');
const {chromium} = require('playwright-core');

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    if (!dir) continue;
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch (e) {
      // not in this folder
    }
  }
  return null;
}

async function main() {
  const executablePath = onPath('chromium');
  if (!executablePath) throw new Error('chromium is not on PATH');
  const files = {
    '/scene.html': [path.join(__dirname, 'scene.html'), 'text/html'],
    '/createjs.js': [require.resolve('createjs/builds/1.0.0/createjs.min.js'), 'text/javascript'],
  };
  const browser = await chromium.launch({
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--no-first-run', '--disable-background-networking', '--disable-component-update',
           '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    await page.route('https://peer.invalid/**', (route) => {
      const file = files[new URL(route.request().url()).pathname];
      if (!file) return route.fulfill({status: 404, body: ''});
      return route.fulfill({
        status: 200,
        contentType: file[1],
        body: fs.readFileSync(file[0]),
        headers: {'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp'},
      });
    });
    await page.goto('https://peer.invalid/scene.html');
    const result = await page.evaluate(() => measure());
    result.browser = browser.version();
    console.log(JSON.stringify(result));
  } finally {
    await browser.close();
  }
}

main().catch((e) => {
  console.error('peer: ' + e.message);
  process.exit(1);
});
