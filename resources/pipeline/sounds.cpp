// Sound synthesis: a few oscillators, a noise source and envelopes, summed and normalised.
#include "sounds.h"
#include "keyword_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <sstream>

namespace resgen {
namespace {

// Turns a text recipe into finished sample buffers in a single pass over its lines. A "sound" line
// finishes the previous effect and opens a new one; "tone" and "noise" lines then mix into that
// newest effect by adding to what is already there. Levels are therefore only relative until
// finish rescales the whole mix to the requested peak, which has to happen once per effect, after
// its last layer.
constexpr float pi = 3.14159265358979f;

class Noise {
public:
    float next() {
        // A linear congruential generator whose unsigned overflow is the intended modulus. The low
        // bits of such a generator repeat quickly, so the output comes from bits 8 to 23, scaled
        // to -1 up to just under 1.
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<float>((state_ >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }

private:
    std::uint32_t state_ = 12345;
};

enum class Shape { Sine, Square, Triangle };

// The samples from `start` for `length` seconds, `out` grown with silence to hold them.
std::span<float> region(std::vector<float>& out, float start, float length) {
    std::size_t s0 = static_cast<std::size_t>(start * sampleRate);
    std::size_t n = static_cast<std::size_t>(length * sampleRate);
    // Only ever grows, so layers that overlap keep what earlier ones wrote. Growing may move the
    // buffer, so a span from an earlier call must not be used after this.
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
    return std::span<float>(out).subspan(s0, n);
}

// Adds a tone whose frequency glides from f0 to f1 (exponentially), with an attack and a decay.
void tone(std::vector<float>& out, float start, float length, float f0, float f1, float amp, Shape shape,
          float attack, float vibrato) {
    const std::span<float> part = region(out, start, length);
    const std::size_t n = part.size();
    float phase = 0.0f;
    for (std::size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / sampleRate;
        float u = static_cast<float>(i) / static_cast<float>(n);
        // Halfway through a glide from 220 to 880 Hz this gives 440, equal steps in pitch. Both
        // frequencies must be above zero, which makeSounds checks. A vibrato of 0.02 sways the
        // pitch by 2% six times a second.
        float f = f0 * std::pow(f1 / f0, u) * (1.0f + vibrato * std::sin(2 * pi * 6.0f * t));
        // Phase is accumulated in cycles because the frequency changes from sample to sample;
        // computing it as f * t would bend the glide. Wrapping to 0..1 keeps float precision in
        // long tones.
        phase += f / sampleRate;
        phase -= std::floor(phase);
        float x = 0;
        switch (shape) {
        case Shape::Sine: x = std::sin(2 * pi * phase); break;
        case Shape::Square:
            // Odd harmonics, each only while it stays below the Nyquist limit: no aliasing.
            x = std::sin(2 * pi * phase);
            // The limit is about 4961 Hz, so the third harmonic drops out from roughly 1654 Hz and
            // the fifth from 992 Hz.
            if (3 * f < 0.45f * sampleRate) x += std::sin(6 * pi * phase) / 3;
            if (5 * f < 0.45f * sampleRate) x += std::sin(10 * pi * phase) / 5;
            x *= 0.8f;
            break;
        case Shape::Triangle: x = 4.0f * std::fabs(phase - 0.5f) - 1.0f; break;
        }
        float env = std::min(1.0f, t / attack) * std::pow(1.0f - u, 1.5f);
        part[i] += x * env * amp;
    }
}

void noiseBurst(std::vector<float>& out, float start, float length, float amp, float smooth, Noise& noise) {
    const std::span<float> part = region(out, start, length);
    const std::size_t n = part.size();
    float lp = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(n);
        // A one-pole low-pass: smooth 1 passes the raw noise, while 0.1 moves a tenth of the way
        // to each new value, which sounds duller and quieter.
        lp += (noise.next() - lp) * smooth;
        part[i] += lp * amp * (1.0f - u) * (1.0f - u);
    }
}

// Cuts to length, removes the mean, normalises to the peak and fades both ends so nothing clicks.
void finish(std::vector<float>& s, float seconds, float peak, float fadeIn, float fadeOut) {
    s.resize(static_cast<std::size_t>(seconds * sampleRate), 0.0f);
    double mean = 0;
    for (float v : s) mean += v;
    mean /= static_cast<double>(std::max<std::size_t>(1, s.size()));
    // The small floor keeps a silent effect from dividing by zero below. The peak is measured
    // after the mean is removed, since that shift changes it.
    float mx = 1e-6f;
    for (float& v : s) {
        v -= static_cast<float>(mean);
        mx = std::max(mx, std::fabs(v));
    }
    std::size_t fi = std::max<std::size_t>(1, static_cast<std::size_t>(fadeIn * sampleRate));
    std::size_t fo = std::max<std::size_t>(1, static_cast<std::size_t>(fadeOut * sampleRate));
    for (std::size_t i = 0; i < s.size(); ++i) {
        float g = peak / mx;
        if (i < fi) g *= static_cast<float>(i) / static_cast<float>(fi);
        // Written as a sum because s.size() - fo would wrap round when the fade is longer than the
        // sound.
        if (i + fo >= s.size()) g *= static_cast<float>(s.size() - 1 - i) / static_cast<float>(fo);
        s[i] *= g;
    }
    if (!s.empty()) s.front() = s.back() = 0.0f;
}

}  // namespace

std::optional<std::vector<SoundEffect>> makeSounds(std::string_view recipes, std::string& error) {
    std::vector<SoundEffect> out;
    struct Pending {
        float seconds = 0, peak = 0, fadeIn = 0.003f, fadeOut = 0.012f;
        Noise noise;
    } cur;
    KeywordLines lines(recipes, error);
    auto close = [&] {
        if (!out.empty()) finish(out.back().samples, cur.seconds, cur.peak, cur.fadeIn, cur.fadeOut);
    };
    while (lines.next()) {
        std::istringstream& w = lines.words();
        const std::string& key = lines.key();
        if (key == "sound") {
            close();
            SoundEffect e;
            // Must follow close(), which still needs the old settings. The reset also restarts the
            // noise, so editing one effect leaves the noise in the others unchanged.
            cur = Pending{};
            if (!(w >> e.id >> e.bits >> cur.seconds >> cur.peak) || (e.bits != 8 && e.bits != 16) ||
                cur.seconds <= 0 || cur.peak <= 0 || cur.peak > 1)
                return lines.fail("expected 'sound ID 8|16 SECONDS PEAK [FADEIN FADEOUT]'");
            // Optional: when the words are absent, the defaults of 3 and 12 ms stay.
            w >> cur.fadeIn >> cur.fadeOut;
            out.push_back(std::move(e));
            continue;
        }
        if (out.empty()) return lines.fail("'" + key + "' before the first sound");
        auto& s = out.back().samples;
        float start = 0, length = 0, amp = 0;
        if (key == "tone") {
            float f0 = 0, f1 = 0, attack = 0.005f, vibrato = 0;
            std::string shape;
            if (!(w >> start >> length >> f0 >> f1 >> amp >> shape) || start < 0 || length <= 0 || f0 <= 0 ||
                f1 <= 0)
                return lines.fail("expected 'tone START LENGTH FREQ0 FREQ1 AMP SHAPE [ATTACK [VIBRATO]]'");
            w >> attack >> vibrato;
            Shape sh;
            if (shape == "sine")
                sh = Shape::Sine;
            else if (shape == "square")
                sh = Shape::Square;
            else if (shape == "triangle")
                sh = Shape::Triangle;
            else
                return lines.fail("unknown shape '" + shape + "'");
            // The tolerance absorbs float rounding in the sum; finish cuts off any extra sample.
            if (start + length > cur.seconds + 1e-4f)
                return lines.fail("the tone runs past the end of the sound");
            tone(s, start, length, f0, f1, amp, sh, std::max(attack, 1e-4f), vibrato);
        } else if (key == "noise") {
            float smooth = 1;
            if (!(w >> start >> length >> amp >> smooth) || start < 0 || length <= 0 || smooth <= 0 ||
                smooth > 1)
                return lines.fail("expected 'noise START LENGTH AMP SMOOTH'");
            if (start + length > cur.seconds + 1e-4f)
                return lines.fail("the noise runs past the end of the sound");
            // Passed by reference, so a second noise layer continues the sequence instead of
            // repeating the first.
            noiseBurst(s, start, length, amp, smooth, cur.noise);
        } else {
            return lines.fail("unknown keyword '" + key + "'");
        }
    }
    // No further "sound" line follows the last effect, so it is finished here.
    close();
    return out;
}

}  // namespace resgen
