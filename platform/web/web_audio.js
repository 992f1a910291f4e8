// Web Audio for the engine (linked in with --js-library): the effects as AudioBuffers, each play a
// source through its own gain and panner, and the song, one recording decoded once and looped
// between the points the build wrote beside it. Silent until the page turns the sound on.
mergeInto(LibraryManager.library, {
  $KesAudio: {
    context: null,
    on: false,
    sounds: [],
    oneVoice: null,
    held: true,
    played: 0,
    song: { wanted: false, buffer: null, loading: false, source: null, gain: null, volume: 1,
            offset: 0, startedAt: 0, loopStart: 0, loopEnd: 0 },

    // The samples as the sound card would take them: 8-bit unsigned or 16-bit signed PCM, or
    // 32-bit float, interleaved.
    toBuffer: function (formatTag, channels, rate, bits, bytes) {
      if (channels < 1 || channels > 2 || rate < 3000 || rate > 192000) return null;
      var size = bits / 8, frames = Math.floor(bytes.length / (size * channels));
      if (frames < 1 || !(formatTag === 1 && (bits === 8 || bits === 16)) && !(formatTag === 3 && bits === 32))
        return null;
      var buffer = new AudioBuffer({ length: frames, numberOfChannels: channels, sampleRate: rate });
      var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.length);
      for (var c = 0; c < channels; ++c) {
        var out = buffer.getChannelData(c);
        for (var i = 0; i < frames; ++i) {
          var at = (i * channels + c) * size;
          out[i] = bits === 8 ? (bytes[at] - 128) / 128
                 : bits === 16 ? view.getInt16(at, true) / 32768 : view.getFloat32(at, true);
        }
      }
      return buffer;
    },

    // Turns the sound on or off; on must be called from a gesture's handler.
    enable: function (on, songUrl, loopUrl) {
      var a = KesAudio;
      a.on = on;
      if (on && !a.context) {
        a.context = new AudioContext();
        a.song.gain = a.context.createGain();
        a.song.gain.connect(a.context.destination);
        a.song.gain.gain.value = a.song.volume;
      }
      if (!a.context) return;
      if (on) {
        a.held ? a.context.suspend() : a.context.resume();
        if (!a.song.buffer && !a.song.loading && songUrl) a.loadSong(songUrl, loopUrl);
        if (a.song.wanted) a.startSong();
      } else {
        a.stopSong(false);
        a.context.suspend();
      }
    },

    // The viewer paused (or resumed): everything sounding holds where it is.
    hold: function (held) {
      var a = KesAudio;
      a.held = held;
      if (a.context && a.on) held ? a.context.suspend() : a.context.resume();
    },

    loadSong: function (songUrl, loopUrl) {
      var a = KesAudio;
      a.song.loading = true;
      Promise.all([fetch(loopUrl).then(function (r) { return r.json(); }),
                   fetch(songUrl).then(function (r) { return r.arrayBuffer(); })])
        .then(function (got) {
          a.song.loopStart = got[0].loopStart / got[0].rate;
          a.song.loopEnd = got[0].loopEnd / got[0].rate;
          return a.context.decodeAudioData(got[1]);
        })
        .then(function (buffer) {
          a.song.buffer = buffer;
          if (a.song.wanted && a.on) a.startSong();
        })
        .catch(function () { a.song.loading = false; });
    },

    // Where the song stands, in seconds from its start, folded into the loop.
    songPosition: function () {
      var s = KesAudio.song, at = s.offset;
      if (s.source) at += KesAudio.context.currentTime - s.startedAt;
      if (s.loopEnd > s.loopStart && at >= s.loopEnd)
        at = s.loopStart + (at - s.loopStart) % (s.loopEnd - s.loopStart);
      return at;
    },

    startSong: function () {
      var a = KesAudio, s = a.song;
      if (s.source || !s.buffer || !a.on) return;
      s.source = a.context.createBufferSource();
      s.source.buffer = s.buffer;
      s.source.loop = true;
      s.source.loopStart = s.loopStart;
      s.source.loopEnd = s.loopEnd;
      s.source.connect(s.gain);
      s.startedAt = a.context.currentTime;
      s.source.start(0, s.offset);
    },

    stopSong: function (rewind) {
      var s = KesAudio.song;
      if (s.source) {
        s.offset = KesAudio.songPosition();
        s.source.stop();
        s.source.disconnect();
        s.source = null;
      }
      if (rewind) s.offset = 0;
    },
  },

  kes_audio_sound__deps: ['$KesAudio'],
  kes_audio_sound: function (formatTag, channels, rate, bits, pcm, size) {
    var buffer = KesAudio.toBuffer(formatTag, channels, rate, bits, HEAPU8.slice(pcm, pcm + size));
    if (!buffer) return -1;
    KesAudio.sounds.push(buffer);
    return KesAudio.sounds.length - 1;
  },

  // A new device: the sounds of the one before are gone (what plays of them plays out).
  kes_audio_forget__deps: ['$KesAudio'],
  kes_audio_forget: function () {
    KesAudio.sounds = [];
  },

  kes_audio_play__deps: ['$KesAudio'],
  kes_audio_play: function (sound, volume, pan, oneVoice) {
    var a = KesAudio;
    if (!a.on || !a.context || !a.sounds[sound]) return;
    var source = a.context.createBufferSource();
    source.buffer = a.sounds[sound];
    var gain = a.context.createGain();
    // Hundredths of a decibel; a negative pan attenuates the right side by that much.
    gain.gain.value = Math.pow(10, Math.max(volume, -10000) / 2000);
    var panner = a.context.createStereoPanner();
    var side = 1 - Math.pow(10, -Math.min(Math.abs(pan), 10000) / 2000);
    panner.pan.value = pan < 0 ? -side : side;
    source.connect(gain).connect(panner).connect(a.context.destination);
    if (oneVoice) {
      if (a.oneVoice) a.oneVoice.stop();
      a.oneVoice = source;
    }
    source.start();
    a.played += 1;
  },

  kes_song_play__deps: ['$KesAudio'],
  kes_song_play: function () {
    KesAudio.song.wanted = true;
    KesAudio.startSong();
  },

  kes_song_pause__deps: ['$KesAudio'],
  kes_song_pause: function (rewind) {
    KesAudio.song.wanted = false;
    KesAudio.stopSong(rewind);
  },

  kes_song_volume__deps: ['$KesAudio'],
  kes_song_volume: function (percent) {
    var s = KesAudio.song, v = Math.max(0, Math.min(100, percent)) / 100;
    s.volume = v * v;
    if (s.gain) s.gain.gain.value = s.volume;
  },

  // For the page: Module.kesSound(on, songUrl, loopUrl), and what has been heard so far.
  $KesAudio__postset: 'Module["kesSound"] = function (on, songUrl, loopUrl) { KesAudio.enable(on, songUrl, loopUrl); };' +
    'Module["kesHold"] = function (held) { KesAudio.hold(held); };' +
    'Module["kesHeard"] = function () { return { sounds: KesAudio.sounds.length, effects: KesAudio.played, ' +
    'song: !!KesAudio.song.source, songPosition: KesAudio.song.buffer ? KesAudio.songPosition() : 0 }; };',
});
