// The song rendered once into a file and played back from it in place of the synthesiser.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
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

struct RecordingRequest {
    std::string path;
    std::uint64_t key = 0;
    int sampleRate = 44100;
    std::uint32_t division = 0;
    std::vector<platform::MidiStreamEvent> events;
};

// A recording file: a header, a checksum for every block of 16384 frames, then interleaved 16-bit
// stereo frames. First the song's first `head + fade` frames as it starts from silence, then
// `loop + fade` frames of a later pass, which starts with the tails of the pass before it still
// sounding. Played back, the head leads into the loop and the loop into itself, each through a
// `fade`-frame cross-fade from the frames recorded past its end, so that a seam does not click
// where two passes differ (the chorus's modulation runs on through the song and is not where it
// was one pass before).
class SongRecording {
public:
    struct Layout {
        std::uint64_t head = 0, loop = 0;
        // The song's frame that the loop's first frame stands for, as every `loop` frames after
        // it. Where every pass keeps the same pace, the loop is the second pass and stands for
        // the first too, from the head's end on. A song whose tempo at its end is not the one it
        // starts with plays its first pass at another pace than the later ones, and the second
        // starts with the first's tails: the loop is then the third pass, and the head holds the
        // first pass and the start of the second.
        std::uint64_t start = 0;
        // The frame the pass recorded as the loop begins at.
        std::uint64_t first = 0;
        std::uint32_t fade = 0;
        bool operator==(const Layout&) const = default;
        // Where to play from for the place of the song `into` frames after a later pass began.
        std::uint64_t laterPass(std::uint64_t into) const { return start + loop + into; }
    };

    // The layout of this song's recording at `rate`, from its events as the sequencer times them:
    // the one definition the writer and the reader share. Nullopt for a song that cannot be
    // recorded: a pass under three fades or over an hour, or one that the sequencer plays by
    // the callback rather than by its events (too many at one instant).
    static std::optional<Layout> layoutFor(int rate, std::uint32_t division,
                                           std::span<const platform::MidiStreamEvent> events);

    // Null when the file is missing, not a regular file, not the recording of `request` (its
    // key, and the layout of its song at its rate), or shorter or longer than that layout. Never
    // waits on a FIFO or a device. The blocks are checked as they are read.
    static std::unique_ptr<SongRecording> open(const RecordingRequest& request);
    ~SongRecording();
    SongRecording(const SongRecording&) = delete;
    SongRecording& operator=(const SongRecording&) = delete;

    // The digest (division and events) of the song it holds.
    std::uint64_t song() const { return song_; }
    const Layout& layout() const { return layout_; }

    // Overwrites `frames` frames at `out` with the song as heard `from` frames after it started,
    // looping for ever. The audio thread; allocates nothing. False when the file can no longer
    // be read or a block is not what was written, with `out` left silent from there on; every
    // later read then fails too.
    bool read(std::uint64_t from, std::int16_t* out, int frames);
    // A read found the file damaged or gone. Any thread.
    bool damaged() const { return damaged_.load(std::memory_order_relaxed); }

private:
    SongRecording() = default;
    bool fetch(std::uint64_t fileFrame, std::int16_t* out, std::uint64_t frames);

    int fd_ = -1;
    std::uint64_t song_ = 0;
    Layout layout_;
    std::uint64_t dataOffset_ = 0, frames_ = 0;
    std::vector<std::uint64_t> sums_;  // one per block
    // What was recorded past the head's and the loop's ends, faded out over each seam.
    std::vector<std::int16_t> headTail_, loopTail_;
    std::vector<std::int16_t> block_;
    std::uint64_t blockAt_ = ~std::uint64_t{0}, blockFrames_ = 0;
    std::atomic<bool> damaged_{false};
};

// Plays the song from its start through `synth` (made for this and used by nothing else) by the
// same sequencer as the stream, and writes the recording to `path` through a temporary file
// renamed over it. False, with no file left, when `cancel` is set, when the song has no layout,
// or when the file cannot be written.
bool recordSong(MidiSynth& synth, const RecordingRequest& request, const std::atomic<bool>& cancel);

// Mixes `tail` (fading out) into `out` (fading in) for `frames` stereo frames, `at` frames into a
// fade of `fade`: the weights move by one step a frame and reach `out` alone just after the fade.
void crossFade(std::int16_t* out, const std::int16_t* tail, std::uint64_t at, std::uint64_t frames,
               std::uint32_t fade);

// The file name of the recording named `key`.
std::string recordingName(std::uint64_t key);
// Removes the other recordings in `dir` (made for another soundfont, rate or song).
void forgetOtherRecordings(const std::string& dir, std::uint64_t keep);
// Removes the temporary files in `dir` that no recording has written to for a minute: what a
// game killed while recording left.
void removeStaleTemporaries(const std::string& dir);

}  // namespace platform::sdl
