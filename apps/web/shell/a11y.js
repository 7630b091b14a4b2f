// The screen reader's copy of the game: an off-screen part of the page kept current from the game's
// description of the running screen (its name, texts, words and clock) with a real <button> for every
// control, which presses the control as a tap would, and a polite live region for announcements (a
// found word, time's up, a completed stage). The canvas itself is hidden from assistive technology.
'use strict';
(function () {
  const root = document.createElement('div');
  root.id = 'a11y';
  // Visually hidden, still read and still focusable.
  root.style.cssText = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;' +
    'clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;border:0;';
  const heading = document.createElement('h1');
  const texts = document.createElement('div');
  const words = document.createElement('ul');
  words.setAttribute('aria-label', 'Words to find');
  const clock = document.createElement('p');
  const controls = document.createElement('div');
  controls.setAttribute('role', 'group');
  controls.setAttribute('aria-label', 'Buttons');
  const live = document.createElement('div');
  live.id = 'a11y-live';
  live.setAttribute('role', 'status');
  live.setAttribute('aria-live', 'polite');
  root.append(heading, texts, words, clock, controls, live);

  function attach() {
    document.body.prepend(root);
    const canvas = document.getElementById('canvas');
    if (canvas) canvas.setAttribute('aria-hidden', 'true');
  }
  if (document.body) attach(); else document.addEventListener('DOMContentLoaded', attach);

  function press(index, label) {
    if (window.Module && Module.calledRun) Module.ccall('gt_activate', null, ['number', 'string'], [index, label]);
  }

  function screen(json) {
    let description;
    try {
      description = JSON.parse(json);
    } catch (e) {
      return;
    }
    heading.textContent = description.screen || '';
    texts.replaceChildren(...(description.texts || []).map((text) => {
      const p = document.createElement('p');
      p.textContent = text;
      return p;
    }));
    const list = description.words || [];
    words.hidden = list.length === 0;
    const found = list.filter((w) => w.found).length;
    words.setAttribute('aria-label', list.length ? `Words to find, ${found} of ${list.length} found` : 'Words to find');
    words.replaceChildren(...list.map((w) => {
      const li = document.createElement('li');
      li.textContent = w.found ? `${w.word}, found` : `${w.word}, not found`;
      return li;
    }));
    clock.hidden = !description.clock;
    clock.textContent = description.clock ? `Time left ${description.clock}` : '';
    // Buttons keep their element (and a focus on them) when only their place in the list is the same.
    const wanted = description.controls || [];
    while (controls.children.length > wanted.length) controls.lastChild.remove();
    wanted.forEach((control, index) => {
      let button = controls.children[index];
      if (!button) {
        button = document.createElement('button');
        button.type = 'button';
        button.addEventListener('click', () => press(Number(button.dataset.index), button.textContent));
        controls.append(button);
      }
      button.dataset.index = String(index);
      if (button.textContent !== control.label) button.textContent = control.label;
    });
  }

  // Each announcement is a new line of the region (a repeated text is read again); the last few stay.
  const KEEP = 3;
  function announce(text) {
    const line = document.createElement('p');
    line.textContent = text;
    live.append(line);
    while (live.children.length > KEEP) live.firstChild.remove();
  }

  window.GlyphTrailA11y = {screen, announce, root, live};
})();
