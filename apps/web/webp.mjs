// Writes a copy of an art folder for the browser: every PNG under SRC becomes lossless WebP
// (cwebp -lossless -exact, Debian's webp package) where that is smaller, under the same name, so the
// game asks for the same files; a PNG WebP does not shrink, and every other file, is copied as it is.
// `-exact` keeps the colour under fully transparent pixels, so filtering and our own premultiplication
// give the same pixels as from the PNG. The browser decodes the WebP files itself (shell/pictures.js).
//   node apps/web/webp.mjs SRC OUT STAMP [SKIP...]   (files already converted from an unchanged source are
//   kept; files OUT holds that SRC no longer does are removed; SKIP names entries of SRC left out; STAMP
//   is written when done)
import {execFile} from 'node:child_process';
import {copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, renameSync, rmSync, statSync, writeFileSync} from 'node:fs';
import {availableParallelism} from 'node:os';
import {dirname, join, relative} from 'node:path';
import {promisify} from 'node:util';

const run = promisify(execFile);
// Pictures at least this large get cwebp's slowest, smallest setting (a third smaller for the sheets);
// the many small ones its default, which is within a few per cent of it.
const THOROUGH_BYTES = 64 * 1024;
const JOBS = Math.max(1, Math.min(4, availableParallelism()));

function walk(dir) {
  const found = [];
  for (const entry of readdirSync(dir, {withFileTypes: true})) {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) found.push(...walk(path)); else if (entry.isFile()) found.push(path);
  }
  return found;
}

async function convert(source, target) {
  const size = statSync(source).size;
  const temporary = target + '.webp-part';
  const effort = size >= THOROUGH_BYTES ? ['-z', '9'] : [];
  await run('cwebp', ['-quiet', '-lossless', '-exact', ...effort, '-metadata', 'none', source, '-o', temporary]);
  if (statSync(temporary).size < size) renameSync(temporary, target);
  else {
    rmSync(temporary, {force: true});
    copyFileSync(source, target);
  }
}

async function main() {
  const [src, out, stamp, ...skip] = process.argv.slice(2);
  if (!src || !out || !stamp) {
    console.error('usage: node webp.mjs SRC OUT STAMP [SKIP...]');
    process.exit(2);
  }
  const files = walk(src).map((path) => relative(src, path)).filter((name) => !skip.includes(name.split('/')[0]));
  const wanted = new Set(files);
  if (existsSync(out)) {
    for (const path of walk(out)) if (!wanted.has(relative(out, path))) rmSync(path, {force: true});
  }
  const todo = [];
  for (const name of files) {
    const source = join(src, name), target = join(out, name);
    if (existsSync(target) && statSync(target).mtimeMs >= statSync(source).mtimeMs) continue;
    mkdirSync(dirname(target), {recursive: true});
    if (name.endsWith('.png')) todo.push([source, target]);
    else copyFileSync(source, target);
  }
  let next = 0;
  await Promise.all(Array.from({length: JOBS}, async () => {
    while (next < todo.length) {
      const [source, target] = todo[next++];
      await convert(source, target);
    }
  }));
  let before = 0, after = 0;
  for (const name of files.filter((n) => n.endsWith('.png'))) {
    before += statSync(join(src, name)).size;
    after += statSync(join(out, name)).size;
  }
  const webp = files.filter((n) => n.endsWith('.png') && readFileSync(join(out, n)).subarray(8, 12).toString('latin1') === 'WEBP');
  console.log(`webp.mjs: ${relative(process.cwd(), out) || out}: ${webp.length} of ${files.filter((n) => n.endsWith('.png')).length} pictures as WebP, ` +
    `${(before / 1024).toFixed(0)} -> ${(after / 1024).toFixed(0)} KB (${todo.length} converted now)`);
  writeFileSync(stamp, '');
}

main().catch((error) => {
  console.error('webp.mjs: ' + (error && error.message ? error.message : error));
  process.exit(1);
});
