#pragma once

#include <array>
#include <cmath>

// First-order all-pass stretched over four samples: (a + z^-4) / (1 + a z^-4). A cascade of
// them smears the spring's transients into its characteristic chirp.
struct DispersionSection
{
    double frequency = 1000.0;
    double sampleRate = 44100.0;
    double coefficient = 0.0;
    // The last four inputs and outputs, oldest first.
    std::array<double, 4> inputs {};
    std::array<double, 4> outputs {};

    void prepare (double rate) noexcept
    {
        sampleRate = rate;
        const double t = std::tan (frequency * 3.14159265359 / rate);
        coefficient = (t - 1.0) / (t + 1.0);
    }

    double process (double x) noexcept
    {
        const double y = coefficient * (x - outputs[0]) + inputs[0];
        inputs = { inputs[1], inputs[2], inputs[3], x };
        outputs = { outputs[1], outputs[2], outputs[3], y };
        return y;
    }

    void clear() noexcept
    {
        inputs.fill (0.0);
        outputs.fill (0.0);
    }
};
