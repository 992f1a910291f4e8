// Recording the song once and playing it back from the file: the synthesiser's work done ahead.
#include "platform/sdl/song_recording.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/sdl/midi_stream.h"

namespace platform::sdl {

namespace {

// The samples are stored in this machine's byte order: a cache file never moves to another one.
constexpr std::array<char, 8> magic = {'K', 'E', 'S', 'S', 'O', 'N', 'G', '1'};
// The encoded fields end at byte 48 and the rest stays zero. Every sample offset counts from here,
// so a new size makes existing files unreadable.
constexpr std::uint64_t headerBytes = 64;
constexpr std::uint64_t frameBytes = 4;
// A fraction of a second per read: the audio thread reads the file about three times a second.
constexpr std::uint64_t chunkFrames = 16384;
// Long enough for the tails of the pass before to have died away, whatever the instruments.
constexpr int headSeconds = 8;
constexpr int fadeMilliseconds = 50;
// recordSong looks at `cancel` once per block: at 44100 Hz, 4096 frames are about 93 ms of sound.
constexpr int renderFrames = 4096;

struct Header {
    std::uint64_t key = 0, song = 0;
    SongRecording::Layout layout;
};

// Low byte first on any machine, unlike the samples. Digest hashes numbers through this too, so
// another order would change every key.
void put64(std::uint8_t* at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint64_t get64(const std::uint8_t* at) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | at[i];
    return v;
}

std::array<std::uint8_t, headerBytes> encode(const Header& h) {
    std::array<std::uint8_t, headerBytes> b{};
    std::memcpy(b.data(), magic.data(), magic.size());
    put64(&b[8], h.key);
    put64(&b[16], h.song);
    put64(&b[24], h.layout.head);
    put64(&b[32], h.layout.loop);
    put64(&b[40], h.layout.fade);
    return b;
}

// pwrite may take fewer bytes than asked, hence the loop. The explicit offset lets recordSong
// write the loop first and the head and header after it.
bool writeAll(int fd, const void* data, std::uint64_t bytes, std::uint64_t offset) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (bytes > 0) {
        ssize_t n = ::pwrite(fd, p, bytes, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// End of file counts as failure, so a truncated header or tail is refused.
bool readAll(int fd, void* data, std::uint64_t bytes, std::uint64_t offset) {
    auto* p = static_cast<std::uint8_t*>(data);
    while (bytes > 0) {
        ssize_t n = ::pread(fd, p, bytes, static_cast<off_t>(offset));
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::uint64_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Counts the frames of pass ends as the sequencer reaches them: the stream's one buffer holds
// the whole song and goes back into the queue each time it ends.
struct PassEnds : platform::MidiDoneHandler {
    MidiStream* stream = nullptr;
    std::array<std::uint64_t, 2> at{};
    int count = 0;
    void bufferDone(platform::MidiOutput& s, platform::MidiBuffer b) override {
        // Only the first two ends are kept, which also keeps the index inside `at`. recordSong
        // polls `count` after each block.
        if (count < 2) at[static_cast<std::size_t>(count++)] = stream->framesPlayed();
        s.queue(b);
    }
};

}  // namespace

void crossFade(std::int16_t* out, const std::int16_t* tail, std::uint64_t at, std::uint64_t frames,
               std::uint32_t fade) {
    // One more step than the fade has frames, so neither end of the fade repeats a pure frame.
    // With fade 3, tail 1000 and out 200 the results are 800, 600 and 400. The two weights add up
    // to `steps`, so the mix stays between its inputs and fits 16 bits.
    const std::int64_t steps = fade + 1;
    for (std::uint64_t i = 0; i < frames; ++i) {
        const auto in = static_cast<std::int64_t>(at + i + 1);
        for (int c = 0; c < 2; ++c) {
            std::int64_t mixed = (tail[2 * i + c] * (steps - in) + out[2 * i + c] * in) / steps;
            out[2 * i + c] = static_cast<std::int16_t>(mixed);
        }
    }
}

Digest& Digest::add(std::span<const std::uint8_t> bytes) {
    for (std::uint8_t b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    return *this;
}

Digest& Digest::add(std::string_view text) {
    // The length goes in first, so that "ab" then "c" digests differently from "a" then "bc".
    add(static_cast<std::uint64_t>(text.size()));
    return add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Digest& Digest::add(std::uint64_t value) {
    std::array<std::uint8_t, 8> b{};
    put64(b.data(), value);
    return add(std::span<const std::uint8_t>(b));
}

Digest& Digest::add(std::span<const platform::MidiStreamEvent> events) {
    // Time in the high half, message in the low: deltaTime 2 with event 0x90 is hashed as
    // 0x200000090. No event count is added, as it would tell apart the same song cut differently.
    for (const auto& e : events) add(static_cast<std::uint64_t>(e.deltaTime) << 32 | e.event);
    return *this;
}

std::unique_ptr<SongRecording> SongRecording::open(const std::string& path, std::uint64_t key) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    std::unique_ptr<SongRecording> r(new SongRecording);
    // Handed over at once, so that every early return below closes the descriptor through the
    // destructor.
    r->fd_ = fd;
    std::array<std::uint8_t, headerBytes> b{};
    struct stat st {};
    if (!readAll(fd, b.data(), b.size(), 0) || std::memcmp(b.data(), magic.data(), magic.size()) != 0 ||
        get64(&b[8]) != key || ::fstat(fd, &st) != 0)
        return nullptr;
    r->song_ = get64(&b[16]);
    const std::uint64_t head = get64(&b[24]), loop = get64(&b[32]), fade = get64(&b[40]);
    // Bounded first, so that the sums below cannot wrap: an hour at 192 kHz is under 2^30 frames.
    constexpr std::uint64_t most = std::uint64_t{1} << 34;
    // read() depends on these bounds. A loop of at least two non-zero fades keeps `n % loop`
    // defined, and head + fade within the loop keeps the first seam from running past the loop's
    // end.
    if (fade == 0 || fade > most || head > most || loop > most || head + fade > loop || loop < 2 * fade)
        return nullptr;
    // With head 352800, loop 1000000 and fade 2205 that is 1357210 frames, or 5428904 bytes with
    // the header.
    if (static_cast<std::uint64_t>(st.st_size) != headerBytes + frameBytes * (head + fade + loop + fade))
        return nullptr;
    r->layout_ = {head, loop, static_cast<std::uint32_t>(fade)};
    // Two samples a frame. All buffers get their size here, because read() must not allocate.
    r->headTail_.resize(2 * fade);
    r->loopTail_.resize(2 * fade);
    r->chunk_.resize(2 * chunkFrames);
    const std::uint64_t loopStart = head + fade;
    // A seam needs the tail and the loop's beginning at once, from distant places in the file.
    // Holding both tails in memory leaves the single chunk to the loop.
    if (!readAll(fd, r->headTail_.data(), frameBytes * fade, headerBytes + frameBytes * head) ||
        !readAll(fd, r->loopTail_.data(), frameBytes * fade, headerBytes + frameBytes * (loopStart + loop)))
        return nullptr;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return r;
}

SongRecording::~SongRecording() {
    if (fd_ >= 0) ::close(fd_);
}

// `fileFrame` counts from the end of the header, not from the song's start. The copy goes piece by
// piece, so a request may span several chunks.
bool SongRecording::fetch(std::uint64_t fileFrame, std::int16_t* out, std::uint64_t frames) {
    while (frames > 0) {
        // chunkFrames_ starts at zero, so the first call always reads.
        if (fileFrame < chunkFirst_ || fileFrame >= chunkFirst_ + chunkFrames_) {
            ssize_t n = ::pread(fd_, chunk_.data(), frameBytes * chunkFrames,
                                static_cast<off_t>(headerBytes + frameBytes * fileFrame));
            // A short read is fine as long as it brings one whole frame. Bytes of a split frame
            // are dropped from the count and read again with the next chunk.
            if (n < static_cast<ssize_t>(frameBytes)) return false;
            chunkFirst_ = fileFrame;
            chunkFrames_ = static_cast<std::uint64_t>(n) / frameBytes;
            // The next chunk comes from the disk meanwhile, so the next read finds it in memory.
            ::posix_fadvise(fd_, static_cast<off_t>(headerBytes + frameBytes * (fileFrame + chunkFrames_)),
                            static_cast<off_t>(frameBytes * chunkFrames), POSIX_FADV_WILLNEED);
        }
        const std::uint64_t at = fileFrame - chunkFirst_;
        const std::uint64_t n = std::min(frames, chunkFrames_ - at);
        std::memcpy(out, chunk_.data() + 2 * at, frameBytes * n);
        out += 2 * n;
        fileFrame += n;
        frames -= n;
    }
    return true;
}

// Each turn serves one stretch and stops at its border. With head 100, fade 10 and loop 200, song
// frames 0-99 come from the head, 100-109 are the first seam, 110-199 plain loop and 200-209 the
// loop's own seam. The loop starts at file frame 110, so song frame 205 is file frame 115 mixed
// with loopTail_ frame 5.
bool SongRecording::read(std::uint64_t from, std::int16_t* out, int frames) {
    const std::uint64_t head = layout_.head, loop = layout_.loop, fade = layout_.fade;
    const std::uint64_t loopStart = head + fade;  // the loop's first frame in the file
    std::uint64_t done = 0;
    const auto wanted = static_cast<std::uint64_t>(frames);
    while (done < wanted) {
        const std::uint64_t n = from + done, left = wanted - done;
        std::int16_t* to = out + 2 * done;
        std::uint64_t count = 0;
        bool ok = false;
        if (n < head) {
            count = std::min(left, head - n);
            ok = fetch(n, to, count);
        } else if (n < head + fade) {
            // Out of the head into the loop at the same place of the song.
            const std::uint64_t at = n - head;
            count = std::min(left, fade - at);
            ok = fetch(loopStart + n, to, count);
            // `at` may be above zero when an earlier call ended inside the seam; the fade then
            // goes on at the same weight.
            if (ok) crossFade(to, headTail_.data() + 2 * at, at, count, layout_.fade);
        } else if (const std::uint64_t p = n % loop; n >= loop && p < fade) {
            // Out of the loop's end into its beginning.
            count = std::min(left, fade - p);
            ok = fetch(loopStart + p, to, count);
            if (ok) crossFade(to, loopTail_.data() + 2 * p, p, count, layout_.fade);
        } else {
            // Stops at the loop's end, so the frames recorded past it are heard only through
            // loopTail_.
            count = std::min(left, loop - p);
            ok = fetch(loopStart + p, to, count);
        }
        if (!ok) {
            // fetch may have filled part of this piece before failing, so the silence begins at
            // the piece's start.
            std::fill(to, out + 2 * wanted, std::int16_t{0});
            return false;
        }
        done += count;
    }
    return true;
}

bool recordSong(MidiSynth& synth, const RecordingRequest& request, const std::atomic<bool>& cancel) {
    if (request.events.empty() || request.division == 0 || request.sampleRate <= 0) return false;
    MidiStream stream(&synth, request.sampleRate);
    PassEnds ends;
    // Must be set before the stream runs, since bufferDone reads the position through it.
    ends.stream = &stream;
    if (!stream.open(ends) || !stream.setTimeDivision(request.division)) return false;
    platform::MidiBuffer buffer = stream.prepare(request.events);
    if (buffer < 0 || !stream.queue(buffer) || !stream.restart()) return false;

    // The process id keeps two recorders apart. Staying beside the target lets the rename work
    // within one file system, and forgetOtherRecordings knows leftovers by the ".tmp-" part.
    const std::string temporary = request.path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const auto rate = static_cast<std::uint64_t>(request.sampleRate);
    // 2205 frames at 44100 Hz. At least one, because open() refuses a fade of zero.
    const std::uint64_t fade = std::max<std::uint64_t>(1, rate * fadeMilliseconds / 1000);
    const std::uint64_t longestPass = rate * 3600;
    std::uint64_t head = rate * headSeconds;
    std::vector<std::int16_t> headFrames;  // kept until the first pass ends and says how many
    std::vector<std::int16_t> out(2 * renderFrames);
    bool ok = true;
    std::uint64_t pos = 0;
    for (;;) {
        if (cancel.load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        stream.render(out.data(), renderFrames);
        const std::uint64_t end = pos + renderFrames;
        if (pos < head + fade) {
            const std::uint64_t n = std::min(end, head + fade) - pos;
            headFrames.insert(headFrames.end(), out.begin(),
                              out.begin() + static_cast<std::ptrdiff_t>(2 * n));
        }
        if (ends.count == 0 && end > longestPass) {
            ok = false;
            break;
        }
        if (ends.count >= 1) {
            const std::uint64_t first = ends.at[0];
            // At 44100 Hz a pass needs 6615 frames, which leaves the head at least one fade long.
            if (first < 3 * fade) {
                ok = false;
                break;
            }
            // A short song shortens the head: first 100000 and fade 2205 give 95590. The value is
            // the same on every later block, so the file offsets below hold still. It also leaves
            // head + fade a whole fade short of the first pass's end.
            head = std::min(head, first - 2 * fade);
            // The loop runs from the first pass's end to a fade past the second's.
            const std::uint64_t stop = ends.count == 2 ? ends.at[1] + fade : end;
            // Clips the block to the loop. With first 10000 and a block of 8192 to 12288, writing
            // starts 1808 frames into `out`, at the loop's first file frame.
            const std::uint64_t from = std::max(pos, first), to = std::min(end, stop);
            if (to > from && !writeAll(fd, out.data() + 2 * (from - pos), frameBytes * (to - from),
                                       headerBytes + frameBytes * (head + fade + from - first))) {
                ok = false;
                break;
            }
            // The fade after the second end may reach into the next block, so the end alone does
            // not finish the recording.
            if (ends.count == 2 && end >= stop) {
                Header h;
                h.key = request.key;
                h.song = Digest().add(request.division).add(request.events).value();
                h.layout = {head, ends.at[1] - first, static_cast<std::uint32_t>(fade)};
                const auto header = encode(h);
                // headFrames can hold more than the shortened head, so only head + fade frames are
                // written. The header follows the samples, and the sync comes before the rename,
                // so the final name never stands for data still unwritten.
                ok = writeAll(fd, headFrames.data(), frameBytes * (head + fade), headerBytes) &&
                     writeAll(fd, header.data(), header.size(), 0) && ::fdatasync(fd) == 0;
                break;
            }
        }
        pos = end;
    }
    stream.close();
    // close comes first in the condition so that it runs after a failure too; its own error also
    // spoils the recording.
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), request.path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

std::string recordingName(std::uint64_t key) {
    char name[32];
    // Zero padding gives every name the same length: key 0x2a becomes song-000000000000002a.pcm.
    // forgetOtherRecordings compares that length.
    std::snprintf(name, sizeof name, "song-%016llx.pcm", static_cast<unsigned long long>(key));
    return name;
}

void forgetOtherRecordings(const std::string& dir, std::uint64_t keep) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const std::string kept = recordingName(keep);
    const std::time_t dayAgo = std::time(nullptr) - 24 * 3600;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("song-", 0) != 0 || name == kept) continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        // lstat does not follow links, so a symbolic link is passed over like a directory.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const bool recording = name.size() == kept.size() && name.ends_with(".pcm");
        // A younger temporary file may belong to a recording still under way in another process.
        const bool stale = name.find(".pcm.tmp-") != std::string::npos && st.st_mtime < dayAgo;
        if (recording || stale) ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace platform::sdl
