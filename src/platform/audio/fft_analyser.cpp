#include "platform/audio/fft_analyser.h"

#include <kiss_fftr.h>

#include <cmath>
#include <numbers>

namespace darvent {

FftAnalyser::FftAnalyser() : m_config(kiss_fftr_alloc(kSize, 0, nullptr, nullptr))
{
    // Periodic Hann window: its mean is exactly 1/2, which the scaling below relies on.
    for (int n = 0; n < kSize; ++n)
        m_window[static_cast<std::size_t>(n)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * n / kSize));
}

FftAnalyser::~FftAnalyser() { kiss_fftr_free(m_config); }

Spectrum FftAnalyser::analyse(const std::array<float, kSize>& samples)
{
    std::array<kiss_fft_scalar, kSize> windowed{};
    for (std::size_t n = 0; n < windowed.size(); ++n)
        windowed[n] = samples[n] * m_window[n];
    std::array<kiss_fft_cpx, kSize / 2 + 1> bins{};
    kiss_fftr(m_config, windowed.data(), bins.data());

    // A sine of amplitude A puts A * N / 2 into its bin, halved again by the window.
    constexpr float kScale = 4.0f / kSize;
    Spectrum magnitudes{};
    for (std::size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = std::hypot(bins[k].r, bins[k].i) * kScale;
    return magnitudes;
}

} // namespace darvent
