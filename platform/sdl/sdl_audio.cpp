// The speaker through the audio device: tone changes queued on game time, played from the shared square wave.
#include "platform/sdl/sdl_audio.h"

#include <SDL.h>

#include <algorithm>

#include "platform/held_clock.h"
#include "platform/sdl/quiet_stderr.h"
#include "platform/square_wave.h"

namespace {

struct ToneChange {
    int64_t sample;
    uint32_t hz;
};

// A second of 1 ms tones; more only queues up when the device has stalled.
constexpr int CAPACITY = 1024;
ToneChange changes[CAPACITY];
int first_change = 0;
int change_count = 0;

SquareWave wave;
int64_t position = 0;
bool in_step = false; // position has been set from the clock

// The few samples at the edges of silence fade, so the device never clicks.
constexpr int RAMP = 32;
int gain = 0;
int16_t level = 0; // the last level sounded, held while fading out

// A drift or stall beyond this is caught up at once; less is eased away.
constexpr int64_t MAX_DRIFT = 1764; // 40 ms

SDL_AudioDeviceID audio_device = 0;

void apply_first_change()
{
    wave.change(changes[first_change].hz);
    first_change = (first_change + 1) % CAPACITY;
    change_count--;
}

int64_t sample_of_ns(int64_t ns)
{
    return ns * (SAMPLES_PER_SECOND / 100) / 10000000;
}

void fill_buffer(void*, Uint8* stream, int bytes)
{
    const int64_t target = sample_of_ns(held_clock_ns_at(wall_ns() - OUTPUT_DELAY_NS));
    const uint8_t holds = clock_holds();
    const int64_t limit = holds != 0 ? sample_of_ns(held_clock_ns()) : NO_SAMPLE_LIMIT;
    const bool muted = (holds & (HELD_BY_PAUSE | HELD_BY_FOCUS | HELD_BY_HELP)) != 0;
    mix(reinterpret_cast<int16_t*>(stream), bytes / 2, target, limit, muted);
}
}

void reset_mixer()
{
    first_change = 0;
    change_count = 0;
    wave = SquareWave{};
    position = 0;
    in_step = false;
    gain = 0;
    level = 0;
}

void queue_tone_change(int64_t sample, uint32_t hz)
{
    if (change_count == CAPACITY) {
        apply_first_change();
    }
    changes[(first_change + change_count) % CAPACITY] = ToneChange{sample, hz};
    change_count++;
}

void mix(int16_t* out, int n, int64_t target, int64_t limit, bool muted)
{
    const int64_t drift = target - position;
    if (!in_step || drift > MAX_DRIFT || drift < -MAX_DRIFT) {
        position = target;
        in_step = true;
    } else {
        // Buffers are asked for in bursts; easing keeps that jitter out of the timing.
        position += drift / 8;
    }
    position = std::min(position, limit);
    for (int i = 0; i < n; i++) {
        // Changes take effect at their samples, muted or not, so play resumes
        // with the speaker as the game left it.
        while (change_count > 0 && changes[first_change].sample <= position) {
            apply_first_change();
        }
        // The generator runs with game time, and at a hold's limit sustains the
        // tone sounding there; muted, it is not heard either way.
        int16_t s = 0;
        if (position < limit) {
            s = wave.next_sample();
            position++;
        } else if (!muted) {
            s = wave.next_sample();
        }
        if (muted) {
            s = 0;
        }
        if (s != 0) {
            level = s;
            if (gain < RAMP) {
                gain++;
            }
        } else if (gain > 0) {
            gain--;
        }
        // Half the generator's level: a square wave is loud.
        out[i] = static_cast<int16_t>(level * gain / RAMP / 2);
    }
}

int64_t mixer_position()
{
    return position;
}

bool open_audio()
{
    reset_mixer();
    QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = SAMPLES_PER_SECOND;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 1;
    wanted.samples = 512;
    wanted.callback = fill_buffer;
    SDL_AudioSpec obtained;
    // SDL converts to whatever the device takes; the generator stays at 44100.
    audio_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (audio_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(audio_device, 0);
    return true;
}

void close_audio()
{
    if (audio_device != 0) {
        SDL_CloseAudioDevice(audio_device);
        audio_device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

void audio_tone(int64_t t, uint32_t hz)
{
    if (audio_device == 0) {
        return;
    }
    SDL_LockAudioDevice(audio_device);
    queue_tone_change(sample_at(t), hz);
    SDL_UnlockAudioDevice(audio_device);
}
