// Serves the built site on a loopback address: node apps/web/serve.mjs SITE_DIR [PORT] (0 picks a free
// port). Prints "serving http://127.0.0.1:PORT/" once listening. Only files under SITE_DIR are served.
// As a static host should: a file's brotli or gzip copy (name.br, name.gz) when the browser takes it,
// with Content-Encoding and Vary; an ETag on every answer and 304 when the browser has it already;
// content-hashed files (name.HASH.ext) marked immutable for a year, every other file checked each time.
import {createHash} from 'node:crypto';
import {createServer} from 'node:http';
import {readFile, stat} from 'node:fs/promises';
import {extname, join, normalize, resolve, sep} from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.png': 'image/png', '.webp': 'image/webp', '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
  '.jpg': 'image/jpeg', '.txt': 'text/plain; charset=utf-8',
};
const HASHED = /\.[0-9a-f]{12}\.[^/]+$/;
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// One file's bytes and ETag, read again when its size or time changes.
const known = new Map();
async function load(file) {
  const info = await stat(file);
  if (!info.isFile()) throw new Error('not a file');
  const stamp = `${info.size}:${info.mtimeMs}`;
  const seen = known.get(file);
  if (seen && seen.stamp === stamp) return seen;
  const body = await readFile(file);
  const entry = {stamp, body, etag: `"${createHash('sha1').update(body).digest('base64url').slice(0, 22)}"`};
  known.set(file, entry);
  return entry;
}

const accepts = (request, coding) =>
  (request.headers['accept-encoding'] || '').split(',').some((part) => {
    const [name, ...rest] = part.trim().split(';');
    return name.trim() === coding && !rest.some((p) => /^\s*q=0(\.0*)?\s*$/.test(p));
  });

// extraFiles: URL path -> file, served next to the site (test pages).
export function serve(siteDir, port = 0, host = '127.0.0.1', extraFiles = {}) {
  const root = resolve(siteDir);
  const server = createServer(async (request, response) => {
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = extraFiles[path] || normalize(join(root, path));
    if (!extraFiles[path] && file !== root && !file.startsWith(root + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      let entry = await load(file);
      let encoding = null;
      for (const [coding, suffix] of ENCODINGS) {
        if (!accepts(request, coding)) continue;
        try {
          entry = await load(file + suffix);
          encoding = coding;
          break;
        } catch {
          // no such copy
        }
      }
      const headers = {
        'Content-Type': TYPES[extname(file)] || 'application/octet-stream',
        'Cache-Control': HASHED.test(file) ? 'public, max-age=31536000, immutable' : 'no-cache',
        'ETag': encoding ? entry.etag.replace(/"$/, `-${encoding}"`) : entry.etag,
        'Vary': 'Accept-Encoding',
        'Cross-Origin-Opener-Policy': 'same-origin',
        'Cross-Origin-Embedder-Policy': 'require-corp',
      };
      if (encoding) headers['Content-Encoding'] = encoding;
      const asked = (request.headers['if-none-match'] || '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
      if (asked.includes(headers.ETag)) {
        response.writeHead(304, headers).end();
        return;
      }
      headers['Content-Length'] = entry.body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : entry.body);
    } catch {
      response.writeHead(404, {'Content-Type': 'text/plain'}).end('not found');
    }
  });
  return new Promise((done) => server.listen(port, host, () => done(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [siteDir, port] = process.argv.slice(2);
  if (!siteDir) {
    console.error('usage: node serve.mjs SITE_DIR [PORT]');
    process.exit(2);
  }
  const server = await serve(siteDir, Number(port || 0));
  console.log(`serving http://127.0.0.1:${server.address().port}/`);
}
