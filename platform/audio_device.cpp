/*
 * Derives PCM format fields and converts hundredths of a decibel to linear gain.
 */
#include "platform/audio_device.h"

#include <cmath>

namespace platform {

WaveFormat MakePcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = static_cast<uint16_t>(bits / 8 * channels);
    // Uses blockAlign set above: 16-bit stereo at 44100 gives 4 * 44100 = 176400.
    f.avgBytesPerSec = f.blockAlign * rate;
    return f;
}

float GainOfLevel(int32_t level) {
    // Exact zero lets MixInto only advance the position; the power would give 0.00001.
    if (level <= kVolumeSilent)
        return 0.0f;
    return std::pow(10.0f, static_cast<float>(level) / 2000.0f);
}

}  // namespace platform
