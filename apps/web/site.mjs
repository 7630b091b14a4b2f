// Writes the site a browser loads from the build's staged files:
//   node apps/web/site.mjs STAGE SITE [TREE=SOURCE=ART ...]
//   - the code and the asset packages under content-hashed names (name.HASH.ext), so no cache ever mixes
//     two versions and a host may keep them for good;
//   - the page's files (index.html, storage.js, page.js, a11y.js, sw.js, the manifest, the icons) under their own names,
//     page.js and sw.js with the hashed names and the version written into them (page.js also with the
//     pictures of each package the game starts without);
//   - for each picture the art folder ART (a copy of SOURCE, see webp.mjs) holds as WebP, its PNG from
//     SOURCE under png/TREE/ with its hash in its name, for browsers that cannot decode the WebP; pngs.json
//     (hashed too) maps each picture's path in the game's file system (/assets/TREE/...) to it;
//   - files.json: the version and every hashed name (for tests and tools);
//   - gzip and brotli copies of every file they make smaller (name.gz, name.br).
// Files of an older build under another hash are removed.
import {createHash} from 'node:crypto';
import {existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync} from 'node:fs';
import {basename, dirname, extname, join} from 'node:path';
import {brotliCompressSync, constants, gzipSync} from 'node:zlib';

// The files the page loads by name; each gets its content's hash in its name.
const HASHED = ['glyphtrail.js', 'glyphtrail.wasm', 'common.data', 'common.data.js', 'w800.data', 'w800.data.js',
  'w1600.data', 'w1600.data.js', 'splash-w800.data', 'splash-w800.data.js', 'splash-w1600.data', 'splash-w1600.data.js',
  'pictures.data', 'pictures.data.js', 'later.data', 'later.data.js'];
// The packages the game starts without (the rest of an art set and the board's pictures arrive while the
// splash shows): page.js is told the pictures each holds, which the game may ask for before they arrive.
const ARRIVING = ['w800.data', 'w1600.data', 'pictures.data'];
// The page's own files, kept under their names (a host serves them to be checked on every launch).
const PLAIN = ['index.html', 'storage.js', 'page.js', 'a11y.js', 'pictures.js', 'sw.js', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png'];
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

const contentHash = (body) => createHash('sha256').update(body).digest('hex').slice(0, HASH_LENGTH);

function walk(dir, under = '') {
  const found = [];
  for (const entry of readdirSync(join(dir, under), {withFileTypes: true})) {
    const name = under ? `${under}/${entry.name}` : entry.name;
    if (entry.isDirectory()) found.push(...walk(dir, name)); else if (entry.isFile()) found.push(name);
  }
  return found;
}

const isWebP = (body) => body.length >= 12 && body.subarray(0, 4).toString('latin1') === 'RIFF' &&
  body.subarray(8, 12).toString('latin1') === 'WEBP';

// The PNG of every picture shipped as WebP, written under png/ (which holds nothing else); returns the
// map from the picture's path in the game's file system to the PNG's address.
function writePngs(site, trees) {
  const folder = join(site, 'png');
  rmSync(folder, {recursive: true, force: true});
  const map = {};
  for (const tree of trees) {
    const [name, source, art] = tree.split('=');
    if (!name || !source || !art) throw new Error(`a tree is NAME=SOURCE=ART, not ${tree}`);
    for (const file of walk(art)) {
      if (!file.endsWith('.png') || !isWebP(readFileSync(join(art, file)))) continue;
      const body = readFileSync(join(source, file));
      const address = `png/${name}/${file.slice(0, -'.png'.length)}.${contentHash(body)}.png`;
      mkdirSync(dirname(join(site, address)), {recursive: true});
      writeFileSync(join(site, address), body);
      map[`/assets/${name}/${file}`] = address;
    }
  }
  return map;
}

function main() {
  const [stage, site, ...trees] = process.argv.slice(2);
  if (!stage || !site) {
    console.error('usage: node site.mjs STAGE SITE [TREE=SOURCE=ART ...]');
    process.exit(2);
  }
  mkdirSync(site, {recursive: true});
  const files = {};
  const bodies = new Map();
  for (const name of HASHED) {
    const body = readFileSync(join(stage, name));
    files[name] = hashedName(name, contentHash(body));
    bodies.set(files[name], body);
  }
  const arriving = {};
  for (const name of ARRIVING) {
    const listing = bodies.get(files[`${name}.js`]).toString('utf8');
    arriving[name] = [...listing.matchAll(/"filename":\s*"([^"]+\.png)"/g)].map((m) => m[1]);
  }
  const pngs = Buffer.from(JSON.stringify(writePngs(site, trees)));
  files['pngs.json'] = hashedName('pngs.json', contentHash(pngs));
  bodies.set(files['pngs.json'], pngs);
  const shell = new Map(PLAIN.map((name) => [name, readFileSync(join(stage, name))]));
  // The version: every file the page may load, so a change anywhere installs anew.
  const whole = createHash('sha256');
  for (const [name, body] of [...bodies, ...shell]) whole.update(name).update(body);
  const version = whole.digest('hex').slice(0, HASH_LENGTH);
  const build = JSON.stringify({version, files, arriving});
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
