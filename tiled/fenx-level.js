// Tiled map formats for FENX TOLMAR levels (*.FT1, *.FT2, *.FT3), read and written by fenxtool.
// The extension holds no knowledge of the formats: opening runs `fenxtool tmx`, saving `fenxtool import`.
//
// Where fenxtool is found, first match wins:
//   1. the FENXTOOL environment variable (the program's full path);
//   2. the location chosen with Edit > "Set fenxtool Location...", kept per user in the text file
//      "fenx-level.txt" beside Tiled's extensions folder (not inside it: Tiled reloads its extensions
//      whenever that folder changes);
//   3. "fenxtool" on PATH ("fenxtool.exe" on Windows).
//
// Scratch folders. Opening LEVEL.FT1 exports it into a folder of its own under the user's cache
// (~/.cache/fenx/tiled/ or $XDG_CACHE_HOME/fenx/tiled/; %LOCALAPPDATA%\fenx\tiled\ on Windows), named
// after the level and a hash of its full path. The map in Tiled refers to the tileset images there,
// so the folder is kept after Tiled closes; opening the level again overwrites it, and deleting it is
// always safe while Tiled is closed. Nothing is ever written beside the level but the level itself.
// Saving writes the map as TMX into the scratch folder of the level saved to, then imports that.
//
// Programs are run with an array of arguments, never through a shell, so paths with spaces or any
// letters reach fenxtool as they are.

const FENX_EXTENSIONS = ["FT1", "FT2", "FT3"];
const FENX_SETTING_FILE = "fenx-level.txt";
const FENX_ACTION = "FenxToolLocation";

function fenxEnvironment(name) {
  return new Process().getEnv(name) || "";
}

function fenxWindows() {
  return tiled.platform === "windows";
}

// The per-user setting file: beside Tiled's extensions folder, in Tiled's own configuration folder.
function fenxSettingPath() {
  return FileInfo.joinPaths(FileInfo.path(tiled.extensionsPath), FENX_SETTING_FILE);
}

function fenxSavedLocation() {
  const path = fenxSettingPath();
  if (!File.exists(path)) return "";
  try {
    const file = new TextFile(path, TextFile.ReadOnly);
    const text = file.readAll();
    file.close();
    return text.trim();
  } catch (e) {
    return "";
  }
}

function fenxSaveLocation(location) {
  const path = fenxSettingPath();
  if (location === "") {
    if (File.exists(path)) File.remove(path);
    return;
  }
  File.makePath(FileInfo.path(path));
  const file = new TextFile(path, TextFile.WriteOnly);
  file.writeLine(location);
  file.commit();
}

// The program to run and where it came from, for messages.
function fenxToolProgram() {
  const fromEnvironment = fenxEnvironment("FENXTOOL");
  if (fromEnvironment !== "") return { program: fromEnvironment, origin: "the FENXTOOL environment variable" };
  const saved = fenxSavedLocation();
  if (saved !== "") return { program: saved, origin: "the location set in " + fenxSettingPath() };
  return { program: "fenxtool", origin: "PATH" };
}

// Runs fenxtool with the arguments; returns its exit code and standard error. A program that cannot
// be started at all becomes an Error that says how to tell the extension where fenxtool is.
function fenxRun(args) {
  const tool = fenxToolProgram();
  const process = new Process();
  process.codec = "UTF-8";
  // exec's third argument: an exit status other than 0 is returned, not thrown.
  let code;
  try {
    code = process.exec(tool.program, args, false);
  } catch (e) {
    code = -1;
  }
  // A negative code: the program could not be started, or it crashed.
  if (code < 0) {
    throw new Error("fenxtool (\"" + tool.program + "\", from " + tool.origin + ") could not be started, or it " +
                    "crashed. Put fenxtool on PATH, set the FENXTOOL environment variable to its full path, or " +
                    "choose it with Edit > Set fenxtool Location.");
  }
  return { code: code, stderr: process.readStdErr().trim() };
}

// A message's lines for whoever runs Tiled without its window: `tiled --export-map` says only "Failed
// to export map to target file.", and of what a script says only print() reaches its standard error
// (as "qml: ..." lines; tiled.log and tiled.error do not).
function fenxPrint(text) {
  for (const line of text.split("\n")) {
    if (line.trim() !== "") print(line.trim());
  }
}

// fenxtool's warnings in the Issues panel, and printed.
function fenxWarnings(stderr) {
  if (stderr === "") return;
  for (const line of stderr.split("\n")) {
    if (line.trim() !== "") tiled.warn(line.trim());
  }
  fenxPrint(stderr);
}

// 32-bit FNV-1a of the text's UTF-16 units, as 8 hex digits: a scratch folder per level path.
function fenxHash(text) {
  let hash = 0x811c9dc5;
  for (let i = 0; i < text.length; ++i) {
    hash ^= text.charCodeAt(i);
    hash = Math.imul(hash, 0x01000193) >>> 0;
  }
  return ("0000000" + hash.toString(16)).slice(-8);
}

function fenxCacheRoot() {
  let base = "";
  if (fenxWindows()) {
    base = fenxEnvironment("LOCALAPPDATA");
  } else {
    base = fenxEnvironment("XDG_CACHE_HOME");
    if (base === "" && fenxEnvironment("HOME") !== "") base = FileInfo.joinPaths(fenxEnvironment("HOME"), ".cache");
  }
  // Without either, Tiled's own configuration folder is still the user's.
  if (base === "") base = FileInfo.path(tiled.extensionsPath);
  return FileInfo.joinPaths(FileInfo.fromNativeSeparators(base), "fenx", "tiled");
}

// The scratch folder of a level: its file name (letters and digits only, for a readable cache) and
// the hash of its full path, so that levels of the same name in different folders never share one.
// Windows paths differ only in letter case when they name the same file.
function fenxScratchFolder(levelPath) {
  let key = FileInfo.cleanPath(FileInfo.fromNativeSeparators(levelPath));
  if (fenxWindows()) key = key.toLowerCase();
  const name = FileInfo.fileName(levelPath).replace(/[^A-Za-z0-9]/g, "_");
  const folder = FileInfo.joinPaths(fenxCacheRoot(), name + "-" + fenxHash(key));
  if (!File.makePath(folder)) throw new Error(FileInfo.toNativeSeparators(folder) + ": the scratch folder cannot be made");
  return folder;
}

function fenxTmxFiles(folder) {
  return File.directoryEntries(folder, File.Files, File.Name).filter(name => /\.tmx$/i.test(name));
}

// Tiled 1.8 adds a JavaScript stack trace to the Issues panel for an Error thrown where a map is
// read, unless the Error was made by the script's top level (then only "At line N:" comes before
// it): a read that fails throws this one Error with its message, so that the Issues panel shows
// fenxtool's message without a trace, and the message box all of it.
const FENX_READ_FAILURE = new Error("");

function fenxRead(fileName) {
  try {
    return fenxReadMap(fileName);
  } catch (e) {
    FENX_READ_FAILURE.message = e instanceof Error ? e.message : String(e);
    throw FENX_READ_FAILURE;
  }
}

function fenxReadMap(fileName) {
  const folder = fenxScratchFolder(fileName);
  // The export names its map after the level; the folder is the level's own, so after clearing its
  // maps the one .tmx there is this export's.
  for (const old of fenxTmxFiles(folder)) File.remove(FileInfo.joinPaths(folder, old));
  // The folder is the extension's own: its images of an earlier opening are replaced (--force), as
  // the level's tile files may have changed since.
  const run = fenxRun(["tmx", FileInfo.toNativeSeparators(fileName), "-o", FileInfo.toNativeSeparators(folder), "--force"]);
  if (run.code !== 0) throw new Error(run.stderr || "fenxtool tmx failed with exit status " + run.code);
  const maps = fenxTmxFiles(folder);
  if (maps.length !== 1) {
    throw new Error(FileInfo.toNativeSeparators(folder) + ": fenxtool tmx left " + maps.length + " maps there, not one");
  }
  fenxWarnings(run.stderr);
  const map = tiled.mapFormat("tmx").read(FileInfo.joinPaths(folder, maps[0]));
  if (!map) throw new Error(FileInfo.toNativeSeparators(FileInfo.joinPaths(folder, maps[0])) + ": Tiled cannot read it");
  // The export locks the hidden layers, but Tiled 1.8.2 copies a map that a script format gives it
  // without its layers' locks (and locking them in the opened level would mark it changed): Tiled
  // keeps a hidden layer from being painted all the same.
  return map;
}

// fenxtool's messages on the scratch map ("fenxtool: MAP: ...") said of the level being saved.
function fenxAboutLevel(stderr, tmx, fileName) {
  const prefix = "fenxtool: " + FileInfo.toNativeSeparators(tmx) + ": ";
  const level = FileInfo.fileName(fileName);
  return stderr.split("\n").map(line => line.startsWith(prefix) ? level + ": " + line.slice(prefix.length) : line)
      .join("\n");
}

// What a save from the editor stored otherwise than painted, shown in a message box once Tiled has
// saved the map: { fileName, text }, or null. Only a save from the editor shows one: under `tiled
// --export-map` there is no active asset, assetSaved never comes, and a box inside write() would
// never return.
let fenxSavedNotice = null;

function fenxSameFile(a, b) {
  const clean = path => {
    const name = FileInfo.cleanPath(FileInfo.fromNativeSeparators(path));
    return fenxWindows() ? name.toLowerCase() : name;
  };
  return clean(a) === clean(b);
}

function fenxSavingFromEditor() {
  const asset = tiled.activeAsset;
  return asset !== null && asset !== undefined && asset.isTileMap === true;
}

function fenxShowSavedNotice(asset) {
  const notice = fenxSavedNotice;
  fenxSavedNotice = null;
  if (!notice || !asset || !fenxSameFile(asset.fileName, notice.fileName)) return;
  tiled.alert(notice.text, "Level Saved with Changes");
}

// Tiled shows the returned text when saving fails; "" is success. A refused map stays in the
// scratch folder, where the message's line numbers point. What fenxtool stored otherwise than
// painted goes to the Issues panel, and after a save from the editor into a message box.
function fenxWrite(map, fileName) {
  fenxSavedNotice = null;
  const refused = fenxStore(map, fileName);
  if (refused !== "") fenxPrint(refused);
  return refused;
}

function fenxStore(map, fileName) {
  let folder;
  try {
    folder = fenxScratchFolder(fileName);
  } catch (e) {
    return e.message;
  }
  const tmx = FileInfo.joinPaths(folder, "saved.tmx");
  const error = tiled.mapFormat("tmx").write(map, tmx);
  if (error) return FileInfo.toNativeSeparators(tmx) + ": " + error;
  let run;
  try {
    run = fenxRun(["import", FileInfo.toNativeSeparators(tmx), "-o", FileInfo.toNativeSeparators(fileName)]);
  } catch (e) {
    return e.message;
  }
  const messages = fenxAboutLevel(run.stderr, tmx, fileName);
  if (run.code !== 0) {
    return (messages || "fenxtool import failed with exit status " + run.code) + "\n\nThe level was not saved. " +
           "The map given to fenxtool import: " + FileInfo.toNativeSeparators(tmx);
  }
  fenxWarnings(messages);
  if (messages !== "" && fenxSavingFromEditor()) {
    // The box names the level once; each warning without the level's name before it.
    const prefix = FileInfo.fileName(fileName) + ": warning: ";
    const lines = messages.split("\n").filter(line => line.trim() !== "")
        .map(line => line.startsWith(prefix) ? line.slice(prefix.length) : line);
    fenxSavedNotice = {
      fileName: fileName,
      text: FileInfo.fileName(fileName) + " was saved, but not all of it as painted:\n\n" + lines.join("\n\n") +
            "\n\nFile > Reload shows the level as stored.",
    };
  }
  File.remove(tmx);
  return "";
}

for (const extension of FENX_EXTENSIONS) {
  tiled.registerMapFormat("fenx-" + extension.toLowerCase(), {
    name: "FENX TOLMAR level",
    extension: extension,
    read: fenxRead,
    write: fenxWrite,
  });
}

tiled.assetSaved.connect(fenxShowSavedNotice);

function fenxIsLevelFile(fileName) {
  return FENX_EXTENSIONS.indexOf(FileInfo.suffix(fileName || "").toUpperCase()) >= 0;
}

// A level opens with its "background" layer current, the one a modder paints on: Tiled makes the
// bottom layer current, and that is the clear colour's image. A layer the modder chose is kept.
tiled.activeAssetChanged.connect(function (asset) {
  if (!asset || asset.isTileMap !== true || !fenxIsLevelFile(asset.fileName)) return;
  if (asset.currentLayer && asset.currentLayer.name !== "clear-colour") return;
  const background = asset.layers.filter(layer => layer.name === "background")[0];
  if (background) asset.currentLayer = background;
});

const fenxLocationAction = tiled.registerAction(FENX_ACTION, function () {
  const current = fenxSavedLocation();
  const hint = fenxWindows() ? "C:\\Games\\fenx\\fenxtool.exe" : "/usr/local/bin/fenxtool";
  // A cancelled prompt answers "" too, so "" changes nothing and a word says "back to PATH".
  const answer = tiled.prompt("Full path of fenxtool (for example " + hint + "), or PATH to look it up on PATH:",
                              current || "PATH", "fenxtool Location");
  let location = answer.trim().replace(/^"(.*)"$/, "$1");
  if (location === "") return;
  if (location === "PATH") location = "";
  if (location !== "" && !File.exists(location)) {
    tiled.alert(location + " does not exist; the location was not changed.", "fenxtool Location");
    return;
  }
  fenxSaveLocation(location);
});
fenxLocationAction.text = "Set fenxtool Location...";
tiled.extendMenu("Edit", [{ separator: true }, { action: FENX_ACTION }]);
