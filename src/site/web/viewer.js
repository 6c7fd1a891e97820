// The map viewer of a level page: the level's cells drawn as fenxview draws them (each cell's
// background, then its object, cell after cell, row by row), from the data in window.fenxLevel
// (the page's STEM.js) and the site's images, whose alpha is already 0 or 255 so that the
// canvas's blending changes nothing. The whole map is drawn once at zoom 1 into an off-screen
// canvas for the chosen layers; the page's canvas shows it at an integer scale by nearest
// neighbour: zoom z is z * round(devicePixelRatio) device pixels per map pixel. Fit scales freely.
//
// The viewer-frame mode shows exactly fenxview's 640 by 480 window at a scroll position and zoom.
//
// Input: drag or the arrow keys to pan (a cell a key), the wheel, + and -, 1 to 4 and F to zoom,
// Tab for objects as numbers or sprites, G for the grid, B for the background, L or F1 for the
// letters, V for the viewer's frame. The address keeps the view as #COL,ROW,ZOOM (the cell at the
// top-left corner; ZOOM 1 to 4 or "fit"), and #COL,ROW,ZOOM,frame in the viewer's frame.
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
    letters: false,      // the letters' cells framed, and the letter check's answer
    viewerFrame: false,  // fenxview's 640 by 480 frame instead of the whole map
    column: 0, row: 0,   // the frame's scroll position, as the viewer keeps it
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

  // --- drawing cells, as the viewer does -----------------------------------------------------------

  // Draws the cells of columns first..first+columns-1 and rows top..top+rows-1 into target, cell
  // (first, top) at (0, 0), row by row, each cell's background and then its object, so that a
  // three-digit number reaching into the next cell is painted over by that cell's tile.
  function drawCells(target, first, top, columns, rows) {
    const sheet = images.sheet !== null;
    const tile = function (word, x, y) {
      const slot = Math.floor(word / 1536), frame = Math.floor((word % 1536) / 32);
      const image = images.tiles[slot];
      if (image && frame < level.frames[slot]) target.drawImage(image, 0, frame * TILE, TILE, TILE, x, y, TILE, TILE);
    };
    const sprite = function (number, x, y) {
      if (number < level.sheetFrames) target.drawImage(images.sheet, 0, number * TILE, TILE, TILE, x, y, TILE, TILE);
    };
    const text = function (number, x, y) {
      if (images.numbers) target.drawImage(images.numbers, 0, number * TILE, NUMBER_WIDTH, TILE, x, y, NUMBER_WIDTH, TILE);
    };
    for (let row = top; row < Math.min(top + rows, ROWS); ++row) {
      for (let column = first; column < Math.min(first + columns, COLUMNS); ++column) {
        const i = row * COLUMNS + column;
        const x = (column - first) * TILE, y = (row - top) * TILE;
        const back = background[i];
        if (view.background && back !== 0) {
          // Words from 0x3000 up left in the background are drawn as objects, whatever the toggle.
          if (back >= 0x3000) {
            if (sheet) sprite(back & 0xFF, x, y); else text(back & 0xFF, x, y);
          } else {
            tile(back, x, y);
          }
        }
        const word = words[i];
        if ((word & 0xFF00) === 0x3000 && view.objects !== "none") {
          if (view.objects === "numbers" || !sheet) text(word & 0xFF, x, y); else sprite(word & 0xFF, x, y);
        }
      }
    }
  }

  // The whole map at zoom 1, for the chosen layers.
  const map = document.createElement("canvas");
  map.width = MAP_WIDTH;
  map.height = MAP_HEIGHT;
  const mapContext = map.getContext("2d");
  function drawWholeMap() {
    mapContext.fillStyle = level.clear;
    mapContext.fillRect(0, 0, MAP_WIDTH, MAP_HEIGHT);
    drawCells(mapContext, 0, 0, COLUMNS, ROWS);
  }
  // Only the cells the view shows, at their places in the whole map, with the column left of them
  // (whose numbers reach into the first), in the viewer's order.
  function drawCellsInView() {
    mapContext.fillStyle = level.clear;
    mapContext.fillRect(0, 0, MAP_WIDTH, MAP_HEIGHT);
    if (view.viewerFrame || view.zoom === "fit") return drawCells(mapContext, 0, 0, COLUMNS, ROWS);
    clampView();
    const cell = TILE * scaleOf(view.zoom);
    const first = Math.max(Math.floor(view.x / cell) - 1, 0), top = Math.floor(view.y / cell);
    const last = Math.ceil((view.x + canvas.width) / cell), bottom = Math.ceil((view.y + canvas.height) / cell);
    mapContext.setTransform(1, 0, 0, 1, first * TILE, top * TILE);
    drawCells(mapContext, first, top, last - first, bottom - top);
    mapContext.setTransform(1, 0, 0, 1, 0, 0);
  }

  // --- the viewer's frame ----------------------------------------------------------------------------

  // fenxview's 640 by 480 window at zoom z: a virtual resolution of 640 / z by 480 / z (integer
  // division: 213 across at zoom 3), the visible cells from the scroll position (a partly visible
  // last one included), the scroll held within the zoom's limits as the viewer holds it. A window
  // pixel shows the virtual pixel under its centre: x takes floor((x + 0.5) * 213 / 640) at zoom 3,
  // not a scaled canvas, so that its columns repeat 3 or 4 times as the viewer's do.
  const SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
  function frameGeometry(zoom) {
    const visibleColumns = Math.ceil(SCREEN_WIDTH / (TILE * zoom)), visibleRows = Math.ceil(SCREEN_HEIGHT / (TILE * zoom));
    return {
      virtualWidth: Math.floor(SCREEN_WIDTH / zoom), virtualHeight: Math.floor(SCREEN_HEIGHT / zoom),
      visibleColumns: visibleColumns, visibleRows: visibleRows,
      maxColumn: Math.max(COLUMNS - visibleColumns, 0), maxRow: Math.max(ROWS - visibleRows, 0),
    };
  }
  function clampScroll(zoom) {
    const g = frameGeometry(zoom);
    view.column = Math.min(Math.max(view.column, 0), g.maxColumn);
    view.row = Math.min(Math.max(view.row, 0), g.maxRow);
  }
  // The virtual pixel that window pixel p shows, for a side of `virtual` virtual pixels over `screen`.
  function virtualPixel(p, virtual, screen) { return Math.floor(((2 * p + 1) * virtual) / (2 * screen)); }

  const frameCells = document.createElement("canvas");
  const frameColumns = document.createElement("canvas");
  const frame = document.createElement("canvas");
  frame.width = SCREEN_WIDTH;
  frame.height = SCREEN_HEIGHT;
  function drawViewerFrame(zoom) {
    const g = frameGeometry(zoom);
    frameCells.width = g.visibleColumns * TILE;
    frameCells.height = g.visibleRows * TILE;
    const cells = frameCells.getContext("2d");
    cells.fillStyle = level.clear;
    cells.fillRect(0, 0, frameCells.width, frameCells.height);
    drawCells(cells, view.column, view.row, g.visibleColumns, g.visibleRows);
    // Columns, then rows, each copied one to one from the virtual pixel it shows.
    frameColumns.width = SCREEN_WIDTH;
    frameColumns.height = frameCells.height;
    const columns = frameColumns.getContext("2d");
    for (let x = 0; x < SCREEN_WIDTH; ++x) {
      columns.drawImage(frameCells, virtualPixel(x, g.virtualWidth, SCREEN_WIDTH), 0, 1, frameCells.height, x, 0, 1, frameCells.height);
    }
    const rows = frame.getContext("2d");
    for (let y = 0; y < SCREEN_HEIGHT; ++y) {
      rows.drawImage(frameColumns, 0, virtualPixel(y, g.virtualHeight, SCREEN_HEIGHT), SCREEN_WIDTH, 1, 0, y, SCREEN_WIDTH, 1);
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
  // The viewport's corner is first moved to a whole CSS pixel (the header's height is the font's),
  // since the browser places a canvas at a fraction of a pixel by its own rounding.
  let viewportShift = 0;
  function fitCanvas() {
    const r = pixelRatio();
    const natural = viewport.getBoundingClientRect().top - viewportShift;
    const shift = Math.ceil(natural - 1e-6) - natural;
    if (Math.abs(shift - viewportShift) > 1e-6) {
      viewportShift = shift;
      viewport.style.marginTop = shift + "px";
    }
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

  let drawn = 0;
  function draw() {
    fitCanvas();
    context.fillStyle = OUTSIDE;
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (view.viewerFrame) {
      clampScroll(view.zoom);
      drawViewerFrame(view.zoom);
      const R = deviceScale();
      context.imageSmoothingEnabled = false;
      context.drawImage(frame, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, 0, SCREEN_WIDTH * R, SCREEN_HEIGHT * R);
      if (view.letters) drawLetters();
      finishDrawing();
      return;
    }
    clampView();
    const s = scaleOf(view.zoom);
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
    if (view.letters) drawLetters();
    finishDrawing();
  }
  function finishDrawing() {
    document.body.dataset.frame = String(++drawn);
    rememberPlace();
  }

  // A cell's rectangle in device pixels of the canvas, in either mode.
  function cellBox(column, row) {
    if (view.viewerFrame) {
      const g = frameGeometry(view.zoom), R = deviceScale();
      // The first window pixel whose centre shows virtual pixel v, and so on.
      const edgeX = function (v) { return Math.max(0, Math.ceil((v * SCREEN_WIDTH) / g.virtualWidth - 0.5)); };
      const edgeY = function (v) { return Math.max(0, Math.ceil((v * SCREEN_HEIGHT) / g.virtualHeight - 0.5)); };
      const vx = (column - view.column) * TILE, vy = (row - view.row) * TILE;
      if (vx < 0 || vy < 0 || vx >= g.virtualWidth || vy >= g.virtualHeight) return null;
      const x0 = edgeX(vx), y0 = edgeY(vy);
      const x1 = Math.min(SCREEN_WIDTH, edgeX(vx + TILE)), y1 = Math.min(SCREEN_HEIGHT, edgeY(vy + TILE));
      return { x: x0 * R, y: y0 * R, width: (x1 - x0) * R, height: (y1 - y0) * R };
    }
    const s = scaleOf(view.zoom);
    return { x: column * TILE * s - view.x, y: row * TILE * s - view.y, width: TILE * s, height: TILE * s };
  }

  // The letters' cells framed in yellow, two device pixels wide, as F1's answer lists them.
  function drawLetters() {
    context.strokeStyle = "#ffff00";
    context.lineWidth = 2;
    for (const letter of level.letters) {
      const box = cellBox(letter[0], letter[1]);
      if (box) context.strokeRect(box.x + 1, box.y + 1, Math.max(box.width - 2, 1), Math.max(box.height - 2, 1));
    }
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

  // Zoom to `zoom`, keeping the map point under the device pixel (px, py) of the canvas in place;
  // the viewer's frame keeps its scroll position, as F5 to F8 do, held in the new zoom's limits.
  function setZoom(zoom, px, py) {
    if (view.viewerFrame) {
      view.zoom = zoom === "fit" ? 1 : zoom;
      draw();
      markZoom();
      return;
    }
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
    const next = ZOOMS[Math.min(Math.max(i + step, view.viewerFrame ? 1 : 0), ZOOMS.length - 1)];
    if (next !== view.zoom) setZoom(next, px, py);
  }
  function markZoom() {
    for (const button of document.querySelectorAll("[data-zoom]")) {
      button.classList.toggle("chosen", String(view.zoom) === button.dataset.zoom);
    }
  }

  function panCells(columns, rows) {
    if (view.viewerFrame) {
      view.column += columns;
      view.row += rows;
      draw();
      return;
    }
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

  // Into the viewer's frame at the cell at the view's corner, and out of it at the frame's.
  function setViewerFrame(on) {
    if (on === view.viewerFrame) return;
    if (on) {
      if (view.zoom === "fit") view.zoom = 1;
      const cell = TILE * scaleOf(view.zoom);
      view.column = Math.floor(view.x / cell);
      view.row = Math.floor(view.y / cell);
    } else {
      const cell = TILE * scaleOf(view.zoom);
      view.x = view.column * cell;
      view.y = view.row * cell;
    }
    view.viewerFrame = on;
    document.getElementById("layer-frame").checked = on;
    draw();
    markZoom();
  }
  function setLetters(on) {
    view.letters = on;
    document.getElementById("layer-letters").checked = on;
    document.getElementById("letter-check").textContent = on ? level.letterCheck : "";
    draw();
  }

  // --- the address: #COL,ROW,ZOOM, and ",frame" for the viewer's frame ---------------------------

  function place() {
    if (view.viewerFrame) return view.column + "," + view.row + "," + view.zoom + ",frame";
    const cell = TILE * scaleOf(view.zoom);
    if (view.zoom === "fit") return "0,0,fit";
    return Math.floor(view.x / cell) + "," + Math.floor(view.y / cell) + "," + view.zoom;
  }
  function rememberPlace() {
    const hash = "#" + place();
    if (location.hash !== hash) history.replaceState(null, "", hash);
  }
  function readPlace() {
    const match = /^#(\d{1,3}),(\d{1,3}),(?:([1-4]),frame|([1-4]|fit))$/.exec(location.hash);
    if (!match) return false;
    view.viewerFrame = match[3] !== undefined;
    document.getElementById("layer-frame").checked = view.viewerFrame;
    if (view.viewerFrame) {
      view.zoom = Number(match[3]);
      view.column = Number(match[1]);
      view.row = Number(match[2]);
      return true;
    }
    view.zoom = match[4] === "fit" ? "fit" : Number(match[4]);
    const cell = TILE * scaleOf(view.zoom);
    view.x = Math.min(Number(match[1]), COLUMNS - 1) * cell;
    view.y = Math.min(Number(match[2]), ROWS - 1) * cell;
    return true;
  }

  // --- reading a cell ----------------------------------------------------------------------------

  function cellAt(clientX, clientY) {
    const rect = canvas.getBoundingClientRect();
    const r = pixelRatio(), s = scaleOf(view.zoom);
    if (view.viewerFrame) {
      const g = frameGeometry(view.zoom), R = deviceScale();
      const x = Math.floor(((clientX - rect.left) * r) / R), y = Math.floor(((clientY - rect.top) * r) / R);
      if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return null;
      return {
        column: view.column + Math.floor(virtualPixel(x, g.virtualWidth, SCREEN_WIDTH) / TILE),
        row: view.row + Math.floor(virtualPixel(y, g.virtualHeight, SCREEN_HEIGHT) / TILE),
      };
    }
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
    hover.textContent = "column " + cell.column + ", row " + cell.row + " · " + hex(word) + " · " + reading;
  }

  // --- input -------------------------------------------------------------------------------------

  let drag = null;
  canvas.addEventListener("pointerdown", function (event) {
    drag = { x: event.clientX, y: event.clientY, viewX: view.x, viewY: view.y, column: view.column, row: view.row, moved: false };
    canvas.setPointerCapture(event.pointerId);
    viewport.focus({ preventScroll: true });
  });
  canvas.addEventListener("pointermove", function (event) {
    if (drag) {
      const r = pixelRatio();
      const dx = event.clientX - drag.x, dy = event.clientY - drag.y;
      if (Math.abs(dx) + Math.abs(dy) > 2) drag.moved = true;
      if (drag.moved && view.viewerFrame) {
        // The frame moves by whole cells, as the viewer scrolls.
        const cell = TILE * view.zoom * deviceScale();
        view.column = drag.column - Math.round((dx * r) / cell);
        view.row = drag.row - Math.round((dy * r) / cell);
        draw();
      } else if (drag.moved && view.zoom !== "fit") {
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
      v: function () { setViewerFrame(!view.viewerFrame); }, V: function () { setViewerFrame(!view.viewerFrame); },
      l: function () { setLetters(!view.letters); }, L: function () { setLetters(!view.letters); },
      F1: function () { setLetters(!view.letters); },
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
  document.getElementById("layer-frame").addEventListener("change", function (event) { setViewerFrame(event.target.checked); });
  document.getElementById("layer-letters").addEventListener("change", function (event) { setLetters(event.target.checked); });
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
    // The cells in view first, then the whole map: the first frame comes sooner.
    drawCellsInView();
    draw();
    document.body.dataset.firstDrawn = String(performance.now());
    markZoom();
    viewport.focus({ preventScroll: true });
    setTimeout(function () {
      drawWholeMap();
      draw();
      document.body.dataset.ready = "1";
    }, 0);
  });
})();
