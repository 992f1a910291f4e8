// The song: chords and melodies from the description, played by each instrument's part.
#include "song.h"
#include "keyword_lines.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace resgen {
namespace {

// Turns the song description into a standard MIDI file, topped up to a wanted number of events.
// makeSong reads the text into sections, instruments, an arrangement and a form, checks that they
// fit, then walks the form and lets each instrument's part write notes into its own Builder. After
// that the last lead note is stretched for the loop and ghost notes are added. Times are absolute
// ticks up to this point; trackChunk then sorts each track and writes the gaps between events.
struct Chord {
    int root = 0;  // pitch class
    bool minor = false, seventh = false;
};

struct Note {
    int pitch;  // -1 rest
    int eighths;
};

// The melody's lengths must add up to 8 for each bar; makeSong checks this for the sections the
// form uses.
struct Section {
    std::vector<std::vector<Chord>> bars;  // one or two chords per bar
    std::vector<Note> melody;
};

// part picks the playing pattern, and name is what the arrangement refers to. channel and program
// are kept from 0, as MIDI sends them, though the description counts from 1.
struct Instrument {
    std::string name, part;
    int channel = 0, program = 0, volume = 100, pan = 64;
};

// One whole MIDI message with its status byte, at an absolute tick. bytes must not be empty, as
// storedIn reads the first one unchecked.
struct Event {
    std::uint32_t time;
    int order;  // note-offs before everything else at the same time
    std::vector<std::uint8_t> bytes;
};

// 384 ticks to the quarter, 192 to the eighth and 1536 to the bar of four quarters.
constexpr int division = 384, eighthTicks = division / 2, barTicks = division * 4;

// A lower-case letter, an optional # or b, and an octave digit: c4 gives 0 + 12 * 5 = 60, bb3
// gives 10 + 12 * 4 = 58. Results lie between 11 and 120, so none can be mistaken for the rest's
// -1.
std::optional<int> parsePitch(const std::string& s) {
    static const std::map<char, int> base = {{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                             {'g', 7}, {'a', 9}, {'b', 11}};
    if (s.size() < 2 || !base.count(s[0])) return std::nullopt;
    int pc = base.at(s[0]);
    std::size_t i = 1;
    if (s[i] == '#')
        ++pc, ++i;
    else if (s[i] == 'b' && s.size() > 2)
        --pc, ++i;
    if (i >= s.size() || s[i] < '0' || s[i] > '8') return std::nullopt;
    return pc + 12 * (s[i] - '0' + 1);
}

// Eats the name from the left: upper-case letter, #, m, 7, in that order. F#m7 gives root 6,
// minor, with a seventh. Anything left over rejects the chord, so Cmaj7 and Bb both fail; B flat
// has to be written A#.
std::optional<Chord> parseChord(const std::string& s) {
    static const std::map<char, int> base = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                             {'G', 7}, {'A', 9}, {'B', 11}};
    if (s.empty() || !base.count(s[0])) return std::nullopt;
    Chord c;
    c.root = base.at(s[0]);
    std::string rest = s.substr(1);
    if (!rest.empty() && rest[0] == '#') c.root = (c.root + 1) % 12, rest = rest.substr(1);
    if (!rest.empty() && rest[0] == 'm') c.minor = true, rest = rest.substr(1);
    if (rest == "7") c.seventh = true, rest.clear();
    if (!rest.empty()) return std::nullopt;
    return c;
}

// Chord tones from the given octave's C: root, third, fifth (and seventh).
std::vector<int> tones(const Chord& c, int octaveC) {
    // In root position, so a high root runs into the next octave: Am7 from 60 is 69, 72, 76, 79.
    // The seventh is the minor one for major chords too.
    std::vector<int> t = {octaveC + c.root, octaveC + c.root + (c.minor ? 3 : 4), octaveC + c.root + 7};
    if (c.seventh) t.push_back(octaveC + c.root + 10);
    return t;
}

// Collects one instrument's events on its channel in the order they are written, which need not be
// time order.
class Builder {
public:
    explicit Builder(int channel) : ch_(channel) {}
    // Adds the note-on and its note-off, the latter gap ticks before the full length: an eighth of
    // 192 sounds for 168, which leaves room for the same pitch to start again.
    void note(std::uint32_t t, int pitch, int len, int vel, int gap = 24) {
        pitch = std::clamp(pitch, 0, 127);
        // Not below 1, as a note-on with velocity 0 means note-off in MIDI.
        vel = std::clamp(vel, 1, 127);
        std::uint32_t off = t + static_cast<std::uint32_t>(std::max(12, len - gap));
        events.push_back({t,
                          1,
                          {static_cast<std::uint8_t>(0x90 | ch_), static_cast<std::uint8_t>(pitch),
                           static_cast<std::uint8_t>(vel)}});
        // Order 0 puts it ahead of a note-on at the same tick; the other way round, a repeated
        // pitch would be cut off as it starts.
        events.push_back(
            {off, 0, {static_cast<std::uint8_t>(0x80 | ch_), static_cast<std::uint8_t>(pitch), 64}});
    }
    void control(std::uint32_t t, int cc, int value) {
        events.push_back({t,
                          1,
                          {static_cast<std::uint8_t>(0xB0 | ch_), static_cast<std::uint8_t>(cc),
                           static_cast<std::uint8_t>(value)}});
    }
    void program(std::uint32_t t, int p) {
        events.push_back({t, 1, {static_cast<std::uint8_t>(0xC0 | ch_), static_cast<std::uint8_t>(p)}});
    }
    std::vector<Event> events;

private:
    int ch_;
};

// MIDI's variable-length number: seven bits a byte, highest group first, the top bit set on all
// but the last. 384 becomes 83 00 in hex. The groups are found lowest first, hence the buffer that
// is emptied backwards; five bytes hold any 32-bit value.
void putVar(std::vector<std::uint8_t>& out, std::uint32_t v) {
    std::uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<std::uint8_t>(0x80 | (v & 0x7F));
    while (n) out.push_back(buf[--n]);
}

void put32be(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> trackChunk(const std::string& name, std::vector<Event> events) {
    // Stable, so events with equal time and order stay as they were added: the program and volume
    // at tick 0 remain ahead of the first note. The events came by value, so the Builder's own
    // list is not reordered.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return a.time != b.time ? a.time < b.time : a.order < b.order;
    });
    std::vector<std::uint8_t> body;
    putVar(body, 0);
    body.push_back(0xFF);
    body.push_back(0x03);
    putVar(body, static_cast<std::uint32_t>(name.size()));
    body.insert(body.end(), name.begin(), name.end());
    std::uint32_t now = 0;
    for (const auto& e : events) {
        // Needs the sorted order: a step back in time would wrap round as an unsigned value.
        putVar(body, e.time - now);
        now = e.time;
        body.insert(body.end(), e.bytes.begin(), e.bytes.end());
    }
    // End of track, with no delay after the last event.
    putVar(body, 0);
    body.push_back(0xFF);
    body.push_back(0x2F);
    body.push_back(0x00);
    std::vector<std::uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The length covers the body alone, so the body has to be complete first.
    put32be(chunk, static_cast<std::uint32_t>(body.size()));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

// Counts channel messages (80 to EF) and tempo changes (FF 51), but not names, the time signature
// or the end of track. The topping-up and the final total both use it, so they count alike.
int storedIn(const std::vector<Event>& events) {
    int n = 0;
    for (const auto& e : events)
        if ((e.bytes[0] >= 0x80 && e.bytes[0] < 0xF0) ||
            (e.bytes[0] == 0xFF && e.bytes.size() > 1 && e.bytes[1] == 0x51))
            ++n;
    return n;
}

}  // namespace

// Gives nothing and sets error when a line does not parse, the form does not fit its bars, there
// are more events than targetEvents, or more are missing than ghost notes can supply.
std::optional<SongResult> makeSong(std::string_view description, int targetEvents, std::string& error) {
    std::map<std::string, Section> sections;
    // By section name: the instruments that play there, each with an optional :light after its
    // name.
    std::map<std::string, std::vector<std::string>> arrangement;
    std::vector<Instrument> instruments;
    std::vector<std::string> form;
    // Microseconds per quarter, which is 120 beats a minute unless a tempo line says otherwise.
    std::uint32_t tempo = 500000;
    int bars = 0;
    std::string current;
    KeywordLines lines(description, error);
    while (lines.next()) {
        std::istringstream& w = lines.words();
        const std::string& key = lines.key();
        if (key == "tempo") {
            w >> tempo;
        } else if (key == "division") {
            int d = 0;
            w >> d;
            // Checked, not set: the tick constants above are fixed.
            if (d != division) return lines.fail("the generator writes 384 ticks per quarter");
        } else if (key == "bars") {
            w >> bars;
        } else if (key == "instrument") {
            Instrument i;
            if (!(w >> i.name >> i.channel >> i.program >> i.volume >> i.pan >> i.part))
                return lines.fail("bad instrument");
            if (i.channel < 1 || i.channel > 16 || i.program < 1 || i.program > 128)
                return lines.fail("channel or program out of range");
            i.channel -= 1;
            i.program -= 1;
            instruments.push_back(i);
        } else if (key == "section") {
            w >> current;
            // Makes the section known before it has any bars; naming it again carries on where it
            // stopped.
            sections[current];
        } else if (key == "chords") {
            if (current.empty()) return lines.fail("chords outside a section");
            std::string tok;
            while (w >> tok) {
                std::vector<Chord> bar;
                // C/G7 is two chords of half a bar each, not a chord over a bass note. A second
                // slash stays in the right-hand part, where parseChord rejects it.
                std::size_t slash = tok.find('/');
                for (const auto& part :
                     slash == std::string::npos
                         ? std::vector<std::string>{tok}
                         : std::vector<std::string>{tok.substr(0, slash), tok.substr(slash + 1)}) {
                    auto c = parseChord(part);
                    if (!c) return lines.fail("bad chord '" + part + "'");
                    bar.push_back(*c);
                }
                sections[current].bars.push_back(bar);
            }
        } else if (key == "melody") {
            if (current.empty()) return lines.fail("melody outside a section");
            std::string p;
            int len;
            while (w >> p >> len) {
                if (p == "r") {
                    sections[current].melody.push_back({-1, len});
                    continue;
                }
                auto pitch = parsePitch(p);
                if (!pitch || len < 1) return lines.fail("bad note '" + p + "'");
                sections[current].melody.push_back({*pitch, len});
            }
        } else if (key == "arrange") {
            std::string name, inst;
            w >> name;
            while (w >> inst) arrangement[name].push_back(inst);
        } else if (key == "form") {
            std::string s;
            while (w >> s) form.push_back(s);
        } else {
            return lines.fail("unknown keyword '" + key + "'");
        }
    }
    int total = 0;
    // Runs over the form, so a section played twice counts twice and one that is not played is not
    // checked.
    for (const auto& s : form) {
        if (!sections.count(s)) return lines.fail("form names unknown section " + s);
        const Section& sec = sections[s];
        int eighths = 0;
        for (const auto& n : sec.melody) eighths += n.eighths;
        // Otherwise the melody would run into the next section or stop short of it.
        if (eighths != static_cast<int>(sec.bars.size()) * 8)
            return lines.fail("melody of section " + s + " does not fill its bars");
        total += static_cast<int>(sec.bars.size());
    }
    // The end tick and the ghost-note slots are worked out from bars, so it has to match what is
    // really played.
    if (total != bars)
        return lines.fail("the form has " + std::to_string(total) + " bars, not " + std::to_string(bars));

    const std::uint32_t end = static_cast<std::uint32_t>(bars) * barTicks;
    // tracks[i] belongs to instruments[i]. drums will point into this list, so it must not grow
    // after the loop below.
    std::vector<Builder> tracks;
    for (const auto& inst : instruments) {
        Builder b(inst.channel);
        // A drum track gets no program change; there the pitch chooses the drum.
        if (inst.part != "drums") b.program(0, inst.program);
        // Controllers 7 and 10 are volume and pan.
        b.control(0, 7, inst.volume);
        b.control(0, 10, inst.pan);
        b.control(0, 91, inst.part == "pad" ? 70 : 40);  // reverb
        tracks.push_back(std::move(b));
    }
    Builder* drums = nullptr;
    // The size of the list stands for no lead; otherwise the first lead found is the one the loop
    // ending uses.
    std::size_t leadTrack = instruments.size();
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        if (instruments[i].part == "drums") drums = &tracks[i];
        if (leadTrack == instruments.size() && instruments[i].part == "lead") leadTrack = i;
    }
    std::uint32_t lastLeadOn = 0;
    int lastLeadPitch = -1;

    std::uint32_t barStart = 0;
    std::uint32_t sectionStart = 0;
    for (std::size_t si = 0; si < form.size(); ++si) {
        const Section& sec = sections[form[si]];
        // A section without an arrange line gets an empty list here and is silent.
        const auto& playing = arrangement[form[si]];
        auto plays = [&](const Instrument& inst) {
            return std::find(playing.begin(), playing.end(), inst.name) != playing.end() ||
                   std::find(playing.begin(), playing.end(), inst.name + ":light") != playing.end();
        };
        // Only the drums ask for this; for the other parts :light changes nothing.
        auto light = [&](const Instrument& inst) {
            return std::find(playing.begin(), playing.end(), inst.name + ":light") != playing.end();
        };
        const std::size_t nBars = sec.bars.size();
        // The melody, for the parts that follow it.
        std::vector<std::pair<std::uint32_t, Note>> melody;
        std::uint32_t t = sectionStart;
        for (const auto& n : sec.melody) {
            melody.push_back({t, n});
            t += static_cast<std::uint32_t>(n.eighths) * eighthTicks;
        }
        for (std::size_t ii = 0; ii < instruments.size(); ++ii) {
            const Instrument& inst = instruments[ii];
            if (!plays(inst)) continue;
            Builder& b = tracks[ii];
            const std::string& part = inst.part;
            // These three follow the melody instead of the chords: lead plays it as written,
            // octave 12 semitones lower, and sparkle 12 higher but only for notes of half a bar or
            // more.
            if (part == "lead" || part == "octave" || part == "sparkle") {
                for (const auto& [at, n] : melody) {
                    if (n.pitch < 0) continue;
                    int len = n.eighths * eighthTicks;
                    // The absolute tick will do, because each bar starts at a multiple of 1536.
                    bool onBeat = (at % division) == 0;
                    if (part == "lead") {
                        b.note(at, n.pitch, len, onBeat ? 104 : 92);
                        if (ii == leadTrack && at >= lastLeadOn) lastLeadOn = at, lastLeadPitch = n.pitch;
                    } else if (part == "octave") {
                        b.note(at, n.pitch - 12, len, onBeat ? 76 : 68);
                    } else if (n.eighths >= 4) {
                        b.note(at, n.pitch + 12, len, 64);
                    }
                }
                continue;
            }
            for (std::size_t bi = 0; bi < nBars; ++bi) {
                std::uint32_t bs = sectionStart + static_cast<std::uint32_t>(bi) * barTicks;
                const auto& chords = sec.bars[bi];
                // With two chords the second takes over at eighth 4, the middle of the bar.
                auto chordAt = [&](int eighth) -> const Chord& {
                    return chords.size() == 2 && eighth >= 4 ? chords[1] : chords[0];
                };
                bool lastBar = bi + 1 == nBars;
                if (part == "bass") {
                    // Semitones above the root for each eighth, -1 for none; lens holds the
                    // lengths in eighths.
                    static const int step[8] = {0, -1, 12, -1, 7, -1, 0, 10};
                    static const int lens[8] = {2, 0, 2, 0, 2, 0, 1, 1};
                    for (int e = 0; e < 8; ++e) {
                        if (step[e] < 0) continue;
                        const Chord& c = chordAt(e);
                        int root = 36 + c.root;
                        // Keeps roots between 32 and 43: A starts at 45 and drops to 33.
                        if (root > 43) root -= 12;
                        int iv = step[e];
                        if (iv == 10) iv = c.minor ? 10 : 9;  // a walking note towards the next bar
                        b.note(bs + static_cast<std::uint32_t>(e * eighthTicks), root + iv,
                               lens[e] * eighthTicks, e % 4 == 0 ? 108 : 90);
                    }
                } else if (part == "stabs") {
                    bool brass = inst.name == "brass";
                    for (int e = 0; e < 8; ++e) {
                        // brass hits eighths 0 and 3 of every other bar; any other stabs play
                        // eighths 3 and 7 of each bar.
                        bool hit = brass ? (bi % 2 == 0 && (e == 0 || e == 3)) : (e == 3 || e == 7);
                        if (!hit) continue;
                        // Folded into 58 to 69, so the chords stay close together: G7 is 67, 71,
                        // 74, 77 and plays as 67, 59, 62, 65.
                        for (int p : tones(chordAt(e), 60))
                            b.note(bs + static_cast<std::uint32_t>(e * eighthTicks), p > 69 ? p - 12 : p,
                                   brass ? 2 * eighthTicks : eighthTicks, brass ? 96 : 70, 60);
                    }
                } else if (part == "pad") {
                    for (std::size_t h = 0; h < chords.size(); ++h) {
                        int len = barTicks / static_cast<int>(chords.size());
                        // Notes under 64 go up an octave, so C major sounds as 64, 67, 72.
                        for (int p : tones(chords[h], 60))
                            b.note(bs + static_cast<std::uint32_t>(h * static_cast<std::size_t>(len)),
                                   p < 64 ? p + 12 : p, len, 64, 8);
                    }
                } else if (part == "arp") {
                    static const int order[8] = {0, 1, 2, 3, 2, 1, 0, 1};
                    for (int e = 0; e < 8; ++e) {
                        auto t3 = tones(chordAt(e), 72);
                        // Drops a seventh, so that index 3 becomes the root an octave up: C gives
                        // 72, 76, 79, 84.
                        t3.resize(3);
                        t3.push_back(t3[0] + 12);
                        b.note(bs + static_cast<std::uint32_t>(e * eighthTicks),
                               t3[static_cast<std::size_t>(order[e])], eighthTicks, e % 2 ? 70 : 84);
                    }
                } else if (part == "strum") {
                    for (int e : {2, 6}) {
                        auto t4 = tones(chordAt(e), 48);
                        t4.resize(3);
                        // The notes start 8 ticks apart and each is shortened by its delay, so all
                        // three end together, 360 ticks after the first began.
                        for (std::size_t k = 0; k < t4.size(); ++k)
                            b.note(bs + static_cast<std::uint32_t>(e * eighthTicks) +
                                       static_cast<std::uint32_t>(k) * 8,
                                   t4[k], 2 * eighthTicks - static_cast<int>(k) * 8, 78);
                    }
                } else if (part == "pizz") {
                    // Root, fifth, third, fifth on the quarters; q * 2 turns a quarter into the
                    // eighth that chordAt expects.
                    static const int pick[4] = {0, 2, 1, 2};
                    for (int q = 0; q < 4; ++q) {
                        auto t3 = tones(chordAt(q * 2), 60);
                        b.note(bs + static_cast<std::uint32_t>(q * division),
                               t3[static_cast<std::size_t>(pick[q])], eighthTicks, q == 0 ? 90 : 74);
                    }
                } else if (part == "fill" && lastBar) {
                    // Climbs root, third, fifth and the root an octave up over the second half of
                    // the section's last bar.
                    auto t3 = tones(chordAt(4), 72);
                    for (int e = 4; e < 8; ++e)
                        b.note(bs + static_cast<std::uint32_t>(e * eighthTicks),
                               t3[static_cast<std::size_t>((e - 4) % 3)] + (e == 7 ? 12 : 0), eighthTicks,
                               80);
                } else if (part == "drums") {
                    bool fillBar = lastBar;
                    if (bi == 0) b.note(bs, 49, division * 2, 100, 0);  // crash at each section
                    for (int e = 0; e < 8; ++e) {
                        std::uint32_t at = bs + static_cast<std::uint32_t>(e * eighthTicks);
                        // The toms replace kick, snare and hat in this half bar, with one extra
                        // snare on the last sixteenth.
                        if (fillBar && e >= 4) {
                            static const int toms[4] = {50, 48, 45, 41};
                            b.note(at, toms[e - 4], eighthTicks, 96);
                            if (e == 7) b.note(at + eighthTicks / 2, 38, eighthTicks / 2, 90);
                            continue;
                        }
                        // Kick on beats 1 and 3, and once more an eighth after beat 3 in every
                        // second bar.
                        if (e == 0 || e == 4 || (e == 5 && bi % 2 == 1))
                            b.note(at, 36, eighthTicks, e == 0 ? 112 : 100);
                        if (e == 2 || e == 6) b.note(at, 38, eighthTicks, 104);
                        // In every fourth bar the open hat takes the last eighth, unless that bar
                        // is also the section's last, where the toms have taken over. The closed
                        // hat is left out under the crash, and with :light it plays only on the
                        // quarters.
                        if (bi % 4 == 3 && e == 7)
                            b.note(at, 46, eighthTicks, 80);  // the open hat rings on
                        else if (!(bi == 0 && e == 0) && (!light(inst) || e % 2 == 0))
                            b.note(at, 42, eighthTicks / 2, e % 2 ? 64 : 84, 12);
                    }
                }
            }
        }
        // Moved on only after all instruments have played, since each of them starts from the same
        // tick.
        sectionStart += static_cast<std::uint32_t>(nBars) * barTicks;
        barStart = sectionStart;
    }
    (void)barStart;

    // The loop: the very last lead note is held one tick past the end, so that the last stored
    // event lies at the loop point + 1 and the stream's loop has exactly that length.
    if (leadTrack < tracks.size() && lastLeadPitch >= 0) {
        auto& ev = tracks[leadTrack].events;
        // A note-off of that pitch later than the last lead note's start can only be that note's
        // own. Moving it leaves the number of events unchanged.
        for (auto& e : ev)
            if ((e.bytes[0] & 0xF0) == 0x80 && e.bytes[1] == lastLeadPitch && e.time > lastLeadOn)
                e.time = end + 1;
    }

    // Ghost notes on the hi-hat make up the exact number of events the player's buffers expect.
    int count = 1;  // the tempo event
    for (const auto& tr : tracks) count += storedIn(tr.events);
    int missing = targetEvents - count;
    // Notes can be added but not taken away, so too many is an error.
    if (missing < 0) {
        error = "the arrangement has " + std::to_string(count) + " events, more than " +
                std::to_string(targetEvents);
        return std::nullopt;
    }
    if (drums && missing > 0) {
        // A ghost note costs two events, so one pedal-up controller uses up an odd remainder: 101
        // missing gives that and 50 notes.
        if (missing % 2) {
            drums->control(0, 64, 0);
            --missing;
        }
        int ghosts = missing / 2;
        const int slots = bars * 8;
        // There is one slot per eighth; more ghosts than slots would put two into the same one.
        if (ghosts > slots) {
            error = "too few events: " + std::to_string(count);
            return std::nullopt;
        }
        for (int g = 0; g < ghosts; ++g) {
            // Spreads them evenly: 100 ghosts over 640 slots start with 0, 6, 12, 19. With no more
            // ghosts than slots, no slot comes up twice.
            int slot = static_cast<int>((static_cast<long>(g) * slots) / ghosts);
            // A sixteenth after the eighth, by which time a regular closed hat has ended, as it
            // lasts 84 of these 96 ticks.
            drums->note(static_cast<std::uint32_t>(slot) * eighthTicks + eighthTicks / 2, 42, eighthTicks / 2,
                        38, 30);
        }
    }

    SongResult r;
    std::vector<Event> conductor;
    // The tempo travels as three bytes, highest first.
    conductor.push_back({0,
                         1,
                         {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(tempo >> 16),
                          static_cast<std::uint8_t>(tempo >> 8), static_cast<std::uint8_t>(tempo)}});
    conductor.push_back({0, 1, {0xFF, 0x58, 0x04, 4, 2, 24, 8}});  // 4/4
    // A header of six bytes and format 1, which means several tracks played together.
    r.smf = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1};
    // One more than the instruments, for the conductor track.
    r.smf.push_back(static_cast<std::uint8_t>((tracks.size() + 1) >> 8));
    r.smf.push_back(static_cast<std::uint8_t>(tracks.size() + 1));
    r.smf.push_back(division >> 8);
    r.smf.push_back(division & 0xFF);
    // Appends one track and takes its stored events and latest tick into the totals of the result.
    auto add = [&](const std::string& name, const std::vector<Event>& ev) {
        auto chunk = trackChunk(name, ev);
        r.smf.insert(r.smf.end(), chunk.begin(), chunk.end());
        r.storedEvents += storedIn(ev);
        for (const auto& e : ev) r.lastTick = std::max(r.lastTick, e.time);
    };
    // Goes first, as format 1 keeps the tempo and time signature in the first track.
    add("Kelvara Energy Saver", conductor);
    for (std::size_t i = 0; i < tracks.size(); ++i) add(instruments[i].name, tracks[i].events);
    return r;
}

}  // namespace resgen
