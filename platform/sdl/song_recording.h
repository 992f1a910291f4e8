// The song rendered once into a file and played back from it in place of the synthesiser.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/midi_output.h"
#include "platform/sdl/midi_synth.h"

namespace platform::sdl {

// A 64-bit FNV-1a digest fed piece by piece: names a recording by everything its sound depends on.
class Digest {
public:
    Digest& add(std::span<const std::uint8_t> bytes);
    Digest& add(std::string_view text);
    Digest& add(std::uint64_t value);
    // The events' times and messages, so that the same song cut into other buffers digests alike.
    Digest& add(std::span<const platform::MidiStreamEvent> events);
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

// A recording file: a header, then interleaved 16-bit stereo frames. First the song's first
// `head + fade` frames as it starts from silence, then `loop + fade` frames of a later pass, which
// starts with the tails of the pass before it still sounding. Played back, the head leads into the
// loop and the loop into itself, each through a `fade`-frame cross-fade from the frames recorded
// past its end, so that a seam does not click where two passes differ (the chorus's modulation
// runs on through the song and is not where it was one pass before).
class SongRecording {
public:
    struct Layout {
        std::uint64_t head = 0, loop = 0;
        std::uint32_t fade = 0;
    };

    // Null when the file is missing, is not the recording named `key`, or is shorter or longer
    // than its header says.
    static std::unique_ptr<SongRecording> open(const std::string& path, std::uint64_t key);
    ~SongRecording();
    SongRecording(const SongRecording&) = delete;
    SongRecording& operator=(const SongRecording&) = delete;

    // The digest (division and events) of the song it holds.
    std::uint64_t song() const { return song_; }
    const Layout& layout() const { return layout_; }

    // Overwrites `frames` frames at `out` with the song as heard `from` frames after it started,
    // looping for ever. The audio thread; allocates nothing. False when the file can no longer
    // be read, with `out` left silent from there on.
    bool read(std::uint64_t from, std::int16_t* out, int frames);

private:
    SongRecording() = default;
    bool fetch(std::uint64_t fileFrame, std::int16_t* out, std::uint64_t frames);

    int fd_ = -1;
    std::uint64_t song_ = 0;
    Layout layout_;
    // What was recorded past the head's and the loop's ends, faded out over each seam.
    std::vector<std::int16_t> headTail_, loopTail_;
    std::vector<std::int16_t> chunk_;
    std::uint64_t chunkFirst_ = 0, chunkFrames_ = 0;
};

struct RecordingRequest {
    std::string path;
    std::uint64_t key = 0;
    int sampleRate = 44100;
    std::uint32_t division = 0;
    std::vector<platform::MidiStreamEvent> events;
};

// Plays the song from its start through `synth` (made for this and used by nothing else) by the
// same sequencer as the stream, and writes the recording to `path` through a temporary file
// renamed over it. False, with no file left, when `cancel` is set, when one pass of the song is
// too short to loop (under three fades) or longer than an hour, or when the file cannot be written.
bool recordSong(MidiSynth& synth, const RecordingRequest& request, const std::atomic<bool>& cancel);

// Mixes `tail` (fading out) into `out` (fading in) for `frames` stereo frames, `at` frames into a
// fade of `fade`: the weights move by one step a frame and reach `out` alone just after the fade.
void crossFade(std::int16_t* out, const std::int16_t* tail, std::uint64_t at, std::uint64_t frames,
               std::uint32_t fade);

// The file name of the recording named `key`.
std::string recordingName(std::uint64_t key);
// Removes the other recordings in `dir` (made for another soundfont, rate or song) and temporary
// files that a stopped recording left more than a day ago.
void forgetOtherRecordings(const std::string& dir, std::uint64_t keep);

}  // namespace platform::sdl
