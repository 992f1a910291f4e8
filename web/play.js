// The game's page: the engine's session played at the game's 25 ticks a second on the animation
// frames, the keyboard and a gamepad into its keys, the menu and the buttons built from the
// engine's own texts, its dialogs as <dialog>s, the settings in localStorage, and the score's
// registration posted to the site as the desktop game posts it. Everything shown goes in as text.
(function () {
  'use strict';
  var root = document.getElementById('play');
  if (!root) return;
  var engineBase = root.dataset.engine;
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen'), menubar = $('menubar'), buttonBox = $('buttons'), pausedOut = $('paused'),
      message = $('message');
  var columnWidth = 120;  // the desktop's button column, at 1x
  var engine = null, session = 0, labels = null, dialogOpen = false, soundOn = false;

  // What the tests read and steer.
  var state = window.kesPlay = { ready: false, error: null, firstFrameAt: null, draws: 0, timeoutMs: 90000,
                                 registrations: [], opened: [] };

  // The keys of platform::Key, in its order.
  var keyIndex = { ArrowLeft: 0, ArrowUp: 1, ArrowRight: 2, ArrowDown: 3, ' ': 4, Enter: 5, F1: 6 };
  // The desktop's shortcuts that mean something in a page.
  var command = { newGame: 40001, registerScore: 40007, pause: 40040, mute: 40045 };
  var shortcuts = { p: command.pause, P: command.pause, Pause: command.pause, m: command.mute, M: command.mute };
  // The gamepad's standard buttons as the desktop maps them: the pad, A, and Start as F1.
  var padButtons = { 14: 0, 12: 1, 15: 2, 13: 3, 0: 4, 9: 6 };
  // The result codes of a post that got no answer, as the desktop's transport reports them.
  var noConnection = 12007, timedOut = 12028;

  function say(text) {
    message.textContent = text;
    message.hidden = false;
    state.error = text;
  }

  // ---- settings, with the desktop settings' names and meaning ----
  var prefix = 'kelvara-energy-saver.';
  function stored(name) {
    try { return localStorage.getItem(prefix + name); } catch (e) { return null; }
  }
  function number(name, fallback) {
    var v = stored(name);
    return v !== null && /^-?\d+$/.test(v) ? Number(v) : fallback;
  }
  function keepSettings() {
    if (!session) return;
    var s = JSON.parse(text('settings'));
    try {
      Object.keys(s).forEach(function (k) { localStorage.setItem(prefix + k, String(s[k])); });
    } catch (e) { /* a browser that keeps nothing plays on with the defaults */ }
  }
  var machineId = stored('machineId') || '';
  if (!/^[0-9A-F-]{36}$/.test(machineId)) machineId = '';

  // ---- the engine ----
  function call(name) {
    return engine['_kes_play_' + name].apply(null, [session].concat([].slice.call(arguments, 1)));
  }
  function text(name) { return engine.UTF8ToString(call(name)); }
  function withStrings(name, types, args) {
    return engine.ccall('kes_play_' + name, types[0], ['number'].concat(types.slice(1)), [session].concat(args));
  }
  function bytesOf(name) {
    var at = call(name), size = call(name + '_size');
    return engine.HEAPU8.slice(at, at + size);
  }

  function draw() {
    if (engine.kesPaint(canvas, call('rgba'), call('width'), call('height'))) fit();
    state.draws += 1;
  }

  // The largest whole factor that fits beside the buttons, so that every game pixel is the same
  // number of screen pixels.
  function fit() {
    // The play area and the column side by side, below the menu bar, within the window.
    var wide = root.clientWidth - 32 - 8;
    var high = window.innerHeight - (canvas.getBoundingClientRect().top + window.scrollY) - 8;
    var factor = Math.max(1, Math.floor(Math.min(wide / (canvas.width + columnWidth), high / canvas.height)));
    canvas.style.width = canvas.width * factor + 'px';
    canvas.style.height = canvas.height * factor + 'px';
    // The buttons grow with the play area, as the desktop's window scales them together.
    buttonBox.style.width = columnWidth * factor + 'px';
    buttonBox.style.fontSize = 13 * factor + 'px';
    buttonBox.querySelectorAll('button').forEach(function (b) {
      b.style.height = Number(b.dataset.height) * factor + 'px';
      b.style.width = columnWidth * factor + 'px';
    });
    state.factor = factor;
  }

  // The desktop's caption notes of the volume commands, for a few seconds under the buttons.
  var notes = { 40041: 'music', 40042: 'music', 40043: 'effects', 40044: 'effects', 40045: 'muted' };
  var note = document.createElement('p'), noteTimer = null;
  note.className = 'volume-note';
  note.setAttribute('role', 'status');
  function run(id) {
    call('command', id);
    afterCommand();
    if (notes[id]) {
      note.textContent = labels[notes[id]];
      clearTimeout(noteTimer);
      noteTimer = setTimeout(function () { note.textContent = ''; }, 3000);
    }
  }
  function afterCommand() {
    showLabels();
    keepSettings();
    pump();
  }

  // ---- menu and buttons, from the engine's texts ----
  function showLabels() {
    labels = JSON.parse(text('labels'));
    document.documentElement.lang = labels.lang;
    buildMenu();
    buildButtons();
    pausedOut.textContent = labels.pause;
    pausedOut.hidden = !call('paused');
  }

  function closeMenus() {
    menubar.querySelectorAll('.popup').forEach(function (p) { p.hidden = true; });
    menubar.querySelectorAll('.top').forEach(function (b) { b.setAttribute('aria-expanded', 'false'); });
    if (session) call('menu_open', 0);
  }

  function buildMenu() {
    var openIndex = -1;
    menubar.querySelectorAll('.popup').forEach(function (p, i) { if (!p.hidden) openIndex = i; });
    menubar.textContent = '';
    labels.menus.forEach(function (menu, i) {
      var holder = document.createElement('div');
      holder.className = 'menu';
      var top = document.createElement('button');
      top.type = 'button';
      top.className = 'top';
      top.textContent = menu.text.replace('&', '');
      top.setAttribute('aria-haspopup', 'true');
      top.setAttribute('aria-expanded', i === openIndex ? 'true' : 'false');
      var popup = document.createElement('div');
      popup.className = 'popup';
      popup.setAttribute('role', 'menu');
      popup.hidden = i !== openIndex;
      menu.items.forEach(function (item) {
        var b = document.createElement('button');
        b.type = 'button';
        if (labels.checkable.indexOf(item.id) >= 0) {
          b.setAttribute('role', 'menuitemcheckbox');
          b.setAttribute('aria-checked', labels.checked.indexOf(item.id) >= 0 ? 'true' : 'false');
        } else {
          b.setAttribute('role', 'menuitem');
        }
        b.dataset.command = String(item.id);
        b.textContent = item.text.replace('&', '').split('\t')[0];
        b.addEventListener('click', function () {
          closeMenus();
          gesture();
          run(item.id);
        });
        popup.appendChild(b);
      });
      top.addEventListener('click', function () {
        var wasOpen = !popup.hidden;
        closeMenus();
        popup.hidden = wasOpen;
        top.setAttribute('aria-expanded', wasOpen ? 'false' : 'true');
        call('menu_open', wasOpen ? 0 : 1);
      });
      holder.appendChild(top);
      holder.appendChild(popup);
      menubar.appendChild(holder);
    });
  }

  function buildButtons() {
    buttonBox.textContent = '';
    buttonBox.appendChild(note);
    labels.buttons.forEach(function (b) {
      var button = document.createElement('button');
      button.type = 'button';
      if (!b.id) {
        // The blank filler at the foot of the column, as on the desktop: no command.
        button.className = 'filler';
        button.disabled = true;
        button.tabIndex = -1;
        button.setAttribute('aria-hidden', 'true');
        button.dataset.height = String(b.height);
        buttonBox.appendChild(button);
        return;
      }
      button.dataset.command = String(b.id);
      button.dataset.height = String(b.height);
      button.textContent = b.text;
      button.addEventListener('click', function () {
        gesture();
        run(b.id);
        button.blur();
      });
      buttonBox.appendChild(button);
    });
    if (canvas.kesImage) fit();
  }

  // ---- sound: a browser opens audio only after a gesture ----
  function gesture() {
    if (soundOn || !engine) return;
    soundOn = true;
    engine.kesHold(false);
    engine.kesSound(true, engineBase + 'song.ogg', engineBase + 'song.json');
  }

  // ---- keys and the gamepad, merged per key ----
  var fromKeys = [], fromPad = [], sent = [];
  function feed(key) {
    var down = !!(fromKeys[key] || fromPad[key]);
    if (down === !!sent[key]) return;
    sent[key] = down;
    call('key', key, down ? 1 : 0);
  }

  function onKey(e, down) {
    if (!session || dialogOpen) return;
    var t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA')) return;
    if (down && e.key === 'Escape') closeMenus();
    var key = keyIndex[e.key];
    if (key !== undefined) {
      // The game's keys never scroll the page or press a focused button.
      e.preventDefault();
      if (down) gesture();
      if (e.repeat) return;
      fromKeys[key] = down;
      feed(key);
      return;
    }
    if (down && !e.repeat && !e.ctrlKey && !e.altKey && !e.metaKey && shortcuts[e.key]) {
      e.preventDefault();
      gesture();
      run(shortcuts[e.key]);
    }
  }

  function pollPad() {
    if (!navigator.getGamepads) return;
    var pads = navigator.getGamepads(), pad = null;
    for (var i = 0; i < pads.length; ++i) if (pads[i] && pads[i].connected) { pad = pads[i]; break; }
    var held = [];
    if (pad && !dialogOpen)
      Object.keys(padButtons).forEach(function (b) {
        if (pad.buttons[b] && pad.buttons[b].pressed) held[padButtons[b]] = true;
      });
    for (var k = 0; k < 7; ++k) {
      if (!!held[k] === !!fromPad[k]) continue;
      if (held[k]) gesture();
      fromPad[k] = held[k];
      feed(k);
    }
  }

  // ---- dialogs ----
  var dialog = document.createElement('dialog');
  dialog.className = 'game-dialog';
  root.appendChild(dialog);
  var ask = document.createElement('dialog');
  ask.className = 'game-dialog';
  root.appendChild(ask);
  var onCancel = null;
  dialog.addEventListener('cancel', function (e) {
    e.preventDefault();
    if (onCancel) onCancel();
  });
  ask.addEventListener('cancel', function (e) { e.preventDefault(); });

  function element(tag, className, content) {
    var e = document.createElement(tag);
    if (className) e.className = className;
    if (content !== undefined) e.textContent = content;
    return e;
  }
  function buttonOf(caption, handler) {
    var b = element('button', '', caption);
    b.type = 'button';
    b.addEventListener('click', handler);
    return b;
  }
  function openInTab(url) {
    state.opened.push(url);
    window.open(url, '_blank', 'noopener');
  }

  function fill(d, title, body) {
    d.textContent = '';
    d.appendChild(element('h2', '', title));
    if (body) d.appendChild(element('p', 'body', body));
  }
  function show(kind) {
    dialogOpen = true;
    state.dialog = kind;
    for (var k = 0; k < 7; ++k) { fromKeys[k] = false; fromPad[k] = false; feed(k); }
    if (!dialog.open) dialog.showModal();
  }
  function close() {
    dialog.close();
    dialogOpen = false;
    state.dialog = null;
    onCancel = null;
    call('dialog_closed');
    keepSettings();
    canvas.focus({ preventScroll: true });
    pump();
  }

  // A message box over the dialog: resolves with the index of the button chosen.
  function question(title, body, captions) {
    return new Promise(function (resolve) {
      fill(ask, title, body);
      var row = element('div', 'buttons-row');
      captions.forEach(function (c, i) {
        row.appendChild(buttonOf(c, function () { ask.close(); resolve(i); }));
      });
      ask.appendChild(row);
      state.question = title;
      ask.showModal();
    });
  }

  function infoBox(r) {
    fill(dialog, r.title, r.body);
    var row = element('div', 'buttons-row');
    row.appendChild(buttonOf(r.ok, close));
    dialog.appendChild(row);
    onCancel = close;
    show('info');
  }

  function registerQuestion(r) {
    fill(dialog, r.title, r.body);
    var row = element('div', 'buttons-row');
    function answer(yes) {
      dialog.close();
      dialogOpen = false;
      state.dialog = null;
      call('answer_query', yes ? 1 : 0);
      pump();
      if (!dialogOpen) { canvas.focus({ preventScroll: true }); keepSettings(); }
    }
    row.appendChild(buttonOf(r.yes, function () { answer(true); }));
    row.appendChild(buttonOf(r.no, function () { answer(false); }));
    dialog.appendChild(row);
    onCancel = function () { answer(false); };
    show('query');
  }

  function field(label, type, value, limit, id) {
    var l = element('label', 'field');
    l.appendChild(element('span', '', label));
    var input = document.createElement('input');
    input.type = type;
    input.id = id;
    input.value = value || '';
    input.maxLength = limit;
    input.autocomplete = type === 'password' ? 'current-password' : 'username';
    l.appendChild(input);
    return { label: l, input: input };
  }

  // Counts the clock's readings for a fifth of a second in short slices, scaled to a second: the
  // speed figure the form carries, without holding the page.
  async function speedFigure() {
    var count = 0;
    for (var slice = 0; slice < 10; ++slice) {
      var end = performance.now() + 20, last = 0;
      while ((last = performance.now()) < end) count += 1;
      await new Promise(function (r) { setTimeout(r, 0); });
    }
    return count * 5;
  }

  async function post(path, body, type, signal) {
    var timer = null, timed = false;
    var control = new AbortController();
    if (signal) signal.addEventListener('abort', function () { control.abort(); });
    timer = setTimeout(function () { timed = true; control.abort(); }, state.timeoutMs);
    try {
      var answer = await fetch(path, { method: 'POST', body: body, headers: { 'Content-Type': type },
                                       credentials: 'omit', cache: 'no-store', signal: control.signal });
      return { status: answer.status, text: await answer.text() };
    } catch (e) {
      return { status: timed ? timedOut : noConnection, text: '' };
    } finally {
      clearTimeout(timer);
    }
  }

  // The recording's payload deflated by the browser behind the engine's 10-byte header.
  async function packed(file) {
    var stream = new Blob([file.subarray(10)]).stream().pipeThrough(new CompressionStream('deflate'));
    var deflated = new Uint8Array(await new Response(stream).arrayBuffer());
    var out = new Uint8Array(10 + deflated.length);
    out.set(file.subarray(0, 10), 0);
    out.set(deflated, 10);
    return out;
  }

  // The proof after a recorded answer: posted once before the outcome is shown, and while the
  // server's replay workers are busy (503) again behind it, each wait twice the one before,
  // within the code's time. Resolves with the first post's status.
  async function sendProof(code) {
    var file = await packed(bytesOf('proof'));
    var path = '/replay.asp?logincode=' + encodeURIComponent(code);
    var started = Date.now();
    var first = await post(path, file, 'application/octet-stream');
    if (first.status === 503) {
      (async function () {
        for (var wait = 5000; Date.now() - started + wait < 4 * 60 * 1000; wait *= 2) {
          await new Promise(function (r) { setTimeout(r, wait); });
          if ((await post(path, file, 'application/octet-stream')).status !== 503) return;
        }
      })();
    }
    return first.status;
  }

  function loginDialog(r) {
    fill(dialog, r.title, r.body);
    var user = field(r.userLabel, 'text', r.user, r.userLimit, 'login-user');
    var password = field(r.passwordLabel, 'password', '', r.passwordLimit, 'login-password');
    var error = element('p', 'error-line');
    error.id = 'login-error';
    error.setAttribute('role', 'alert');
    var row = element('div', 'buttons-row');
    var sending = null;
    var ok = buttonOf(r.ok, submit);
    ok.id = 'login-ok';
    function cancel() {
      if (sending) sending.abort();
      close();
    }
    row.appendChild(ok);
    row.appendChild(buttonOf(r.cancel, cancel));
    row.appendChild(buttonOf(r.newUser, function () { if (!sending) openInTab(r.newUserPage); }));
    [user.label, password.label, error, row].forEach(function (e) { dialog.appendChild(e); });
    dialog.onkeydown = function (e) {
      if (e.key === 'Enter' && state.dialog === 'login') { e.preventDefault(); submit(); }
    };

    async function submit() {
      // One attempt at a time.
      if (sending) return;
      var form = withStrings('form', ['string', 'string', 'string', 'number'],
                             [user.input.value, password.input.value, 0]);
      if (!form) return;
      sending = new AbortController();
      ok.textContent = r.sending;
      error.textContent = '';
      var signal = sending.signal;
      form = withStrings('form', ['string', 'string', 'string', 'number'],
                         [user.input.value, password.input.value, await speedFigure()]);
      var got = await post('/r0005.asp', form, 'application/x-www-form-urlencoded', signal);
      if (signal.aborted) return;
      var outcome = JSON.parse(withStrings('answer', ['string', 'number', 'string'], [got.status, got.text]));
      var entry = { code: outcome.code };
      if (outcome.logincode) entry.proof = await sendProof(outcome.logincode);
      // Counted once the proof's first answer is in, so a reader of the list sees the whole attempt.
      state.registrations.push(entry);
      sending = null;
      if (outcome.open) openInTab(outcome.open);
      if (outcome.recorded) {
        keepSettings();
        var chosen = await question(outcome.title, outcome.body, [outcome.ok, outcome.cancel]);
        if (chosen === 0) openInTab(outcome.userPage);
        close();
        return;
      }
      if (outcome.close) { close(); return; }
      ok.textContent = outcome.ok;
      error.textContent = outcome.error;
      entry.error = outcome.error;
      // The page opened for the player may be held back by the browser long after the click:
      // it stays reachable from the line.
      if (outcome.open) {
        var link = element('a', '', outcome.open);
        link.href = outcome.open;
        link.target = '_blank';
        link.rel = 'noopener';
        error.appendChild(document.createTextNode(' '));
        error.appendChild(link);
      }
    }
    onCancel = cancel;
    show('login');
    (r.user ? password.input : user.input).focus();
  }

  function sendDialog(r) {
    fill(dialog, r.title, r.body);
    var sender = field(r.senderLabel, 'email', r.sender, r.limit, 'send-sender');
    var recipient = field(r.recipientLabel, 'email', '', r.limit, 'send-recipient');
    var error = element('p', 'error-line');
    error.setAttribute('role', 'alert');
    var row = element('div', 'buttons-row');
    row.appendChild(buttonOf(r.send, async function () {
      var got = JSON.parse(withStrings('send_game', ['string', 'string', 'string'],
                                       [sender.input.value, recipient.input.value]));
      if (got.error) {
        error.textContent = got.error;
        (got.field === 'sender' ? sender : recipient).input.focus();
        return;
      }
      error.textContent = '';
      openInTab(got.open);
      var again = await question(got.title, got.body, [got.yes, got.no]);
      if (again === 1) { close(); return; }
      recipient.input.value = '';
      recipient.input.focus();
    }));
    row.appendChild(buttonOf(r.cancel, close));
    [sender.label, recipient.label, error, row].forEach(function (e) { dialog.appendChild(e); });
    onCancel = close;
    show('send');
    (r.sender ? recipient.input : sender.input).focus();
  }

  // What the engine asks the page to show, in its order; one dialog at a time.
  function pump() {
    while (!dialogOpen) {
      var next = text('request');
      if (!next) return;
      var r = JSON.parse(next);
      if (r.kind === 'info') infoBox(r);
      else if (r.kind === 'query') registerQuestion(r);
      else if (r.kind === 'login') loginDialog(r);
      else if (r.kind === 'send') sendDialog(r);
      else if (r.kind === 'open') openInTab(r.url);
    }
  }

  // ---- the pass ----
  var wasOver = false;
  function frame() {
    try {
      pollPad();
      if (call('frame', performance.now())) draw();
      pausedOut.hidden = !call('paused');
      var over = !!call('game_over');
      // The play time is kept at every game over, so a closed tab loses at most the game in play.
      if (over && !wasOver) keepSettings();
      wasOver = over;
      pump();
    } catch (e) {
      say(root.dataset.sayEngineStopped + ' ' + (e && e.message ? e.message : String(e)));
      return;
    }
    requestAnimationFrame(frame);
  }

  function wire() {
    document.addEventListener('keydown', function (e) { onKey(e, true); });
    document.addEventListener('keyup', function (e) { onKey(e, false); });
    document.addEventListener('pointerdown', function (e) {
      if (!menubar.contains(e.target)) closeMenus();
    });
    canvas.addEventListener('pointerdown', function () { gesture(); canvas.focus({ preventScroll: true }); });
    document.addEventListener('visibilitychange', function () {
      call('visible', document.hidden ? 0 : 1);
      if (document.hidden) {
        for (var k = 0; k < 7; ++k) { fromKeys[k] = false; fromPad[k] = false; sent[k] = false; }
        keepSettings();
      }
      showLabels();
    });
    window.addEventListener('blur', function () {
      for (var k = 0; k < 7; ++k) { fromKeys[k] = false; feed(k); }
    });
    window.addEventListener('pagehide', keepSettings);
    window.addEventListener('resize', fit);
  }

  state.digest = function () { return text('digest'); };
  state.tick = function () { return call('tick'); };
  state.recordedTicks = function () { return call('recorded_ticks'); };
  state.score = function () { return call('score'); };
  state.gameState = function () { return call('state'); };
  state.gameOver = function () { return !!call('game_over'); };
  state.best = function () { return call('best'); };
  state.paused = function () { return !!call('paused'); };
  state.command = function (id) { run(id); };
  state.heard = function () { return engine.kesHeard(); };
  state.labels = function () { return labels; };
  // The last finished game's recording, deflated as the site keeps it, in base64.
  state.lastRecording = async function () {
    var file = await packed(bytesOf('last_recording'));
    var s = '';
    file.forEach(function (b) { s += String.fromCharCode(b); });
    return btoa(s);
  };

  async function start() {
    var loaded = KesEngine({ locateFile: function (path) { return engineBase + path; } });
    var build = { crc: 0, length: 0 };
    try {
      var stamp = await fetch(engineBase + 'build.json');
      if (stamp.ok) build = await stamp.json();
    } catch (e) { /* the form then says 0, as for a program it could not read */ }
    try {
      engine = await loaded;
    } catch (e) {
      say(root.dataset.sayNoEngine);
      return;
    }
    // The first language follows the browser's until one is chosen.
    var browserLanguage = /^sv\b/i.test(navigator.language || '') ? 0 : 1;
    var language = number('language', browserLanguage);
    var random = engine._malloc(16);
    crypto.getRandomValues(engine.HEAPU8.subarray(random, random + 16));
    session = engine.ccall('kes_play_open', 'number',
      ['number', 'number', 'number', 'string', 'number', 'number', 'number', 'string', 'number', 'string',
       'number', 'number', 'number'],
      [language, number('hasDisplayedInstructions', 0), number('time', 0), stored('lastLogin') || '',
       number('musicVolume', 100), number('effectsVolume', 100), number('mute', 0), machineId, random,
       location.origin, build.crc >>> 0, build.length >>> 0, performance.now()]);
    engine._free(random);
    showLabels();
    draw();
    state.firstFrameAt = performance.now();
    state.ready = true;
    keepSettings();
    wire();
    if (document.hidden) call('visible', 0);
    canvas.focus({ preventScroll: true });
    pump();
    requestAnimationFrame(frame);
  }

  start().catch(function (e) { say(root.dataset.sayCannotStart + ' ' + (e && e.message ? e.message : e)); });
})();
