// The player's settings files in IndexedDB: the game's data directory holds settings.json (and copies
// of damaged ones set aside); this keeps them in the database "glyphtrail", one record per file name,
// the text as the game wrote it.
//
// - Every write is one readwrite transaction with strict durability: when it completes, the browser
//   has the text on disk, so a stage won survives the browser being killed a moment later.
// - Players whose progress is in the older localStorage copy keep it: when the database has no
//   settings yet, that copy is read once, and removed once the database holds it.
// - Two tabs of the game share the one record. Each tab writes only what it changed itself since it
//   last read or wrote, onto what is stored now (per key, in the same transaction), and progress keys
//   ("<category>_pos") only ever go up. A tab opened earlier that saves when it closes therefore
//   never takes back a stage another tab won. No tab has to be alive for another to save (a phone
//   freezes background tabs), which a single owning tab could not promise.
// - A write that fails (the storage quota is full, the disk failed) is kept and tried again later, at
//   the next change and when the page is hidden; the player is told once that progress cannot be
//   saved. The record is the game's own small document, nothing else.
'use strict';
window.GlyphTrailStorage = function createStorage({dataDir, notice, log}) {
  const DB_NAME = 'glyphtrail';
  const STORE = 'files';
  const LEGACY_PREFIX = 'glyphtrail:';
  const FILE_NAME = /^settings\.json(\.damaged(\.\d+)?)?$/;
  const SETTINGS = 'settings.json';
  const PROGRESS_KEY = /_pos$/;
  // The game's reader refuses larger files: a merged document is never allowed to grow past it.
  const MAX_FILE_BYTES = 1024 * 1024;
  // Seconds before a failed write is tried again, doubled after each failure up to the last.
  const RETRY_SECONDS = [2, 4, 8, 16, 30, 60];

  let db = null;
  let FS = null;
  const base = new Map(); // file name -> the text this tab last read from or wrote to the database
  let legacyToRemove = false;
  let running = null; // the write in progress
  let again = false; // a sync arrived during the write
  let failures = 0;
  let retryTimer = 0;
  let told = false;
  const waiting = [];
  const state = {commits: 0, failures: 0, stored: null}; // for tests: what the database holds

  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });

  function open() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) {
        reject(new Error('this browser has no IndexedDB'));
        return;
      }
      const r = indexedDB.open(DB_NAME, 1);
      r.onupgradeneeded = () => r.result.createObjectStore(STORE);
      r.onsuccess = () => resolve(r.result);
      r.onerror = () => reject(r.error);
      r.onblocked = () => reject(new Error('the database is blocked by another tab'));
    });
  }

  function legacyFiles() {
    const files = new Map();
    try {
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (key.startsWith(LEGACY_PREFIX) && FILE_NAME.test(key.slice(LEGACY_PREFIX.length)))
          files.set(key.slice(LEGACY_PREFIX.length), localStorage.getItem(key));
      }
    } catch (e) {
      log('storage: the older localStorage copy cannot be read: ' + e);
    }
    return files;
  }

  // Without IndexedDB (some private modes) the files stay in localStorage, whole, as before.
  function writeLegacy(files, changed) {
    for (const name of changed) {
      if (files.has(name)) localStorage.setItem(LEGACY_PREFIX + name, files.get(name));
      else localStorage.removeItem(LEGACY_PREFIX + name);
    }
  }

  function removeLegacy() {
    try {
      for (let i = localStorage.length - 1; i >= 0; --i) {
        const key = localStorage.key(i);
        if (key.startsWith(LEGACY_PREFIX)) localStorage.removeItem(key);
      }
    } catch (e) { /* nothing to remove */ }
  }

  // Puts the stored files into the data directory before the game starts (it waits for this).
  async function restore(fs) {
    FS = fs;
    FS.mkdirTree(dataDir);
    let files = new Map();
    try {
      db = await open();
      const tx = db.transaction(STORE, 'readonly');
      const store = tx.objectStore(STORE);
      const [keys, values] = await Promise.all([request(store.getAllKeys()), request(store.getAll())]);
      keys.forEach((key, i) => {
        if (typeof key === 'string' && FILE_NAME.test(key) && typeof values[i] === 'string') files.set(key, values[i]);
      });
    } catch (e) {
      log('storage: the settings database cannot be opened (' + e + '); using localStorage');
      db = null;
    }
    const legacy = legacyFiles();
    // Without a database the older copy is the store itself.
    const fromLegacy = db !== null && !files.has(SETTINGS) && legacy.size > 0;
    if (db === null) files = legacy;
    if (fromLegacy) {
      files = legacy;
      log('storage: reading the settings kept by an older version of the page');
    }
    legacyToRemove = db !== null && legacy.size > 0;
    for (const [name, text] of files) {
      FS.writeFile(dataDir + '/' + name, text);
      // Files brought over from localStorage are not in the database yet: the first sync writes them.
      if (!fromLegacy) base.set(name, text);
    }
    if (files.has(SETTINGS) && !fromLegacy) state.stored = files.get(SETTINGS);
  }

  function parse(text) {
    try {
      const value = JSON.parse(text);
      return value && typeof value === 'object' && !Array.isArray(value) ? value : {};
    } catch (e) {
      return {};
    }
  }

  // What to store for settings.json: this tab's text when nobody else wrote since it last did; else
  // what is stored with this tab's own changes on top, progress kept at the highest.
  function merge(stored, previous, mine) {
    if (stored === undefined || stored === previous) return mine;
    const now = parse(stored), before = previous === undefined ? {} : parse(previous), ours = parse(mine);
    const result = {...now};
    for (const key of new Set([...Object.keys(before), ...Object.keys(ours)])) {
      if (!(key in ours)) delete result[key];
      else if (ours[key] !== before[key]) result[key] = ours[key];
    }
    for (const key of Object.keys(result)) {
      if (PROGRESS_KEY.test(key) && typeof now[key] === 'number' && typeof result[key] === 'number')
        result[key] = Math.max(now[key], result[key]);
    }
    const sorted = {};
    for (const key of Object.keys(result).sort()) sorted[key] = result[key];
    const text = JSON.stringify(sorted);
    return new TextEncoder().encode(text).length <= MAX_FILE_BYTES ? text : mine;
  }

  function readFiles() {
    const files = new Map();
    for (const name of FS.readdir(dataDir)) {
      if (FILE_NAME.test(name)) files.set(name, FS.readFile(dataDir + '/' + name, {encoding: 'utf8'}));
    }
    return files;
  }

  // One transaction: every file that changed since the last write, merged onto what is stored.
  function write(files) {
    return new Promise((resolve, reject) => {
      const changed = [...new Set([...files.keys(), ...base.keys()])].filter((name) => files.get(name) !== base.get(name));
      if (changed.length === 0) {
        resolve(null);
        return;
      }
      if (!db) {
        writeLegacy(files, changed);
        resolve({files: new Map(changed.map((name) => [name, files.get(name)])), stored: files.get(SETTINGS)});
        return;
      }
      const tx = db.transaction(STORE, 'readwrite', {durability: 'strict'});
      const store = tx.objectStore(STORE);
      const written = {files: new Map(), stored: undefined};
      tx.oncomplete = () => resolve(written);
      tx.onabort = () => reject(tx.error || new Error('the write was aborted'));
      tx.onerror = (event) => event.preventDefault(); // the abort that follows reports it
      for (const name of changed) {
        const mine = files.get(name);
        const get = store.get(name);
        get.onsuccess = () => {
          const stored = typeof get.result === 'string' ? get.result : undefined;
          try {
            if (mine === undefined) {
              // Set aside by the game (damaged): forget it unless another tab stored something else.
              if (stored === base.get(name)) store.delete(name);
            } else {
              const text = name === SETTINGS ? merge(stored, base.get(name), mine) : mine;
              if (text !== stored) store.put(text, name);
              if (name === SETTINGS) written.stored = text;
            }
            written.files.set(name, mine);
          } catch (e) {
            tx.abort();
            reject(e);
          }
        };
      }
    });
  }

  function failed(error) {
    ++failures;
    ++state.failures;
    const quota = error && error.name === 'QuotaExceededError';
    console.warn('glyphtrail: the settings could not be stored (' + (error && error.name) + '); trying again later');
    if (!told) {
      told = true;
      notice('', quota ? 'Progress cannot be saved: this browser\'s storage is full.'
        : 'Progress cannot be saved right now.');
    }
    clearTimeout(retryTimer);
    const seconds = RETRY_SECONDS[Math.min(failures, RETRY_SECONDS.length) - 1];
    retryTimer = setTimeout(sync, seconds * 1000);
  }

  async function drain() {
    do {
      again = false;
      let written = null;
      try {
        written = await write(readFiles());
      } catch (error) {
        failed(error);
        break;
      }
      if (written) {
        for (const [name, text] of written.files) {
          if (text === undefined) base.delete(name); else base.set(name, text);
        }
        if (written.stored !== undefined) state.stored = written.stored;
        ++state.commits;
      }
      failures = 0;
      if (legacyToRemove && db) {
        legacyToRemove = false;
        removeLegacy();
      }
    } while (again);
    running = null;
    while (waiting.length) waiting.shift()();
  }

  // Stores the data directory's settings files (the game calls this after each flush and when the page
  // is hidden). Writes run one at a time; changes that arrive meanwhile go into the next one.
  function sync() {
    if (!FS) return;
    clearTimeout(retryTimer);
    if (running) {
      again = true;
      return;
    }
    running = drain();
  }

  // Settles when the writes asked for so far have ended (stored, or failed and waiting to retry).
  function idle() {
    return running ? new Promise((resolve) => waiting.push(resolve)) : Promise.resolve();
  }

  return {restore, sync, idle, state};
};
