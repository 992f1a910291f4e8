// What every fuzz target shares: a check that stops the run with a message, in every build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// libFuzzer's entry point; the replay driver calls the same function for each stored input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// An invariant of the code under test. A failure aborts, which libFuzzer records as a finding and
// the replay test reports as a failure, with or without sanitizers.
#define KES_FUZZ_CHECK(condition)                                                              \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

// For the targets' own reference loops: coverage of them tells the fuzzer nothing about the code
// under test and makes every input several times slower.
#if defined(__clang__)
#define KES_FUZZ_UNCOVERED __attribute__((no_sanitize("coverage")))
#else
#define KES_FUZZ_UNCOVERED
#endif

namespace kesfuzz {

// Takes bytes off the front of the input for the target's own choices; zero once it is used up.
class Taker {
public:
    Taker(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    // The high byte first, in sequence: the operands of one expression may be read in either
    // order, and the replay build (GCC) must read an input as the fuzzing build (clang) did.
    std::uint16_t u16() {
        const unsigned high = byte();
        return static_cast<std::uint16_t>(high << 8 | byte());
    }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

}  // namespace kesfuzz
