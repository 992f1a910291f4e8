// The Standard MIDI File reader: the whole song as one time-ordered list of stream events.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/midi_output.h"

namespace audio {

struct MidiSong {
    std::uint16_t format = 0;  // the header's word at byte 8; not used for playing
    std::uint16_t trackCount = 0;
    std::uint16_t division = 0;  // ticks per quarter note
    // Stable-sorted by time; deltaTime holds ticks since the previous event (the first: since 0).
    std::vector<platform::MidiStreamEvent> events;
    std::size_t tempoEvents = 0;
    std::uint32_t totalTicks = 0;  // the latest end of track, in ticks
};

struct MidiReadError {
    std::string message;
};

// Reads every track as the game's player does: a delta time before every event, one running
// status for the whole song (kept across tracks, set by system and meta bytes too), channel
// messages and tempo changes stored, system exclusive and other meta events stepped over, a track
// ending at its end-of-track event, the next track read right behind it. Track lengths are not
// used. A damaged event is stepped over and reading goes on behind it: a tempo event shorter than
// three bytes stores nothing, a delta or length longer than four bytes keeps its low 32 bits.
// Fails, rather than reading outside `bytes`, on a file that ends early; a song without any
// stored event fails too.
std::variant<MidiSong, MidiReadError> readMidiSong(std::span<const std::uint8_t> bytes);

}  // namespace audio
