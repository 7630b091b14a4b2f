// Writes the site a browser loads from the build's staged files: node apps/web/site.mjs STAGE SITE
//   - the code and the asset packages under content-hashed names (name.HASH.ext), so no cache ever mixes
//     two versions and a host may keep them for good;
//   - the page's files (index.html, storage.js, page.js, a11y.js, sw.js, the manifest, the icons) under their own names,
//     page.js and sw.js with the hashed names and the version written into them;
//   - files.json: the version and every hashed name (for tests and tools);
//   - gzip and brotli copies of every file they make smaller (name.gz, name.br).
// Files of an older build under another hash are removed.
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {basename, extname, join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

// The files the page loads by name; each gets its content's hash in its name.
const HASHED = ['glyphtrail.js', 'glyphtrail.wasm', 'common.data', 'common.data.js', 'w800.data', 'w800.data.js',
  'w1600.data', 'w1600.data.js', 'pictures.data', 'pictures.data.js', 'later.data', 'later.data.js'];
// The page's own files, kept under their names (a host serves them to be checked on every launch).
const PLAIN = ['index.html', 'storage.js', 'page.js', 'a11y.js', 'sw.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
// Where page.js and sw.js take what the build knows.
const MARK = '{/* written by site.mjs */}';
const HASH_LENGTH = 12;
// Copies only where they save at least this share of the bytes.
const WORTH = 0.95;

export const hashedName = (name, hash) => {
  const dot = name.indexOf('.');
  return `${name.slice(0, dot)}.${hash}${name.slice(dot)}`;
};
export const isHashed = (name) => new RegExp(`\\.[0-9a-f]{${HASH_LENGTH}}\\.`).test(name);

function compressCopies(site, name, body) {
  if (['.png', '.jpg', '.webp'].includes(extname(name))) return;
  for (const [suffix, pack] of [
    ['.gz', () => gzipSync(body, {level: 9})],
    ['.br', () => brotliCompressSync(body, {params: {[constants.BROTLI_PARAM_QUALITY]: body.length > 1 << 20 ? 9 : 11,
      [constants.BROTLI_PARAM_SIZE_HINT]: body.length}})],
  ]) {
    const file = join(site, name + suffix);
    if (isHashed(name) && existsSync(file)) continue; // the same content, packed before
    rmSync(file, {force: true});
    const packed = pack();
    if (packed.length <= body.length * WORTH) writeFileSync(file, packed);
  }
}

function main() {
  const [stage, site] = process.argv.slice(2);
  if (!stage || !site) {
    console.error('usage: node site.mjs STAGE SITE');
    process.exit(2);
  }
  mkdirSync(site, {recursive: true});
  const files = {};
  const bodies = new Map();
  for (const name of HASHED) {
    const body = readFileSync(join(stage, name));
    files[name] = hashedName(name, createHash('sha256').update(body).digest('hex').slice(0, HASH_LENGTH));
    bodies.set(files[name], body);
  }
  const shell = new Map(PLAIN.map((name) => [name, readFileSync(join(stage, name))]));
  // The version: every file the page may load, so a change anywhere installs anew.
  const whole = createHash('sha256');
  for (const [name, body] of [...bodies, ...shell]) whole.update(name).update(body);
  const version = whole.digest('hex').slice(0, HASH_LENGTH);
  const build = JSON.stringify({version, files});
  for (const name of ['page.js', 'sw.js']) {
    const text = shell.get(name).toString('utf8');
    if (!text.includes(MARK)) throw new Error(`${name} has no place for the build's names`);
    shell.set(name, Buffer.from(text.replace(MARK, build)));
  }
  const keep = new Set([...bodies.keys(), ...shell.keys(), 'files.json']);
  for (const [name, body] of [...bodies, ...shell]) {
    const file = join(site, name);
    if (!(isHashed(name) && existsSync(file))) writeFileSync(file, body);
    compressCopies(site, name, body);
  }
  writeFileSync(join(site, 'files.json'), JSON.stringify({version, files}, null, 2) + '\n');
  // An older build's hashed files (and their copies) go; whatever else is there stays.
  for (const entry of readdirSync(site)) {
    const name = entry.replace(/\.(gz|br)$/, '');
    if (isHashed(name) && !keep.has(name)) rmSync(join(site, entry), {force: true});
    if (entry !== name && !keep.has(name) && !existsSync(join(site, name))) rmSync(join(site, entry), {force: true});
  }
  console.log(`site.mjs: version ${version}, ${bodies.size} hashed files in ${basename(site)}`);
}

if (import.meta.url === `file://${process.argv[1]}`) main();
