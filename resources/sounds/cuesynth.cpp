// Renders the alert cues and the system-sound stand-ins from their recipes into 16-bit mono WAV
// files. Deterministic: the same recipe always gives the same bytes (no random numbers, no clock).
//
// usage: cuesynth <recipe file> <output folder>
// A cue gives <name>.wav (brief), <name>_Gentle.wav (6 s) and <name>_Extended.wav (10 s);
// a system sound gives system/<name>.wav.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns each recipe line into mono 16-bit WAV clips at this sample rate. Each line is parsed into
// a Recipe, and render builds the dry notes from the named timbre. It repeats them and adds a pad
// chord when asked, then mixes in reverb. main then fades, normalizes and writes each clip in that
// order: normalize runs last, so every file peaks at exactly peakTarget whatever the fades
// removed.
constexpr int sampleRate = 22050;
constexpr double pi = 3.14159265358979323846;
// Peaks stay 4 dB below full scale: under the -3 dBFS ceiling even after rounding.
const double peakTarget = std::pow(10.0, -4.0 / 20.0);

// One note from a token such as "0.25:67:0.7": onset in seconds from the start of the clip, MIDI
// number, and a velocity that multiplies the note's gain.
struct Note {
    double onset = 0;
    int midi = 60;
    double velocity = 1;
};

// The fields of one recipe line, in the order parse reads them. root is used only for the pad
// chord, which sounds an octave below it.
struct Recipe {
    std::string kind;
    std::string name;
    double seconds = 1;
    std::string timbre;
    int root = 60;
    std::vector<Note> notes;
};

// ratio multiplies the note's frequency, and amplitude is the partial's starting level.
struct Partial {
    double ratio;
    double amplitude;
    double decay; // seconds to fall to 1/e
};

struct Timbre {
    std::vector<Partial> partials;
    double attack; // seconds
    double vibrato = 0; // depth in semitones
    double noise = 0; // breath, deterministic
};

// Brace order follows Timbre: partials, attack, then optional vibrato and noise. For example,
// "breath" has no vibrato and noise 0.35. Unknown names throw, which stops main.
Timbre timbreNamed(const std::string& name)
{
    if (name == "bell")
        return { { { 1, 1, 1.6 }, { 2.0, 0.45, 0.9 }, { 2.76, 0.25, 0.6 }, { 5.4, 0.08, 0.3 } }, 0.004 };
    if (name == "glass")
        return { { { 1, 1, 1.3 }, { 2.32, 0.3, 0.7 }, { 4.25, 0.12, 0.4 }, { 6.63, 0.05, 0.2 } }, 0.003 };
    if (name == "marimba")
        return { { { 1, 1, 0.55 }, { 3.9, 0.22, 0.12 }, { 9.2, 0.05, 0.05 } }, 0.003 };
    if (name == "pluck")
        return { { { 1, 1, 0.8 }, { 2, 0.5, 0.4 }, { 3, 0.25, 0.25 }, { 4, 0.12, 0.15 } }, 0.003 };
    if (name == "pad")
        return { { { 1, 1, 2.6 }, { 2, 0.3, 2.0 }, { 3, 0.1, 1.4 } }, 0.25, 0.06 };
    if (name == "low")
        return { { { 1, 1, 0.35 }, { 2, 0.6, 0.25 }, { 3, 0.3, 0.15 } }, 0.006 };
    if (name == "breath")
        return { { { 1, 0.6, 0.4 }, { 2, 0.2, 0.3 } }, 0.08, 0, 0.35 };
    if (name == "bottle")
        return { { { 1, 1, 0.12 }, { 1.5, 0.25, 0.08 } }, 0.003 };
    if (name == "croak")
        return { { { 1, 1, 0.09 }, { 2, 0.7, 0.07 }, { 3, 0.5, 0.05 }, { 5, 0.3, 0.04 } }, 0.004, 0.8 };
    if (name == "beep")
        return { { { 1, 1, 0.5 }, { 3, 0.1, 0.3 } }, 0.005 };
    throw std::runtime_error("unknown timbre " + name);
}

double frequency(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// A small deterministic noise source (linear congruential), for breathy timbres.
struct Noise {
    uint32_t state = 0x12345678u;
    double next()
    {
        // A fresh Noise is made for each note in addNote, so every breathy note replays the same
        // sequence from this seed.
        state = state * 1664525u + 1013904223u;
        // The top 24 bits of the state are scaled into [-1, 1).
        return double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
    }
};

void addNote(std::vector<double>& out, const Timbre& timbre, const Note& note, double gain)
{
    // Negative onsets start at sample 0, and a note starting at or past the clip end adds nothing.
    const auto first = size_t(std::max(0.0, note.onset) * sampleRate);
    if (first >= out.size())
        return;
    const double base = frequency(note.midi);
    Noise noise;
    double noiseLow = 0;
    for (size_t i = first; i < out.size(); ++i) {
        const double t = double(i - first) / sampleRate;
        // Gain ramps linearly from 0 to 1 over the attack time, then holds at 1.
        const double attack = std::min(1.0, t / timbre.attack);
        double sample = 0;
        double loudest = 0;
        for (const Partial& p : timbre.partials) {
            const double envelope = p.amplitude * std::exp(-t / p.decay);
            loudest = std::max(loudest, envelope);
            // A 5 Hz wobble. Depth is in semitones, and dividing by 12 turns it into octaves for
            // the pow(2, ...) below.
            const double vibrato = timbre.vibrato * std::sin(2 * pi * 5.0 * t) / 12.0;
            const double f = base * p.ratio * std::pow(2.0, vibrato);
            // Partials at or above half the sample rate are skipped: at MIDI 108 (about 4186 Hz),
            // bell's 5.4 partial would be near 22600 Hz.
            if (f < sampleRate / 2.0)
                sample += envelope * std::sin(2 * pi * f * t);
        }
        if (timbre.noise > 0) {
            // A one-pole low-pass smooths the white noise into breath, and its level then decays
            // with a 0.3 s time constant.
            noiseLow += 0.08 * (noise.next() - noiseLow);
            sample += timbre.noise * noiseLow * std::exp(-t / 0.3) * 4.0;
        }
        // The note stops once every partial has decayed below 1e-5 after the attack, which also
        // cuts off the noise tail.
        if (loudest < 1e-5 && t > timbre.attack)
            break;
        out[i] += gain * note.velocity * attack * sample;
    }
}

// A soft held chord on the root, its fifth and octave, swelling in and out over the whole clip.
void addPad(std::vector<double>& out, int root, double gain)
{
    const double seconds = double(out.size()) / sampleRate;
    // Semitone offsets above the root: 0, 7, 12 and 16.
    const double intervals[] = { 0, 7, 12, 16 };
    const double levels[] = { 1, 0.6, 0.45, 0.25 };
    for (int k = 0; k < 4; ++k) {
        const double f = frequency(root + intervals[k]);
        for (size_t i = 0; i < out.size(); ++i) {
            const double t = double(i) / sampleRate;
            // Squared below, the swell rises from 0 to 1 at mid-clip and falls back to 0 at the
            // end.
            const double swell = std::sin(pi * std::clamp(t / seconds, 0.0, 1.0));
            // A slow 0.25 Hz level wobble of ±15%, with the phase shifted by k so the voices do
            // not swell together. A copy detuned by a factor of 1.003 at half level adds beating.
            const double beat = 1.0 + 0.15 * std::sin(2 * pi * 0.25 * t + k);
            out[i] += gain * levels[k] * swell * swell * beat
                * (std::sin(2 * pi * f * t) + 0.5 * std::sin(2 * pi * f * 1.003 * t));
        }
    }
}

// Schroeder reverberator: four combs into two all-passes. Gives the dry notes some room.
std::vector<double> withRoom(const std::vector<double>& dry, double wet)
{
    const int combDelays[] = { 1116, 1188, 1277, 1356 };
    const int passDelays[] = { 225, 556 };
    std::vector<double> sum(dry.size(), 0.0);
    for (int delayAt44k : combDelays) {
        // Delays are given for 44100 Hz and scaled with integer division: 1116 becomes 558
        // samples.
        const size_t d = size_t(delayAt44k) * sampleRate / 44100;
        std::vector<double> line(d, 0.0);
        size_t at = 0;
        for (size_t i = 0; i < dry.size(); ++i) {
            const double y = line[at];
            line[at] = dry[i] + 0.78 * y;
            at = (at + 1) % d;
            // Each of the four combs contributes a quarter of its output.
            sum[i] += y / 4;
        }
    }
    for (int delayAt44k : passDelays) {
        const size_t d = size_t(delayAt44k) * sampleRate / 44100;
        std::vector<double> line(d, 0.0);
        size_t at = 0;
        for (double& x : sum) {
            const double delayed = line[at];
            // An all-pass stage with coefficient 0.5.
            const double y = -0.5 * x + delayed;
            line[at] = x + 0.5 * y;
            at = (at + 1) % d;
            x = y;
        }
    }
    std::vector<double> out(dry.size());
    for (size_t i = 0; i < dry.size(); ++i)
        out[i] = dry[i] * (1 - wet) + sum[i] * wet;
    return out;
}

// Raised-cosine fades so that no clip starts or ends with a click.
void fade(std::vector<double>& samples, double fadeIn, double fadeOut)
{
    const size_t n = samples.size();
    // Fade lengths in samples, capped at the clip length. A 0.35 s fade is 7717 samples, and a
    // zero length skips its loop.
    const auto in = std::min(n, size_t(fadeIn * sampleRate));
    const auto out = std::min(n, size_t(fadeOut * sampleRate));
    for (size_t i = 0; i < in; ++i)
        samples[i] *= 0.5 - 0.5 * std::cos(pi * double(i) / double(in));
    for (size_t i = 0; i < out; ++i)
        samples[n - 1 - i] *= 0.5 - 0.5 * std::cos(pi * double(i) / double(out));
    // Forces the final sample to silence even when the fade-out is shorter than one sample.
    if (n > 0)
        samples[n - 1] = 0;
}

void normalize(std::vector<double>& samples)
{
    double peak = 0;
    for (double s : samples)
        peak = std::max(peak, std::abs(s));
    // A silent clip is left as it is, avoiding a division by zero.
    if (peak <= 0)
        return;
    for (double& s : samples)
        s *= peakTarget / peak;
}

void writeWav(const std::filesystem::path& path, const std::vector<double>& samples)
{
    std::ofstream file(path, std::ios::binary);
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            file.put(char((v >> (8 * i)) & 0xff));
    };
    auto put16 = [&](uint16_t v) {
        file.put(char(v & 0xff));
        file.put(char(v >> 8));
    };
    // Two bytes per sample. The RIFF size is these bytes plus the 36 header bytes that follow it.
    const auto dataBytes = uint32_t(samples.size() * 2);
    file.write("RIFF", 4);
    put32(36 + dataBytes);
    file.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(sampleRate);
    // Byte rate is the sample rate times the 2-byte block of one mono 16-bit sample.
    put32(sampleRate * 2);
    put16(2);
    put16(16);
    file.write("data", 4);
    put32(dataBytes);
    for (double s : samples) {
        // Values are clamped, then scaled and rounded: the peak target of about 0.631 becomes
        // 20676.
        const long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767.0);
        put16(uint16_t(int16_t(v)));
    }
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
}

std::vector<double> render(const Recipe& recipe, double seconds, int repeats, double repeatEvery, bool pad)
{
    const Timbre timbre = timbreNamed(recipe.timbre);
    // The sample count is truncated: 6 s gives 132300 samples.
    std::vector<double> samples(size_t(seconds * sampleRate), 0.0);
    // Padded clips delay the notes by 0.35 s.
    const double lead = pad ? 0.35 : 0.0;
    for (int r = 0; r < repeats; ++r) {
        // Later repeats are quieter: gains of 1, 0.625 and about 0.455.
        const double gain = 1.0 / (1.0 + 0.6 * r);
        for (Note note : recipe.notes) {
            // note is a copy, so the recipe's onsets are untouched between repeats.
            note.onset += lead + r * repeatEvery;
            addNote(samples, timbre, note, gain);
        }
    }
    if (pad)
        addPad(samples, recipe.root - 12, 0.05);
    return withRoom(samples, 0.22);
}

Recipe parse(const std::string& line)
{
    std::istringstream in(line);
    Recipe r;
    in >> r.kind >> r.name >> r.seconds >> r.timbre >> r.root;
    std::string token;
    while (in >> token) {
        Note n;
        char colon = 0;
        std::istringstream part(token);
        // The char read takes whatever separator sits between the numbers; a velocity is read only
        // if a second separator follows.
        part >> n.onset >> colon >> n.midi;
        if (part >> colon)
            part >> n.velocity;
        r.notes.push_back(n);
    }
    // Throws unless the whole line was read: a failed header or note read stops short of the end.
    // A line with no notes or no name is also rejected.
    if (!in.eof() || r.name.empty() || r.notes.empty())
        throw std::runtime_error("bad recipe line: " + line);
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: cuesynth <recipe> <output folder>\n";
        return 2;
    }
    try {
        std::ifstream recipes(argv[1]);
        if (!recipes)
            throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::filesystem::path out(argv[2]);
        std::filesystem::create_directories(out / "system");
        std::string line;
        while (std::getline(recipes, line)) {
            // Blank lines and lines starting with # are skipped.
            if (line.empty() || line[0] == '#')
                continue;
            const Recipe r = parse(line);
            if (r.kind == "cue") {
                auto brief = render(r, r.seconds, 1, 0, false);
                fade(brief, 0.005, 0.35);
                normalize(brief);
                writeWav(out / (r.name + ".wav"), brief);
                // Gentle: two plays 2.6 s apart in 6 s, with the pad. Extended: three plays 2.9 s
                // apart in 10 s.
                auto gentle = render(r, 6.0, 2, 2.6, true);
                fade(gentle, 0.6, 1.6);
                normalize(gentle);
                writeWav(out / (r.name + "_Gentle.wav"), gentle);
                auto extended = render(r, 10.0, 3, 2.9, true);
                fade(extended, 1.0, 2.5);
                normalize(extended);
                writeWav(out / (r.name + "_Extended.wav"), extended);
            } else if (r.kind == "system") {
                auto clip = render(r, r.seconds, 1, 0, false);
                // The fade-out lasts at most 0.2 s, or a third of the clip if that is shorter.
                fade(clip, 0.003, std::min(0.2, r.seconds / 3));
                normalize(clip);
                writeWav(out / "system" / (r.name + ".wav"), clip);
            } else {
                throw std::runtime_error("unknown kind in: " + line);
            }
        }
    } catch (const std::exception& e) {
        // Any error stops at the failing line, and files already written stay on disk. A wrong
        // argument count returns 2 instead.
        std::cerr << "cuesynth: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
