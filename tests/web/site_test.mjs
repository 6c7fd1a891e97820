// The site of fenxtool site in a real browser: Debian's chromium, headless, driven by puppeteer-core.
// Every case makes its own site from the demo level set (and levels made from it) and watches
// every request (none may leave the site's folder or its server), every page error, console error
// and dialog (none may come).
//
//   node site_test.mjs CASE --fenxtool PATH --demo DIR
//   CASE: index | pixels | pixels-dpr2 | frame | input | hostile | server
// Exit status 0 when the case passed, 1 with the failures listed.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";

// Skipped (77) without the browser or the npm packages, which ./dev test installs.
let PNG, puppeteer;
try {
  ({ PNG } = await import("pngjs"));
  puppeteer = (await import("puppeteer-core")).default;
} catch (error) {
  console.error("site_test: the npm packages are missing (./dev test installs them): " + error.message);
  process.exit(77);
}

const COLUMNS = 128, ROWS = 90, TILE = 16;
const OUTSIDE = [0x20, 0x20, 0x20];  // the page around a map smaller than the window (viewer.js)

// --- arguments and the site ------------------------------------------------------------------------

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : fallback;
}
const CASE = process.argv[2];
const FENXTOOL = option("--fenxtool");
const DEMO = option("--demo");
const CHROMIUM = option("--chromium", "/usr/bin/chromium");

if (!fs.existsSync(CHROMIUM)) {
  console.error("site_test: no browser at " + CHROMIUM + " (./dev test installs Debian's chromium)");
  process.exit(77);
}

const failures = [];
function check(ok, text) {
  if (!ok) failures.push(text);
  return ok;
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "fenx-site-test-"));
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

function fenxtool(args, options = {}) {
  return execFileSync(FENXTOOL, args, { cwd: work, stdio: ["ignore", "pipe", "pipe"], ...options });
}

// A folder with the demo's tile files and the given levels (name -> words), written as files.
function levelFolder(name, levels) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder, { recursive: true });
  for (const file of fs.readdirSync(DEMO)) {
    if (/^(BACK|SOLID)[0-3]\.FT1$/.test(file)) fs.copyFileSync(path.join(DEMO, file), path.join(folder, file));
  }
  for (const [levelName, words] of levels) {
    const bytes = Buffer.alloc(COLUMNS * ROWS * 2);
    words.forEach((w, i) => bytes.writeUInt16LE(w, 2 * i));
    // Names may hold bytes that are no UTF-8: they are given as Buffers.
    fs.writeFileSync(Buffer.concat([Buffer.from(folder + "/"), Buffer.from(levelName)]), bytes);
  }
  return folder;
}

function demoWords() {
  const bytes = fs.readFileSync(path.join(DEMO, "DEMO.FT1"));
  return Array.from({ length: COLUMNS * ROWS }, (_, i) => bytes.readUInt16LE(2 * i));
}

function makeSite(folder) {
  const site = path.join(work, "SITE-" + path.basename(folder));
  fenxtool(["site", folder, "-o", site]);
  return site;
}

function readPng(bytes) { return PNG.sync.read(bytes); }

const renders = new Map();
function render(zoom, numbers = false) {
  const key = zoom + (numbers ? "n" : "");
  if (!renders.has(key)) {
    const out = path.join(work, "render-" + key + ".png");
    fenxtool(["render", path.join(DEMO, "DEMO.FT1"), "--zoom", String(zoom), "-o", out, ...(numbers ? ["--numbers"] : [])]);
    renders.set(key, readPng(fs.readFileSync(out)));
  }
  return renders.get(key);
}

// --- the browser -----------------------------------------------------------------------------------

async function launch() {
  const args = ["--force-color-profile=srgb", "--disable-gpu", "--hide-scrollbars", "--no-first-run"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // root has no sandbox
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args });
}

// A page whose requests must stay under `allowed` (a file:// folder or a server's origin).
async function watchedPage(browser, allowed, viewport = { width: 900, height: 640, deviceScaleFactor: 1 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  page.on("request", (request) => {
    const url = request.url();
    check(url.startsWith(allowed) || url.startsWith("data:"), "a request left the site: " + url);
  });
  page.on("requestfailed", (request) => failures.push("a request failed: " + request.url()));
  page.on("response", (response) => {
    if (response.status() >= 400) failures.push(`status ${response.status()} for ${response.url()}`);
  });
  page.on("pageerror", (error) => failures.push("page error: " + error.message));
  page.on("console", (message) => {
    if (message.type() === "error") failures.push("console error: " + message.text());
  });
  page.on("dialog", async (dialog) => {
    failures.push("a dialog opened (a script ran): " + dialog.message());
    await dialog.dismiss();
  });
  return page;
}

function siteUrl(site, file) { return pathToFileURL(path.join(site, file)).href; }
function folderUrl(site) { return pathToFileURL(site).href + "/"; }

async function openLevel(page, url) {
  await page.goto("about:blank");  // a new document, even where only the address's # part differs
  await page.goto(url, { waitUntil: "load" });
  await page.waitForSelector("body[data-ready='1']", { timeout: 10000 });
}

// Waits for the viewer to draw again after an action.
async function act(page, action) {
  const before = await page.evaluate(() => Number(document.body.dataset.frame));
  await action();
  await page.waitForFunction((n) => Number(document.body.dataset.frame) > n, { timeout: 5000 }, before);
}

// The map's canvas as the screen shows it, its device pixels exactly (the viewer puts its corner
// on a device pixel; puppeteer's clip is in whole CSS pixels, so a larger clip is cut down).
async function mapShot(page) {
  await page.bringToFront();  // a tab in the background may never be painted for a screenshot
  const map = await page.$eval("#map", (map) => {
    const box = map.getBoundingClientRect();
    return { left: box.left, top: box.top, width: map.width, height: map.height, ratio: window.devicePixelRatio };
  });
  const x = Math.floor(map.left), y = Math.floor(map.top);
  const clip = { x, y, width: Math.ceil(map.left + map.width / map.ratio) - x, height: Math.ceil(map.top + map.height / map.ratio) - y };
  const shot = readPng(await page.screenshot({ type: "png", clip }));
  const picture = new PNG({ width: map.width, height: map.height });
  PNG.bitblt(shot, picture, Math.round((map.left - x) * map.ratio), Math.round((map.top - y) * map.ratio), map.width, map.height, 0, 0);
  return picture;
}

// The screenshot against the render at device offset (x, y): every pixel equal, the page's colour
// where the map ends.
function compare(what, shot, picture, x, y) {
  let differ = 0, first = "";
  for (let sy = 0; sy < shot.height; ++sy) {
    for (let sx = 0; sx < shot.width; ++sx) {
      const s = (sy * shot.width + sx) * 4;
      const px = x + sx, py = y + sy;
      let want = OUTSIDE;
      if (px < picture.width && py < picture.height) {
        const p = (py * picture.width + px) * 4;
        want = [picture.data[p], picture.data[p + 1], picture.data[p + 2]];
      }
      const got = [shot.data[s], shot.data[s + 1], shot.data[s + 2]];
      if (got[0] !== want[0] || got[1] !== want[1] || got[2] !== want[2]) {
        if (differ++ === 0) first = ` first at (${sx}, ${sy}): ${got} instead of ${want}`;
      }
    }
  }
  return check(differ === 0, `${what}: ${differ} of ${shot.width * shot.height} pixels differ from the render;${first}`);
}

async function hash(page) { return page.evaluate(() => location.hash); }

// --- the cases -------------------------------------------------------------------------------------

// The index: a card per level in name order, with thumbnail, name, letters and counts; the filter
// box; a level whose tile file is missing or short still has its card and says so.
async function caseIndex() {
  const words = demoWords();
  const folder = levelFolder("levels", [["B.FT1", words], ["A.FT1", words], ["c.FT1", words.map(() => 0)]]);
  const sparse = levelFolder("sparse", [["GAP.FT1", words]]);
  fs.rmSync(path.join(sparse, "SOLID2.FT1"));
  fs.truncateSync(path.join(sparse, "BACK1.FT1"), 100);
  const site = path.join(work, "SITE");
  fenxtool(["site", folder, sparse, "-o", site]);

  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site));
    await page.goto(siteUrl(site, "index.html"), { waitUntil: "load" });
    const cards = await page.$$eval(".card", (cards) => cards.map((c) => ({
      name: c.querySelector(".name").textContent,
      letters: c.querySelector(".letters").textContent,
      counts: c.querySelector(".counts").textContent,
      warnings: Array.from(c.querySelectorAll(".warnings li"), (li) => li.textContent),
      thumbnail: c.querySelector("img").naturalWidth + "x" + c.querySelector("img").naturalHeight,
    })));
    check(JSON.stringify(cards.map((c) => c.name)) === JSON.stringify(["A.FT1", "B.FT1", "GAP.FT1", "c.FT1"]),
          "cards in name order: " + cards.map((c) => c.name));
    const a = cards[0], empty = cards[3], gap = cards[2];
    check(a.letters === "F E N X", "the demo's letters: " + a.letters);
    check(/^\d+ tiles, \d+ objects$/.test(a.counts) && a.counts !== "0 tiles, 0 objects", "the demo's counts: " + a.counts);
    check(empty.letters === "no letters" && empty.counts === "0 tiles, 0 objects", "an empty level: " + JSON.stringify(empty));
    check(cards.every((c) => c.thumbnail === "256x180"), "thumbnails of 256 by 180: " + cards.map((c) => c.thumbnail));
    check(gap.warnings.some((w) => w.startsWith("SOLID2.FT1 is missing")), "the missing tile file told: " + gap.warnings);
    check(gap.warnings.some((w) => /^BACK1\.FT1: 100 of \d+ bytes present; the rest drawn as zeros$/.test(w)),
          "the short tile file told: " + gap.warnings);
    check(gap.warnings.includes("thumbnail drawn from the words alone"), "the words-only thumbnail told: " + gap.warnings);

    await page.type("#filter", "ft1");
    const shown = () => page.$$eval(".card", (cards) => cards.filter((c) => !c.hidden).map((c) => c.querySelector(".name").textContent));
    check((await shown()).length === 4, "the filter in any case");
    await page.click("#filter", { clickCount: 3 });
    await page.type("#filter", "b.");
    check(JSON.stringify(await shown()) === '["B.FT1"]', "the filter: " + (await shown()));
    check((await page.$eval("#shown", (e) => e.textContent)) === "1 of 4 levels", "the count of shown cards");

    // The level whose tile file is missing opens, its words still read.
    const gapPage = await watchedPage(browser, folderUrl(site));
    await openLevel(gapPage, siteUrl(site, "levels/GAP_FT1.html"));
    check((await gapPage.$$eval("#warnings li", (l) => l.length)) >= 2, "the level page shows the tile files' warnings");
  } finally {
    await browser.close();
  }
}

// Screenshots of the map at zooms 1 to 4, at places given by the address, by keys and by a drag,
// against crops of fenxtool render: every pixel equal.
async function casePixels() {
  const site = makeSite(levelFolder("levels", [["DEMO.FT1", demoWords()]]));
  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site));
    const url = siteUrl(site, "levels/DEMO_FT1.html");
    for (const [column, row, zoom] of [[0, 0, 1], [10, 5, 2], [40, 30, 3], [100, 70, 4], [60, 50, 1]]) {
      await openLevel(page, url + `#${column},${row},${zoom}`);
      compare(`#${column},${row},${zoom}`, await mapShot(page), render(zoom), column * TILE * zoom, row * TILE * zoom);
      check((await hash(page)) === `#${column},${row},${zoom}`, `the address keeps #${column},${row},${zoom}: ${await hash(page)}`);
    }

    // The far corner: the view is held at the map's end, the address names the cell there.
    await openLevel(page, url + "#127,89,1");
    const shot = await mapShot(page);
    const x = 2048 - shot.width, y = 1440 - shot.height;
    compare("#127,89,1 held at the map's end", shot, render(1), x, y);
    check((await hash(page)) === `#${Math.floor(x / 16)},${Math.floor(y / 16)},1`, "the held place in the address: " + (await hash(page)));

    // Arrow keys move a cell; the address follows; + zooms in about the centre.
    await openLevel(page, url + "#10,5,2");
    for (const key of ["ArrowRight", "ArrowRight", "ArrowRight", "ArrowDown"]) await act(page, () => page.keyboard.press(key));
    check((await hash(page)) === "#13,6,2", "arrows move a cell each: " + (await hash(page)));
    compare("after the arrows", await mapShot(page), render(2), 13 * 32, 6 * 32);

    // A drag moves by whole device pixels, not by cells.
    await openLevel(page, url + "#20,20,1");
    const box = await (await page.$("#map")).boundingBox();
    await page.mouse.move(box.x + 300, box.y + 200);
    await page.mouse.down();
    await page.mouse.move(box.x + 280, box.y + 190, { steps: 4 });
    await page.mouse.move(box.x + 263, box.y + 179, { steps: 4 });
    await page.mouse.up();
    compare("after a drag of (-37, -21)", await mapShot(page), render(1), 320 + 37, 320 + 21);

    // Objects as numbers (Tab), as render --numbers draws them; Tab again gives the sprites back.
    await openLevel(page, url + "#30,40,2");
    await act(page, () => page.keyboard.press("Tab"));
    compare("numbers (Tab)", await mapShot(page), render(2, true), 30 * 32, 40 * 32);
    await act(page, () => page.keyboard.press("Tab"));
    compare("sprites again (Tab)", await mapShot(page), render(2), 30 * 32, 40 * 32);
  } finally {
    await browser.close();
  }
}

// At a device pixel ratio of 2, zoom 1 draws 2 by 2 device pixels a map pixel: render's zoom 2.
async function casePixelsDpr2() {
  const site = makeSite(levelFolder("levels", [["DEMO.FT1", demoWords()]]));
  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site), { width: 700, height: 500, deviceScaleFactor: 2 });
    const url = siteUrl(site, "levels/DEMO_FT1.html");
    await openLevel(page, url + "#12,9,1");
    compare("#12,9,1 at DPR 2", await mapShot(page), render(2), 12 * 32, 9 * 32);
    await openLevel(page, url + "#12,9,2");
    compare("#12,9,2 at DPR 2", await mapShot(page), render(4), 12 * 64, 9 * 64);
  } finally {
    await browser.close();
  }
}

// The viewer-frame mode: exactly fenxview's 640 by 480 frame (render --view), its scroll held in
// the zoom's limits, zoom 3's 213 virtual pixels across 640 included; letters framed on request.
async function caseFrame() {
  const site = makeSite(levelFolder("levels", [["DEMO.FT1", demoWords()]]));
  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site), { width: 1000, height: 720, deviceScaleFactor: 1 });
    const url = siteUrl(site, "levels/DEMO_FT1.html");
    const frameShot = async () => {
      const shot = await mapShot(page);
      const frame = new PNG({ width: 640, height: 480 });
      PNG.bitblt(shot, frame, 0, 0, 640, 480, 0, 0);
      return frame;
    };
    // Column, row, zoom; the place the viewer holds it at.
    for (const [column, row, zoom, held] of [[0, 0, 1, "0,0"], [17, 9, 3, "17,9"], [127, 89, 3, "114,80"], [33, 21, 2, "33,21"],
                                             [127, 89, 4, "118,82"], [95, 70, 1, "88,60"], [5, 40, 3, "5,40"]]) {
      await openLevel(page, url + `#${column},${row},${zoom},frame`);
      const out = path.join(work, `view-${column}-${row}-${zoom}.png`);
      fenxtool(["render", path.join(DEMO, "DEMO.FT1"), "--zoom", String(zoom), "--view", `${column},${row}`, "-o", out]);
      compare(`the frame at #${column},${row},${zoom}`, await frameShot(), readPng(fs.readFileSync(out)), 0, 0);
      check((await hash(page)) === `#${held},${zoom},frame`, `the frame held at ${held}: ${await hash(page)}`);
    }
    // V leaves the frame at its place; V again goes back; a cell in the frame reads as its own.
    await openLevel(page, url + "#17,9,3,frame");
    await act(page, () => page.keyboard.press("v"));
    check((await hash(page)) === "#17,9,3", "V leaves the frame at its place: " + (await hash(page)));
    await act(page, () => page.keyboard.press("v"));
    await act(page, () => page.keyboard.press("ArrowRight"));
    check((await hash(page)) === "#18,9,3,frame", "an arrow moves the frame a cell: " + (await hash(page)));
    const box = await (await page.$("#map")).boundingBox();
    await page.mouse.move(box.x + 639, box.y + 479);  // virtual (212, 159): cell 13, row 9 from (18, 9)
    check((await page.$eval("#hover", (e) => e.textContent)).startsWith("column 31, row 18 · "), "hover in the frame at zoom 3");

    // The letters: framed where they stand, the letter check's answer shown.
    const words = demoWords();
    for (const [code, mode] of [[0x3037, ""], [0x303a, ",frame"]]) {
      const at = words.indexOf(code), column = at % COLUMNS, row = Math.floor(at / COLUMNS);
      await openLevel(page, url + `#${column},${row},2${mode}`);
      check((await hash(page)) === `#${column},${row},2${mode}`, "a letter at the corner: " + (await hash(page)));
      await act(page, () => page.keyboard.press(mode ? "F1" : "l"));
      const shot = await mapShot(page);
      const yellow = (x, y) => shot.data.slice((y * shot.width + x) * 4, (y * shot.width + x) * 4 + 3).join() === "255,255,0";
      check(yellow(0, 0) && yellow(1, 17) && yellow(31, 31) && !yellow(2, 2), `the letter ${code.toString(16)} framed${mode}`);
      check((await page.$eval("#letter-check", (e) => e.textContent)).length > 0, "the letter check's answer shown");
    }
  } finally {
    await browser.close();
  }
}

// Hover and tap read a cell's word and its reading; + - the wheel, F and the zoom buttons; the
// layer switches; the address opens the same view.
async function caseInput() {
  const words = demoWords();
  // A row of every kind of word at the top-left corner.
  // The readings are those every report of fenxtool prints (the level library's WordText).
  const cells = [[0x0000, "empty"], [0x0621, "BACK1 frame 1 (low bits 1)"], [0x0640, "BACK1 frame 2"],
                 [0x1e5f, "SOLID1 frame 2 (low bits 31)"], [0x3037, "object 55: letter F"], [0x303a, "object 58: letter X"],
                 [0x3005, "object 5"], [0x3123, "0x3123 drawn as object 35"]];
  cells.forEach(([word], i) => { words[i] = word; });
  const site = makeSite(levelFolder("levels", [["CELLS.FT1", words]]));
  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site));
    const url = siteUrl(site, "levels/CELLS_FT1.html");
    await openLevel(page, url + "#0,0,2");
    const box = await (await page.$("#map")).boundingBox();
    for (const [i, [word, reading]] of cells.entries()) {
      await page.mouse.move(box.x + i * 32 + 16, box.y + 16);
      const text = await page.$eval("#hover", (e) => e.textContent);
      const hex = "0x" + word.toString(16).toUpperCase().padStart(4, "0");
      check(text === `column ${i}, row 0 · ${hex} · ${reading}`, `hover on (${i}, 0): "${text}"`);
    }
    await page.mouse.move(box.x + 5 * 32 + 40, box.y + 3 * 32 + 3);  // column 6, row 3
    check((await page.$eval("#hover", (e) => e.textContent)).startsWith("column 6, row 3 · 0x"), "hover on (6, 3)");
    // A tap reads the cell under it too.
    await page.mouse.move(box.x + 200, box.y + 300);
    await page.mouse.down();
    await page.mouse.up();
    check((await page.$eval("#hover", (e) => e.textContent)).startsWith("column 6, row 9 · "), "a tap on (6, 9)");

    // Zoom: keys, buttons, the wheel, about the centre or the pointer; the address follows.
    await openLevel(page, url + "#40,40,2");
    await act(page, () => page.keyboard.press("+"));
    check((await hash(page)).endsWith(",3"), "+ zooms in: " + (await hash(page)));
    await act(page, () => page.keyboard.press("-"));
    await act(page, () => page.keyboard.press("-"));
    check((await hash(page)).endsWith(",1"), "- zooms out: " + (await hash(page)));
    await act(page, () => page.keyboard.press("f"));
    check((await hash(page)) === "#0,0,fit", "F fits the map: " + (await hash(page)));
    const fit = await mapShot(page);
    check(fit.data[0] !== OUTSIDE[0] || fit.data[1] !== OUTSIDE[1], "the fitted map is drawn at the corner");
    await act(page, () => page.click("[data-zoom='4']"));
    check((await hash(page)).endsWith(",4"), "the zoom 4 button: " + (await hash(page)));
    await act(page, async () => {
      await page.mouse.move(box.x + 100, box.y + 100);
      await page.mouse.wheel({ deltaY: 120 });
    });
    check((await hash(page)).endsWith(",3"), "the wheel down zooms out: " + (await hash(page)));
    // Zooming about the pointer keeps the map point under it.
    await openLevel(page, url + "#10,10,1");
    await page.mouse.move(box.x + 160, box.y + 96);  // map pixel (320, 256): cell (20, 16)
    await act(page, () => page.mouse.wheel({ deltaY: -120 }));
    await page.mouse.move(box.x + 160, box.y + 96);
    check((await page.$eval("#hover", (e) => e.textContent)).startsWith("column 20, row 16 · "), "the wheel zooms about the pointer");
    check((await hash(page)).endsWith(",2"), "the wheel up zooms in: " + (await hash(page)));

    // Layers: the background off, objects off, the grid on each change the picture; all back on
    // gives the render's pixels again.
    await openLevel(page, url + "#0,0,1");
    const base = await mapShot(page);
    const differs = (a, b) => a.data.some((v, i) => v !== b.data[i]);
    for (const [what, on, off] of [
      ["background", () => page.click("#layer-background"), () => page.click("#layer-background")],
      ["objects none", () => page.select("#layer-objects", "none"), () => page.select("#layer-objects", "sprites")],
      ["grid (G)", () => page.keyboard.press("g"), () => page.keyboard.press("G")],
      ["background (B)", () => page.keyboard.press("b"), () => page.keyboard.press("B")],
    ]) {
      await act(page, on);
      check(differs(await mapShot(page), base), `the ${what} switch changes the map`);
      await act(page, off);
      check(!differs(await mapShot(page), base), `the ${what} switch back gives the map again`);
    }
    // The grid's lines lie on the cells' edges.
    await act(page, () => page.click("#layer-grid"));
    const grid = await mapShot(page);
    const at = (x, y) => grid.data.slice((y * grid.width + x) * 4, (y * grid.width + x) * 4 + 3).join();
    const plain = (x, y) => base.data.slice((y * base.width + x) * 4, (y * base.width + x) * 4 + 3).join();
    check(at(16, 5) !== plain(16, 5) && at(17, 5) === plain(17, 5) && at(5, 32) !== plain(5, 32), "grid lines on the cells' edges");

    // A link opens the same view: a new page on the address.
    await openLevel(page, url + "#25,12,3");
    await act(page, () => page.keyboard.press("ArrowLeft"));
    const link = page.url();
    check(link.endsWith("#24,12,3"), "the address after a move: " + link);
    const other = await watchedPage(browser, folderUrl(site));
    await openLevel(other, link);
    compare("the link's view", await mapShot(other), render(3), 24 * 48, 12 * 48);
    compare("the view it was taken from", await mapShot(page), render(3), 24 * 48, 12 * 48);
    // Changing the address moves the view.
    await act(page, () => page.evaluate(() => { location.hash = "#3,4,1"; }));
    check((await hash(page)) === "#3,4,1", "a new address is followed");
  } finally {
    await browser.close();
  }
}

// Names from users' files: shown as text on the index and the level pages, never run.
async function caseHostile() {
  const words = demoWords();
  const names = [
    Buffer.from("<img src=x onerror=alert(1)>.FT1"),
    Buffer.from("<svg onload=alert(2)><script>alert(4)<\\script>.FT1"),
    Buffer.from("\"quote'&amp;.FT1"),
    Buffer.from("#hash?query%2F.FT1"),
    Buffer.from("back\\slash.FT1"),
    Buffer.from("-leading.FT1"),
    Buffer.from("..dots...FT1"),
    Buffer.from("javascript:alert(3).FT1"),
    Buffer.concat([Buffer.from("bad"), Buffer.from([0xff, 0xfe, 0x80]), Buffer.from(".FT1")]),
    Buffer.from("\u2028line\u2029sep.FT1"),
  ];
  const folder = levelFolder("hostile", names.map((n) => [n, words]));
  const site = path.join(work, "SITE");
  fenxtool(["site", folder, "-o", site]);
  // Nothing outside the site's folder: its own files only, the levels' folder unchanged.
  check(fs.readdirSync(work).sort().join() === "SITE,hostile", "files beside the site: " + fs.readdirSync(work));
  check(fs.readdirSync(folder).length === names.length + 8, "the levels' folder unchanged");

  const shown = names.map((n) => n.toString("utf8").replace(/[\u0000-\u001f\u007f]/g, "\ufffd"))
    .sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b)));
  const expected = names.slice().sort(Buffer.compare).map((n) => n.toString("utf8"));
  const browser = await launch();
  try {
    const page = await watchedPage(browser, folderUrl(site));
    await page.goto(siteUrl(site, "index.html"), { waitUntil: "load" });
    const cards = await page.$$eval(".card .name", (l) => l.map((e) => e.textContent));
    check(JSON.stringify(cards) === JSON.stringify(expected), "the names as text, in name order: " + JSON.stringify(cards));
    check(shown.length === cards.length, "a card for every name");
    check((await page.$$("img[src='x'], script:not([src])")).length === 0, "no element made of a name");
    const links = await page.$$eval(".card a", (l) => l.map((a) => a.getAttribute("href")));
    check(links.every((href) => /^levels\/[A-Za-z0-9_]+\.html$/.test(href)), "links of plain names: " + links);
    for (const href of links) {
      const level = await watchedPage(browser, folderUrl(site));
      await openLevel(level, siteUrl(site, href));
      const title = await level.$eval("#level-name", (e) => e.textContent);
      check(expected.includes(title), "the page's name as text: " + JSON.stringify(title));
      check((await level.title()).startsWith(title), "the title as text: " + (await level.title()));
      check((await level.$$("img, script:not([src])")).length === 0, "no element made of a name on " + href);
      await level.close();
    }
  } finally {
    await browser.close();
  }
}

// Served by a plain static server on 127.0.0.1: the same pages, every request to that server.
async function caseServer() {
  const site = makeSite(levelFolder("levels", [["DEMO.FT1", demoWords()]]));
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".txt": "text/plain" };
  const server = http.createServer((request, response) => {
    const file = path.join(site, decodeURIComponent(new URL(request.url, "http://x").pathname));
    if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream" });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const origin = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launch();
  try {
    const page = await watchedPage(browser, origin);
    await page.goto(origin + "index.html", { waitUntil: "load" });
    await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click(".card a")]);
    await page.waitForSelector("body[data-ready='1']");
    await openLevel(page, origin + "levels/DEMO_FT1.html#50,50,2");
    compare("served, #50,50,2", await mapShot(page), render(2), 50 * 32, 50 * 32);
    // Read from the page (a text file shown by itself would have the browser ask for a favicon).
    const notice = await page.evaluate(() => fetch("../NOTICE.txt").then((r) => r.text()));
    check(notice.includes("GNU Unifont") && notice.includes("MIT"), "the notice names the glyphs' and the site's licences");
  } finally {
    await browser.close();
    server.close();
  }
}

const cases = { index: caseIndex, pixels: casePixels, frame: caseFrame, "pixels-dpr2": casePixelsDpr2, input: caseInput, hostile: caseHostile, server: caseServer };
if (!cases[CASE] || !FENXTOOL || !DEMO) {
  console.error("usage: node site_test.mjs " + Object.keys(cases).join("|") + " --fenxtool PATH --demo DIR");
  process.exit(2);
}
try {
  await cases[CASE]();
} catch (error) {
  failures.push("the case stopped: " + (error.stack || error));
}
for (const failure of failures) console.error("FAILED: " + failure);
console.log(failures.length ? `${CASE}: ${failures.length} failures` : `${CASE}: passed`);
process.exit(failures.length ? 1 : 0);
