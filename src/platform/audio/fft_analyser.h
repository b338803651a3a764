// Turns the last 256 samples of the output into 128 magnitudes: Hann window, real FFT
// (KissFFT), scaled so that a full-scale sine gives about 1 in its bin.
#pragma once

#include <array>

#include "core/audio/audio_backend.h"

struct kiss_fftr_state;

namespace darvent {

class FftAnalyser {
public:
    static constexpr int kSize = 256;

    FftAnalyser();
    ~FftAnalyser();
    FftAnalyser(const FftAnalyser&) = delete;
    FftAnalyser& operator=(const FftAnalyser&) = delete;

    // Magnitudes of bins 0 ... 127 of the samples (-1 ... 1), oldest first.
    Spectrum analyse(const std::array<float, kSize>& samples);

private:
    kiss_fftr_state* m_config;
    std::array<float, kSize> m_window{};
};

} // namespace darvent
