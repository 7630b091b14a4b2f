// The screen reader's copy of the game: an off-screen part of the page kept current from the game's
// description of the running screen (its name, texts, words and clock) with a real <button> for every
// control, which presses the control as a tap would, and a polite live region for announcements (a
// found word, time's up, a completed stage). The canvas itself is hidden from assistive technology.
// Ahead of the screen comes the player's own switches for the look modes (reduced motion, high
// contrast, larger text): reached first by a screen reader and by the page's Tab order, shown as a small
// panel over the game only while one of them has the keyboard's focus, so the game's layout never moves.
'use strict';
(function () {
  // Visually hidden, still read and still focusable.
  const HIDDEN = 'position:absolute;width:1px;height:1px;margin:-1px;padding:0;overflow:hidden;' +
    'clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap;border:0;';
  const style = document.createElement('style');
  style.textContent =
    `#a11y-screen, #a11y-modes:not(:focus-within), #a11y-modes .note { ${HIDDEN} }\n` +
    '#a11y-modes:focus-within { position:fixed; left:8px; top:8px; z-index:10; display:flex; flex-direction:column;' +
    ' gap:6px; padding:8px; border-radius:10px; background:#20142c; border:2px solid #fff; font:16px sans-serif; }\n' +
    '#a11y-modes button { min-width:44px; min-height:44px; padding:8px 14px; border:2px solid #fff; border-radius:8px;' +
    ' background:#20142c; color:#fff; font:bold 16px sans-serif; text-align:left; }\n' +
    '#a11y-modes button[aria-pressed="true"] { background:#fff; color:#20142c; }\n' +
    '#a11y-modes button:focus-visible { outline:3px solid #f2b035; outline-offset:2px; }\n';
  const root = document.createElement('div');
  root.id = 'a11y';
  root.style.cssText = 'position:absolute;left:0;top:0;width:0;height:0;';

  // The look modes: the game's stored choice, or the system's preference (which the game follows as
  // well and does not store). A press stores the other choice at once.
  const MODES = [
    {name: 'Reduce motion', note: 'Applies at once.'},
    {name: 'High contrast', note: 'Applies from the next screen the game opens.'},
    {name: 'Larger text', note: 'The word list in larger type, from the next puzzle the game opens.'},
  ];
  const modes = document.createElement('div');
  modes.id = 'a11y-modes';
  modes.setAttribute('role', 'group');
  modes.setAttribute('aria-label', 'Display settings');
  const switches = MODES.map((mode, index) => {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = mode.name;
    button.setAttribute('aria-pressed', 'false');
    const note = document.createElement('span');
    note.className = 'note';
    note.id = `a11y-mode-note-${index}`;
    note.textContent = mode.note;
    button.setAttribute('aria-describedby', note.id);
    button.addEventListener('click', () => {
      if (!(window.Module && Module.calledRun)) return;
      const on = button.getAttribute('aria-pressed') !== 'true';
      button.setAttribute('aria-pressed', String(on));
      Module._gt_access_mode(index, on ? 1 : 0);
    });
    modes.append(button, note);
    return {button, note, mode};
  });
  // Escape on a switch gives the keyboard back to the game (the panel hides again).
  modes.addEventListener('keydown', (event) => {
    if (event.key !== 'Escape' || !(event.target instanceof HTMLElement)) return;
    event.preventDefault();
    event.stopPropagation();
    event.target.blur();
    // Its release would reach the game as the back key.
    const swallow = (up) => {
      if (up.key !== 'Escape') return;
      up.stopImmediatePropagation();
      window.removeEventListener('keyup', swallow, true);
    };
    window.addEventListener('keyup', swallow, true);
  });
  // From the game: {reducedMotion, highContrast, largeText} in force (the stored choice, else the
  // system's preference), and what the system asks for.
  function setModes(state) {
    const on = [state.reducedMotion, state.highContrast, state.largeText];
    const system = [state.systemReducedMotion, state.systemHighContrast, false];
    switches.forEach(({button, note, mode}, index) => {
      button.setAttribute('aria-pressed', String(!!on[index]));
      note.textContent = mode.note + (system[index] ? ' Your system\'s settings ask for it.' : '');
    });
  }

  const screenPart = document.createElement('div');
  screenPart.id = 'a11y-screen';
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
  screenPart.append(heading, texts, words, clock, controls, live);
  root.append(modes, screenPart);


  function attach() {
    document.body.prepend(root);
    const canvas = document.getElementById('canvas');
    if (canvas) canvas.setAttribute('aria-hidden', 'true');
  }
  document.head.append(style);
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

  window.GlyphTrailA11y = {screen, announce, setModes, root, live};
})();
