// The page around the game: sizes the canvas in device pixels to the design's aspect inside the visible
// viewport's safe area, loads the code and the one art set the frame needs, turns touches, the mouse,
// Escape and the browser's back gesture into the game's input, plays sound through Web Audio after the
// first touch, keeps the player's files in IndexedDB (storage.js), has the browser decode the art's WebP
// pictures (pictures.js), fetches the custom-message picture, and offers the script language to tests as
// window.glyphtrail.
'use strict';
(function () {
  const params = new URLSearchParams(location.search);
  // The build's version and the content-hashed names of the code and the packages (apps/web/site.mjs).
  const BUILD = {/* written by site.mjs */};
  const named = (name) => (BUILD.files && BUILD.files[name]) || name;
  const canvas = document.getElementById('canvas');
  const STORAGE_PREFIX = 'glyphtrail:';
  const DATA_DIR = '/data';
  // Frames wider than this many pixels use the w1600 art (as the game's screen profiles do).
  const HD_FRAME_WIDTH = 800;
  // ?dpr=N caps the backing store's pixels per CSS pixel from the start (software WebGL is fill-bound).
  const maxScale = Number(params.get('dpr')) > 0 ? Number(params.get('dpr')) : Infinity;
  // Once the game has picked its screen profile and the art set from the device's own pixels, it draws
  // into at most this many pixels per CSS pixel, scaled up by the browser: past 2 the eye cannot tell
  // on a phone, and a frame costs 4/9 of the fill of one at 3.
  const DRAWN_SCALE_CAP = 2;

  const api = {
    analytics: [],  // every platform call, one JSON text each, as the desktop's analytics.jsonl
    log: [],        // the game's log lines and the page's own notes
    frames: [],     // each drawn frame: {at: ms since navigation, work: ms of game and GL work, calls,
                    // pixels: device pixels cleared and drawn again}
    firstFrameAt: null, // ms since navigation when the first frame was drawn
    runtimeAt: null,    // ms since navigation when the code and every file it waits for were in
    ready: null,
    loadingPercent: null, // the loading bar's last value (null: never known)
    kept: null,     // settles true once the service worker keeps this version for the next visits
    scriptResult: null,
  };
  window.glyphtrail = api;
  function pageLog(line) {
    api.log.push(line);
  }

  // --- the canvas's box: the design's aspect fitted into the visible viewport's safe area -------------
  // The visible viewport (it shrinks under a phone's address bar and keyboard) less the safe-area insets
  // (a notch, rounded corners), in CSS pixels from the layout viewport's top-left.
  const safeProbe = document.createElement('div');
  safeProbe.style.cssText = 'position:fixed;visibility:hidden;pointer-events:none;left:0;top:0;width:0;height:0;' +
    'padding:env(safe-area-inset-top,0px) env(safe-area-inset-right,0px) env(safe-area-inset-bottom,0px) env(safe-area-inset-left,0px)';
  document.body.appendChild(safeProbe);
  function visibleBox() {
    const view = window.visualViewport;
    const style = getComputedStyle(safeProbe);
    const inset = (side) => parseFloat(style['padding' + side]) || 0;
    const left = (view ? view.offsetLeft : 0) + inset('Left');
    const top = (view ? view.offsetTop : 0) + inset('Top');
    const width = (view ? view.width : window.innerWidth) - inset('Left') - inset('Right');
    const height = (view ? view.height : window.innerHeight) - inset('Top') - inset('Bottom');
    return {left, top, width: Math.max(1, width), height: Math.max(1, height)};
  }
  // The design's width / height once the game has picked its screen profile (null until then: the
  // launch frame is the whole box, from which the profile is picked).
  let designAspect = null;
  function frameSize() {
    const scale = Math.min(window.devicePixelRatio || 1, maxScale, designAspect ? DRAWN_SCALE_CAP : Infinity);
    const box = visibleBox();
    let width = Math.max(1, Math.round(box.width * scale)), height = Math.max(1, Math.round(box.height * scale));
    if (designAspect) {
      // The largest frame of the design's aspect inside the box, in whole device pixels.
      if (width / height > designAspect) width = Math.max(1, Math.round(height * designAspect));
      else height = Math.max(1, Math.round(width / designAspect));
    }
    const cssWidth = width / scale, cssHeight = height / scale;
    return {scale, width, height, cssWidth, cssHeight,
      left: box.left + (box.width - cssWidth) / 2, top: box.top + (box.height - cssHeight) / 2};
  }
  // Places the canvas on its box; the page's background fills the rest of the viewport.
  function placeCanvas(next) {
    canvas.style.left = next.left + 'px';
    canvas.style.top = next.top + 'px';
    canvas.style.width = next.cssWidth + 'px';
    canvas.style.height = next.cssHeight + 'px';
    if (canvas.width !== next.width) canvas.width = next.width;
    if (canvas.height !== next.height) canvas.height = next.height;
  }
  const frame = frameSize();
  placeCanvas(frame);
  const artSet = frame.width > HD_FRAME_WIDTH ? 'w1600' : 'w800';
  pageLog('frame ' + frame.width + 'x' + frame.height + ' art ' + artSet);

  let resolveReady;
  api.ready = new Promise((resolve) => { resolveReady = resolve; });

  // --- storage: the data directory's settings files in IndexedDB (storage.js) ---------------------
  const storage = window.GlyphTrailStorage({dataDir: DATA_DIR, notice: (title, text) => showNotice(title, text), log: pageLog});
  api.storage = storage.state;

  // --- pictures: the packages' WebP files decoded by the browser (pictures.js) -------------------------
  // A picture the browser cannot decode comes as its PNG, from where the build's pngs.json says.
  let pngs = null;
  const pictures = window.GlyphTrailPictures({
    workerUrl: 'pictures.js',
    log: pageLog,
    fallback(name) {
      if (!pngs) {
        pngs = fetch(named('pngs.json')).then((r) => (r.ok ? r.json() : {}))
          .catch(() => ({}));
      }
      return pngs.then((map) => (typeof map[name] === 'string' ? map[name] : null));
    },
  });
  api.pictures = pictures.stats;
  pictures.decoder.then((how) => pageLog('pictures: ' + (how ? 'WebP decoded by ' + how : 'PNGs')));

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
  // Each fetch is named by its downloader (a number the game gives) and that downloader's own id; the
  // answer goes back with both. A downloader that goes cancels its fetches: they are aborted, their
  // partial files removed, and the game never hears of them again.
  const liveFetches = new Map();
  const fetchKey = (owner, id) => owner + ':' + id;
  function cancelFetch(owner, id) {
    const abort = liveFetches.get(fetchKey(owner, id));
    liveFetches.delete(fetchKey(owner, id));
    if (abort) abort('cancelled');
  }
  function fetchToFile(owner, id, url, partPath, maxBytes, connectSeconds, totalSeconds) {
    const controller = new AbortController();
    let reason = '';
    const abort = (why) => { reason = why; controller.abort(); };
    const key = fetchKey(owner, id);
    liveFetches.set(key, abort);
    const total = setTimeout(() => abort('timed out'), totalSeconds * 1000);
    const connect = setTimeout(() => abort('no answer'), connectSeconds * 1000);
    let status = 0, received = 0;
    const done = (error) => {
      clearTimeout(total);
      clearTimeout(connect);
      // A cancelled fetch is nobody's any more: no answer.
      if (liveFetches.get(key) !== abort) return;
      liveFetches.delete(key);
      Module.ccall('gt_fetch_done', null, ['number', 'number', 'number', 'string', 'number'],
        [owner, id, status, error, received]);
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
        // Cancelled after the last chunk: nothing is written for a downloader that has gone.
        if (liveFetches.get(key) !== abort) throw new Error('cancelled');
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
    hideProgress();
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
    // Only our own plugin handles preloaded files: emscripten's would decode PNGs into <img> elements
    // and sounds into audio elements that the game never uses.
    preloadPlugins: [{
      canHandle: pictures.plugin.canHandle,
      // A picture that arrives takes the place of its placeholder (see arriving below).
      handle: (bytes, name, onload) => pictures.plugin.handle(bytes, name, (file) => {
        arrived(name);
        onload(file);
      }),
    }],
    noImageDecoding: true,
    noAudioDecoding: true,
    audio, storage, showNotice, pageLog, fetchToFile, cancelFetch, appEnded, noWebGL, share,
    scriptDumps: [],
    scriptDone(failed) {
      const result = {dumps: Module.scriptDumps, failed};
      Module.scriptDumps = [];
      const resolve = scriptResolve;
      scriptResolve = null;
      if (resolve) resolve(result);
    },
    // The game's design size, known once it has picked its screen profile at launch: the canvas takes
    // that aspect from now on (the game reads the canvas's new size right after).
    designSize(width, height) {
      if (!(width > 0 && height > 0)) return;
      designAspect = width / height;
      const next = frameSize();
      placeCanvas(next);
      pageLog('design ' + width + 'x' + height + ', frame ' + next.width + 'x' + next.height);
    },
    // The packages' download progress, as the packager reports it: "... (loaded/total)".
    setStatus(text) {
      const match = /\((\d+)\/(\d+)\)/.exec(String(text));
      if (match) showProgress(Number(match[1]), Number(match[2]));
    },
    frameDrawn(work, calls, pixels) {
      const at = performance.now();
      if (api.firstFrameAt === null) {
        api.firstFrameAt = at;
        hideProgress();
        firstFrameDrawn = true;
        loadLaterPictures();
      }
      if (api.frames.length < 20000) api.frames.push({at, work, calls, pixels});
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
      // The player's text size for the word list (text=large or text=normal), kept with the settings.
      if (['large', 'normal'].includes(params.get('text'))) Module.ENV.GT_TEXT_SIZE = params.get('text');
      if (moreContrast.matches || forcedColors.matches) Module.ENV.GT_HIGH_CONTRAST = '1';
      Module.addRunDependency('glyphtrail-storage');
      storage.restore(Module.FS).finally(() => Module.removeRunDependency('glyphtrail-storage'));
      linkPictures(Module.FS);
      if (!artFirst) awaitArriving(Module.FS);
      if (sessionScript) Module.FS.writeFile('/session-script.txt', sessionScriptText);
    }],
    locateFile(path, prefix) {
      return prefix + named(path);
    },
    onRuntimeInitialized() {
      api.runtimeAt = performance.now();
      loadArriving();
      resolveReady();
      keepForNextVisits();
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
  // Keys go to the game as the engine's key codes (Escape and Backspace are the back key unless the
  // board is using them); a key on one of the page's own controls stays the page's.
  const KEY_CODES = {Escape: 7, Backspace: 8, Tab: 9, ArrowLeft: 26, ArrowRight: 27, ArrowUp: 28,
                     ArrowDown: 29, Enter: 35, ' ': 59};
  const BACK_TAB = 10;
  const keyCode = (event) => (event.key === 'Tab' && event.shiftKey ? BACK_TAB : KEY_CODES[event.key]);
  let ended = false; // the game ended itself (see appEnded)
  const onKey = (released) => (event) => {
    const code = keyCode(event);
    if (ended || code === undefined || event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.target instanceof HTMLElement && event.target.closest('button, input, a, [role="button"]')) return;
    event.preventDefault();
    if (!released && event.repeat) return;
    if (Module.calledRun) Module._gt_key(code, released ? 1 : 0);
  };
  window.addEventListener('keydown', onKey(false));
  window.addEventListener('keyup', onKey(true));
  // The browser's back gesture is the phone's back key: one history entry stays ahead of it. A reload
  // finds its entries already there and adds none.
  if (!history.state || history.state.glyphtrail !== 'game') {
    history.replaceState({glyphtrail: 'base'}, '');
    history.pushState({glyphtrail: 'game'}, '');
  }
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
  // Rotation and resizing: the canvas takes its new box at once and the game draws the same design
  // into it, only scaled (the screen profile, the art set and the running screen stay).
  function resized() {
    const next = frameSize();
    const changed = next.width !== canvas.width || next.height !== canvas.height;
    placeCanvas(next);
    if (!changed) return;
    pageLog('frame ' + next.width + 'x' + next.height);
    if (Module.calledRun) Module._gt_resize(next.width, next.height);
  }
  window.addEventListener('resize', resized);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', resized);
  if (screen.orientation) screen.orientation.addEventListener('change', resized);

  // --- the loading bar (index.html): the packages' bytes as they arrive, gone with the first frame -----
  const loading = document.getElementById('loading');
  function showProgress(loaded, total) {
    if (!loading || !(total > 0)) return;
    const percent = Math.max(0, Math.min(100, Math.round((loaded / total) * 100)));
    loading.classList.add('known');
    loading.firstElementChild.style.width = percent + '%';
    loading.setAttribute('aria-valuenow', String(percent));
    api.loadingPercent = percent;
  }
  function hideProgress() {
    if (loading && loading.parentNode) loading.parentNode.removeChild(loading);
  }

  // --- the service worker (sw.js): this version's page, code and art set kept for the next visits -------
  // Registered once everything has arrived, so it takes no bandwidth from the first visit's downloads
  // (what it stores comes from the browser's cache). api.kept settles when this version is stored.
  function keepForNextVisits() {
    if (!('serviceWorker' in navigator) || !BUILD.version) {
      api.kept = Promise.resolve(false);
      return;
    }
    api.kept = navigator.serviceWorker.register('sw.js?art=' + artSet)
      .then(() => navigator.serviceWorker.ready)
      .then(() => caches.has('glyphtrail-' + BUILD.version))
      .catch((e) => {
        pageLog('no service worker: ' + (e && e.message ? e.message : e));
        return false;
      });
  }
  api.version = BUILD.version || null;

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
  // The category pictures are one copy for both art sets, mounted as the art set's data/ folder. Those a
  // puzzle or a selected statistics row shows come after the first frame, so the board is not kept
  // waiting for them (on a fast line they are in long before the splash ends).
  function linkPictures(FS) {
    FS.mkdirTree('/assets/pictures');
    FS.mkdirTree('/assets/' + artSet);
    if (!FS.analyzePath('/assets/' + artSet + '/data').exists) FS.symlink('/assets/pictures', '/assets/' + artSet + '/data');
  }
  // The game starts with the shared package and the splash's own sheet; the rest of the art set and the
  // board's pictures arrive while the splash shows (their downloads start once the code is in, so a slow
  // line brings the splash first). Each picture of theirs is an empty placeholder until it arrives: the
  // engine waits for those it is asked for, and the splash hands over once they are in.
  const ARRIVING = [artSet + '.data', 'pictures.data'];
  // A scripted session (?script=) is to play alike on every run and as on the desktop: it starts with
  // everything in, whatever the network does.
  const artFirst = Boolean(sessionScript);
  const placeholders = new Set();
  let firstFrameDrawn = false;
  function awaitArriving(FS) {
    for (const name of ARRIVING.flatMap((p) => (BUILD.arriving && BUILD.arriving[p]) || [])) {
      if (FS.analyzePath(name).exists) continue;
      FS.mkdirTree(name.slice(0, name.lastIndexOf('/')));
      FS.writeFile(name, new Uint8Array(0));
      placeholders.add(name);
    }
  }
  function arrived(name) {
    if (!placeholders.delete(name)) return;
    try {
      Module.FS.unlink(name);
    } catch (e) {
      // already gone
    }
    if (placeholders.size === 0) loadLaterPictures();
  }
  let arriving = null;
  function loadArriving() {
    if (!arriving) {
      arriving = Promise.all(ARRIVING.map((p) => load(named(p + '.js'))))
        .catch((e) => fail(String(e.message)));
    }
    return arriving;
  }
  // The pictures a puzzle or a selected statistics row shows come last, once the first screens' have.
  let laterPictures = null;
  function loadLaterPictures() {
    if (!firstFrameDrawn || placeholders.size > 0) return;
    if (!laterPictures) laterPictures = load(named('later.data.js')).catch((e) => pageLog(String(e.message)));
  }
  Promise.all([load(named('common.data.js')), load(named('splash-' + artSet + '.data.js')), artFirst && loadArriving(), sessionScript && sessionScript.then((text) => {
    sessionScriptText = text;
    sessionDone = new Promise((resolve) => {
      scriptResolve = (result) => {
        api.scriptResult = result;
        resolve();
      };
    });
  })])
    .then(() => load(named('glyphtrail.js')))
    .catch((e) => fail(String(e.message)));
})();
