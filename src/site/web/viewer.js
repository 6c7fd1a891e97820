// The map viewer of a level page: the level's cells drawn as fenxview draws them (each cell's
// background, then its object, cell after cell, row by row), from the data in window.fenxLevel
// (the page's STEM.js) and the site's images, whose alpha is already 0 or 255 so that the
// canvas's blending changes nothing. The whole map is drawn once at zoom 1 into an off-screen
// canvas for the chosen layers; the page's canvas shows it at an integer scale by nearest
// neighbour: zoom z is z * round(devicePixelRatio) device pixels per map pixel. Fit scales freely.
//
// Input: drag or the arrow keys to pan (a cell a key), the wheel, + and -, 1 to 4 and F to zoom,
// Tab for objects as numbers or sprites, G for the grid, B for the background. The address keeps
// the view as #COL,ROW,ZOOM (the cell at the top-left corner; ZOOM 1 to 4 or "fit").
(function () {
  "use strict";

  const TILE = 16, COLUMNS = 128, ROWS = 90;
  const MAP_WIDTH = COLUMNS * TILE, MAP_HEIGHT = ROWS * TILE;
  const NUMBER_WIDTH = 32;  // the numbers' glyph cells: three digits reach 24 pixels
  const OUTSIDE = "#202020";  // the page around a map smaller than the window

  const level = window.fenxLevel;
  const canvas = document.getElementById("map");
  const viewport = document.getElementById("viewport");
  const hover = document.getElementById("hover");
  const context = canvas.getContext("2d", { alpha: false });

  function decodeGrid(base64) {
    const bytes = atob(base64);
    const grid = new Uint16Array(COLUMNS * ROWS);
    for (let i = 0; i < grid.length; ++i) grid[i] = bytes.charCodeAt(2 * i) | (bytes.charCodeAt(2 * i + 1) << 8);
    return grid;
  }
  const words = decodeGrid(level.words);
  const background = decodeGrid(level.background);

  const view = {
    zoom: 1,          // 1 to 4, or "fit"
    x: 0, y: 0,       // the view's top-left corner in device pixels of the scaled map
    background: true,
    objects: "sprites",  // "sprites", "numbers" or "none"
    grid: false,
  };

  // --- images ------------------------------------------------------------------------------------

  const images = { tiles: [], sheet: null, numbers: null };
  function loadImage(src) {
    return new Promise(function (resolve) {
      if (!src) return resolve(null);
      const image = new Image();
      image.onload = function () { resolve(image); };
      image.onerror = function () { warn("an image of the site is missing: " + src); resolve(null); };
      image.src = src;
    });
  }
  function warn(text) {
    let list = document.getElementById("warnings");
    if (!list) {
      list = document.createElement("ul");
      list.id = "warnings";
      viewport.parentNode.insertBefore(list, viewport);
    }
    const item = document.createElement("li");
    item.textContent = text;
    list.appendChild(item);
  }

  // --- the map at zoom 1 -------------------------------------------------------------------------

  const map = document.createElement("canvas");
  map.width = MAP_WIDTH;
  map.height = MAP_HEIGHT;
  const mapContext = map.getContext("2d");

  function drawTile(word, x, y) {
    const slot = Math.floor(word / 1536), frame = Math.floor((word % 1536) / 32);
    const image = images.tiles[slot];
    if (image && frame < level.frames[slot]) mapContext.drawImage(image, 0, frame * TILE, TILE, TILE, x, y, TILE, TILE);
  }
  function drawSprite(number, x, y) {
    if (number < level.sheetFrames) mapContext.drawImage(images.sheet, 0, number * TILE, TILE, TILE, x, y, TILE, TILE);
  }
  function drawNumber(number, x, y) {
    if (images.numbers) {
      mapContext.drawImage(images.numbers, 0, number * TILE, NUMBER_WIDTH, TILE, x, y, NUMBER_WIDTH, TILE);
    }
  }

  function drawWholeMap() {
    mapContext.fillStyle = level.clear;
    mapContext.fillRect(0, 0, MAP_WIDTH, MAP_HEIGHT);
    const sheet = images.sheet !== null;
    for (let row = 0, i = 0; row < ROWS; ++row) {
      for (let column = 0; column < COLUMNS; ++column, ++i) {
        const x = column * TILE, y = row * TILE;
        const back = background[i];
        if (view.background && back !== 0) {
          // Words from 0x3000 up left in the background are drawn as objects, whatever the toggle.
          if (back >= 0x3000) {
            if (sheet) drawSprite(back & 0xFF, x, y); else drawNumber(back & 0xFF, x, y);
          } else {
            drawTile(back, x, y);
          }
        }
        const word = words[i];
        if ((word & 0xFF00) === 0x3000 && view.objects !== "none") {
          if (view.objects === "numbers" || !sheet) drawNumber(word & 0xFF, x, y); else drawSprite(word & 0xFF, x, y);
        }
      }
    }
  }

  // --- the view ----------------------------------------------------------------------------------

  function pixelRatio() { return window.devicePixelRatio || 1; }
  function deviceScale() { return Math.max(1, Math.round(pixelRatio())); }
  function scaleOf(zoom) {
    if (zoom === "fit") return Math.min(canvas.width / MAP_WIDTH, canvas.height / MAP_HEIGHT);
    return zoom * deviceScale();
  }
  function clampView() {
    const s = scaleOf(view.zoom);
    const maxX = Math.max(0, Math.ceil(MAP_WIDTH * s) - canvas.width);
    const maxY = Math.max(0, Math.ceil(MAP_HEIGHT * s) - canvas.height);
    view.x = Math.min(Math.max(0, Math.round(view.x)), maxX);
    view.y = Math.min(Math.max(0, Math.round(view.y)), maxY);
  }

  // The canvas covers the viewport in whole device pixels, its corner on a device pixel's, so that
  // no map pixel is resampled on the way to the screen.
  function fitCanvas() {
    const r = pixelRatio();
    const box = viewport.getBoundingClientRect();
    const left = (Math.ceil(box.left * r) - box.left * r) / r, top = (Math.ceil(box.top * r) - box.top * r) / r;
    const width = Math.max(1, Math.floor((box.width - left) * r));
    const height = Math.max(1, Math.floor((box.height - top) * r));
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    canvas.style.left = left + "px";
    canvas.style.top = top + "px";
    canvas.style.width = width / r + "px";
    canvas.style.height = height / r + "px";
  }

  let frame = 0;
  function draw() {
    fitCanvas();
    clampView();
    const s = scaleOf(view.zoom);
    context.fillStyle = OUTSIDE;
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (view.zoom === "fit") {
      context.imageSmoothingEnabled = s < 1;
      context.imageSmoothingQuality = "high";
      context.drawImage(map, 0, 0, MAP_WIDTH, MAP_HEIGHT, 0, 0, MAP_WIDTH * s, MAP_HEIGHT * s);
    } else {
      // Whole map pixels from the one under the corner, so that every map pixel is s by s.
      context.imageSmoothingEnabled = false;
      const sx = Math.floor(view.x / s), sy = Math.floor(view.y / s);
      const dx = sx * s - view.x, dy = sy * s - view.y;
      const sw = Math.min(MAP_WIDTH - sx, Math.ceil((canvas.width - dx) / s));
      const sh = Math.min(MAP_HEIGHT - sy, Math.ceil((canvas.height - dy) / s));
      if (sw > 0 && sh > 0) context.drawImage(map, sx, sy, sw, sh, dx, dy, sw * s, sh * s);
    }
    if (view.grid) drawGrid(s);
    document.body.dataset.frame = String(++frame);
    rememberPlace();
  }

  function drawGrid(s) {
    context.fillStyle = "rgba(255, 255, 255, 0.4)";
    const cell = TILE * s;
    const right = Math.min(canvas.width, MAP_WIDTH * s - view.x), bottom = Math.min(canvas.height, MAP_HEIGHT * s - view.y);
    for (let c = Math.ceil(view.x / cell); c * cell - view.x < right; ++c) {
      context.fillRect(Math.round(c * cell - view.x), 0, 1, bottom);
    }
    for (let r = Math.ceil(view.y / cell); r * cell - view.y < bottom; ++r) {
      context.fillRect(0, Math.round(r * cell - view.y), right, 1);
    }
  }

  // Zoom to `zoom`, keeping the map point under the device pixel (px, py) of the canvas in place.
  function setZoom(zoom, px, py) {
    if (px === undefined) { px = canvas.width / 2; py = canvas.height / 2; }
    const before = scaleOf(view.zoom), after = scaleOf(zoom);
    const mapX = (view.x + px) / before, mapY = (view.y + py) / before;
    view.zoom = zoom;
    view.x = mapX * after - px;
    view.y = mapY * after - py;
    draw();
    markZoom();
  }
  const ZOOMS = ["fit", 1, 2, 3, 4];
  function stepZoom(step, px, py) {
    const i = ZOOMS.indexOf(view.zoom);
    const next = ZOOMS[Math.min(Math.max(i + step, 0), ZOOMS.length - 1)];
    if (next !== view.zoom) setZoom(next, px, py);
  }
  function markZoom() {
    for (const button of document.querySelectorAll("[data-zoom]")) {
      button.classList.toggle("chosen", String(view.zoom) === button.dataset.zoom);
    }
  }

  function panCells(columns, rows) {
    if (view.zoom === "fit") return;
    const cell = TILE * scaleOf(view.zoom);
    view.x = (Math.floor(view.x / cell) + columns) * cell;
    view.y = (Math.floor(view.y / cell) + rows) * cell;
    draw();
  }

  function setLayers() {
    drawWholeMap();
    draw();
  }

  // --- the address: #COL,ROW,ZOOM ----------------------------------------------------------------

  function place() {
    const cell = TILE * scaleOf(view.zoom);
    if (view.zoom === "fit") return "0,0,fit";
    return Math.floor(view.x / cell) + "," + Math.floor(view.y / cell) + "," + view.zoom;
  }
  function rememberPlace() {
    const hash = "#" + place();
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }
  function readPlace() {
    const match = /^#(\d{1,3}),(\d{1,3}),([1-4]|fit)$/.exec(location.hash);
    if (!match) return false;
    view.zoom = match[3] === "fit" ? "fit" : Number(match[3]);
    const cell = TILE * scaleOf(view.zoom);
    view.x = Math.min(Number(match[1]), COLUMNS - 1) * cell;
    view.y = Math.min(Number(match[2]), ROWS - 1) * cell;
    return true;
  }

  // --- reading a cell ----------------------------------------------------------------------------

  function cellAt(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    const r = pixelRatio(), s = scaleOf(view.zoom);
    const mapX = (view.x + (clientX - rect.left) * r) / s, mapY = (view.y + (clientY - rect.top) * r) / s;
    const column = Math.floor(mapX / TILE), row = Math.floor(mapY / TILE);
    if (column < 0 || row < 0 || column >= COLUMNS || row >= ROWS) return null;
    return { column: column, row: row };
  }
  function hex(word) { return "0x" + word.toString(16).toUpperCase().padStart(4, "0"); }
  function readCell(clientX, clientY) {
    const cell = cellAt(clientX, clientY);
    if (!cell) {
      hover.textContent = "Outside the map.";
      return;
    }
    const word = words[cell.row * COLUMNS + cell.column];
    const reading = Object.prototype.hasOwnProperty.call(level.readings, word) ? level.readings[word] : "";
    hover.textContent = "column " + cell.column + ", row " + cell.row + ": " + hex(word) + " " + reading;
  }

  // --- input -------------------------------------------------------------------------------------

  let drag = null;
  canvas.addEventListener("pointerdown", function (event) {
    drag = { x: event.clientX, y: event.clientY, viewX: view.x, viewY: view.y, moved: false };
    canvas.setPointerCapture(event.pointerId);
    viewport.focus({ preventScroll: true });
  });
  canvas.addEventListener("pointermove", function (event) {
    if (drag) {
      const r = pixelRatio();
      const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
      if (Math.abs(dx) + Math.abs(dy) > 2) drag.moved = true;
      if (drag.moved && view.zoom !== "fit") {
        view.x = drag.viewX - Math.round(dx * r);
        view.y = drag.viewY - Math.round(dy * r);
        draw();
      }
    }
    readCell(event.clientX, event.clientY);
  });
  function endDrag(event) {
    if (drag && !drag.moved) readCell(event.clientX, event.clientY);  // a tap reads the cell
    drag = null;
  }
  canvas.addEventListener("pointerup", endDrag);
  canvas.addEventListener("pointercancel", function () { drag = null; });

  canvas.addEventListener("wheel", function (event) {
    event.preventDefault();
    const rect = canvas.getBoundingClientRect(), r = pixelRatio();
    stepZoom(event.deltaY < 0 ? 1 : -1, (event.clientX - rect.left) * r, (event.clientY - rect.top) * r);
  }, { passive: false });

  document.addEventListener("keydown", function (event) {
    if (event.ctrlKey || event.metaKey || event.altKey) return;
    // A list takes its own keys; a checkbox or button leaves them to the map.
    if (event.target instanceof HTMLSelectElement && event.key !== "Tab") return;
    const actions = {
      ArrowLeft: function () { panCells(-1, 0); },
      ArrowRight: function () { panCells(1, 0); },
      ArrowUp: function () { panCells(0, -1); },
      ArrowDown: function () { panCells(0, 1); },
      "+": function () { stepZoom(1); },
      "=": function () { stepZoom(1); },
      "-": function () { stepZoom(-1); },
      "1": function () { setZoom(1); }, "2": function () { setZoom(2); },
      "3": function () { setZoom(3); }, "4": function () { setZoom(4); },
      f: function () { setZoom("fit"); }, F: function () { setZoom("fit"); },
      Tab: function () {
        view.objects = view.objects === "numbers" ? "sprites" : "numbers";
        document.getElementById("layer-objects").value = view.objects;
        setLayers();
      },
      g: function () { toggle("layer-grid", "grid"); }, G: function () { toggle("layer-grid", "grid"); },
      b: function () { toggle("layer-background", "background"); setLayers(); },
      B: function () { toggle("layer-background", "background"); setLayers(); },
    };
    const action = actions[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  });
  function toggle(id, key) {
    view[key] = !view[key];
    document.getElementById(id).checked = view[key];
    draw();
  }

  for (const button of document.querySelectorAll("[data-zoom]")) {
    button.addEventListener("click", function () {
      setZoom(button.dataset.zoom === "fit" ? "fit" : Number(button.dataset.zoom));
    });
  }
  document.getElementById("zoom-in").addEventListener("click", function () { stepZoom(1); });
  document.getElementById("zoom-out").addEventListener("click", function () { stepZoom(-1); });
  document.getElementById("layer-background").addEventListener("change", function (event) {
    view.background = event.target.checked;
    setLayers();
  });
  document.getElementById("layer-objects").addEventListener("change", function (event) {
    view.objects = event.target.value;
    setLayers();
    viewport.focus({ preventScroll: true });  // the keys go back to the map
  });
  document.getElementById("layer-grid").addEventListener("change", function (event) {
    view.grid = event.target.checked;
    draw();
  });
  window.addEventListener("resize", draw);
  window.addEventListener("hashchange", function () {
    if (readPlace()) {
      draw();
      markZoom();
    }
  });

  // --- start ---------------------------------------------------------------------------------------

  Promise.all([
    Promise.all(level.tiles.map(loadImage)), loadImage(level.sheet), loadImage(level.numbers),
  ]).then(function (loaded) {
    images.tiles = loaded[0];
    images.sheet = loaded[1];
    images.numbers = loaded[2];
    fitCanvas();
    readPlace();
    drawWholeMap();
    draw();
    markZoom();
    viewport.focus({ preventScroll: true });
    document.body.dataset.ready = "1";
  });
})();
