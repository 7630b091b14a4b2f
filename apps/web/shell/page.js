// The page around the game: sizes the canvas in device pixels, loads the code and the one art set the
// frame needs, turns touches, the mouse, Escape and the browser's back gesture into the game's input,
// plays sound through Web Audio after the first touch, keeps the player's files in localStorage, fetches
// the custom-message picture, and offers the script language to tests as window.glyphtrail.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const STORAGE_PREFIX = 'glyphtrail:';
  const DATA_DIR = '/data';
  // Frames wider than this many pixels use the w1600 art (as the game's screen profiles do).
  const HD_FRAME_WIDTH = 800;
  // ?dpr=N caps the backing store's pixels per CSS pixel (software WebGL is fill-bound).
  const maxScale = Number(params.get('dpr')) > 0 ? Number(params.get('dpr')) : Infinity;

  const api = {
    analytics: [],  // every platform call, one JSON text each, as the desktop's analytics.jsonl
    log: [],        // the game's log lines and the page's own notes
    frames: [],     // each drawn frame: {at: ms since navigation, work: ms of game and GL work, calls}
    firstFrameAt: null, // ms since navigation when the first frame was drawn
    ready: null,
    scriptResult: null,
  };
  window.glyphtrail = api;
  function pageLog(line) {
    api.log.push(line);
  }

  function frameSize() {
    const scale = Math.min(window.devicePixelRatio || 1, maxScale);
    const cssWidth = window.innerWidth, cssHeight = window.innerHeight;
    return {scale, cssWidth, cssHeight, width: Math.round(cssWidth * scale), height: Math.round(cssHeight * scale)};
  }
  const frame = frameSize();
  canvas.width = frame.width;
  canvas.height = frame.height;
  const artSet = frame.width > HD_FRAME_WIDTH ? 'w1600' : 'w800';
  pageLog('frame ' + frame.width + 'x' + frame.height + ' art ' + artSet);

  let resolveReady;
  api.ready = new Promise((resolve) => { resolveReady = resolve; });

  // --- storage: the data directory's settings files mirrored in localStorage ----------------------
  const storage = {
    restore(FS) {
      FS.mkdirTree(DATA_DIR);
      for (let i = 0; i < localStorage.length; ++i) {
        const key = localStorage.key(i);
        if (!key.startsWith(STORAGE_PREFIX)) continue;
        const name = key.slice(STORAGE_PREFIX.length);
        if (!/^settings\.json(\.damaged(\.\d+)?)?$/.test(name)) continue;
        FS.writeFile(DATA_DIR + '/' + name, localStorage.getItem(key));
      }
    },
    // Writes every settings file whole; forgets stored ones that are gone (set aside as damaged).
    sync() {
      const FS = Module.FS;
      const names = FS.readdir(DATA_DIR).filter((n) => /^settings\.json(\.damaged(\.\d+)?)?$/.test(n));
      for (const name of names) {
        const text = FS.readFile(DATA_DIR + '/' + name, {encoding: 'utf8'});
        try {
          if (localStorage.getItem(STORAGE_PREFIX + name) !== text) localStorage.setItem(STORAGE_PREFIX + name, text);
        } catch (e) {
          console.warn('glyphtrail: browser storage refused the settings: ' + e);
        }
      }
      for (let i = localStorage.length - 1; i >= 0; --i) {
        const key = localStorage.key(i);
        if (key.startsWith(STORAGE_PREFIX) && !names.includes(key.slice(STORAGE_PREFIX.length))) localStorage.removeItem(key);
      }
    },
  };

  // --- Web Audio, started by the first touch -------------------------------------------------------
  const audio = {
    context: null,
    files: new Map(),   // path -> encoded bytes, until decoded
    buffers: new Map(), // path -> AudioBuffer
    sources: new Set(),
    nextId: 1,
    paused: false,
    unlock() {
      if (this.context) return;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      this.context = new Context();
      for (const path of this.files.keys()) this.decode(path);
    },
    decode(path) {
      const bytes = this.files.get(path);
      if (!bytes || !this.context) return;
      this.files.delete(path);
      this.context.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength))
        .then((buffer) => this.buffers.set(path, buffer))
        .catch(() => pageLog('sound does not decode: ' + path));
    },
    preload(path) {
      if (this.buffers.has(path) || this.files.has(path)) return 1;
      try {
        this.files.set(path, Module.FS.readFile(path));
      } catch (e) {
        return 0;
      }
      this.decode(path);
      return 1;
    },
    play(path, loop, volume) {
      if (!this.buffers.has(path) && !this.files.has(path)) this.preload(path);
      const buffer = this.buffers.get(path);
      if (!this.context || !buffer || this.paused) return 0;
      const source = this.context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      const gain = this.context.createGain();
      gain.gain.value = volume;
      source.connect(gain).connect(this.context.destination);
      source.onended = () => this.sources.delete(source);
      this.sources.add(source);
      source.start();
      pageLog('sound ' + path);
      return this.nextId++;
    },
    pause(pause) {
      this.paused = pause;
      if (!this.context) return;
      if (pause) this.context.suspend(); else this.context.resume();
    },
    stop() {
      for (const source of this.sources) {
        try { source.stop(); } catch (e) { /* already ended */ }
      }
      this.sources.clear();
    },
  };

  // --- downloads: fetch under the desktop downloader's caps -----------------------------------------
  function fetchToFile(id, url, partPath, maxBytes, connectSeconds, totalSeconds) {
    const controller = new AbortController();
    let reason = '';
    const abort = (why) => { reason = why; controller.abort(); };
    const total = setTimeout(() => abort('timed out'), totalSeconds * 1000);
    const connect = setTimeout(() => abort('no answer'), connectSeconds * 1000);
    let status = 0, received = 0;
    const done = (error) => {
      clearTimeout(total);
      clearTimeout(connect);
      Module.ccall('gt_fetch_done', null, ['number', 'number', 'string', 'number'], [id, status, error, received]);
    };
    fetch(url, {signal: controller.signal, redirect: 'follow', credentials: 'omit', cache: 'no-store'})
      .then(async (response) => {
        clearTimeout(connect);
        status = response.status;
        if (!/^https?:$/.test(new URL(response.url || url).protocol)) throw new Error('redirected off http');
        const declared = Number(response.headers.get('content-length'));
        if (declared > maxBytes) throw new Error('larger than ' + maxBytes + ' bytes');
        const chunks = [];
        const reader = response.body.getReader();
        for (;;) {
          const {done: finished, value} = await reader.read();
          if (finished) break;
          received += value.byteLength;
          if (received > maxBytes) {
            abort('larger than ' + maxBytes + ' bytes');
            throw new Error(reason);
          }
          chunks.push(value);
        }
        const body = new Uint8Array(received);
        let at = 0;
        for (const chunk of chunks) { body.set(chunk, at); at += chunk.byteLength; }
        Module.FS.writeFile(partPath, body);
        done('');
      })
      .catch((e) => {
        try { Module.FS.unlink(partPath); } catch (ignored) { /* none written */ }
        done(reason || String(e && e.message ? e.message : e) || 'failed');
      });
  }

  // --- notices (the game's message boxes) -------------------------------------------------------------
  let noticeTimer = 0;
  function showNotice(title, message) {
    const notice = document.getElementById('notice');
    notice.textContent = title ? title + ': ' + message : message;
    notice.style.display = 'block';
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(() => { notice.style.display = 'none'; }, 4000);
    pageLog('notice ' + notice.textContent);
  }
  function fail(message) {
    const failure = document.getElementById('failure');
    failure.textContent = message;
    failure.style.display = 'flex';
  }

  // --- the module -----------------------------------------------------------------------------------
  const args = [];
  const whole = (name) => /^\d{1,10}$/.test(params.get(name) || '') ? params.get(name) : null;
  if (whole('seed') !== null) args.push('--seed', whole('seed'));
  if (whole('clock') !== null) args.push('--clock', whole('clock'));
  // ?script=PATH: a script file of this site (never another origin), run from the first frame.
  let sessionScript = null;
  const scriptPath = params.get('script');
  if (scriptPath) {
    const url = new URL(scriptPath, location.href);
    if (url.origin === location.origin) {
      sessionScript = fetch(url).then((r) => (r.ok ? r.text() : Promise.reject(new Error('no script ' + scriptPath))));
      args.push('--script', '/session-script.txt');
    } else {
      pageLog('script refused (another origin): ' + scriptPath);
    }
  }
  const language = (navigator.language || 'en-US').replace('-', '_');
  const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');
  const moreContrast = window.matchMedia('(prefers-contrast: more)');
  const forcedColors = window.matchMedia('(forced-colors: active)');
  const preferencesChanged = () => {
    if (Module.calledRun) {
      Module._gt_system_preferences(reducedMotion.matches ? 1 : 0, moreContrast.matches || forcedColors.matches ? 1 : 0);
    }
  };
  for (const query of [reducedMotion, moreContrast, forcedColors]) query.addEventListener('change', preferencesChanged);

  let scriptResolve = null;
  window.Module = {
    canvas,
    arguments: args,
    audio, storage, showNotice, pageLog, fetchToFile,
    scriptDumps: [],
    scriptDone(failed) {
      const result = {dumps: Module.scriptDumps, failed};
      Module.scriptDumps = [];
      const resolve = scriptResolve;
      scriptResolve = null;
      if (resolve) resolve(result);
    },
    frameDrawn(work, calls) {
      const at = performance.now();
      if (api.firstFrameAt === null) api.firstFrameAt = at;
      if (api.frames.length < 20000) api.frames.push({at, work, calls});
    },
    analytics(line) {
      api.analytics.push(line);
      console.log('analytics ' + line);
    },
    print(line) { pageLog(line); console.log(line); },
    printErr(line) {
      pageLog(line);
      if (line.startsWith('[error]')) console.error(line); else console.log(line);
    },
    preRun: [() => {
      Module.ENV.LANG = language + '.UTF-8';
      // The system's preferences for motion and contrast, as the game starts; changes follow below.
      if (reducedMotion.matches) Module.ENV.GT_REDUCED_MOTION = '1';
      if (moreContrast.matches || forcedColors.matches) Module.ENV.GT_HIGH_CONTRAST = '1';
      storage.restore(Module.FS);
      if (sessionScript) Module.FS.writeFile('/session-script.txt', sessionScriptText);
    }],
    onRuntimeInitialized() {
      resolveReady();
    },
    onAbort(what) {
      fail('The game stopped: ' + what);
    },
  };

  // Scripts run one after another, each resolving with {dumps, failed} when it has ended.
  let scripts = Promise.resolve();
  api.run = function (lines, options) {
    const text = Array.isArray(lines) ? lines.join('\n') + '\n' : String(lines);
    const run = () => new Promise((resolve) => {
      scriptResolve = resolve;
      Module.ccall('gt_run_script', null, ['string', 'number'], [text, options && options.fast ? 1 : 0]);
    });
    scripts = scripts.then(() => api.ready).then(() => (api.scriptResult || !sessionScript ? null : sessionDone)).then(run);
    return scripts;
  };

  // --- input ------------------------------------------------------------------------------------------
  function place(x, y) {
    const rect = canvas.getBoundingClientRect();
    return [x - rect.left, y - rect.top, rect.width, rect.height];
  }
  function send(phase, id, x, y) {
    if (!Module.calledRun) return;
    Module._gt_pointer(phase, id, ...place(x, y));
  }
  const PHASES = {touchstart: 0, touchmove: 1, touchend: 2, touchcancel: 3};
  for (const type of Object.keys(PHASES)) {
    canvas.addEventListener(type, (event) => {
      event.preventDefault(); // no scrolling, zooming or synthesized mouse events under a trace
      audio.unlock();
      for (const touch of event.changedTouches) send(PHASES[type], touch.identifier, touch.clientX, touch.clientY);
    }, {passive: false});
  }
  const MOUSE = -2;
  let mouseDown = false;
  canvas.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    audio.unlock();
    mouseDown = true;
    send(0, MOUSE, event.clientX, event.clientY);
  });
  window.addEventListener('mousemove', (event) => { if (mouseDown) send(1, MOUSE, event.clientX, event.clientY); });
  window.addEventListener('mouseup', (event) => {
    if (!mouseDown) return;
    mouseDown = false;
    send(2, MOUSE, event.clientX, event.clientY);
  });
  // Keys go to the game as the engine's key codes (Escape and Backspace are the back key unless the
  // board is using them); a key on one of the page's own controls stays the page's.
  const KEY_CODES = {Escape: 7, Backspace: 8, Tab: 9, ArrowLeft: 26, ArrowRight: 27, ArrowUp: 28,
                     ArrowDown: 29, Enter: 35, ' ': 59};
  const BACK_TAB = 10;
  const keyCode = (event) => (event.key === 'Tab' && event.shiftKey ? BACK_TAB : KEY_CODES[event.key]);
  const onKey = (released) => (event) => {
    const code = keyCode(event);
    if (code === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLElement && event.target.closest('button, input, a, [role="button"]')) return;
    event.preventDefault();
    if (!released && event.repeat) return;
    if (Module.calledRun) Module._gt_key(code, released ? 1 : 0);
  };
  window.addEventListener('keydown', onKey(false));
  window.addEventListener('keyup', onKey(true));
  // The browser's back gesture is the phone's back key: one history entry stays ahead of it.
  history.replaceState({glyphtrail: 'base'}, '');
  history.pushState({glyphtrail: 'game'}, '');
  window.addEventListener('popstate', () => {
    history.pushState({glyphtrail: 'game'}, '');
    if (Module.calledRun) Module._gt_back_key();
  });
  // Hidden is the app in the background (frame loop stopped, settings written); shown is the foreground.
  document.addEventListener('visibilitychange', () => {
    if (!Module.calledRun) return;
    if (document.visibilityState === 'hidden') Module._gt_page_hidden(); else Module._gt_page_shown();
  });
  window.addEventListener('pagehide', () => { if (Module.calledRun) Module._gt_page_hidden(); });
  // Rotation and resizing: the canvas takes the new size in device pixels at once, and the game lays
  // its screen out again for the new frame once the size has settled (the art set stays as loaded).
  function resized() {
    const next = frameSize();
    if (next.width === canvas.width && next.height === canvas.height) return; // a new size clears it
    canvas.width = next.width;
    canvas.height = next.height;
    pageLog('frame ' + next.width + 'x' + next.height);
    if (Module.calledRun) Module._gt_resize(next.width, next.height);
  }
  window.addEventListener('resize', resized);
  if (screen.orientation) screen.orientation.addEventListener('change', resized);

  // --- loading: the code, the shared assets and one art set --------------------------------------------
  function load(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error('cannot load ' + src));
      document.body.appendChild(script);
    });
  }
  let sessionScriptText = '';
  let sessionDone = null; // settles when the ?script= session has ended
  Promise.all([load('common.data.js'), load(artSet + '.data.js'), sessionScript && sessionScript.then((text) => {
    sessionScriptText = text;
    sessionDone = new Promise((resolve) => {
      scriptResolve = (result) => {
        api.scriptResult = result;
        resolve();
      };
    });
  })])
    .then(() => load('glyphtrail.js'))
    .catch((e) => fail(String(e.message)));
})();
