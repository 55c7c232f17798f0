// Placeholder sounds: one short WAV for every name in the sound list, made from noise bursts,
// tones and a simple music loop, the same bytes on every run (the noise is seeded by the name).
//
//   skyline_soundsynth ASSETS_DIR
//
// Reads ASSETS_DIR/data/audio/SoundList.json, writes ASSETS_DIR/sounds/<Name>.wav and gives each
// list entry its "file". Entries that already name a file of their own keep it.
#include <nlohmann/json.hpp>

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

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Samples per second, used both to turn time into sample counts and in the WAV header.
constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;
constexpr float kMaxSeconds = 8.f;  // long clips loop a shorter file

// A small deterministic generator (xorshift), seeded from the sound's name.
struct Noise {
    // The whole state of the generator. It must never be zero, because xorshift would then give
    // zero forever; the constructor replaces a zero hash with 1.
    uint32_t s;
    explicit Noise(const std::string& name) : s(2166136261u) {
        // Mixes in one byte at a time. Going through unsigned char keeps the result the same
        // whether plain char is signed or not.
        for (unsigned char c : name) s = (s ^ c) * 16777619u;
        if (!s) s = 1;
    }
    float Next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Maps the low 24 bits to about -1 to 1: 0 gives -1, 8388607 gives 0 and 16777215 gives 1.
        return (s & 0xFFFFFF) / float(0x7FFFFF) - 1.f;
    }
};

// Finds the word anywhere in the name, ignoring case, so "step" matches "Footstep".
bool Has(const std::string& name, const char* word) {
    std::string a = name, b = word;
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    return a.find(b) != std::string::npos;
}

float Envelope(double t, double attack, double decay) {
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

// Picks a recipe by the words in the name and computes it sample by sample. The first matching
// branch wins, so their order matters: "ShotgunReload" gets the reload clicks although it also
// contains "shot", and "GlassImpact" sounds like glass. Lengths below 0.05 s, negative ones
// included, are raised to that.
std::vector<float> Synth(const std::string& name, float seconds) {
    size_t n = static_cast<size_t>(std::max(0.05f, seconds) * kRate);
    std::vector<float> out(n, 0.f);
    Noise noise(name);
    float low = 0;  // one-pole low-pass state
    // Moves the state a fraction k of the way towards the input and returns it. A smaller k gives
    // a duller and quieter sound, and the state carries over from sample to sample, so it must be
    // called once per sample.
    auto lowpass = [&](float x, float k) { return low += k * (x - low); };
    for (size_t i = 0; i < n; ++i) {
        double t = double(i) / kRate;
        float v = 0;
        if (Has(name, "music")) {
            // Four chords of two seconds, an arpeggio of eighth notes over a bass note.
            static const double roots[4] = {110.0, 87.31, 130.81, 98.0};
            // At t = 2.6 the bar is 1 (87.31 Hz), the note is 10 % 4 = 2, and f is 87.31 * 2 *
            // 1.4983, about 261.6 Hz. Four bars take 8 s, the same as kMaxSeconds, so a
            // full-length file holds the sequence exactly once.
            int bar = static_cast<int>(t / 2.0) % 4;
            double step = std::fmod(t, 0.25);
            int note = static_cast<int>(t / 0.25) % 4;
            static const double intervals[4] = {1.0, 1.2599, 1.4983, 2.0};
            double f = roots[bar] * 2 * intervals[note];
            v = 0.25f * static_cast<float>(std::sin(2 * kPi * f * t)) * Envelope(step, 0.005, 0.12) +
                0.2f * static_cast<float>(std::sin(2 * kPi * roots[bar] * t));
        } else if (Has(name, "ambience") || Has(name, "ambient")) {
            // Swells between 0.2 and 1.0 once every four seconds.
            float wind = 0.6f + 0.4f * static_cast<float>(std::sin(2 * kPi * 0.25 * t));
            v = 0.5f * wind * lowpass(noise.Next(), 0.02f);
        } else if (Has(name, "explosion")) {
            // The strong low-pass leaves little level, hence the factor 4. Peaks may pass 1;
            // WriteWav clamps them.
            v = 0.9f * lowpass(noise.Next(), 0.05f) * 4.f * Envelope(t, 0.01, 0.6) +
                0.4f * static_cast<float>(std::sin(2 * kPi * 45 * t)) * Envelope(t, 0.005, 0.3);
        } else if (Has(name, "reload") || Has(name, "switch") || Has(name, "ready") || Has(name, "empty")) {
            // Mechanical clicks: a short noise tick every 0.2 s (one for a short clip).
            double since = std::fmod(t, 0.2);
            v = 0.6f * noise.Next() * Envelope(since, 0.0005, 0.01);
        } else if (Has(name, "glass") || Has(name, "clink") || Has(name, "metal")) {
            double f = Has(name, "glass") ? 2400 : 1800;
            // The second partial lies at 2.7 times the base, not a whole multiple, which gives a
            // metallic ring. For glass it is 6480 Hz, still below half the sample rate.
            v = 0.35f * static_cast<float>(std::sin(2 * kPi * f * t) + 0.5 * std::sin(2 * kPi * f * 2.7 * t)) *
                    Envelope(t, 0.001, 0.08) +
                0.3f * noise.Next() * Envelope(t, 0.0005, 0.01);
        } else if (Has(name, "impact")) {
            // Soft surfaces get a duller noise that dies away more slowly.
            bool soft = Has(name, "flesh") || Has(name, "water");
            v = 0.6f * lowpass(noise.Next(), soft ? 0.08f : 0.4f) * Envelope(t, 0.001, soft ? 0.08 : 0.04) +
                0.4f * static_cast<float>(std::sin(2 * kPi * (Has(name, "wood") ? 180 : 120) * t)) * Envelope(t, 0.001, 0.05);
        } else if (Has(name, "shot") || Has(name, "gun")) {
            bool rifle = Has(name, "rifle");
            v = 0.8f * noise.Next() * Envelope(t, 0.001, rifle ? 0.05 : 0.08) +
                0.5f * static_cast<float>(std::sin(2 * kPi * (rifle ? 90 : 70) * t)) * Envelope(t, 0.001, 0.06);
        } else if (Has(name, "punch") || Has(name, "kick") || Has(name, "hit")) {
            double f = Has(name, "kick") ? 60 : 85;
            v = 0.8f * static_cast<float>(std::sin(2 * kPi * f * t)) * Envelope(t, 0.002, 0.06) +
                0.4f * lowpass(noise.Next(), 0.3f) * Envelope(t, 0.001, 0.02);
        } else if (Has(name, "step")) {
            v = 0.6f * lowpass(noise.Next(), 0.2f) * Envelope(t, 0.001, 0.025);
        } else if (Has(name, "death")) {
            double f = 300 * std::exp(-t * 1.2);
            // The decay follows the clip length, so a longer clip fades over a longer time.
            v = 0.5f * static_cast<float>(std::sin(2 * kPi * f * t)) * Envelope(t, 0.01, seconds * 0.5);
        } else if (Has(name, "ring") || Has(name, "phone")) {
            // Sounds for the first 0.4 s of each second and is silent for the rest.
            bool on = std::fmod(t, 1.0) < 0.4;
            v = on ? 0.3f * static_cast<float>(std::sin(2 * kPi * 440 * t) + std::sin(2 * kPi * 480 * t)) : 0.f;
        } else if (Has(name, "cash") || Has(name, "coin") || Has(name, "pickup")) {
            double f = t < 0.1 ? 988 : 1319;
            v = 0.4f * static_cast<float>(std::sin(2 * kPi * f * t)) * Envelope(std::fmod(t, 0.1), 0.002, 0.15);
        } else {
            // Anything else: a short tone whose pitch comes from the name.
            double f = 220 + (Noise(name).s % 440);
            v = 0.4f * static_cast<float>(std::sin(2 * kPi * f * t)) * Envelope(t, 0.01, seconds * 0.3);
        }
        out[i] = v;
    }
    // Short fades at both ends keep loops and cut-offs from clicking.
    size_t fade = std::min<size_t>(n / 4, kRate / 200);
    for (size_t i = 0; i < fade; ++i) {
        float k = float(i) / fade;
        out[i] *= k;
        out[n - 1 - i] *= k;
    }
    return out;
}

// Writes the low byte first, as WAV requires, whatever the byte order of the machine: 22050 is
// 0x5622 and goes out as 22 56.
void Put16(std::ostream& o, uint16_t v) { o.put(char(v & 0xFF)).put(char(v >> 8)); }
void Put32(std::ostream& o, uint32_t v) { Put16(o, uint16_t(v & 0xFFFF)), Put16(o, uint16_t(v >> 16)); }

bool WriteWav(const fs::path& path, const std::vector<float>& samples) {
    std::ofstream o(path, std::ios::binary | std::ios::trunc);
    if (!o) return false;
    uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    o.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes, so it is the other 36 header bytes plus the data.
    // One second is 44100 data bytes and gives 44136.
    Put32(o, 36 + bytes);
    o.write("WAVEfmt ", 8);
    Put32(o, 16);
    Put16(o, 1);  // PCM
    Put16(o, 1);  // mono: the device places it in the world
    Put32(o, kRate);
    // Bytes per second, then bytes per sample frame and bits per sample. These follow from 16-bit
    // mono and must change together with the sample format.
    Put32(o, kRate * 2);
    Put16(o, 2);
    Put16(o, 16);
    o.write("data", 4);
    Put32(o, bytes);
    // Clamping first keeps loud samples from wrapping round to the opposite sign. Full scale is
    // 32767 either way, and the cast through int16_t keeps the bit pattern of negative values.
    for (float s : samples) Put16(o, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f))));
    return static_cast<bool>(o);
}

}  // namespace

// Returns 2 for wrong usage and 1 for a file that cannot be read, parsed or written. The list is
// rewritten only after all sounds are done, so an error in the loop leaves it untouched, though
// some WAV files may already be new.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: skyline_soundsynth ASSETS_DIR\n";
        return 2;
    }
    fs::path root = argv[1];
    fs::path listPath = root / "data" / "audio" / "SoundList.json";
    std::ifstream in(listPath);
    if (!in) {
        std::cerr << "cannot read " << listPath << "\n";
        return 1;
    }
    Json list;
    try {
        list = Json::parse(in);
    } catch (const std::exception& e) {
        std::cerr << listPath << ": " << e.what() << "\n";
        return 1;
    }
    if (!list.contains("sounds") || !list["sounds"].is_array()) {
        std::cerr << listPath << ": no \"sounds\" list\n";
        return 1;
    }
    std::error_code ec;
    // The error code is not looked at here; if the folder is missing, the first WriteWav fails and
    // reports it.
    fs::create_directories(root / "sounds", ec);
    int made = 0;
    // Taken by reference, because the "file" set below has to end up in the list that is written
    // back. Entries that are skipped stay in it unchanged.
    for (Json& s : list["sounds"]) {
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) continue;
        std::string name = s["name"];
        // Names become file names: keep them to plain characters.
        if (name.empty() || name.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-") !=
                                std::string::npos) {
            std::cerr << "skipped sound with an unusable name: " << name << "\n";
            continue;
        }
        std::string file = "sounds/" + name + ".wav";
        // Compares with the generated path, so a second run makes its own files again. For "Kick",
        // "sounds/Kick.wav" is overwritten, while an entry with "voices/kick.wav" is left alone.
        if (s.contains("file") && s["file"].is_string() && s["file"] != file) continue;
        // One second when no length is given. The upper limit is applied in the call below and the
        // lower one inside Synth.
        float length = s.contains("length") && s["length"].is_number() ? s["length"].get<float>() : 1.f;
        if (!WriteWav(root / file, Synth(name, std::min(length, kMaxSeconds)))) {
            std::cerr << "cannot write " << (root / file) << "\n";
            return 1;
        }
        s["file"] = file;
        ++made;
    }
    // One entry a line, as the list is written by hand.
    std::ostringstream text;
    text << "{\n";
    size_t keyIndex = 0;
    // ordered_json keeps the keys in the order they were read, so rewriting does not shuffle the
    // file. keyIndex serves only to leave out the comma after the last key.
    for (auto it = list.begin(); it != list.end(); ++it, ++keyIndex) {
        text << "  " << Json(it.key()).dump() << ": ";
        if (it.key() == "sounds") {
            text << "[\n";
            for (size_t i = 0; i < it->size(); ++i)
                text << "    " << (*it)[i].dump(-1, ' ', false) << (i + 1 < it->size() ? "," : "") << "\n";
            text << "  ]";
        } else {
            text << it->dump();
        }
        text << (keyIndex + 1 < list.size() ? "," : "") << "\n";
    }
    text << "}\n";
    std::string out = text.str();
    // nlohmann writes objects without spaces after separators; match the hand-written style.
    std::string spaced;
    // Tells separators from commas and colons inside strings, which must not be altered. A quote
    // after a backslash is taken as escaped and does not switch it.
    bool inString = false;
    for (size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        spaced.push_back(c);
        if (c == '"' && (i == 0 || out[i - 1] != '\\')) inString = !inString;
        // Adds a space only where none follows and the line does not end:
        // {"name":"Kick","length":1} becomes {"name": "Kick", "length": 1}, while the separators
        // already written with a space stay as they are.
        if (!inString && (c == ',' || c == ':') && i + 1 < out.size() && out[i + 1] != ' ' && out[i + 1] != '\n')
            spaced.push_back(' ');
    }
    std::ofstream(listPath, std::ios::trunc) << spaced;
    std::cout << made << " sounds written to " << (root / "sounds") << "\n";
    return 0;
}
