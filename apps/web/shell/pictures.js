// The art's pictures decoded by the browser itself. The build ships each picture as lossless WebP where
// that is smaller, under its own .png name (apps/web/webp.mjs). As a package's files arrive, this preload
// plugin has the browser decode every WebP (WebCodecs' ImageDecoder or createImageBitmap, in a worker
// where the browser allows) and writes the file as the straight RGBA pixels the engine reads without decoding
// (engine/scene/RawImage.h): PNG decoding leaves the wasm and the main thread, and the pixels are exactly
// those of the PNG.
// The colour is never premultiplied here: the engine premultiplies with its own rounding, as on every
// platform. A picture the browser cannot decode, or whose decoder does not give back the known pixels
// of a test picture, is fetched as its PNG instead (the build's pngs.json says where); a PNG that
// does not arrive either is logged in one line and reads as missing. Nothing here stops the game.
// Loaded twice: by the page (window.GlyphTrailPictures) and as the decoding worker.
'use strict';
(function (scope) {
  // "GTRGBA8\n", then width and height as 32-bit little-endian numbers: RawImage.h's form.
  const RAW_SIGNATURE = [71, 84, 82, 71, 66, 65, 56, 10];
  const RAW_HEADER = 16;
  // A 3x1 lossless WebP: an opaque pixel, one half covered and one transparent with its colour kept,
  // and the straight RGBA it holds. A decoder that premultiplies, converts colour or cannot read WebP
  // gives something else.
  const PROBE = 'UklGRjgAAABXRUJQVlA4TCsAAAAvAgAAEBcgFky8duaPEJhYMPnnnVZsQoI0lHliVkCS4PKaHus+gYZE9D8AAA==';
  const PROBE_PIXELS = [200, 30, 90, 255, 10, 220, 40, 128, 77, 88, 99, 0];

  const isWebP = (bytes) => bytes.length >= 12 && bytes[0] === 0x52 && bytes[1] === 0x49 && bytes[2] === 0x46 &&
    bytes[3] === 0x46 && bytes[8] === 0x57 && bytes[9] === 0x45 && bytes[10] === 0x42 && bytes[11] === 0x50;

  // --- decoding, wherever this file runs ----------------------------------------------------------------
  // Two ways, the first this browser gets right is used (see settle): WebCodecs' ImageDecoder, whose
  // frames copy out in their own byte order with the colour as stored; or createImageBitmap read back
  // through WebGL, which gives a texture's bytes exactly as uploaded (a 2D canvas would premultiply them
  // on the way and lose the colour under low alpha).
  function rawFile(width, height) {
    const file = new ArrayBuffer(RAW_HEADER + width * height * 4);
    const header = new DataView(file);
    RAW_SIGNATURE.forEach((byte, i) => header.setUint8(i, byte));
    header.setUint32(8, width, true);
    header.setUint32(12, height, true);
    return file;
  }
  async function withImageDecoder(bytes) {
    if (typeof ImageDecoder !== 'function') throw new Error('no ImageDecoder');
    const decoder = new ImageDecoder({data: bytes, type: 'image/webp', premultiplyAlpha: 'none',
      colorSpaceConversion: 'none'});
    let frame = null;
    try {
      frame = (await decoder.decode()).image;
      const width = frame.codedWidth, height = frame.codedHeight;
      const order = {RGBA: 'rgba', RGBX: 'rgbx', BGRA: 'bgra', BGRX: 'bgrx'}[frame.format];
      if (!order) throw new Error('ImageDecoder gives ' + frame.format + ' pixels');
      const file = rawFile(width, height);
      const pixels = new Uint8Array(file, RAW_HEADER);
      await frame.copyTo(pixels);
      if (order !== 'rgba') {
        // Each pixel as one little-endian word: swap blue and red, and make an unused fourth byte opaque.
        const words = new Uint32Array(file, RAW_HEADER);
        const swap = order.startsWith('bgr'), opaque = order.endsWith('x') ? 0xFF000000 : 0;
        for (let i = 0; i < words.length; ++i) {
          const v = words[i];
          words[i] = (swap ? (v & 0xFF00FF00) | ((v & 0xFF) << 16) | ((v >>> 16) & 0xFF) : v) | opaque;
        }
      }
      return file;
    } finally {
      if (frame) frame.close();
      decoder.close();
    }
  }
  let gl = null;
  function readingContext() {
    if (gl && !gl.isContextLost()) return gl;
    const canvas = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1)
      : (typeof document !== 'undefined' ? document.createElement('canvas') : null);
    gl = canvas ? canvas.getContext('webgl', {alpha: true, premultipliedAlpha: false, antialias: false,
      depth: false, stencil: false}) : null;
    if (!gl) throw new Error('no WebGL to read decoded pixels with');
    return gl;
  }
  async function withWebGL(bytes) {
    if (typeof createImageBitmap !== 'function') throw new Error('no createImageBitmap');
    const bitmap = await createImageBitmap(new Blob([bytes], {type: 'image/webp'}),
      {premultiplyAlpha: 'none', colorSpaceConversion: 'none'});
    const gl = readingContext();
    const texture = gl.createTexture();
    const framebuffer = gl.createFramebuffer();
    try {
      const {width, height} = bitmap;
      gl.bindTexture(gl.TEXTURE_2D, texture);
      gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
      gl.pixelStorei(gl.UNPACK_COLORSPACE_CONVERSION_WEBGL, gl.NONE);
      gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
      gl.pixelStorei(gl.PACK_ALIGNMENT, 1);
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, gl.RGBA, gl.UNSIGNED_BYTE, bitmap);
      gl.bindFramebuffer(gl.FRAMEBUFFER, framebuffer);
      gl.framebufferTexture2D(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.TEXTURE_2D, texture, 0);
      if (gl.checkFramebufferStatus(gl.FRAMEBUFFER) !== gl.FRAMEBUFFER_COMPLETE) {
        throw new Error('cannot read a ' + width + 'x' + height + ' texture back');
      }
      const file = rawFile(width, height);
      // Row 0 of the upload is row 0 of the framebuffer, which readPixels gives first: top row first.
      gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, new Uint8Array(file, RAW_HEADER));
      const error = gl.getError();
      if (error !== gl.NO_ERROR) throw new Error('WebGL error ' + error + ' reading ' + width + 'x' + height + ' pixels');
      return file;
    } finally {
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      gl.deleteFramebuffer(framebuffer);
      gl.deleteTexture(texture);
      bitmap.close();
    }
  }
  const METHODS = [['ImageDecoder', withImageDecoder], ['createImageBitmap', withWebGL]];
  const probeBytes = () => Uint8Array.from(atob(PROBE), (c) => c.charCodeAt(0));
  // The first way that gives the probe's pixels exactly, as {name, decode}; null when none does (with
  // why, for the log).
  let settled = null;
  function settle() {
    if (!settled) {
      settled = (async () => {
        const why = [];
        for (const [name, method] of METHODS) {
          try {
            const file = new Uint8Array(await method(probeBytes()));
            if (file.length === RAW_HEADER + PROBE_PIXELS.length && PROBE_PIXELS.every((v, i) => file[RAW_HEADER + i] === v)) {
              return {name, decode: method};
            }
            why.push(name + ' gives other pixels');
          } catch (e) {
            why.push(String(e && e.message ? e.message : e));
          }
        }
        return {name: null, why: why.join('; ')};
      })();
    }
    return settled;
  }
  // The WebP bytes as a file of the raw form (an ArrayBuffer), by the way settle found.
  async function decode(bytes) {
    const use = await settle();
    if (!use.decode) throw new Error('no exact WebP decoder here (' + use.why + ')');
    return use.decode(bytes);
  }

  // --- the worker: {id, bytes} in, {id, file} or {id, error} out -------------------------------------
  if (typeof document === 'undefined' && typeof importScripts === 'function') {
    scope.onmessage = (event) => {
      const {id, bytes} = event.data;
      if (!bytes) { // asked which way it decodes
        settle().then((use) => scope.postMessage({id, way: use.name, why: use.why}));
        return;
      }
      decode(bytes).then((file) => scope.postMessage({id, file}, [file]),
        (error) => scope.postMessage({id, error: String(error && error.message ? error.message : error)}));
    };
    return;
  }

  // --- the page ---------------------------------------------------------------------------------------
  // Workers that decode (none where the browser has no workers): {way, decode}, where way settles to the
  // way they decode ({way: name} or {way: null, why}). One core is left to the page and the code's
  // download and compilation; more than four shortened the launch by nothing measurable.
  const WORKERS = Math.max(1, Math.min(4, (navigator.hardwareConcurrency || 2) - 1));
  // A picture the worker has not answered for in this long comes as its PNG (the launch waits for it).
  const WORKER_ANSWER_MS = 20000;
  function offThread(scriptUrl) {
    if (typeof Worker !== 'function') return null;
    const workers = [];
    const waiting = new Map();
    let nextId = 1, turn = 0, broken = null;
    const fail = (why) => {
      broken = why;
      for (const job of waiting.values()) job.reject(new Error(why));
      waiting.clear();
    };
    try {
      for (let i = 0; i < WORKERS; ++i) {
        const worker = new Worker(scriptUrl);
        worker.onmessage = (event) => {
          const {id, file, error} = event.data;
          const job = waiting.get(id);
          waiting.delete(id);
          if (!job) return;
          clearTimeout(job.timer);
          if (error !== undefined) job.reject(new Error(error)); else job.resolve(file === undefined ? event.data : file);
        };
        worker.onerror = (event) => {
          event.preventDefault();
          fail('the decoding worker failed');
        };
        workers.push(worker);
      }
    } catch (e) {
      return null;
    }
    const ask = (worker, message, transfer) => new Promise((resolve, reject) => {
      if (broken) {
        reject(new Error(broken));
        return;
      }
      const id = nextId++;
      const timer = setTimeout(() => {
        waiting.delete(id);
        reject(new Error('no answer from the decoding worker'));
      }, WORKER_ANSWER_MS);
      waiting.set(id, {resolve, reject, timer});
      worker.postMessage({id, ...message}, transfer);
    });
    return {
      way: ask(workers[0], {}, []).catch((e) => ({way: null, why: String(e.message)})),
      decode(bytes) {
        // A copy goes to the worker: the package's bytes stay the page's.
        const copy = bytes.slice();
        return ask(workers[turn++ % workers.length], {bytes: copy}, [copy.buffer]);
      },
    };
  }

  // The plugin for emscripten's preload of the packages: a .png file that holds WebP becomes its pixels;
  // anything else passes as it is. log(line) gets one line for each picture that could not be made.
  scope.GlyphTrailPictures = function (options) {
    const log = options.log || (() => {});
    const fallbackUrl = options.fallback || (() => null);
    // Pictures decoded, fetched as PNG and missing; the way, and when it was known; when the last picture
    // was ready (ms since navigation).
    const stats = {webp: 0, fallback: 0, missing: 0, decoder: null, decoderAt: null, lastReadyAt: null};
    const ready = (file) => {
      stats.lastReadyAt = performance.now();
      return file;
    };
    // Where and how pictures are decoded, settled once: in a worker if its way gives the probe's pixels,
    // else on the page if one of its ways does, else nowhere (every WebP then comes as its PNG).
    const decoder = (async () => {
      const worker = options.workerUrl ? offThread(options.workerUrl) : null;
      const why = [];
      if (worker) {
        const answer = await worker.way;
        if (answer.way) return {where: 'worker', way: answer.way, decodeWith: worker.decode};
        why.push('worker: ' + answer.why);
      }
      const here = await settle();
      if (here.decode) return {where: 'page', way: here.name, decodeWith: decode};
      why.push('page: ' + here.why);
      log('pictures: this browser decodes no WebP exactly (' + why.join('; ') + '): PNGs instead');
      return null;
    })();
    async function png(name) {
      const url = await fallbackUrl(name);
      if (!url) throw new Error('no PNG for it');
      const response = await fetch(url);
      if (!response.ok) throw new Error('its PNG answered ' + response.status);
      return new Uint8Array(await response.arrayBuffer());
    }
    const plugin = {
      canHandle: (name) => /\.png$/i.test(name),
      handle(bytes, name, onload) {
        if (!isWebP(bytes)) {
          onload(bytes);
          return;
        }
        decoder.then((use) => {
          if (!use) throw new Error('no exact WebP decoder');
          return use.decodeWith(bytes);
        }).then((file) => {
          stats.webp += 1;
          onload(ready(new Uint8Array(file)));
        }).catch((why) => png(name).then((file) => {
          stats.fallback += 1;
          onload(ready(file));
        }, (fetchError) => {
          stats.missing += 1;
          log('pictures: ' + name + ' does not decode (' + (why && why.message ? why.message : why) + ') and ' +
            (fetchError && fetchError.message ? fetchError.message : fetchError) + ': it reads as missing');
          // A file the engine reads as no picture (it logs it missing); the package goes on loading.
          onload(new TextEncoder().encode('missing picture\n'));
        }));
      },
    };
    decoder.then((use) => {
      stats.decoder = use ? use.way + ' in the ' + use.where : null;
      stats.decoderAt = performance.now();
    });
    return {plugin, stats, decoder: decoder.then(() => stats.decoder)};
  };
  // For tests: the page's own decoding, and the form's header size.
  scope.GlyphTrailPictures.decodeHere = decode;
  scope.GlyphTrailPictures.RAW_HEADER = RAW_HEADER;
})(self);
