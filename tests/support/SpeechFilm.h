#pragma once

#include "tests/support/Programs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

// A film made at test time whose speech is known: sentences spoken by espeak-ng in five languages
// and several voices, and people reading from Debian's pocketsphinx-testdata, placed at chosen
// times over noise, with stretches of music and of tones where nobody speaks. The true times of
// the speech are where it was placed.
namespace speechfilm {

inline constexpr int kRate = 16000;
// Where pocketsphinx-testdata puts its recordings.
inline constexpr const char* kReadingsFolder = "/usr/share/pocketsphinx/test/data";

struct Sentence {
    const char* voice;
    const char* text;
};

// Said in every film, over and over in this order.
inline constexpr Sentence kSentences[] = {
    {"hu", "Jó reggelt kívánok, hogy aludtál az éjjel?"},
    {"en-gb", "The train to the coast leaves at half past seven."},
    {"de+m3", "Ich habe den Schlüssel auf dem Tisch liegen lassen."},
    {"es+Annie", "Mañana vamos a la playa con mis primos."},
    {"fr-fr+Michel", "Il fait beaucoup trop chaud pour travailler aujourd'hui."},
    {"hu+Andrea", "A macska felugrott az ablakpárkányra és elaludt."},
    {"en-us+f3", "Could you pass me the salt, please?"},
    {"de", "Wir treffen uns morgen früh vor dem Bahnhof."},
    {"es", "No sé dónde he dejado las gafas."},
    {"fr-fr", "Nous avons marché pendant des heures dans la forêt."},
    {"hu+m2", "Holnap esni fog, vigyél esernyőt magaddal!"},
    {"en-gb+m3", "Nobody told me the shop was closed on Sundays."},
};

inline constexpr const char* kReadings[] = {
    "librivox/sense_and_sensibility_01_austen_64kb-0870.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0880.wav",
    "cards/001.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0890.wav",
    "cards/002.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0920.wav",
    "cards/003.wav",
    "librivox/sense_and_sensibility_01_austen_64kb-0930.wav",
    "cards/004.wav",
    "cards/005.wav",
};

struct Span {
    std::int64_t start = 0;
    std::int64_t finish = 0;
};

enum class Stretch { Speech, Music, Tone, Quiet };

struct Film {
    // The film, and its sound alone at kRate as 32-bit floats, for tests that feed it straight.
    std::string file;
    std::vector<float> sound;
    // Milliseconds, ascending: each placed sentence, and what was placed where nobody speaks.
    std::vector<Span> speech;
    std::vector<std::string> texts;
    std::vector<Span> music;
    std::vector<Span> tones;
    // Why the film could not be made; empty when it was.
    std::string failure;
};

// Mono samples at the rate of a PCM WAV stream of 16-bit samples (espeak-ng writes its sizes as
// unknown, so the data runs to the end).
inline bool readWav(const std::string& bytes, std::vector<float>& samples, int& rate) {
    if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    std::size_t at = 12;
    int channels = 1;
    rate = 0;
    const auto u16 = [&](std::size_t p) {
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[p]) |
                                     static_cast<unsigned char>(bytes[p + 1]) << 8);
    };
    const auto u32 = [&](std::size_t p) { return u16(p) | u16(p + 2) << 16; };
    while (at + 8 <= bytes.size()) {
        const std::string id = bytes.substr(at, 4);
        const std::size_t size = u32(at + 4);
        if (id == "fmt ") {
            channels = static_cast<int>(u16(at + 10));
            rate = static_cast<int>(u32(at + 12));
        } else if (id == "data") {
            const std::size_t end = std::min(bytes.size(), at + 8 + size);
            for (std::size_t p = at + 8; p + 2 * channels <= end; p += 2 * channels)
                samples.push_back(static_cast<float>(static_cast<std::int16_t>(u16(p))) / 32768.0f);
            return rate > 0;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

// To kRate by linear steps, which is enough for speech made at 22 kHz or read at 16.
inline std::vector<float> toFilmRate(const std::vector<float>& in, int rate) {
    if (rate == kRate)
        return in;
    std::vector<float> out(static_cast<std::size_t>(double(in.size()) * kRate / rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = double(i) * rate / kRate;
        const auto k = static_cast<std::size_t>(at);
        const double f = at - double(k);
        const float a = in[std::min(k, in.size() - 1)];
        const float b = in[std::min(k + 1, in.size() - 1)];
        out[i] = static_cast<float>(a + f * (b - a));
    }
    return out;
}

// The clip without the silence around it, loud as speech is in a film.
inline std::vector<float> trimmed(const std::vector<float>& clip) {
    const std::size_t hop = kRate / 100;
    double peak = 0;
    for (const float x : clip)
        peak = std::max(peak, double(std::abs(x)));
    std::size_t first = clip.size();
    std::size_t last = 0;
    for (std::size_t at = 0; at + hop <= clip.size(); at += hop) {
        double energy = 0;
        for (std::size_t i = at; i < at + hop; ++i)
            energy += double(clip[i]) * clip[i];
        if (std::sqrt(energy / hop) > 0.03 * peak) {
            first = std::min(first, at);
            last = at + hop;
        }
    }
    if (first >= last)
        return {};
    std::vector<float> out(clip.begin() + static_cast<std::ptrdiff_t>(first),
                           clip.begin() + static_cast<std::ptrdiff_t>(last));
    const float gain = peak > 0 ? static_cast<float>(0.5 / peak) : 1.0f;
    for (float& x : out)
        x *= gain;
    return out;
}

// A melody of plucked notes over a bass, with a noise tick on the beat: music, with its notes'
// pitches held and its loudness rising and falling.
inline void addMusic(std::vector<float>& sound, std::size_t from, std::size_t to,
                     std::mt19937& random) {
    static constexpr double kScale[] = {220.0, 246.9, 277.2, 329.6, 370.0, 440.0, 493.9, 554.4};
    std::size_t at = from;
    double bass = 110;
    int beat = 0;
    while (at < to) {
        const std::size_t length = kRate * (150 + random() % 350) / 1000;
        const double pitch = kScale[random() % std::size(kScale)];
        if (beat % 4 == 0)
            bass = kScale[random() % 4] / 2;
        for (std::size_t i = 0; i < length && at + i < to; ++i) {
            const double t = double(i) / kRate;
            const double envelope = std::min(1.0, t / 0.01) * std::exp(-3.0 * t);
            double note = 0;
            for (int h = 1; h <= 6; ++h)
                note += std::sin(2 * std::numbers::pi * pitch * h * t) / h;
            const double low = 0.6 * std::sin(2 * std::numbers::pi * bass * double(at + i) / kRate);
            const double tick =
                i < kRate / 50 ? (double(random() % 2001) / 1000 - 1) * std::exp(-200 * t) : 0;
            sound[at + i] += static_cast<float>(0.12 * envelope * note + 0.08 * low + 0.1 * tick);
        }
        at += length;
        ++beat;
    }
}

// Steady tones: a test tone, then two together, then a slow sweep.
inline void addTones(std::vector<float>& sound, std::size_t from, std::size_t to, int kind) {
    for (std::size_t i = from; i < to; ++i) {
        const double t = double(i - from) / kRate;
        double value = 0;
        if (kind % 3 == 0)
            value = std::sin(2 * std::numbers::pi * 1000 * t);
        else if (kind % 3 == 1)
            value = 0.5 * (std::sin(2 * std::numbers::pi * 697 * t) +
                           std::sin(2 * std::numbers::pi * 1209 * t));
        else
            value = std::sin(2 * std::numbers::pi * (300 * t + 200 * t * t));
        sound[i] += static_cast<float>(0.2 * value);
    }
}

struct Options {
    double seconds = 120;
    std::uint32_t seed = 1;
    // Noise under everything, as a share of full scale (RMS).
    double noise = 0.02;
    // Whether to encode the film; without, only `sound` is made.
    bool encode = true;
};

// Makes the film in `folder` as film.mkv: its sound in AAC beside a small picture.
inline Film makeFilm(const std::string& folder, const Options& options = {}) {
    Film film;
    if (programOnPath("espeak-ng").empty()) {
        film.failure = "espeak-ng is missing: run scripts/install-deps";
        return film;
    }
    std::vector<std::vector<float>> clips;
    std::vector<std::string> texts;
    for (const Sentence& sentence : kSentences) {
        const ProgramRun run =
            runProgram({"espeak-ng", "-v", sentence.voice, "--stdout", sentence.text});
        std::vector<float> samples;
        int rate = 0;
        if (run.status != 0 || !readWav(run.out, samples, rate)) {
            film.failure = std::string("espeak-ng could not say: ") + sentence.text;
            return film;
        }
        clips.push_back(trimmed(toFilmRate(samples, rate)));
        texts.emplace_back(sentence.text);
    }
    for (const char* reading : kReadings) {
        const std::string name = std::string(kReadingsFolder) + "/" + reading;
        std::ifstream in(name, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        std::vector<float> samples;
        int rate = 0;
        if (!readWav(bytes, samples, rate)) {
            film.failure =
                name + " is missing: install pocketsphinx-testdata (scripts/install-deps)";
            return film;
        }
        clips.push_back(trimmed(toFilmRate(samples, rate)));
        texts.emplace_back(reading);
    }

    std::mt19937 random(options.seed);
    const auto total = static_cast<std::size_t>(options.seconds * kRate);
    film.sound.assign(total, 0.0f);
    std::normal_distribution<float> noise(0.0f, static_cast<float>(options.noise));
    // Noise with more in the low bands, as a room or a street has it.
    float low = 0;
    for (float& x : film.sound) {
        const float white = noise(random);
        low = 0.97f * low + 0.03f * white * 6;
        x = 0.5f * white + low;
    }
    const auto ms = [](std::size_t sample) {
        return static_cast<std::int64_t>(sample * 1000 / kRate);
    };
    std::size_t at = kRate * 2;
    std::size_t next = 0;
    int stretches = 0;
    while (true) {
        // Every fourth gap has music or tones in it, well away from the speech.
        if (++stretches % 4 == 0) {
            const std::size_t length = kRate * (3 + random() % 5);
            const std::size_t from = at + kRate / 2;
            if (from + length + kRate >= total)
                break;
            if (stretches % 8 == 0) {
                addTones(film.sound, from, from + length, stretches / 8);
                film.tones.push_back({ms(from), ms(from + length)});
            } else {
                addMusic(film.sound, from, from + length, random);
                film.music.push_back({ms(from), ms(from + length)});
            }
            at = from + length + kRate / 2;
        }
        const std::vector<float>& clip = clips[next % clips.size()];
        if (at + clip.size() + kRate >= total)
            break;
        for (std::size_t i = 0; i < clip.size(); ++i)
            film.sound[at + i] += clip[i];
        film.speech.push_back({ms(at), ms(at + clip.size())});
        film.texts.push_back(texts[next % texts.size()]);
        ++next;
        at += clip.size() + kRate * (400 + random() % 2600) / 1000;
    }
    for (float& x : film.sound)
        x = std::clamp(x, -1.0f, 1.0f);
    if (!options.encode)
        return film;

    const std::string raw = folder + "/film.f32";
    std::ofstream(raw, std::ios::binary)
        .write(reinterpret_cast<const char*>(film.sound.data()),
               static_cast<std::streamsize>(film.sound.size() * sizeof(float)));
    film.file = folder + "/film.mkv";
    const std::string seconds = std::to_string(options.seconds);
    film.failure =
        runFfmpeg({"-f",   "f32le", "-ar",       std::to_string(kRate),
                   "-ac",  "1",     "-i",        raw,
                   "-f",   "lavfi", "-i",        "color=c=black:s=64x36:r=5:d=" + seconds,
                   "-ar",  "48000", "-ac",       "2",
                   "-c:a", "aac",   "-b:a",      "96k",
                   "-c:v", "mpeg4", "-shortest", film.file});
    std::remove(raw.c_str());
    return film;
}

} // namespace speechfilm
