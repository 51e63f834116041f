// The WAV file: a 44-byte header, then the square wave's samples as the speaker changed on game time.
#include "platform/harness/wav_file.h"

#include <cstdio>

#include "platform/square_wave.h"

namespace {

FILE* file = nullptr;
SquareWave wave;
// Samples written so far; close_wav sizes the header by it.
int64_t samples_written = 0;
// Sticky: set by any short write and reported only by close_wav.
bool write_failed = false;

void put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

void write_header(uint8_t* h, int64_t samples)
{
    const int64_t data_bytes = samples * 2;
    // A run of more than thirteen hours outgrows the format's sizes; keep them at their maximum.
    const uint32_t data_size = data_bytes > 0xFFFFFFD3LL ? 0xFFFFFFD3u : static_cast<uint32_t>(data_bytes);
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const int offsets[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; i++) {
        for (int k = 0; k < 4; k++) {
            h[offsets[i] + k] = static_cast<uint8_t>(tags[i][k]);
        }
    }
    // The RIFF size is the file length less its first 8 bytes: 1000 samples give 2000 data bytes
    // and 2036 here, and the clamped maximum plus 36 still fits in 32 bits.
    put32(h + 4, 36 + data_size);
    put32(h + 16, 16);
    put16(h + 20, 1); // integer samples
    put16(h + 22, 1); // mono
    put32(h + 24, SAMPLES_PER_SECOND);
    // Byte rate: one 2-byte channel per sample.
    put32(h + 28, SAMPLES_PER_SECOND * 2);
    put16(h + 32, 2);
    put16(h + 34, 16);
    put32(h + 40, data_size);
}

// Writes the samples of the tone now sounding up to game time t.
void write_samples_until(int64_t t)
{
    const int64_t end = sample_at(t);
    uint8_t buffer[8192];
    while (samples_written < end) {
        int64_t n = end - samples_written;
        // The buffer is filled and written in chunks of at most 4096 samples, its size over 2
        // bytes each.
        if (n > static_cast<int64_t>(sizeof buffer / 2)) {
            n = sizeof buffer / 2;
        }
        for (int64_t i = 0; i < n; i++) {
            put16(buffer + 2 * i, static_cast<uint16_t>(wave.next_sample()));
        }
        if (fwrite(buffer, 2, static_cast<size_t>(n), file) != static_cast<size_t>(n)) {
            write_failed = true;
        }
        // Counted even when the write failed, so the loop still ends at end.
        samples_written += n;
    }
}

}

bool open_wav(const char* path)
{
    wave = SquareWave{};
    samples_written = 0;
    write_failed = false;
    file = fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    uint8_t header[44];
    // Sizes of 0 for now, so the samples start at byte 44; close_wav rewrites this header.
    write_header(header, 0);
    write_failed = fwrite(header, 1, sizeof header, file) != sizeof header;
    return true;
}

void wav_tone(int64_t t, uint32_t hz)
{
    if (file == nullptr) {
        return;
    }
    // The old tone's samples go out before the change, so the new frequency starts at the sample
    // of time t.
    write_samples_until(t);
    wave.change(hz);
}

bool close_wav(int64_t t)
{
    if (file == nullptr) {
        return true;
    }
    write_samples_until(t);
    uint8_t header[44];
    write_header(header, samples_written);
    if (fseek(file, 0, SEEK_SET) != 0 || fwrite(header, 1, sizeof header, file) != sizeof header) {
        write_failed = true;
    }
    bool ok = !write_failed && !ferror(file);
    // fclose flushes, so its failure counts too; clearing file makes a second close a no-op.
    ok = fclose(file) == 0 && ok;
    file = nullptr;
    return ok;
}
