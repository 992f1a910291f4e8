// Sound recipes: a few oscillators, a noise source, envelopes and a gentle low-pass.
#include "sounds.h"

#include <cmath>
#include <cstdint>

namespace resgen {
namespace {

constexpr float kPi = 3.14159265358979f;

class Noise {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>((state_ >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    std::uint32_t state_ = 12345;
};

std::vector<float> silence(float seconds) { return std::vector<float>(static_cast<std::size_t>(seconds * kSampleRate), 0.0f); }

// Adds a tone whose frequency glides from f0 to f1 (exponentially), with an attack-decay envelope.
// shape 0 sine, 1 soft square (odd harmonics), 2 triangle.
void tone(std::vector<float>& out, float start, float length, float f0, float f1, float amp, int shape, float attack = 0.005f,
          float vibrato = 0.0f) {
    std::size_t s0 = static_cast<std::size_t>(start * kSampleRate);
    std::size_t n = static_cast<std::size_t>(length * kSampleRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
    float phase = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / kSampleRate;
        float u = static_cast<float>(i) / n;
        float f = f0 * std::pow(f1 / f0, u) * (1.0f + vibrato * std::sin(2 * kPi * 6.0f * t));
        phase += f / kSampleRate;
        phase -= std::floor(phase);
        float x = 0;
        switch (shape) {
        case 0: x = std::sin(2 * kPi * phase); break;
        case 1:
            // Odd harmonics, each only while it stays below the Nyquist limit: no aliasing.
            x = std::sin(2 * kPi * phase);
            if (3 * f < 0.45f * kSampleRate) x += std::sin(6 * kPi * phase) / 3;
            if (5 * f < 0.45f * kSampleRate) x += std::sin(10 * kPi * phase) / 5;
            x *= 0.8f;
            break;
        default: x = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
        }
        float env = std::min(1.0f, t / attack) * std::pow(1.0f - u, 1.5f);
        out[s0 + i] += x * env * amp;
    }
}

void noiseBurst(std::vector<float>& out, float start, float length, float amp, float smooth, Noise& noise) {
    std::size_t s0 = static_cast<std::size_t>(start * kSampleRate);
    std::size_t n = static_cast<std::size_t>(length * kSampleRate);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float u = static_cast<float>(i) / n;
        lp += (noise.next() - lp) * smooth;
        out[s0 + i] += lp * amp * (1.0f - u) * (1.0f - u);
    }
}

// Removes the mean, normalises to the peak, and fades both ends so nothing clicks.
std::vector<float> finish(std::vector<float> s, float peak, float fadeIn = 0.003f, float fadeOut = 0.012f) {
    double mean = 0;
    for (float v : s) mean += v;
    mean /= std::max<std::size_t>(1, s.size());
    float mx = 1e-6f;
    for (float& v : s) {
        v -= static_cast<float>(mean);
        mx = std::max(mx, std::fabs(v));
    }
    std::size_t fi = static_cast<std::size_t>(fadeIn * kSampleRate), fo = static_cast<std::size_t>(fadeOut * kSampleRate);
    for (std::size_t i = 0; i < s.size(); ++i) {
        float g = peak / mx;
        if (i < fi) g *= static_cast<float>(i) / fi;
        if (i + fo >= s.size()) g *= static_cast<float>(s.size() - 1 - i) / fo;
        s[i] *= g;
    }
    // The fades leave the ends at zero; make the very first and last samples exactly silent.
    if (!s.empty()) s.front() = s.back() = 0.0f;
    return s;
}

}  // namespace

std::vector<float> switchOffSound() {
    // A switch's snap, then a soft falling "plink" as the light goes out.
    Noise n;
    auto s = silence(0.22f);
    noiseBurst(s, 0.0f, 0.012f, 0.9f, 0.6f, n);
    tone(s, 0.0f, 0.02f, 2200, 1800, 0.4f, 0);
    tone(s, 0.018f, 0.2f, 1320, 660, 0.55f, 0, 0.004f);
    tone(s, 0.018f, 0.2f, 1980, 990, 0.15f, 0, 0.004f);
    return finish(s, 0.8f);
}

std::vector<float> lifeLostSound() {
    // Four falling notes with a wobble, the last one long: "wah wah wah waaah".
    auto s = silence(1.2f);
    const float notes[4] = {392.0f, 370.0f, 349.2f, 329.6f};
    for (int i = 0; i < 4; ++i) {
        float len = i < 3 ? 0.24f : 0.5f;
        tone(s, i * 0.23f, len, notes[i], notes[i] * (i < 3 ? 0.98f : 0.93f), 0.6f, 1, 0.02f, i == 3 ? 0.02f : 0.006f);
    }
    return finish(s, 0.85f);
}

std::vector<float> accidentSound() {
    // A zap: crackling noise over a mains buzz, falling off.
    Noise n;
    auto s = silence(0.75f);
    for (int k = 0; k < 9; ++k) noiseBurst(s, 0.02f + k * 0.07f + (k % 3) * 0.013f, 0.05f, 0.7f - k * 0.05f, 0.7f, n);
    tone(s, 0.0f, 0.7f, 110, 90, 0.5f, 1, 0.003f, 0.05f);
    tone(s, 0.0f, 0.35f, 880, 220, 0.35f, 2, 0.002f);
    return finish(s, 0.85f);
}

std::vector<float> fiddlerSound() {
    // A cheeky rising "boing-oing" with a little trill on top.
    auto s = silence(0.55f);
    tone(s, 0.0f, 0.22f, 300, 900, 0.5f, 2, 0.005f, 0.02f);
    tone(s, 0.18f, 0.3f, 450, 1200, 0.45f, 2, 0.005f, 0.03f);
    for (int i = 0; i < 4; ++i) tone(s, 0.3f + i * 0.05f, 0.06f, i % 2 ? 1568 : 1760, i % 2 ? 1568 : 1760, 0.25f, 0);
    return finish(s, 0.8f);
}

std::vector<float> warningSound() {
    // A very short soft beep: it repeats every tick while the reading is high.
    auto s = silence(0.05f);
    tone(s, 0.0f, 0.05f, 1480, 1480, 0.6f, 1, 0.004f);
    return finish(s, 0.6f, 0.004f, 0.015f);
}

std::vector<float> failSound() {
    // A low two-tone buzzer, down a fourth.
    auto s = silence(0.75f);
    tone(s, 0.0f, 0.3f, 233.1f, 233.1f, 0.6f, 1, 0.01f, 0.01f);
    tone(s, 0.0f, 0.3f, 116.5f, 116.5f, 0.3f, 1, 0.01f);
    tone(s, 0.28f, 0.46f, 174.6f, 170.0f, 0.6f, 1, 0.01f, 0.012f);
    tone(s, 0.28f, 0.46f, 87.3f, 85.0f, 0.3f, 1, 0.01f);
    return finish(s, 0.85f);
}

}  // namespace resgen
