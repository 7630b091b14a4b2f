// The page around the game: sizes the canvas in device pixels, loads the code and the one art set the
// frame needs, turns touches, the mouse, Escape and the browser's back gesture into the game's input,
// plays sound through Web Audio after the first touch, keeps the player's files in IndexedDB, fetches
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

  // --- storage: the data directory's settings files in IndexedDB (storage.js) ---------------------
  const storage = window.GlyphTrailStorage({dataDir: DATA_DIR, notice: (title, text) => showNotice(title, text), log: pageLog});
  api.storage = storage.state;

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
  // --- sharing: the Web Share API, or the clipboard with a notice ------------------------------------
  // The game's text with the page's own address (never the query: a seed or a script is no one's
  // business). Tells the game whether the player shared (an invite counts as sent then).
  function share(request, title, text) {
    const url = location.origin + location.pathname;
    const data = {title, text, url};
    const finished = (shared) => { if (Module.calledRun) Module._gt_share_finished(request, shared ? 1 : 0); };
    const offerLink = () => {
      showNotice('', 'Share this link: ' + url);
      finished(false);
    };
    const copy = () => {
      if (!navigator.clipboard || !navigator.clipboard.writeText) {
        offerLink();
        return;
      }
      navigator.clipboard.writeText(text + ' ' + url).then(() => {
        showNotice('', 'Link copied: ' + url);
        finished(false);
      }, offerLink);
    };
    if (typeof navigator.share !== 'function' || (navigator.canShare && !navigator.canShare(data))) {
      copy();
      return;
    }
    navigator.share(data).then(() => {
      pageLog('shared ' + url);
      finished(true);
    }, (error) => {
      if (error && error.name === 'AbortError') finished(false); // the player closed the share sheet
      else copy();
    });
  }

  function noWebGL() {
    fail('Glyph Trail needs WebGL, which this browser has turned off or does not offer. Turn on hardware ' +
      'acceleration in the browser\'s settings, or open the game in another browser.');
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

  let scriptResolve = null;
  window.Module = {
    canvas,
    arguments: args,
    audio, storage, showNotice, pageLog, fetchToFile, appEnded, noWebGL, share,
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
      Module.addRunDependency('glyphtrail-storage');
      storage.restore(Module.FS).finally(() => Module.removeRunDependency('glyphtrail-storage'));
      if (sessionScript) Module.FS.writeFile('/session-script.txt', sessionScriptText);
    }],
    onRuntimeInitialized() {
      resolveReady();
    },
    onAbort(what) {
      fail('The game stopped: ' + what);
    },
  };

  // Scripts run one after another, each resolving with {dumps, failed} when it has ended. The text goes
  // to the game as UTF-8 bytes in the heap with their length, so any size fits and every byte arrives
  // (a NUL too: the game's script reader refuses it, as the desktop's does). A lone surrogate has no
  // UTF-8 form: such a text is refused whole, {failed: true, error}, and nothing of it runs.
  function loneSurrogate(text) {
    const at = text.search(/[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/);
    if (at < 0) return null;
    const line = text.slice(0, at).split('\n').length;
    return 'line ' + line + ' holds a lone surrogate (U+' + text.charCodeAt(at).toString(16).toUpperCase() + ')';
  }
  let scripts = Promise.resolve();
  api.run = function (lines, options) {
    const text = Array.isArray(lines) ? lines.join('\n') + '\n' : String(lines);
    const refusal = loneSurrogate(text);
    const run = () => new Promise((resolve) => {
      if (refusal) {
        pageLog('script refused: ' + refusal);
        resolve({dumps: [], failed: true, error: refusal});
        return;
      }
      const bytes = new TextEncoder().encode(text);
      const at = Module._malloc(Math.max(1, bytes.length));
      if (!at) {
        resolve({dumps: [], failed: true, error: 'no memory for a script of ' + bytes.length + ' bytes'});
        return;
      }
      Module.HEAPU8.set(bytes, at);
      scriptResolve = resolve;
      try {
        Module._gt_run_script(at, bytes.length, options && options.fast ? 1 : 0);
      } finally {
        Module._free(at);
      }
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
  window.addEventListener('keydown', (event) => {
    if (ended) return;
    if (event.key === 'Escape' || event.key === 'Backspace') {
      event.preventDefault();
      if (Module.calledRun) Module._gt_back_key();
    }
  });
  // The browser's back gesture is the phone's back key: one history entry stays ahead of it. A reload
  // finds its entries already there and adds none.
  if (!history.state || history.state.glyphtrail !== 'game') {
    history.replaceState({glyphtrail: 'base'}, '');
    history.pushState({glyphtrail: 'game'}, '');
  }
  let ended = false;
  window.addEventListener('popstate', () => {
    history.pushState({glyphtrail: 'game'}, '');
    if (Module.calledRun && !ended) Module._gt_back_key();
  });
  // The game ended itself (the back key on the category board). A phone closes the app; a tab leaves
  // the page the way the player came, back past the game's own two entries, once what the game saved
  // is stored. With nowhere to go back to (a new tab, an installed app), the page keeps a screen that
  // starts the game again on a tap, never a canvas that no longer answers. That screen is also what a
  // player who comes forward to the page again sees.
  function appEnded() {
    ended = true;
    pageLog('the game ended');
    document.getElementById('ended').style.display = 'flex';
    const button = document.getElementById('play-again');
    button.onclick = () => storage.idle().then(() => location.reload());
    const before = history.length - 2; // entries before the game's own
    storage.idle().then(() => {
      if (before > 0) history.go(-2); else button.focus();
    });
  }
  // A lost WebGL context is given back only to a page that prevents the default; the game pauses
  // meanwhile and makes its textures again when the context returns.
  canvas.addEventListener('webglcontextlost', (event) => {
    event.preventDefault();
    pageLog('context lost');
    if (Module.calledRun) Module._gt_context_lost();
  });
  canvas.addEventListener('webglcontextrestored', () => {
    pageLog('context restored');
    if (Module.calledRun) Module._gt_context_restored();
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
  if (!window.WebGLRenderingContext) {
    noWebGL();
    return;
  }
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
