// The watch page: fetches a kept recording, lets the browser inflate it, hands it to the engine
// and plays it at the game's 25 ticks a second, with the controls beside the canvas. Everything it
// shows comes from the engine or the page's own data attributes, and goes in as text.
(function () {
  'use strict';
  var root = document.getElementById('watch');
  if (!root) return;
  var engineBase = root.dataset.engine;
  var listed = Number(root.dataset.score);
  var $ = function (id) { return document.getElementById(id); };
  var canvas = $('screen'), message = $('message'), playButton = $('play'), jump = $('jump'),
      sound = $('sound'), scoreOut = $('score'), levelOut = $('level'), tickOut = $('tick');
  var engine = null, viewer = 0;

  // What the tests read: whether the page is ready, what it showed, and a way to move it.
  var state = window.kesWatch = { ready: false, error: null, firstFrameAt: null, ended: false,
                                  finalScore: null, listedScore: listed, draws: 0 };

  // A text of the page's language (its data-say-* attributes), each "{}" filled in order; the
  // English where a page has none.
  function words(name, english) {
    var parts = [].slice.call(arguments, 2);
    return (root.dataset['say' + name] || english).replace(/\{\}/g, function () { return String(parts.shift()); });
  }

  function say(text, kind) {
    message.textContent = text;
    message.className = 'message ' + (kind || 'error');
    message.hidden = false;
    if (kind !== 'end') {
      state.error = text;
      canvas.classList.add('failed');
      root.querySelectorAll('.controls button, .controls select, .controls input')
        .forEach(function (c) { c.disabled = true; });
    }
  }

  // The file's payload inflated by the browser, stopping once it outgrows the size the header
  // gives: null for anything the browser will not inflate.
  async function inflate(bytes) {
    if (bytes.length < 10 || typeof DecompressionStream !== 'function') return null;
    var expected = (bytes[6] | bytes[7] << 8 | bytes[8] << 16) + bytes[9] * 16777216;
    var reader = new Blob([bytes.subarray(10)]).stream()
      .pipeThrough(new DecompressionStream('deflate')).getReader();
    var parts = [], total = 0;
    try {
      for (;;) {
        var got = await reader.read();
        if (got.done) break;
        total += got.value.length;
        if (total > expected) { reader.cancel(); return null; }
        parts.push(got.value);
      }
    } catch (e) {
      return null;
    }
    var out = new Uint8Array(total), at = 0;
    parts.forEach(function (p) { out.set(p, at); at += p.length; });
    return out;
  }

  function call(name) {
    return engine['_kes_viewer_' + name].apply(null, [viewer].concat([].slice.call(arguments, 1)));
  }
  function text(name) { return engine.UTF8ToString(call(name)); }

  function draw() {
    if (engine.kesPaint(canvas, call('rgba'), call('width'), call('height'))) fit();
    state.draws += 1;
    scoreOut.textContent = String(call('score'));
    levelOut.textContent = String(call('level'));
    tickOut.textContent = String(call('tick'));
  }

  // Whole factors only, so that every game pixel is the same number of screen pixels.
  function fit() {
    var room = canvas.parentElement.clientWidth;
    if (room < canvas.width) {
      // Narrower than the frame (a phone): as wide as there is room, still without smoothing.
      canvas.style.width = '100%';
      canvas.style.height = 'auto';
      return;
    }
    var factor = Math.max(1, Math.floor(Math.min(room / canvas.width,
                                                 (window.innerHeight - 32) / canvas.height)));
    canvas.style.width = canvas.width * factor + 'px';
    canvas.style.height = canvas.height * factor + 'px';
  }

  function setPlaying(on) {
    call('set_playing', on ? 1 : 0);
    playButton.textContent = call('playing') ? words('Pause', 'Pause') : words('Play', 'Play');
    engine.kesHold(!call('playing'));
  }

  function ended() {
    var score = call('score');
    state.ended = true;
    state.finalScore = score;
    playButton.textContent = words('Play', 'Play');
    engine.kesHold(true);
    if (call('failed')) {
      say(words('Stopped', 'The replay stopped: {}', text('checked_error')));
      return;
    }
    var same = score === listed;
    say(same ? words('Same', 'Game over. Final score {}, the same as the listed score.', score)
             : words('Differs', 'Game over. Final score {}, not the listed score of {}.', score, listed),
        'end');
    message.classList.add(same ? 'same' : 'differs');
  }

  // An engine that aborts (out of memory, say) leaves a message, not a frozen picture.
  function guarded(step) {
    return function () {
      try {
        step();
      } catch (e) {
        say(words('EngineStopped', 'The game engine stopped: {}', e && e.message ? e.message : String(e)));
      }
    };
  }

  var frame = guarded(function () {
    if (call('advance')) draw();
    if (call('done') && !state.ended) ended();
    requestAnimationFrame(frame);
  });

  // The check runs ahead of the picture in slices, so the page answers while it runs; it gives
  // the levels to jump to and the final score.
  var check = guarded(function () {
    if (!call('check', 1000)) { setTimeout(check, 0); return; }
    while (jump.options.length) jump.remove(0);
    for (var i = 0; i < call('level_count'); ++i) {
      var option = document.createElement('option');
      option.value = String(call('level_tick', i));
      option.textContent = words('Level', 'Level') + ' ' + call('level_number', i);
      jump.appendChild(option);
    }
    jump.disabled = false;
    if (!call('checked_ok')) {
      say(words('NoReplay', 'This recording does not replay: {}', text('checked_error')));
      return;
    }
    state.checkedScore = call('checked_score');
    state.ticks = call('checked_ticks');
  });

  function wire() {
    playButton.addEventListener('click', function () {
      if (call('done')) {
        call('seek', 0);
        state.ended = false;
        message.hidden = true;
      }
      setPlaying(!call('playing'));
    });
    root.querySelectorAll('input[name=speed]').forEach(function (r) {
      r.addEventListener('change', function () { call('set_speed', Number(r.value)); });
    });
    jump.addEventListener('change', function () {
      call('seek', Number(jump.value));
      state.ended = false;
      message.hidden = true;
      draw();
    });
    sound.addEventListener('change', function () {
      engine.kesSound(sound.checked, engineBase + 'song.ogg', engineBase + 'song.json');
    });
    window.addEventListener('resize', fit);
    document.addEventListener('keydown', function (e) {
      if (e.key === ' ' && e.target === document.body) { e.preventDefault(); playButton.click(); }
    });
  }

  state.digest = function () { return text('frame_digest'); };
  state.tick = function () { return call('tick'); };
  state.seek = function (tick) { call('seek', tick); draw(); return text('frame_digest'); };
  state.heard = function () { return engine.kesHeard(); };
  state.pause = function () { setPlaying(false); };
  state.play = function (speed) { call('set_speed', speed); setPlaying(true); };

  async function start() {
    var loaded = KesEngine({ locateFile: function (path) { return engineBase + path; } });
    var answer;
    try {
      answer = await fetch(root.dataset.recording, { credentials: 'omit' });
    } catch (e) {
      say(words('Unreachable', 'The recording could not be fetched: the server did not answer.'));
      return;
    }
    if (answer.status === 404) { say(words('Gone', 'No recording is kept for this game.')); return; }
    if (!answer.ok) { say(words('HttpError', 'The recording could not be fetched (HTTP {}).', answer.status)); return; }
    var bytes = new Uint8Array(await answer.arrayBuffer());
    var inflated = await inflate(bytes);
    try {
      engine = await loaded;
    } catch (e) {
      say(words('NoEngine', 'The game engine could not be loaded in this browser.'));
      return;
    }
    var file = engine._malloc(bytes.length + 1), plain = engine._malloc((inflated ? inflated.length : 0) + 1);
    engine.HEAPU8.set(bytes, file);
    if (inflated) engine.HEAPU8.set(inflated, plain);
    viewer = engine._kes_viewer_open(file, bytes.length, plain, inflated ? inflated.length : -1);
    engine._free(file);
    engine._free(plain);
    if (!call('ok')) { say(words('CannotPlay', 'This recording cannot be played: {}.', text('error'))); return; }
    draw();
    // Since the navigation began: what a visitor waits for.
    state.firstFrameAt = performance.now();
    state.ready = true;
    wire();
    root.querySelectorAll('.controls button, .controls input').forEach(function (c) { c.disabled = false; });
    requestAnimationFrame(frame);
    setTimeout(check, 0);
  }

  start().catch(function (e) {
    say(words('NotStarted', 'The game could not be started: {}', e && e.message ? e.message : e));
  });
})();
