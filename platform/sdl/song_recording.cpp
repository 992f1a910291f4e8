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
constexpr std::array<char, 8> magic = {'K', 'E', 'S', 'S', 'O', 'N', 'G', '2'};
constexpr std::uint64_t headerBytes = 64;
constexpr std::uint64_t frameBytes = 4;
// The unit of reading and of checking: the audio thread reads the file about three times a second.
constexpr std::uint64_t blockFrames = 16384;
// Long enough for the tails of the pass before to have died away, whatever the instruments.
constexpr int headSeconds = 8;
constexpr int fadeMilliseconds = 50;
constexpr int longestPassSeconds = 3600;
// recordSong looks at `cancel` once per block: at 44100 Hz, 4096 frames are about 93 ms of sound.
constexpr int renderFrames = 4096;

struct Header {
    std::uint64_t key = 0, song = 0;
    SongRecording::Layout layout;
};

// Where everything lies in the file of a layout: the writer and the reader both go by this.
struct FileForm {
    explicit FileForm(const SongRecording::Layout& l)
        : frames(l.head + l.fade + l.loop + l.fade),
          blocks((frames + blockFrames - 1) / blockFrames),
          dataOffset(headerBytes + 8 * blocks),
          bytes(dataOffset + frameBytes * frames) {}
    std::uint64_t frames, blocks, dataOffset, bytes;
    std::uint64_t loopStart(const SongRecording::Layout& l) const { return l.head + l.fade; }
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
    put64(&b[40], h.layout.start);
    put64(&b[48], h.layout.first);
    put64(&b[56], std::uint64_t{h.layout.fade} | blockFrames << 32);
    return b;
}

// A 64-bit checksum of one block, word by word with a multiply-rotate mix: a changed sample, a
// block moved elsewhere in the file or a block of another recording does not sum alike.
std::uint64_t blockSum(const std::int16_t* samples, std::uint64_t frames, std::uint64_t block) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (block * 0xC2B2AE3D27D4EB4Full) ^ frames;
    const auto* p = reinterpret_cast<const std::uint8_t*>(samples);
    for (std::uint64_t i = 0; i < frames * frameBytes; i += 8) {
        std::uint64_t w = 0;
        std::memcpy(&w, p + i, std::min<std::uint64_t>(8, frames * frameBytes - i));
        h = (h ^ (w * 0x87C37B91114253D5ull)) * 0x4CF5AD432745937Full;
        h ^= h >> 31;
    }
    return h ^ (h >> 29);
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
    std::array<std::uint64_t, 3> at{};
    std::size_t count = 0;
    void bufferDone(platform::MidiOutput& s, platform::MidiBuffer b) override {
        if (count < at.size()) at[count++] = stream->framesPlayed();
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

std::optional<SongRecording::Layout> SongRecording::layoutFor(
    int rate, std::uint32_t division, std::span<const platform::MidiStreamEvent> events) {
    if (rate <= 0 || division == 0 || events.empty()) return std::nullopt;
    const auto r = static_cast<std::uint32_t>(rate);
    const std::uint64_t longest = std::uint64_t{r} * longestPassSeconds;
    std::uint32_t tempo = MidiStream::initialTempo;
    std::uint64_t carry = 0;
    int atOneInstant = 0;
    bool tempoAtStart = false;  // set before a frame passes: every pass starts at the same pace
    auto pass = [&]() -> std::optional<std::uint64_t> {
        std::uint64_t frames = 0;
        for (const auto& e : events) {
            const std::uint64_t n = MidiStream::framesUntil(e.deltaTime, tempo, r, division, carry);
            atOneInstant = n == 0 ? atOneInstant + 1 : 1;
            if (atOneInstant >= MidiStream::maxEventsPerInstant) return std::nullopt;
            frames += n;
            if (frames > longest) return std::nullopt;
            if (e.event >> 24 == platform::midiEventTempo && (e.event & 0xFFFFFF) != 0) {
                tempo = e.event & 0xFFFFFF;
                tempoAtStart = tempoAtStart || frames == 0;
            }
        }
        return frames;
    };
    const auto first = pass();
    const bool samePace = tempoAtStart || tempo == MidiStream::initialTempo;
    const auto second = first ? pass() : std::nullopt;
    // At another pace the second pass starts with the first's tails, the third with the second's
    // like every later one: the loop is the third, and the head holds the first two passes.
    const auto third = second && !samePace ? pass() : second;
    const std::uint64_t fade = std::max<std::uint64_t>(1, std::uint64_t{r} * fadeMilliseconds / 1000);
    if (!third || *first < 3 * fade || *second < 3 * fade || *third < 3 * fade) return std::nullopt;
    Layout l;
    l.loop = *third;
    l.fade = static_cast<std::uint32_t>(fade);
    const std::uint64_t headSpan = std::uint64_t{r} * headSeconds;
    if (samePace) {
        l.first = *first;
        l.head = std::min(headSpan, *first - 2 * fade);
        l.start = l.loop;
    } else {
        l.first = *first + *second;
        l.head = *first + std::min(headSpan, *second - 2 * fade);
        l.start = *first + l.loop;
    }
    return l;
}

std::unique_ptr<SongRecording> SongRecording::open(const RecordingRequest& request) {
    const auto expected = layoutFor(request.sampleRate, request.division, request.events);
    if (!expected) return nullptr;
    // Never blocks in the open: a FIFO or a device in the recording's place is refused below.
    int fd = ::open(request.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    std::unique_ptr<SongRecording> r(new SongRecording);
    r->fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    Header want;
    want.key = request.key;
    want.song = Digest().add(request.division).add(request.events).value();
    want.layout = *expected;
    const FileForm form(*expected);
    std::array<std::uint8_t, headerBytes> b{};
    if (static_cast<std::uint64_t>(st.st_size) != form.bytes || !readAll(fd, b.data(), b.size(), 0) ||
        b != encode(want))
        return nullptr;
    r->song_ = want.song;
    r->layout_ = *expected;
    r->dataOffset_ = form.dataOffset;
    r->frames_ = form.frames;
    std::vector<std::uint8_t> sums(8 * form.blocks);
    if (!readAll(fd, sums.data(), sums.size(), headerBytes)) return nullptr;
    r->sums_.resize(form.blocks);
    for (std::uint64_t i = 0; i < form.blocks; ++i) r->sums_[i] = get64(&sums[8 * i]);
    const std::uint64_t fade = expected->fade;
    r->headTail_.resize(2 * fade);
    r->loopTail_.resize(2 * fade);
    r->block_.resize(2 * blockFrames);
    if (!r->fetch(expected->head, r->headTail_.data(), fade) ||
        !r->fetch(form.loopStart(*expected) + expected->loop, r->loopTail_.data(), fade))
        return nullptr;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return r;
}

SongRecording::~SongRecording() {
    if (fd_ >= 0) ::close(fd_);
}

bool SongRecording::fetch(std::uint64_t fileFrame, std::int16_t* out, std::uint64_t frames) {
    while (frames > 0) {
        const std::uint64_t block = fileFrame / blockFrames;
        if (block != blockAt_) {
            if (damaged()) return false;
            const std::uint64_t first = block * blockFrames;
            const std::uint64_t n = std::min(blockFrames, frames_ - first);
            // Checked before a frame of it is played: the synthesiser takes over at a bad block.
            if (first >= frames_ ||
                !readAll(fd_, block_.data(), frameBytes * n, dataOffset_ + frameBytes * first) ||
                blockSum(block_.data(), n, block) != sums_[block]) {
                blockAt_ = ~std::uint64_t{0};
                damaged_.store(true, std::memory_order_relaxed);
                return false;
            }
            blockAt_ = block;
            blockFrames_ = n;
            // The next block comes from the disk meanwhile, so the next read finds it in memory.
            ::posix_fadvise(fd_, static_cast<off_t>(dataOffset_ + frameBytes * (first + n)),
                            static_cast<off_t>(frameBytes * blockFrames), POSIX_FADV_WILLNEED);
        }
        const std::uint64_t at = fileFrame - blockAt_ * blockFrames;
        const std::uint64_t n = std::min(frames, blockFrames_ - at);
        std::memcpy(out, block_.data() + 2 * at, frameBytes * n);
        out += 2 * n;
        fileFrame += n;
        frames -= n;
    }
    return true;
}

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
        } else {
            // The place in the loop: the layout keeps head >= start - loop, so this cannot wrap.
            const std::uint64_t q = n + loop - layout_.start, p = q % loop;
            if (n < head + fade) {
                // Out of the head into the loop at the same place of the song.
                const std::uint64_t at = n - head;
                count = std::min(left, fade - at);
                ok = fetch(loopStart + p, to, count);
                if (ok) crossFade(to, headTail_.data() + 2 * at, at, count, layout_.fade);
            } else if (q >= loop && p < fade) {
                // Out of the loop's end into its beginning.
                count = std::min(left, fade - p);
                ok = fetch(loopStart + p, to, count);
                if (ok) crossFade(to, loopTail_.data() + 2 * p, p, count, layout_.fade);
            } else {
                count = std::min(left, loop - p);
                ok = fetch(loopStart + p, to, count);
            }
        }
        if (!ok) {
            std::fill(to, out + 2 * wanted, std::int16_t{0});
            return false;
        }
        done += count;
    }
    return true;
}

bool recordSong(MidiSynth& synth, const RecordingRequest& request, const std::atomic<bool>& cancel) {
    const auto layout = SongRecording::layoutFor(request.sampleRate, request.division, request.events);
    if (!layout) return false;
    const SongRecording::Layout& l = *layout;
    const FileForm form(l);
    MidiStream stream(&synth, request.sampleRate);
    PassEnds ends;
    ends.stream = &stream;
    if (!stream.open(ends) || !stream.setTimeDivision(request.division)) return false;
    platform::MidiBuffer buffer = stream.prepare(request.events);
    if (buffer < 0 || !stream.queue(buffer) || !stream.restart()) return false;

    const std::string temporary = request.path + ".tmp-" + std::to_string(::getpid());
    int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    std::vector<std::int16_t> out(2 * renderFrames);
    bool ok = true;
    const std::uint64_t headEnd = l.head + l.fade, loopEnd = l.first + l.loop + l.fade;
    // Each rendered frame goes where the layout puts it: into the head, the loop, or both.
    auto put = [&](std::uint64_t pos, std::uint64_t from, std::uint64_t to, std::uint64_t fileFrame) {
        from = std::max(from, pos);
        to = std::min(to, pos + renderFrames);
        return to <= from || writeAll(fd, out.data() + 2 * (from - pos), frameBytes * (to - from),
                                      form.dataOffset + frameBytes * (fileFrame + from));
    };
    for (std::uint64_t pos = 0; pos < loopEnd; pos += renderFrames) {
        if (cancel.load(std::memory_order_relaxed)) {
            ok = false;
            break;
        }
        stream.render(out.data(), renderFrames);
        if (!put(pos, 0, headEnd, 0) || !put(pos, l.first, loopEnd, form.loopStart(l) - l.first)) {
            ok = false;
            break;
        }
    }
    // The sequencer must have ended its passes where the layout says, or the reader would not
    // find the song where it looks.
    stream.close();
    const auto* loopFrom = std::find(ends.at.begin(), ends.at.begin() + ends.count, l.first);
    ok = ok && loopFrom + 1 < ends.at.begin() + ends.count && loopFrom[1] == l.first + l.loop;
    if (ok) {
        std::vector<std::uint8_t> sums(8 * form.blocks);
        std::vector<std::int16_t> block(2 * blockFrames);
        for (std::uint64_t i = 0; ok && i < form.blocks; ++i) {
            const std::uint64_t n = std::min(blockFrames, form.frames - i * blockFrames);
            ok = readAll(fd, block.data(), frameBytes * n, form.dataOffset + frameBytes * i * blockFrames);
            put64(&sums[8 * i], blockSum(block.data(), n, i));
        }
        Header h;
        h.key = request.key;
        h.song = Digest().add(request.division).add(request.events).value();
        h.layout = l;
        const auto header = encode(h);
        ok = ok && writeAll(fd, sums.data(), sums.size(), headerBytes) &&
             writeAll(fd, header.data(), header.size(), 0) && ::fdatasync(fd) == 0;
    }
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

namespace {

template <typename Remove>
void eachRecordingFile(const std::string& dir, Remove remove) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.rfind("song-", 0) != 0) continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && remove(name, st))
            ::unlink(path.c_str());
    }
    ::closedir(d);
}

}  // namespace

void forgetOtherRecordings(const std::string& dir, std::uint64_t keep) {
    const std::string kept = recordingName(keep);
    eachRecordingFile(dir, [&](const std::string& name, const struct stat&) {
        return name != kept && name.size() == kept.size() && name.ends_with(".pcm");
    });
}

void removeStaleTemporaries(const std::string& dir) {
    // A recording being written changes every few milliseconds, however loaded the machine.
    const std::time_t minuteAgo = std::time(nullptr) - 60;
    eachRecordingFile(dir, [&](const std::string& name, const struct stat& st) {
        return name.find(".pcm.tmp-") != std::string::npos && st.st_mtime < minuteAgo;
    });
}

}  // namespace platform::sdl
