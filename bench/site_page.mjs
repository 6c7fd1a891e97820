// A level page of fenxtool site in headless chromium, from navigation to its first drawn map,
// against a page that shows the same level's PNG in one <img> (its load and decode), each the
// median of RUNS loads in a fresh page, interleaved. One line:
//   site_page page_ms=... floor_img_ms=... ratio=... goal<=2.00 ok|MISSED
//   node bench/site_page.mjs SITE STEM PICTURE.png RUNS
import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const require = createRequire(new URL("../tests/web/package.json", import.meta.url));
const puppeteer = (await import(require.resolve("puppeteer-core"))).default;
const [site, stem, picture, runsText] = process.argv.slice(2);
const runs = Number(runsText) || 15;

// The floor's page, beside the level pages: the picture and nothing else.
fs.copyFileSync(picture, path.join(site, "levels", "floor.png"));
fs.writeFileSync(path.join(site, "levels", "floor.html"),
  '<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="icon" href="data:,"></head><body style="margin:0">' +
  '<img id="map" src="floor.png" style="image-rendering: pixelated"><script src="floor.js"></script></body></html>\n');
fs.writeFileSync(path.join(site, "levels", "floor.js"),
  'const image = document.getElementById("map");\n' +
  'image.decode().then(() => requestAnimationFrame(() => { document.body.dataset.ready = "1"; document.body.dataset.at = performance.now(); }));\n');

const args = ["--force-color-profile=srgb", "--disable-gpu"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, args });
// Milliseconds from the navigation's start to the page's mark of its first drawn picture.
async function load(file) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 720 });
  await page.goto(pathToFileURL(path.join(site, "levels", file)).href);
  await page.waitForSelector("body[data-ready='1']");
  // Each page marks the time its picture was drawn: the viewer's first frame, the image decoded.
  const ms = await page.evaluate(() => Number(document.body.dataset.firstDrawn || document.body.dataset.at));
  await page.close();
  return ms;
}
const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const pageMs = [], floorMs = [];
await load(stem + ".html");
await load("floor.html");
for (let i = 0; i < runs; ++i) {
  pageMs.push(await load(stem + ".html"));
  floorMs.push(await load("floor.html"));
}
await browser.close();
const page = median(pageMs), floor = median(floorMs), ratio = page / floor;
console.log(`site_page page_ms=${page.toFixed(1)} floor_img_ms=${floor.toFixed(1)} ratio=${ratio.toFixed(2)} goal<=2.00 ${ratio <= 2 ? "ok" : "MISSED"}`);
