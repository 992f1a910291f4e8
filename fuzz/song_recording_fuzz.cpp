// The song's recording in the cache: a file that is not a whole recording is refused, and one that
// is taken plays back any stretch of the song, seams included, from inside its own bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "platform/sdl/song_recording.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    int fd = ::memfd_create("recording", MFD_CLOEXEC);
    if (fd < 0) return 0;
    for (std::size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // The key the file names itself by, so that the rest of the header is what is tried.
    std::uint64_t key = 0;
    for (std::size_t i = 0; i < 8 && 8 + i < size; ++i) key |= std::uint64_t{data[8 + i]} << (8 * i);
    auto recording = platform::sdl::SongRecording::open("/proc/self/fd/" + std::to_string(fd), key);
    if (recording) {
        const auto& l = recording->layout();
        std::vector<std::int16_t> out(2 * 300);
        for (std::uint64_t from :
             {std::uint64_t{0}, l.head, l.loop - 1, 2 * l.loop + l.fade / 2, 5 * l.loop - 150})
            KES_FUZZ_CHECK(recording->read(from, out.data(), 300));
    }
    ::close(fd);
    return 0;
}
